// The window view through the module's own interface, under the offscreen
// platform: records of the model become widgets, and the toolkit's input at
// those widgets reaches the sink as user actions (never the program's own
// changes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QHeaderView>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/window_system.h"
#include "qt_module.h"
#include <QFile>

using namespace tama::gui;

namespace {

// What the view reported, one line per action.
class TSink : public IViewSink {
 public:
  // The records the view may ask for, keyed by object number. The sink only borrows them: the
  // fixture or the test owns each one.
  std::map<int, TObjNode*> nodes;
  std::vector<TGuiState::TDrawnText> drawn;
  // One line per report, in arrival order: a verb and then its numbers. Tests compare whole
  // vectors or only the last line.
  std::vector<std::string> log;

  // count is checked first so that asking about an unknown number returns null without inserting a
  // null entry through operator[].
  const TObjNode* Node(int n) override { return nodes.count(n) ? nodes[n] : nullptr; }
  const std::vector<TGuiState::TDrawnText>& DrawnText() override { return drawn; }
  // White as a plain RGB integer; the screenshot test expects white pixels where no text was
  // drawn.
  int64_t MainBackground() override { return 0xFFFFFF; }
  void Click(int n, bool dbl) override { Add("click", n, dbl); }
  void Type(int n, const std::string& text) override { log.push_back("type " + std::to_string(n) + " " + text); }
  void SelectItem(int n, int i) override { Add("select", n, i); }
  void Check(int n, bool on) override { Add("check", n, on); }
  void Scroll(int n, int p) override { Add("scroll", n, p); }
  void Page(int n, int p) override { Add("page", n, p); }
  void TreeSelect(int n, int i) override { Add("tree", n, i); }
  void Cell(int n, int r, int c) override { Add("cell", n, r, c); }
  // The modifier mask is cast to int so Add formats it with the same std::to_string overload as
  // the other numbers.
  void Mouse(int n, int slot, int x, int y, unsigned m) override { Add("mouse", n, slot, x, y, static_cast<int>(m)); }
  void Key(int n, int slot, int code, unsigned m) override { Add("key", n, slot, code, static_cast<int>(m)); }
  // File names follow the object number, separated by spaces, so a drop of two files gives "drop 3
  // a b".
  void Drop(int n, const std::vector<std::string>& files) override {
    std::string line = "drop " + std::to_string(n);
    for (const auto& f : files) line += " " + f;
    log.push_back(line);
  }
  void SortColumn(int n, int col) override { Add("sort", n, col); }
  void TreeRename(int n, int i, const std::string& text) override {
    log.push_back("rename " + std::to_string(n) + " " + std::to_string(i) + " " + text);
  }
  void CellEdited(int n, int r, int c, const std::string& text) override {
    log.push_back("edit " + std::to_string(n) + " " + std::to_string(r) + " " + std::to_string(c) + " " + text);
  }
  // Each run is written as its length, with a "b" suffix when it is bold. For runs of 2 bold and 4
  // plain characters the line ends "2b 4".
  void RichType(int n, const std::string& text, const std::vector<TTextRun>& runs) override {
    std::string line = "rich " + std::to_string(n) + " " + text;
    for (const auto& r : runs) line += " " + std::to_string(r.length) + (r.font.bold ? "b" : "");
    log.push_back(line);
  }
  void Hover(int n, bool enter) override { Add("hover", n, enter); }
  void Track(int n, int x, int y, int w, int h) override { Add("track", n, x, y, w, h); }
  void Resize(int n, int w, int h) override { Add("resize", n, w, h); }
  bool TrayShown() override { return false; }
  void Tray(bool right) override { Add("tray", right); }
  void MoveWindow(int n, int x, int y) override { Add("moveto", n, x, y); }
  void Close(int n) override { Add("close", n); }

