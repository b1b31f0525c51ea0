// What a user does to an object, as its widget reports it: the user-action
// sink. The object's state changes first, as the widget changed it, then the
// widget's event is raised (at once when the program is idle, queued when it
// is busy). A window view reports to it through IViewSink, the scripted user
// (--events) acts through the same sink, so a program sees the same whoever
// the user is. Each action finds its object once, by its number.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/tama.h"
#include "gui/model.h"
#include "gui/objects.h"
#include "gui/window_system.h"

namespace tama::gui {

// The outcome of a user action.
enum class TUser {
  kDone,
  kCannot,      // the object's kind has no widget event for it (or there is no such object)
  kOutOfRange,  // no such item, page, node or cell
};

class TUserSink final : public IViewSink {
 public:
  explicit TUserSink(TTamaBase& t) : t_(t) {}

  // What the last action came to (set when it ends: a handler it runs may
  // act through the sink itself).
  TUser outcome = TUser::kDone;

  // ---- what the view reads ----
  const TObjNode* Node(int number) override;
  const std::vector<TGuiState::TDrawnText>& DrawnText() override;
  int64_t MainBackground() override;
  bool TrayShown() override;

  // ---- the user's actions ----
  // A click or a double click (a メニュー: its choice; a チェック toggles first).
  void Click(int number, bool doubleClick) override;
  // Typing: the text replaces the content of an edit, memo, combo or rich
  // edit box, the caret after it; then 変更した時.
  void Type(int number, const std::string& text) override;
  // Choosing item `index` of a リスト, コンボ or ラジオ.
  void SelectItem(int number, int index) override;
  // Ticking a check box; moving a bar; changing the page of a タブページ;
  // selecting node `index` (absolute order) of a ツリー; clicking a grid cell.
  void Check(int number, bool on) override;
  void Scroll(int number, int position) override;
  void Page(int number, int page) override;
  void TreeSelect(int number, int index) override;
  void Cell(int number, int row, int col) override;
  // Mouse button down, up (kSlotMouseDown, kSlotMouseUp) or a move
  // (kSlotMouseMove) at (x, y) in the object's coordinates.
  void Mouse(int number, int slot, int x, int y, unsigned modifiers) override;
  // A key going down (kSlotKeyDown) or up (kSlotKeyUp) with its virtual-key
  // code; the main window sees every key of its own widgets first.
  void Key(int number, int slot, int code, unsigned modifiers) override;
  // A key that is a menu item's shortcut (resolved in the model, the same
  // in both modes) chooses the item.
  bool Shortcut(int code, unsigned modifiers) override;
  // Files dropped onto a widget that accepts them (Shift-JIS names).
  void Drop(int number, const std::vector<std::string>& files) override;
  // A click on header cell `col` of a グリッド (sorting when its ソート is on).
  void SortColumn(int number, int col) override;
  // The user's in-place edit of node `index` of a ツリー (an editable one):
  // the node takes the text, the paths below it follow.
  void TreeRename(int number, int index, const std::string& text) override;
  // The user's edit of a cell (row 0 the header) of a グリッド whose 編集 is
  // on (the grid raises no event for it).
  void CellEdited(int number, int row, int col, const std::string& text) override;
  // Typing in a リッチエディタ that keeps its fonts: the text and the runs the
  // box shows (runs that do not cover the text are dropped); then 変更した時.
  void RichType(int number, const std::string& text, const std::vector<TTextRun>& runs) override;
  // The mouse entering or leaving an アニメ (its hover mode); a トラック
  // moved or resized by the user.
  void Hover(int number, bool enter) override;
  void Track(int number, int x, int y, int w, int h) override;
  // A window (母艦 or a フォーム) resized to a client area, or moved.
  void Resize(int number, int width, int height) override;
  void MoveWindow(int number, int x, int y) override;
  // A button of the mouse on the tray icon (while it is shown): the left one
  // is 母艦's click; the right one asks "終了しますか？" and closes 母艦 on yes.
  void Tray(bool right) override;
  // The close box of a window.
  void Close(int number) override;
  // A ブラウザ asked to go to `url` (a link followed, a form sent): the click
  // event runs with ブラウザ移動先URL holding the URL; the answer is whether
  // the page may go there (ブラウザURL移動許可 read after the handler, as an
  // integer).
  bool NavigateRequest(int number, const std::string& url) override;
  // A ブラウザ's page reached `url` with `title`: a location other than the
  // current one becomes the newest entry of the history; no event.
  void PageReached(int number, const std::string& url, const std::string& title) override;

 private:
  // The outcome of the action that makes it, given to `outcome` when it ends.
  struct TOutcome {
    explicit TOutcome(TUser& out) : out_(out) {}
    ~TOutcome() { out_ = value_; }
    void Set(TUser value) { value_ = value; }
    TUser& out_;
    TUser value_ = TUser::kDone;
  };
  // The live object of the number when its kind is one of `kinds` (a set of
  // kind bits); null, with the outcome kCannot, otherwise.
  TObjNode* Find(int number, unsigned kinds, TOutcome& result);
  TTamaBase& t_;
};

// The run's sink (made on first use).
TUserSink& Sink(TTamaBase& t);

// The actions for code that acts for the user without a view (a message
// another program sends, tests): the sink's action and its outcome.
TUser UserClick(TTamaBase& t, int number, bool doubleClick);
TUser UserTreeRename(TTamaBase& t, int number, int index, const std::string& text);
TUser UserEditCell(TTamaBase& t, int number, int row, int col, const std::string& text);
TUser UserTypeRich(TTamaBase& t, int number, std::string text, std::vector<TTextRun> runs);

// The menu item whose shortcut the key is (a virtual-key code with the
// TModifier bits Shift, Alt and Ctrl), shown and enabled with every item
// above it; null for none.
TObjNode* MenuOfShortcut(TTamaBase& t, int code, unsigned modifiers);

}  // namespace tama::gui
