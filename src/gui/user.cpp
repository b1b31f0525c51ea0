// The user-action sink: the model first, then the widget's event.
#include "gui/user.h"

#include <algorithm>

#include "gui/dialogs.h"
#include "gui/kinds.h"
#include "gui/mainwindow.h"
#include "gui/properties.h"
#include "gui/readers.h"
#include "gui/widgets.h"
#include "support/number.h"

namespace tama::gui {

namespace {

// Builds the kind sets that Find takes, for example K(kList) | K(kCombo) | K(kRadio) for
// SelectItem.
constexpr unsigned K(int kind) { return KindBit(kind); }

// The object is still alive after a handler ran (it may have destroyed it).
bool Live(TTamaBase& t, const TObjNode& node, int number) { return Gui(t).Find(number) == &node; }

// The top-level window an object lies on.
TObjNode* WindowOf(TGuiState& g, TObjNode* node) {
  // The hop limit ends the walk after 1000 parents, so a chain of parent numbers that never
  // reaches a フォーム gives null instead of running on.
  for (int hops = 0; node && hops < 1000; ++hops) {
    if (node->kind == kForm) return node;
    // A parent number that Find does not return ends the walk with null.
    node = g.Find(node->parent);
  }
  return nullptr;
}

// Splits only on the pair "\r\n"; a lone "\r" or "\n" stays inside its line. Example: "a\r\nb"
// gives {"a", "b"} and "a\r\n" gives {"a", ""}.
std::vector<std::string> SplitCrLf(const std::string& s) {
  std::vector<std::string> lines;
  size_t at = 0;
  // The `<=` takes one more line at the end, so an empty string gives one empty line and a
  // trailing separator gives an empty last line.
  while (at <= s.size()) {
    size_t e = s.find("\r\n", at);
    if (e == std::string::npos) e = s.size();
    lines.push_back(s.substr(at, e - at));
    // Skips the two bytes of the separator; after the last line e is s.size(), so `at` passes the
    // end and the loop stops.
    at = e + 2;
  }
  return lines;
}

}  // namespace

// One lookup per action: a missing object and a kind outside `kinds` both set kCannot, so callers
// cannot tell the two apart from the outcome.
TObjNode* TUserSink::Find(int number, unsigned kinds, TOutcome& result) {
  TObjNode* node = Gui(t_).Find(number);
  if (node && InKinds(node->kind, kinds)) return node;
  result.Set(TUser::kCannot);
  return nullptr;
}

// ---- what the view reads ----

const TObjNode* TUserSink::Node(int number) { return Gui(t_).Find(number); }
// A reference into the run's GUI state, not a copy; it sees every later change to the drawn text.
const std::vector<TGuiState::TDrawnText>& TUserSink::DrawnText() { return Gui(t_).drawnText; }
int64_t TUserSink::MainBackground() { return gui::MainBackground(t_); }
bool TUserSink::TrayShown() { return Gui(t_).trayIcon; }

// ---- the actions ----

void TUserSink::Click(int number, bool doubleClick) {
  const int slot = doubleClick ? kSlotDblClick : kSlotClick;
  // The guard writes its value to `outcome` only when Click returns. A handler that acts through
  // the sink during RaiseSlotEvent sets `outcome` first, and this action's value then overwrites
  // it; the same holds for every action below.
  TOutcome result(outcome);
  TObjNode* node = Find(number, kAllKinds, result);
  if (!node) return;
  // Kinds whose slot is not connected take no click at all, not even the check box's toggle below.
  if (!SlotConnected(node->kind, slot)) return result.Set(TUser::kCannot);
  // Only a single click toggles the box, and the toggle comes before the event, so the click
  // handler already reads the new state.
  if (node->kind == kCheck && !doubleClick) {
    node->checked = !node->checked;
    Changed(t_, *node);
  }
  TEventArgs args;
  // A tree click always carries a value: the selected node's path, or an empty value when no node
  // in range is selected.
  if (node->kind == kTree) {
    args.hasValue = true;
    if (node->treeSelected >= 0 && node->treeSelected < static_cast<int>(node->tree.size()))
      args.value = node->tree[node->treeSelected].path;
  }
  RaiseSlotEvent(t_, *node, slot, args);
}

void TUserSink::Type(int number, const std::string& text) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, kAllKinds, result);
  if (!node) return;
  // Only kinds with the edit-text trait take typing; the others get kCannot and nothing changes.
  if (!HasTrait(node->kind, kTraitEditText)) return result.Set(TUser::kCannot);
  node->text = text;
  node->runs.clear();  // typed text takes the box's own font
  // The caret goes after the last byte of the text with nothing selected; the offset counts bytes.
  node->selStart = static_cast<int>(node->text.size());
  node->selLength = 0;
  Changed(t_, *node);
  RaiseSlotEvent(t_, *node, kSlotChange);
}