 private:
  // Formats any mix of integral and bool arguments through std::to_string, each one after a single
  // space following the verb.
  template <class... A>
  void Add(const char* verb, A... a) {
    std::string line = verb;
    ((line += " " + std::to_string(a)), ...);
    log.push_back(line);
  }
};

// Yields the one window system shared by all tests, or null if the module cannot start; in that
// case every fixture fails its first assertion.
IWindowSystem* System() {
  // A function-local static is initialised once, on the first call, so the module starts once per
  // process however many tests run.
  static IWindowSystem* const ws = [] {
    const TQtEntry entry = QtModuleEntry();
    if (!entry) return static_cast<IWindowSystem*>(nullptr);
    // The entry is first asked to accept a different build string. If it accepts, the module is
    // not started at all.
    if (entry("another build")) return static_cast<IWindowSystem*>(nullptr);  // must be refused
    return StartQtModule(entry);
  }();
  return ws;
}

// The windows and the application object go before the process ends.
class TFinish : public ::testing::Environment {
 public:
  // Runs after all tests. Calling System() here starts the module if no test did, and Finish is
  // skipped when the module could not start.
  void TearDown() override {
    if (System()) System()->Finish();
  }
};
// gtest takes ownership of the environment. Registering it during static initialisation puts it in
// place before the tests run.
const auto* const kFinish = ::testing::AddGlobalTestEnvironment(new TFinish);

class ViewTest : public ::testing::Test {
 protected:
  // Every test starts with a fresh 640 by 400 main form numbered 0 and a new view bound to this
  // fixture's sink.
  void SetUp() override {
    ASSERT_NE(System(), nullptr);
    main_.name = "main";
    main_.kind = kForm;
    main_.parent = -1;
    main_.w = 640;
    main_.h = 400;
    main_.imgNumber = 0;
    // The sink must know record 0 before the view is told about it, because the view reads records
    // back through Node.
    sink_.nodes[0] = &main_;
    view_ = System()->MakeView(&sink_);
    // Changed on the main record brings the main window into being; later tests find that window
    // by its size.
    view_->Changed(main_);
  }
  // a new node of `kind` under `parent`, known to the sink (not yet to the view)
  TObjNode& Own(int kind, int parent) {
    owned_.push_back(std::make_unique<TObjNode>());
    TObjNode& node = *owned_.back();
    node.kind = kind;
    // Numbers follow creation order and are taken after the push, so the first owned node is 1 and
    // never collides with the main form's 0.
    node.number = static_cast<int>(owned_.size());
    node.parent = parent;
    sink_.nodes[node.number] = &node;
    return node;
  }
  // The node is listed among the main form's children before Created is called, so the view finds
  // it already in place when it builds the widget.
  TObjNode& Make(int kind, int x, int y, int w, int h) {
    TObjNode& node = Own(kind, 0);
    node.x = x, node.y = y, node.w = w, node.h = h;
    main_.children.push_back(node.number);
    view_->Created(node);
    return node;
  }
  // a menu item under `parent` (-1: the menu bar)
  TObjNode& MakeMenu(int parent, const std::string& text) {
    TObjNode& node = Own(kMenu, parent);
    node.text = text;
    // Bar items (parent -1) belong to no record's children list. A sub-item is added to its
    // parent's list, and the parent is changed again so its menu picks the item up.
    if (parent > 0) sink_.nodes[parent]->children.push_back(node.number);
    view_->Created(node);
    if (parent > 0) view_->Changed(*sink_.nodes[parent]);
    return node;
  }
  template <class W>
  W* Widget(const TObjNode& node) {
    // Numbers restart at 1 in every fixture, so a number alone may match widgets of other views.
    // Only visible widgets of type W count, and the first match is returned.
    for (QWidget* w : QApplication::allWidgets())
      if (w->property("tamaNumber").isValid() && w->property("tamaNumber").toInt() == node.number && w->isVisible())
        if (auto* typed = dynamic_cast<W*>(w)) return typed;
    return nullptr;
  }

  TObjNode main_;
  std::vector<std::unique_ptr<TObjNode>> owned_;
  TSink sink_;
  IWindowView* view_ = nullptr;
};

// Geometry comes straight from the record's x, y, w and h. A plain click is reported with its
// double-click flag false, hence the trailing 0.
TEST_F(ViewTest, ButtonPlacedAsTheModelSaysAndItsClickReported) {
  TObjNode& b = Make(kButton, 10, 20, 75, 25);
  b.text = "OK";
  view_->Changed(b);
  auto* w = Widget<QPushButton>(b);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->geometry(), QRect(10, 20, 75, 25));
  EXPECT_EQ(w->text(), "OK");
  w->click();
  ASSERT_FALSE(sink_.log.empty());
  EXPECT_EQ(sink_.log.back(), "click " + std::to_string(b.number) + " 0");
}

// Setting text through Changed must leave the log empty; only the user's key press produces lines.
TEST_F(ViewTest, TypingIsReportedAndProgramWritesAreNot) {
  TObjNode& e = Make(kEdit, 10, 10, 121, 21);
  e.text = "abc";
  view_->Changed(e);
  auto* w = Widget<QLineEdit>(e);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->text(), "abc");
  EXPECT_TRUE(sink_.log.empty());
  w->setFocus();
  // The cursor moves to the end without selecting, so the typed "d" is appended and the report
  // carries the whole text "abcd".
  w->end(false);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
  QCoreApplication::sendEvent(w, &press);
  // the key first (its virtual-key number), then the edit
  std::vector<std::string> want = {"key " + std::to_string(e.number) + " " + std::to_string(kSlotKeyDown) + " 68 0",
                                   "type " + std::to_string(e.number) + " abcd"};
  // Order matters: the key-down line for D (68) must come before the type line.
  EXPECT_EQ(sink_.log, want);
}

