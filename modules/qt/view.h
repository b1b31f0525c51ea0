// The window view: one widget per object of the model, placed by
// setGeometry (no layouts), filled from the record on every change. What is
// common to every widget (place, font, colours, drops, input events) is the
// view's; what a kind's widget is, shows and takes as scripted input is its
// class in kinds.h. User input goes back to the sink, which changes the model
// and raises the event; the view never raises an event itself.
#pragma once
#include <QButtonGroup>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gui/window_system.h"
#include "loop.h"
#include "menus.h"
#include "web.h"

namespace tama::qt {

class TView;

// A step's number (decimal, optional sign).
bool ReadNumber(const std::string& s, int& out);

// A widget painting the model: イメージ, ラベル, アニメ, トラック, a パネル's
// caption, and a window's client area (母艦's with the text 表示 drew).
// Without a background of its own it is transparent over what lies beneath.
class TCanvas : public QWidget {
 public:
  TCanvas(TView& view, int number, QWidget* parent) : QWidget(parent), view_(view), number_(number) {}

 protected:
  void paintEvent(QPaintEvent*) override;
  // the object takes its mouse events: they do not go on to what lies beneath
  // a トラック is dragged with the left button: from its corner at the
  // bottom right it is resized, from anywhere else moved
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  // the place and size a drag gives
  QRect Dragged(const QPoint& global) const;

  TView& view_;
  int number_;
  bool dragging_ = false, resizing_ = false;
  QPoint dragFrom_, widgetStart_;
  QRect dragStart_;
};

// A top-level window: 母艦 or a フォーム. Its client area is the canvas.
class TWindow : public QWidget {
 public:
  TWindow(TView& view, int number) : QWidget(nullptr), view_(view), number_(number) {}
  TCanvas* client = nullptr;
  bool applying = false;
  Qt::WindowFlags flags;  // the flags of the border style last set
  // the state the program gave the window (maximised, minimised): the size
  // the window system gives it then is the program's doing, not the user's
  Qt::WindowState wantedState = Qt::WindowNoState;
  bool flagsSet = false;
  int top = 0;  // the menu bar's height above the client area

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  TView& view_;
  int number_;
};

// The view's record of one object's widget.
struct TItem {
  QPointer<QWidget> widget;     // the object's own widget
  QPointer<QWidget> container;  // where objects placed on it go (null: none)
  const gui::TObjNode* node = nullptr;
  int kind = 0;
  std::vector<QWidget*> pages;  // タブページ: the page widgets
  QButtonGroup* radios = nullptr;
  // ブラウザ: the page (null without the web module), the location it was
  // last sent to or reported, and whether the user followed a link since
  IWebPage* web = nullptr;
  std::string webUrl;
  bool followed = false;
};

class TView : public gui::IWindowView, public QObject {
 public:
  TView(gui::IViewSink* sink, TQtLoop& loop);
  ~TView() override;

  gui::IViewSink& Sink() { return *sink_; }

  // A user's action reaches the model (the program may run inside it).
  template <class F>
  void Report(F f) {
    loop_.NoteRan();
    ++depth_;
    f(*sink_);
    --depth_;
  }

  // ---- the model's changes ----
  void Created(const gui::TObjNode& node) override;
  void Changed(const gui::TObjNode& node) override;
  void Destroyed(const gui::TObjNode& node) override;
  void MainDrawn() override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  gui::TWorkArea WorkArea() override;
  int64_t Handle(const gui::TObjNode& node) override;
  bool Focus(const gui::TObjNode& node) override;
  bool Inject(const std::string& verb, const gui::TObjNode& node, const std::vector<std::string>& args) override;
  void Beep() override;
  bool EditorSettings(const gui::TObjNode& node, std::vector<std::pair<std::string, std::string>>& settings) override;
  bool Shot(const std::string& file, std::string& error) override;

  // 母艦's record is made anew at every registration of the words, without
  // a creation: the window follows the current record.
  void SyncMain();
  // The tray icon as the model has it (only where the desktop has a tray).
  void SyncTray();

  const gui::TObjNode* NodeOf(int number);
  TItem* ItemOf(int number);
  TWindow* Main() { return main_; }
  // a window's new width (the menu bar spans 母艦)
  void WindowResized(int number, int width);
  // the model is being shown: the widgets' signals of it are not the user's
  bool Applying() const { return applying_ > 0; }
  // A destroyed widget is hidden at once and deleted at the next wait outside
  // every handler (its own signal may be running now).
  void Bury(QWidget* w);
  // Reports the widget's input events (mouse, keys, drops) for the object.
  void Watch(QWidget* w, int number);

  // ---- the windows (the kind class of フォーム hands them here) ----
  QWidget* MakeWindow(TItem& item, const gui::TObjNode& node);
  void ApplyWindow(TItem& item, const gui::TObjNode& node);

  // the list and row whose choice moved last (a press on the row chosen
  // already chooses it again; the press that moved it was reported)
  std::pair<int, int> listChanged{-1, -1};

 private:
  void FreeGraveyard();
  QWidget* ContainerFor(const gui::TObjNode& node);
  void Make(const gui::TObjNode& node);
  void Apply(TItem& item, const gui::TObjNode& node);
  bool eventFilter(QObject* o, QEvent* e) override;

  gui::IViewSink* sink_;
  TQtLoop& loop_;
  std::unordered_map<int, TItem> items_;
  std::unordered_set<int> dead_;  // destroyed objects (numbers come back only after a reset)
  std::vector<QPointer<QWidget>> graveyard_;
  TMenus menus_;
  QSystemTrayIcon* tray_ = nullptr;
  TWindow* main_ = nullptr;
  bool mainApplied_ = false;
  int depth_ = 0;
  int applying_ = 0;
  // the input event reported last (see eventFilter)
  struct TSeen {
    QEvent::Type type = QEvent::None;
    int key = 0;
    QPointF at;
    quint64 time = 0;
    bool operator==(const TSeen&) const = default;
  } seen_;
};

}  // namespace tama::qt