void TUserSink::Key(int number, int slot, int code, unsigned modifiers) {
  TGuiState& g = Gui(t_);
  TOutcome result(outcome);
  TObjNode* node = Find(number, kAllKinds, result);
  if (!node) return;
  // Only the key-down and key-up slots are keys; any other slot number is kCannot.
  if ((slot != kSlotKeyDown && slot != kSlotKeyUp) || !SlotConnected(node->kind, slot))
    return result.Set(TUser::kCannot);
  TEventArgs args;
  args.key = true;
  args.keyCode = code;
  args.modifiers = modifiers;
  // the main window previews every key of its own widgets
  TObjNode* window = WindowOf(g, node);
  // Number 0 is 母艦. It previews the key only when the target lies on it and is not 母艦 itself, so
  // 母艦 never gets the same key twice.
  if (window && window->number == 0 && number != 0) {
    RaiseSlotEvent(t_, *window, slot, args);
    // The preview handler may destroy the target; Live compares the pointer Find returns with the
    // old one without reading through it.
    if (!Live(t_, *node, number)) return;
  }
  RaiseSlotEvent(t_, *node, slot, args);
}

// False when no menu item has this shortcut, so the key is left to the caller; otherwise the item
// gets a single click and its outcome.
bool TUserSink::Shortcut(int code, unsigned modifiers) {
  TObjNode* menu = MenuOfShortcut(t_, code, modifiers);
  if (!menu) return false;
  Click(menu->number, false);
  return true;
}

void TUserSink::Mouse(int number, int slot, int x, int y, unsigned modifiers) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, kAllKinds, result);
  if (!node) return;
  if ((slot != kSlotMouseDown && slot != kSlotMouseUp && slot != kSlotMouseMove) ||
      !SlotConnected(node->kind, slot))
    return result.Set(TUser::kCannot);
  TEventArgs args;
  args.mouse = true;
  args.mouseX = x;
  args.mouseY = y;
  args.modifiers = modifiers;
  // an アニメ shows its pressed frame while the left button is down
  if (node->kind == kAnime && (modifiers & kModLeft) && slot == kSlotMouseDown) return AnimeMouseDown(t_, *node, args);
  if (node->kind == kAnime && (modifiers & kModLeft) && slot == kSlotMouseUp) return AnimeMouseUp(t_, *node, args);
  RaiseSlotEvent(t_, *node, slot, args);
}

void TUserSink::SelectItem(int number, int index) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kList) | K(kCombo) | K(kRadio), result);
  if (!node) return;
  // The index must name an existing item; -1 is refused here, so this action cannot clear a
  // choice.
  if (index < 0 || index >= static_cast<int>(node->items.size())) return result.Set(TUser::kOutOfRange);
  node->selected = index;
  const bool combo = node->kind == kCombo;
  // A コンボ also shows the chosen item as its text, caret at the end, as if it had been typed.
  if (combo) {
    node->text = node->items[index];
    node->selStart = static_cast<int>(node->text.size());
    node->selLength = 0;
  }
  Changed(t_, *node);
  RaiseSlotEvent(t_, *node, kSlotClick);
  // The change event follows the click only for a コンボ, and only when the click handler left the
  // object alive.
  if (combo && Live(t_, *node, number)) RaiseSlotEvent(t_, *node, kSlotChange);
}

void TUserSink::Check(int number, bool on) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kCheck), result);
  if (!node) return;
  // Sets the state rather than toggling it, and raises the click even when the box already had
  // that state.
  node->checked = on;
  Changed(t_, *node);
  RaiseSlotEvent(t_, *node, kSlotClick);
}

void TUserSink::Scroll(int number, int position) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kBar), result);
  if (!node) return;
  // Clamped into the bar's range: with 0..100, 150 becomes 100 and -5 becomes 0.
  node->barPos = std::max(node->barMin, std::min(node->barMax, position));
  Changed(t_, *node);
  RaiseSlotEvent(t_, *node, kSlotChange);
}

void TUserSink::Page(int number, int page) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kTabPage), result);
  if (!node) return;
  // The range check comes first, so a page that does not exist is kOutOfRange even when disabled
  // tabs exist.
  if (page < 0 || page >= static_cast<int>(node->pages.size())) return result.Set(TUser::kOutOfRange);
  if (!PageEnabled(*node, page)) return result.Set(TUser::kCannot);  // a disabled tab takes no click
  node->activePage = page;
  Changed(t_, *node);
  RaiseSlotEvent(t_, *node, kSlotChange);
}