TEST_F(ViewTest, VirtualKeyNumbersAndModifiers) {
  TObjNode& e = Make(kEdit, 10, 10, 121, 21);
  auto* w = Widget<QLineEdit>(e);
  ASSERT_NE(w, nullptr);
  // Each case pairs a Qt key and its modifiers with the expected key code and modifier bits. The
  // table gives Shift 1, Alt 2 and Ctrl 4.
  struct {
    int key;
    Qt::KeyboardModifiers mods;
    int code;
    unsigned bits;
  } cases[] = {
      {Qt::Key_F5, Qt::NoModifier, 116, 0},     {Qt::Key_Escape, Qt::NoModifier, 27, 0},
      {Qt::Key_Return, Qt::NoModifier, 13, 0},  {Qt::Key_Left, Qt::ShiftModifier, 37, 1},
      {Qt::Key_Down, Qt::ControlModifier, 40, 4}, {Qt::Key_7, Qt::AltModifier, 55, 2},
      {Qt::Key_Tab, Qt::NoModifier, 9, 0},
  };
  for (const auto& c : cases) {
    sink_.log.clear();
    // Releases are sent instead of presses, so each one must give exactly one key-up line and no
    // typing.
    QKeyEvent release(QEvent::KeyRelease, c.key, c.mods);
    QCoreApplication::sendEvent(w, &release);
    // Streaming the expected code names the failing case in the failure message.
    ASSERT_EQ(sink_.log.size(), 1u) << c.code;
    EXPECT_EQ(sink_.log[0], "key " + std::to_string(e.number) + " " + std::to_string(kSlotKeyUp) + " " +
                                std::to_string(c.code) + " " + std::to_string(c.bits));
  }
}

TEST_F(ViewTest, MouseOnAPaintedObjectInItsOwnCoordinates) {
  TObjNode& img = Make(kImage, 100, 50, 105, 105);
  QWidget* w = Widget<QWidget>(img);
  ASSERT_NE(w, nullptr);
  // Position (3, 4) is local to the image widget and must be reported unchanged, not shifted by
  // the widget's 100, 50 placement on the form.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), w->mapToGlobal(QPointF(3, 4)), Qt::RightButton,
                    Qt::RightButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(w, &press);
  ASSERT_FALSE(sink_.log.empty());
  // Shift 1 + Right 16
  EXPECT_EQ(sink_.log[0], "mouse " + std::to_string(img.number) + " " + std::to_string(kSlotMouseDown) + " 3 4 17");
}

TEST_F(ViewTest, DraggingATrackerMovesOrResizesIt) {
  TObjNode& tr = Make(kTrack, 100, 50, 100, 100);
  QWidget* w = Widget<QWidget>(tr);
  ASSERT_NE(w, nullptr);
  const std::string n = std::to_string(tr.number);
  // from the middle it moves; from the corner at the bottom right it grows
  struct {
    QPointF from, to;
    const char* want;
  } cases[] = {{{50, 50}, {60, 45}, " 110 45 100 100"}, {{97, 97}, {117, 87}, " 100 50 120 90"}};
  for (const auto& c : cases) {
    sink_.log.clear();
    // Global positions come from the widget's own mapping, so the events agree with each other
    // wherever the window lies.
    const QPointF g = w->mapToGlobal(c.from), g2 = w->mapToGlobal(c.to);
    QMouseEvent press(QEvent::MouseButtonPress, c.from, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    // The move carries the left button in its held-buttons mask, which makes it a drag.
    QMouseEvent move(QEvent::MouseMove, c.to, g2, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, c.to, g2, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    ASSERT_FALSE(sink_.log.empty());
    // Only the last line is checked, because the press and the move may report lines of their own
    // first.
    EXPECT_EQ(sink_.log.back(), "track " + n + c.want);
  }
}

TEST_F(ViewTest, EditorSettingsPanelGivesWhatTheUserChose) {
  TObjNode& ed = Make(kTEditor, 10, 10, 300, 200);
  std::vector<std::pair<std::string, std::string>> settings = {
      {"tamaFontName", "Serif"}, {"tamaFontSize", "12"}, {"tamaTabWidth", "8"}, {"tamaLineNumbers", "0"},
      {"tamaWordWrap", "0"},     {"tamaTextColor", "255"}, {"tamaBackColor", "16777215"}};
  // cancelled: nothing chosen
  QTimer::singleShot(0, [] {
    // Posted with zero delay before the call. The dialog runs modally, so the timer fires inside
    // its event loop and finds the dialog as the active modal widget.
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  auto kept = settings;
  // Rejecting must return false and leave every setting as it came in.
  EXPECT_FALSE(view_->EditorSettings(ed, kept));
  EXPECT_EQ(kept, settings);
  // accepted after ticking line numbers and a tab width of 4
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    auto spins = d->findChildren<QSpinBox*>();
    // The second of two spin boxes is taken to be the tab width. With any other count nothing is
    // set, and the later check fails.
    if (spins.size() == 2) spins[1]->setValue(4);
    // The line-number box is found by its label text rather than by its position.
    for (auto* c : d->findChildren<QCheckBox*>())
      if (c->text().contains(QStringLiteral("行番号"))) c->setChecked(true);
    d->accept();
  });
  ASSERT_TRUE(view_->EditorSettings(ed, settings));
  // Copied into a map so keys can be looked up by name. Settings nobody touched must come back
  // with their input values.
  std::map<std::string, std::string> got(settings.begin(), settings.end());
  EXPECT_EQ(got["tamaTabWidth"], "4");
  EXPECT_EQ(got["tamaLineNumbers"], "1");
  EXPECT_EQ(got["tamaWordWrap"], "0");
  EXPECT_EQ(got["tamaFontSize"], "12");
  EXPECT_EQ(got["tamaTextColor"], "255");
  EXPECT_EQ(got["tamaBackColor"], "16777215");
}

// Items that arrive with no selection leave the combo at -1. Selecting index 2 later comes from
// the program and must not be reported.
TEST_F(ViewTest, ComboKeepsTheModelsSelectionWhenItemsArrive) {
  TObjNode& c = Make(kCombo, 10, 10, 145, 21);
  c.items = {"a", "b", "c"};
  c.selected = -1;
  c.text = "";
  view_->Changed(c);
  auto* w = Widget<QComboBox>(c);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->count(), 3);
  EXPECT_EQ(w->currentIndex(), -1);
  c.selected = 2;
  c.text = "c";
  view_->Changed(c);
  EXPECT_EQ(w->currentIndex(), 2);
  EXPECT_TRUE(sink_.log.empty());
}

// A click on an unticked box ticks it, and this is reported as state 1.
TEST_F(ViewTest, CheckBoxTickReportedWithItsState) {
  TObjNode& c = Make(kCheck, 10, 10, 97, 17);
  auto* w = Widget<QCheckBox>(c);
  ASSERT_NE(w, nullptr);
  w->click();
  ASSERT_FALSE(sink_.log.empty());
  EXPECT_EQ(sink_.log.back(), "check " + std::to_string(c.number) + " 1");
}

TEST_F(ViewTest, TreeNodesNestedByLevelAndSelectionReported) {
  TObjNode& t = Make(kTree, 10, 10, 121, 97);
  // Each entry holds a path, the shown text and a level. The level-1 entry "a\\b" nests under the
  // "a" before it.
  t.tree = {{"a", "a", 0}, {"a\\b", "b", 1}, {"c", "c", 0}};
  view_->Changed(t);
  auto* w = Widget<QTreeWidget>(t);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->topLevelItemCount(), 2);
  ASSERT_EQ(w->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(w->topLevelItem(0)->child(0)->text(0), "b");
  EXPECT_TRUE(sink_.log.empty());
  // Choosing the second top-level node reports 2. That is its position in the record's flat entry
  // list, not its top-level index 1.
  w->setCurrentItem(w->topLevelItem(1));
  ASSERT_FALSE(sink_.log.empty());
  EXPECT_EQ(sink_.log.back(), "tree " + std::to_string(t.number) + " 2");
}

TEST_F(ViewTest, ObjectsOnATabPageGoOnTheirPage) {
  TObjNode& tabs = Make(kTabPage, 10, 10, 289, 193);
  tabs.pages = {"one", "two"};
  view_->Changed(tabs);
  // The button is made on the form first, then moved onto page 1 of the tabs by changing its
  // parent and page.
  TObjNode& b = Make(kButton, 5, 5, 75, 25);
  b.parent = tabs.number;
  b.page = 1;
  tabs.children.push_back(b.number);
  view_->Changed(b);
  auto* tw = Widget<QTabWidget>(tabs);
  ASSERT_NE(tw, nullptr);
  ASSERT_EQ(tw->count(), 2);
  EXPECT_EQ(tw->tabText(1), "two");
  QPushButton* bw = nullptr;
  // Searched without the visibility test that Widget applies, because page 1 is not the current
  // page and the button is hidden.
  for (QWidget* w : QApplication::allWidgets())
    if (w->property("tamaNumber").toInt() == b.number && dynamic_cast<QPushButton*>(w)) bw = static_cast<QPushButton*>(w);
  ASSERT_NE(bw, nullptr);
  EXPECT_EQ(bw->parentWidget(), tw->widget(1));
}

TEST_F(ViewTest, ObjectsPlacedOnAScrollAreaShowInItsArea) {
  TObjNode& scroll = Make(kScroll, 10, 10, 120, 80);
  scroll.background = 0x00FFFF;  // blue, green, red from the top: yellow
  view_->Changed(scroll);
  auto* area = Widget<QScrollArea>(scroll);
  ASSERT_NE(area, nullptr);
  // The record's colour lands in the Window role of the area's palette.
  EXPECT_EQ(area->palette().color(QPalette::Window), QColor(255, 255, 0));
  // placed after the area was made, then moved: the area holds it each time
  TObjNode& b = Make(kButton, 5, 5, 75, 25);
  b.parent = scroll.number;
  scroll.children.push_back(b.number);
  view_->Changed(b);
  auto* bw = Widget<QPushButton>(b);
  ASSERT_NE(bw, nullptr);
  EXPECT_EQ(bw->parentWidget(), area->widget());
  // The inner widget must cover the button's whole rectangle; its width is printed on failure.
  EXPECT_TRUE(area->widget()->rect().contains(bw->geometry())) << area->widget()->width();
  // At x 100 the button's right edge reaches 175, beyond the 120-wide area, so the inner widget
  // must grow to keep containing it.
  b.x = 100;
  view_->Changed(b);
  EXPECT_TRUE(area->widget()->rect().contains(bw->geometry())) << area->widget()->width();
}

TEST_F(ViewTest, ShotOfTheMainWindowShowsDrawnText) {
  sink_.drawn.push_back({10, 10, std::string("\x81\xa1\x81\xa1"), TFont{}});  // two filled squares
  // MainDrawn makes the view redraw the main window from the sink's DrawnText list.
  view_->MainDrawn();
  // The file goes to TMPDIR when that is set, otherwise to /tmp.
  const std::string file = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/tama_view_test.png";
  std::string error;
  ASSERT_TRUE(view_->Shot(file, error)) << error;
  QImage image(QString::fromStdString(file));
  // The file is removed right after loading, before any assertion can stop the test.
  std::remove(file.c_str());
  // The shot covers the client area at the model's 640 by 400. Pixel (2, 2) lies above and to the
  // left of the text at (10, 10), while (18, 18) lies inside it.
  ASSERT_EQ(image.size(), QSize(640, 400));
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(18, 18), QColor(Qt::black));
}

}  // namespace