void TUserSink::TreeSelect(int number, int index) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kTree), result);
  if (!node) return;
  if (index < 0 || index >= static_cast<int>(node->tree.size())) return result.Set(TUser::kOutOfRange);
  node->treeSelected = index;
  Changed(t_, *node);
  TEventArgs args;
  args.hasValue = true;
  args.value = node->tree[index].path;
  RaiseSlotEvent(t_, *node, kSlotChange, args);
}

void TUserSink::Cell(int number, int row, int col) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kGrid), result);
  if (!node) return;
  // Only negative coordinates are refused here.
  if (row < 0 || col < 0) return result.Set(TUser::kOutOfRange);
  node->gridRow = row;
  node->gridCol = col;
  Changed(t_, *node);
  RaiseSlotEvent(t_, *node, kSlotClick);
}

void TUserSink::Drop(int number, const std::vector<std::string>& files) {
  TOutcome result(outcome);
  // Any kind but a メニュー may take files, provided its fileDrop flag is set.
  TObjNode* node = Find(number, kAllKinds & ~K(kMenu), result);
  if (!node) return;
  if (!node->fileDrop) return result.Set(TUser::kCannot);
  std::string list;
  for (const auto& f : files) {
    // The names are joined with "\r\n" and none follows the last: {"a", "b"} gives "a\r\nb".
    if (!list.empty()) list += "\r\n";
    list += f;
  }
  // A program handler or event text for the drop slot takes the whole list as the event's value,
  // and the widget's content is left alone.
  if (node->eventEntry[kSlotFileDrop] || !node->eventText[kSlotFileDrop].empty()) {
    TEventArgs args;
    args.hasValue = true;
    args.value = list;
    RaiseSlotEvent(t_, *node, kSlotFileDrop, args);
    return;
  }
  // without program code the widget takes the names itself
  if (node->kind == kEdit) {
    node->text = list;
  } else if (node->kind == kList) {
    node->items = SplitCrLf(list);
  } else if (node->kind == kMemo) {
    node->text = list + "\r\n";
  }
  Changed(t_, *node);
}

void TUserSink::SortColumn(int number, int col) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kGrid), result);
  if (!node) return;
  // Unlike Cell, the column must exist; the sort itself is SortGridByHeader's.
  if (col < 0 || col >= GridCols(*node)) return result.Set(TUser::kOutOfRange);
  SortGridByHeader(t_, *node, col);
}

void TUserSink::TreeRename(int number, int index, const std::string& text) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kTree), result);
  if (!node) return;
  // A read-only tree refuses the rename before the index is checked.
  if (node->readOnly) return result.Set(TUser::kCannot);
  if (index < 0 || index >= static_cast<int>(node->tree.size())) return result.Set(TUser::kOutOfRange);
  RenameTreeNode(*node, index, text);
  Changed(t_, *node);
}

void TUserSink::CellEdited(int number, int row, int col, const std::string& text) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kGrid), result);
  if (!node) return;
  if (!node->gridEdit || !node->grid) return result.Set(TUser::kCannot);
  // the header and the cells there are; the empty last row takes typing too
  if (row < 0 || col < 0 || row >= GridRows(*node) || col >= GridCols(*node)) return result.Set(TUser::kOutOfRange);
  node->grid->SetCell(col, row, text);
  // An edit of the header (row 0) leaves row 1 as the current row.
  node->gridRow = std::max(row, 1);
  node->gridCol = col;
  Changed(t_, *node);
}

void TUserSink::RichType(int number, const std::string& text, const std::vector<TTextRun>& runs) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kRichEdit), result);
  if (!node) return;
  // The run lengths are summed in 64 bits. Example: text "abc" (3 bytes) with runs of 1 and 2
  // keeps them; runs of 1 and 1 cover 2 bytes, so they are dropped and the box's own font is used.
  int64_t covered = 0;
  for (const TTextRun& r : runs) covered += r.length;
  node->text = text;
  node->runs = covered == static_cast<int64_t>(text.size()) ? runs : std::vector<TTextRun>();
  node->selStart = static_cast<int>(node->text.size());
  node->selLength = 0;
  Changed(t_, *node);
  RaiseSlotEvent(t_, *node, kSlotChange);
}

void TUserSink::Hover(int number, bool enter) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kAnime), result);
  if (!node) return;
  if (enter)
    AnimeMouseEnter(t_, *node);
  else
    AnimeMouseLeave(t_, *node);
}

void TUserSink::Track(int number, int x, int y, int w, int h) {
  TOutcome result(outcome);
  if (TObjNode* node = Find(number, K(kTrack), result)) TrackChanged(t_, *node, x, y, w, h);
}

void TUserSink::Resize(int number, int width, int height) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kForm), result);
  if (!node) return;
  // Zero is allowed; only negative sizes are refused.
  if (width < 0 || height < 0) return result.Set(TUser::kOutOfRange);
  Resized(t_, *node, width, height);
}