namespace {

TEST_F(ViewTest, CloseBoxAndResizingOfTheWindowGoToTheModel) {
  QWidget* window = nullptr;
  // The main window is the visible top-level widget with no title and the model's size.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle().isEmpty() && w->size() == QSize(640, 400)) window = w;
  ASSERT_NE(window, nullptr);
  QCloseEvent close;
  // The close event must be left unaccepted, and it must be reported as a close of object 0.
  QCoreApplication::sendEvent(window, &close);
  EXPECT_FALSE(close.isAccepted());  // the model decides whether it closes
  ASSERT_FALSE(sink_.log.empty());
  EXPECT_EQ(sink_.log.back(), "close 0");
  // a size the model already has is no user's resizing
  sink_.log.clear();
  // A size the program sets through Changed must give no resize line once pending events are
  // processed.
  main_.w = 500;
  main_.h = 300;
  view_->Changed(main_);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sink_.log.empty());
  // A resize that does not come from the record is the user's, and it is reported with the new
  // size.
  window->resize(700, 450);
  QCoreApplication::processEvents();
  ASSERT_FALSE(sink_.log.empty());
  EXPECT_EQ(sink_.log.back(), "resize 0 700 450");
}

}  // namespace

namespace {

TEST_F(ViewTest, AnEventGoingOnToTheParentsIsReportedOnce) {
  TObjNode& panel = Make(kPanel, 10, 10, 185, 41);
  QWidget* w = Widget<QFrame>(panel);
  ASSERT_NE(w, nullptr);
  // The panel's press travels on to its parents, yet the log must hold a single line. With no
  // modifiers, the left button gives the mask 8.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), w->mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);  // the frame leaves it to 母艦's area beneath
  std::vector<std::string> want = {"mouse " + std::to_string(panel.number) + " " + std::to_string(kSlotMouseDown) +
                                   " 5 6 8"};
  EXPECT_EQ(sink_.log, want);
}

}  // namespace

namespace {

TEST_F(ViewTest, PageChangesOfTheUserAreReportedAndTheProgramsAreNot) {
  TObjNode& tabs = Make(kTabPage, 10, 10, 289, 193);
  tabs.pages = {"one", "two", "three"};
  // The starting page comes from the record and is not reported.
  tabs.activePage = 1;
  view_->Changed(tabs);
  auto* tw = Widget<QTabWidget>(tabs);
  ASSERT_NE(tw, nullptr);
  EXPECT_EQ(tw->currentIndex(), 1);
  EXPECT_TRUE(sink_.log.empty());
  tw->setCurrentIndex(2);  // as the tab bar does for a click or a key
  ASSERT_FALSE(sink_.log.empty());
  EXPECT_EQ(sink_.log.back(), "page " + std::to_string(tabs.number) + " 2");
}

}  // namespace