void TUserSink::MoveWindow(int number, int x, int y) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kForm), result);
  if (!node) return;
  node->x = x;
  node->y = y;
  Changed(t_, *node);
}

void TUserSink::Close(int number) {
  TOutcome result(outcome);
  if (TObjNode* node = Find(number, K(kForm), result)) CloseRequested(t_, *node);
}

void TUserSink::Tray(bool right) {
  TGuiState& g = Gui(t_);
  TOutcome result(outcome);
  // Needs both the shown icon and 母艦 (number 0); otherwise kCannot.
  if (!g.trayIcon || !g.Find(0)) return result.Set(TUser::kCannot);
  if (!right) return RaiseSlotEvent(t_, g.Main(), kSlotClick);
  TDialogRequest r;
  r.kind = TDialogKind::kYesNo;
  r.command = "タスクトレイへアイコン表示";
  // 母艦's own text is the caption, with a fixed name when that text is empty.
  r.caption = g.Main().text.empty() ? std::string("たまかず") : g.Main().text;
  r.message = "終了しますか？";
  r.font = DrawingFont(t_);
  const TDialogAnswer a = RunDialog(t_, r);
  // Button 1 is the yes answer of the yes/no dialog.
  if (a.button == 1)
    if (TObjNode* main = g.Find(0)) CloseRequested(t_, *main);
}

bool TUserSink::NavigateRequest(int number, const std::string& url) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kBrowser), result);
  // An unknown number or a wrong kind allows the navigation (true), with kCannot as the outcome.
  if (!node) return true;
  t_.QuickWord("ブラウザ移動先URL").SetValue(url);
  RaiseSlotEvent(t_, *node, kSlotClick);
  // The permission word is read after the click handler has run; a value that does not read as an
  // integer counts as 0, a refusal.
  return ReadInteger(t_.QuickWord("ブラウザURL移動許可").Value(), 0) != 0;
}

void TUserSink::PageReached(int number, const std::string& url, const std::string& title) {
  TOutcome result(outcome);
  TObjNode* node = Find(number, K(kBrowser), result);
  if (!node) return;
  node->title = title;
  // Only a non-empty URL that differs from the current one navigates; the same URL or an empty one
  // only stores the title and reports the change.
  if (!url.empty() && url != node->url)
    Navigate(t_, *node, url);
  else
    Changed(t_, *node);
}

TUserSink& Sink(TTamaBase& t) {
  TGuiState& g = Gui(t);
  // Made on the first call and kept in the GUI state, so a window view and the scripted user share
  // this one sink for the whole run.
  if (!g.sink) g.sink = std::make_shared<TUserSink>(t);
  return *g.sink;
}

TObjNode* MenuOfShortcut(TTamaBase& t, int code, unsigned modifiers) {
  // Only Shift, Alt and Ctrl count; other modifier bits, such as the mouse buttons, are masked off
  // before the key is named.
  const std::string shortcut = ShortcutOfKey(code, modifiers & (kModShift | kModAlt | kModCtrl));
  if (shortcut.empty()) return nullptr;
  TGuiState& g = Gui(t);
  // Objects are scanned in their stored order and the first reachable match wins, so a duplicate
  // shortcut goes to the earlier item.
  for (auto& node : g.objects) {
    if (!node || node->kind != kMenu || node->shortcut != shortcut) continue;
    bool reachable = true;
    // Walks up through the parents until a negative parent number or one Find does not return;
    // every node on the way must be a メニュー, shown and enabled.
    for (const TObjNode* n = node.get(); n && reachable; n = n->parent >= 0 ? g.Find(n->parent) : nullptr)
      reachable = n->kind == kMenu && n->visible && n->enabled;
    if (reachable) return node.get();
  }
  return nullptr;
}

// The outcome is read after Click has returned, when its guard has already written it.
TUser UserClick(TTamaBase& t, int number, bool doubleClick) {
  TUserSink& s = Sink(t);
  s.Click(number, doubleClick);
  return s.outcome;
}

TUser UserTreeRename(TTamaBase& t, int number, int index, const std::string& text) {
  TUserSink& s = Sink(t);
  s.TreeRename(number, index, text);
  return s.outcome;
}

TUser UserEditCell(TTamaBase& t, int number, int row, int col, const std::string& text) {
  TUserSink& s = Sink(t);
  s.CellEdited(number, row, col, text);
  return s.outcome;
}

TUser UserTypeRich(TTamaBase& t, int number, std::string text, std::vector<TTextRun> runs) {
  TUserSink& s = Sink(t);
  s.RichType(number, text, runs);
  return s.outcome;
}

}  // namespace tama::gui