namespace {

TEST_F(ViewTest, ADestroyedObjectIsHiddenAndNotMadeAgainByALaterChange) {
  TObjNode& b = Make(kButton, 10, 20, 75, 25);
  ASSERT_NE(Widget<QPushButton>(b), nullptr);
  // After Destroyed, no visible button with that number remains.
  view_->Destroyed(b);
  EXPECT_EQ(Widget<QPushButton>(b), nullptr);
  b.text = "again";
  // A later change to the same record must not rebuild the widget.
  view_->Changed(b);
  EXPECT_EQ(Widget<QPushButton>(b), nullptr);
}

}  // namespace

namespace {

TEST_F(ViewTest, AListReportsEveryChoiceOnceAlsoOfTheItemAlreadyChosen) {
  TObjNode& l = Make(kList, 10, 10, 121, 97);
  l.items = {"a", "b"};
  // Row 1 starts selected. The first press on row 0 changes the selection, and the second presses
  // the item that is already chosen.
  l.selected = 1;
  view_->Changed(l);
  auto* w = Widget<QListWidget>(l);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(sink_.log.empty());
  QWidget* vp = w->viewport();
  // Presses go to the viewport at the centre of the item's rectangle, as a real click would.
  auto press = [&](int row) {
    const QPoint at = w->visualItemRect(w->item(row)).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &up);
  };
  press(0);
  press(0);
  std::vector<std::string> selects;
  // rfind at position 0 is a prefix test, so mouse or click lines in between are ignored.
  for (const auto& line : sink_.log)
    if (line.rfind("select", 0) == 0) selects.push_back(line);
  const std::string want = "select " + std::to_string(l.number) + " 0";
  EXPECT_EQ(selects, (std::vector<std::string>{want, want}));
}

}  // namespace

namespace {

// Returns the first action whose tamaNumber matches, or null if none does. The menus mark each
// action with its record number.
QAction* ActionOf(const QList<QAction*>& actions, int number) {
  for (QAction* a : actions)
    if (a->property("tamaNumber").toInt() == number) return a;
  return nullptr;
}

TEST_F(ViewTest, MenuRecordsBecomeTheMenuBarAndAChoiceIsAClick) {
  TObjNode& file = MakeMenu(-1, "File");
  TObjNode& open = MakeMenu(file.number, "Open");
  // A "-" item is expected to become a separator.
  TObjNode& split = MakeMenu(file.number, "-");
  TObjNode& save = MakeMenu(file.number, "Save");
  TObjNode& help = MakeMenu(-1, "Help");
  TObjNode& hidden = MakeMenu(-1, "Hidden");
  // The shortcut text must parse into the key sequence Shift+Ctrl+PageDown, and a checked item
  // becomes checkable and ticked.
  save.shortcut = "Shift+Ctrl+PgDn";
  save.checked = true;
  view_->Changed(save);
  hidden.visible = false;
  view_->Changed(hidden);
  QMenuBar* bar = nullptr;
  // The bar is searched in every visible top-level window, and the last one found is kept.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible())
      if (auto* b = w->findChild<QMenuBar*>()) bar = b;
  ASSERT_NE(bar, nullptr);
  // the bar lies above the client area, whose size stays the model's
  QWidget* window = bar->window();
  // The window's height is the model's 400 plus the bar, so the bar does not take space from the
  // client area.
  EXPECT_EQ(window->height(), 400 + bar->height());
  EXPECT_GT(bar->height(), 0);
  QAction* fileAction = ActionOf(bar->actions(), file.number);
  ASSERT_NE(fileAction, nullptr);
  EXPECT_EQ(fileAction->text(), "File");
  ASSERT_NE(fileAction->menu(), nullptr);
  const QList<QAction*> items = fileAction->menu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "Open");
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_PageDown));
  EXPECT_TRUE(items[2]->isCheckable() && items[2]->isChecked());
  QAction* helpAction = ActionOf(bar->actions(), help.number);
  ASSERT_NE(helpAction, nullptr);
  // An item with no sub-items sits on the bar as a plain action with no menu.
  EXPECT_EQ(helpAction->menu(), nullptr);
  // The hidden item stays on the bar as an invisible action; ActionOf's result is used directly
  // here.
  EXPECT_FALSE(ActionOf(bar->actions(), hidden.number)->isVisible());
  // the user's choice is a click; the tick stays as the model has it
  sink_.log.clear();
  // Triggering the leaf items and the bar item each reports a click. When File's menu is about to
  // open, a click of File itself is reported, last.
  items[0]->trigger();
  items[2]->trigger();
  helpAction->trigger();
  Q_EMIT fileAction->menu()->aboutToShow();
  EXPECT_EQ(sink_.log, (std::vector<std::string>{"click " + std::to_string(open.number) + " 0",
                                                  "click " + std::to_string(save.number) + " 0",
                                                  "click " + std::to_string(help.number) + " 0",
                                                  "click " + std::to_string(file.number) + " 0"}));
  EXPECT_TRUE(items[2]->isChecked());
  (void)split;
  // a destroyed item leaves the bar
  view_->Destroyed(help);
  // After Destroyed, no bar action carries Help's number.
  EXPECT_EQ(ActionOf(bar->actions(), help.number), nullptr);
}

}  // namespace

namespace {

TEST_F(ViewTest, RichTextShowsItsRunsAndTypingSendsTextAndRunsBack) {
  TObjNode& r = Make(kRichEdit, 10, 10, 185, 89);
  r.text = "abcde";
  TFont bold = r.font;
  bold.bold = true;
  bold.color = 0x0000FF;  // red
  // Runs give lengths in order: 2 bold characters "ab", then 3 plain ones "cde", which sum to the
  // text's 5.
  r.runs = {{2, bold}, {3, r.font}};
  view_->Changed(r);
  auto* e = Widget<QTextEdit>(r);
  ASSERT_NE(e, nullptr);
  std::vector<std::pair<QString, bool>> fragments;
  // Walks the fragments of the first block. Characters with equal formats merge into one fragment,
  // so exactly two are expected.
  for (auto it = e->document()->begin().begin(); !it.atEnd(); ++it)
    fragments.emplace_back(it.fragment().text(), it.fragment().charFormat().font().bold());
  ASSERT_EQ(fragments.size(), 2u);
  EXPECT_EQ(fragments[0], std::make_pair(QString("ab"), true));
  EXPECT_EQ(fragments[1], std::make_pair(QString("cde"), false));
  // The colour 0x0000FF is read as blue, green and red from the top byte down, so it shows as pure
  // red.
  EXPECT_EQ(e->document()->begin().begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(sink_.log.empty());
  // the user types at the end: the text and both runs go back
  QTextCursor c(e->document());
  c.movePosition(QTextCursor::End);
  // Typing at the end extends the last run: its 3 plain characters become 4, and the bold run
  // stays at 2.
  c.insertText("f");
  ASSERT_FALSE(sink_.log.empty());
  EXPECT_EQ(sink_.log.back(), "rich " + std::to_string(r.number) + " abcdef 2b 4");
}

TEST_F(ViewTest, TheEditorControlShowsLineNumbersAndItsSettings) {
  TObjNode& t = Make(kTEditor, 10, 10, 300, 200);
  // The record's CRLF line ends must show as plain newlines.
  t.text = "one\r\ntwo";
  view_->Changed(t);
  auto* e = Widget<QPlainTextEdit>(t);
  ASSERT_NE(e, nullptr);
  // The viewport's left edge is the baseline for measuring the line-number gutter.
  const int plain = e->viewport()->geometry().left();
  EXPECT_EQ(e->lineWrapMode(), QPlainTextEdit::NoWrap);
  t.lineNumbers = true;
  t.wordWrap = true;
  t.tabWidth = 4;
  view_->Changed(t);
  EXPECT_GT(e->viewport()->geometry().left(), plain);  // room for the numbers
  EXPECT_EQ(e->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  // A tab width of 4 means four space widths in the editor's font.
  EXPECT_DOUBLE_EQ(e->tabStopDistance(), 4 * QFontMetricsF(e->font()).horizontalAdvance(QChar(' ')));
  EXPECT_EQ(e->toPlainText(), "one\ntwo");
}

TEST_F(ViewTest, APictureButtonShowsItsPicture) {
  // A 12 by 10 picture is written to the temp directory and used as the button's picture file.
  const QString file = QDir::tempPath() + "/tama_view_button.png";
  QImage image(12, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(file));
  TObjNode& b = Make(kButton, 10, 10, 75, 25);
  b.pictureButton = b.hasPicture = true;
  b.pictureFile = file.toStdString();
  view_->Changed(b);
  auto* w = Widget<QPushButton>(b);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->icon().isNull());
  // The icon is shown at the picture's own size.
  EXPECT_EQ(w->iconSize(), QSize(12, 10));
  // Clearing hasPicture alone must drop the icon, even though the file is still named.
  b.hasPicture = false;
  view_->Changed(b);
  EXPECT_TRUE(w->icon().isNull());
  QFile::remove(file);
}

TEST_F(ViewTest, GridEditsAndHeaderClicksAndTreeRenamesAreReported) {
  TObjNode& g = Make(kGrid, 10, 10, 320, 120);
  // The first CSV line becomes the header, so table row 0 holds "1,2" and item (0, 1) is "2".
  g.grid = std::make_shared<tama::TCsvDb>(std::string_view("a,b\r\n1,2\r\n"));
  g.gridEdit = true;
  view_->Changed(g);
  auto* table = Widget<QTableWidget>(g);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->item(0, 1), nullptr);
  EXPECT_EQ(table->item(0, 1)->text(), "2");
  EXPECT_TRUE(sink_.log.empty());
  // Editing table row 0, column 1 is reported as row 1, column 1, because the model counts the
  // header line as row 0.
  table->item(0, 1)->setText("9");
  // A header click is reported as a sort request on that column.
  Q_EMIT table->horizontalHeader()->sectionClicked(1);
  TObjNode& t = Make(kTree, 10, 150, 121, 97);
  // The fourth field of each entry differs between the two nodes, and the child B is checked to be
  // editable.
  t.tree = {{"A", "A", 0, true}, {"A\\B", "B", 1, false}};
  view_->Changed(t);
  auto* tree = Widget<QTreeWidget>(t);
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* child = tree->topLevelItem(0)->child(0);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->flags() & Qt::ItemIsEditable);
  // Renaming the child reports its flat index 1 and the new text.
  child->setText(0, "C");
  EXPECT_EQ(sink_.log, (std::vector<std::string>{"edit " + std::to_string(g.number) + " 1 1 9",
                                                  "sort " + std::to_string(g.number) + " 1",
                                                  "rename " + std::to_string(t.number) + " 1 C"}));
}

// The model resolves the menus' shortcuts: a key going down is offered to it
// first, and one it takes as a shortcut goes no further, neither to the
// object's key events nor into the widget.
class TShortcutSink : public TSink {
 public:
  // Logs every offer, and takes only code 83 with modifier mask 4, the Ctrl bit of the key table.
  bool Shortcut(int code, unsigned m) override {
    log.push_back("shortcut " + std::to_string(code) + " " + std::to_string(m));
    return code == 83 && m == 4;  // Ctrl+S
  }
};

// Builds its own main form and edit instead of using the fixture, so the sink can be a
// TShortcutSink.
TEST(ViewShortcut, AKeyTheModelTakesAsAShortcutGoesNoFurther) {
  ASSERT_NE(System(), nullptr);
  TObjNode main;
  main.name = "main";
  main.kind = kForm;
  main.parent = -1;
  main.w = 640;
  main.h = 400;
  main.imgNumber = 0;
  TObjNode edit;
  edit.kind = kEdit;
  // Number 1 is fixed, and the widget search below relies on it together with visibility.
  edit.number = 1;
  edit.parent = 0;
  edit.x = edit.y = 10;
  edit.w = 121;
  edit.h = 21;
  main.children.push_back(1);
  TShortcutSink sink;
  sink.nodes[0] = &main;
  sink.nodes[1] = &edit;
  IWindowView* view = System()->MakeView(&sink);
  view->Changed(main);
  // The edit is created after the main form has been changed once, as in the fixture.
  view->Created(edit);
  QLineEdit* w = nullptr;
  for (QWidget* candidate : QApplication::allWidgets())
    if (candidate->property("tamaNumber").toInt() == 1 && candidate->isVisible())
      if (auto* e = dynamic_cast<QLineEdit*>(candidate)) w = e;
  ASSERT_NE(w, nullptr);
  QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "s");
  // Ctrl+S is taken: only the offer is logged, no key report follows and the edit stays empty.
  QCoreApplication::sendEvent(w, &ctrlS);
  EXPECT_EQ(sink.log, std::vector<std::string>{"shortcut 83 4"});
  EXPECT_EQ(w->text(), "");
  sink.log.clear();
  QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
  // D is declined, so it goes on: first the offer, then the key-down report, then the typed text.
  QCoreApplication::sendEvent(w, &d);
  EXPECT_EQ(sink.log, (std::vector<std::string>{"shortcut 68 0", "key 1 " + std::to_string(kSlotKeyDown) + " 68 0",
                                                 "type 1 d"}));
}

}  // namespace

namespace {

// 母艦's window follows its record: hidden while the record is (a program
// that shows it itself with 母艦浮上), shown and placed where it says.
TEST_F(ViewTest, TheMainWindowIsShownAndPlacedAsItsRecordSays) {
  // Searched by title and width without a visibility test, because the window starts hidden.
  auto window = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "hidden start" && w->size().width() == 640) return w;
    return static_cast<QWidget*>(nullptr);
  };
  main_.text = "hidden start";
  main_.visible = false;
  main_.x = 192;
  main_.y = 184;
  // A hidden record must still create the window, just without showing it.
  view_->Changed(main_);
  QCoreApplication::processEvents();
  ASSERT_NE(window(), nullptr);
  EXPECT_FALSE(window()->isVisible());
  main_.visible = true;
  view_->Changed(main_);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window()->isVisible());
  // Once shown, the window sits at the record's 192, 184.
  EXPECT_EQ(window()->pos(), QPoint(192, 184));
  // the work area of the offscreen screen is the whole virtual screen
  const TWorkArea area = view_->WorkArea();
  EXPECT_EQ(area.w, 1024);
  EXPECT_EQ(area.h, 768);
}

}  // namespace
