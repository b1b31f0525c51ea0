// The dialogs of the module answered by a user (no script), under the
// offscreen platform: keys and buttons at the open dialog give the answer
// the dialog's rules say.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "gui/window_system.h"
#include "qt_module.h"
#include "sjis/convert.h"
#include "harness/watchdog.h"

using namespace tama;
using namespace tama::gui;

namespace {

// Drives the module's dialogs the way a user would, under the offscreen platform, and checks the
// answer each one returns. Each modal step is queued with WhenOpen before the blocking call (Show,
// Security or ErrorDialog). A 10 ms timer then finds the open modal widget while that call runs
// its loop, presses keys or buttons on it, and lets the call return its answer. Requests carry
// SJIS text made by S from UTF-8 literals, and answers are turned back with U before they are
// compared. System starts the module once, on first use, and TFinish ends it after the last case.
IWindowSystem* System() {
  static IWindowSystem* const ws = StartQtModule(QtModuleEntry());
  return ws;
}

// A global environment, so TearDown runs once after every case has run. If no case has called
// System yet, the call here starts the module only to finish it.
class TFinish : public ::testing::Environment {
 public:
  void TearDown() override {
    if (System()) System()->Finish();
  }
};
// Registering at namespace scope runs before main, so the environment is in place before the tests
// run; googletest owns the object.
const auto* const kFinish = ::testing::AddGlobalTestEnvironment(new TFinish);

// Requests take SJIS, so every literal is converted here before it goes into a TDialogRequest.
std::string S(const std::string& utf8) {
  std::string out;
  sjis::Utf8ToSjis(utf8, out);
  return out;
}
std::string U(const std::string& s) { return sjis::SjisToUtf8(s); }

// How long a step may wait for its dialog, and for the dialog to close once
// answered.
constexpr int kDialogBoundMs = 15000;

// Once the dialog is open, `act` runs on it (the modal widget); with `ready`,
// once a modal widget it accepts is open (a box that opens over another).
// Bounded: when no such dialog opens, or it is still open a while after
// `act`, the step fails by its name and the dialog is closed, so that the call
// that showed it returns and the test goes on.
void WhenOpen(const char* step, std::function<void(QWidget&)> act, std::function<bool(QWidget&)> ready = nullptr) {
  // Shared by the WhenOpen call and its timer lambda. TWaiting names the step to the watchdog for
  // as long as this state lives, so releasing the state also withdraws the step.
  struct TState {
    QElapsedTimer clock;
    bool acted = false;
    QPointer<QWidget> dialog;
    test::TWaiting waiting;
    explicit TState(const char* s) : waiting(s) {}
  };
  // The lambda holds its own copy, which keeps the state alive after WhenOpen returns, until
  // finish resets it.
  auto state = std::make_shared<TState>(step);
  state->clock.start();
  // The timer has no parent; finish stops it and deletes it through the event loop. It can only
  // tick while the dialog's own loop runs inside the blocking call.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act, ready, step, state]() mutable {
    // `state` here is the lambda's captured copy, because the lambda is mutable; resetting it
    // drops the last owner.
    auto finish = [&] {
      timer->stop();
      timer->deleteLater();
      state.reset();
    };
    QWidget* w = QApplication::activeModalWidget();
    if (!state->acted) {
      // Without `ready`, the first modal widget found would be taken, such as the file dialog
      // still open under the box a nested step waits for.
      if (w && w->isVisible() && (!ready || ready(*w))) {
        state->acted = true;
        state->dialog = w;
        // Restarting the clock makes the second bound count from the answer, not from when polling
        // began.
        state->clock.restart();
        act(*w);
      } else if (state->clock.elapsed() > kDialogBoundMs) {
        ADD_FAILURE() << step << ": no dialog opened within " << kDialogBoundMs / 1000 << " s";
        if (w) w->close();
        finish();
      }
      // The act is given until the next tick to close the dialog.
      return;
    }
    // The QPointer turns null once the dialog is destroyed, so both a hidden and a deleted dialog
    // end the polling.
    if (!state->dialog || !state->dialog->isVisible()) return finish();
    // Rejecting a QDialog makes its exec loop return. The clock restart means a stuck dialog is
    // retried every 15 s, not on every tick.
    if (state->clock.elapsed() > kDialogBoundMs) {
      ADD_FAILURE() << step << ": the dialog was still open " << kDialogBoundMs / 1000 << " s after the answer";
      if (auto* d = qobject_cast<QDialog*>(state->dialog.data()))
        d->reject();
      else
        state->dialog->close();
      state->clock.restart();
    }
  });
  // Ticks every 10 ms; the first one can only come once Show has entered its modal loop.
  timer->start(10);
}

// Types a name into the file dialog's name field, as a user does. (Choosing it
// with selectFile is ignored while the field has the focus, which it may or
// may not have yet when the dialog has just opened.)
void TypeFileName(QWidget& d, const QString& name) {
  // "fileNameEdit" is the name field of Qt's own file dialog, the one shown when no native dialog
  // is used. A failed ASSERT leaves only this function, not the act that called it.
  auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr) << "the file dialog has no name field";
  edit->setText(name);
}

// Sends a press with no release, delivered at once to `w` whatever has the focus.
void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

template <class W>
W* Child(QWidget& d, const char* name) {
  // Searches all descendants by object name and gives null when none matches.
  return d.findChild<W*>(QString::fromLatin1(name));
}

// Gives the first button whose text equals the UTF-8 caption exactly, or null if none does.
QAbstractButton* ButtonWithText(QWidget& d, const std::string& utf8) {
  for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
    if (b->text() == QString::fromStdString(utf8)) return b;
  return nullptr;
}

TDialogRequest Request(TDialogKind kind, const std::string& message = "?") {
  TDialogRequest r;
  r.kind = kind;
  r.caption = S("たまかず");
  r.message = S(message);
  return r;
}

class DialogsTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp skips the body, so dialogs_ is not null in any test body.
  void SetUp() override {
    ASSERT_NE(System(), nullptr);
    dialogs_ = System()->Dialogs();
    ASSERT_NE(dialogs_, nullptr);
  }
  IDialogWindows* dialogs_ = nullptr;
};

TEST_F(DialogsTest, InputTakesTheTypedTextOnEnterAndNothingOnEsc) {
  TDialogRequest r = Request(TDialogKind::kInput);
  r.text = S("初め");
  // The SJIS "初め" from the request must reach the field as UTF-8 text.
  WhenOpen("the input dialog, typed text and Enter", [](QWidget& d) {
    auto* edit = Child<QLineEdit>(d, "edtInput");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "初め");  // ダイアログ初期値
    edit->setText(QString::fromUtf8("入力"));
    Key(edit, Qt::Key_Return);
  });
  TDialogAnswer a = dialogs_->Show(r, nullptr);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(U(a.text), "入力");

  // Esc on the field reaches the dialog as a cancel, so ok is false.
  WhenOpen("the input dialog, Esc", [](QWidget& d) { Key(Child<QLineEdit>(d, "edtInput"), Qt::Key_Escape); });
  EXPECT_FALSE(dialogs_->Show(r, nullptr).ok);
}

TEST_F(DialogsTest, ListClickCopiesTheItemAndDoubleClickAccepts) {
  struct TCase {
    TDialogKind kind;
    bool doubleClick;
  };
  // kList has a read-only result field: a click copies item 1 ("青") and Enter accepts. kChoice's
  // field is editable, and a double click on item 2 ("緑") accepts at once. The signals are emitted
  // directly rather than through mouse events.
  for (TCase c : {TCase{TDialogKind::kList, false}, TCase{TDialogKind::kChoice, true}}) {
    TDialogRequest r = Request(c.kind);
    r.items = {S("赤"), S("青"), S("緑")};
    WhenOpen("the list dialog", [c](QWidget& d) {
      auto* list = Child<QListWidget>(d, "ListBox");
      auto* edit = Child<QLineEdit>(d, "EditResult");
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 3);
      EXPECT_EQ(edit->isReadOnly(), c.kind == TDialogKind::kList);
      if (c.doubleClick) {
        Q_EMIT list->itemDoubleClicked(list->item(2));
      } else {
        Q_EMIT list->itemClicked(list->item(1));
        EXPECT_EQ(edit->text().toStdString(), "青");
        Key(&d, Qt::Key_Return);
      }
    });
    TDialogAnswer a = dialogs_->Show(r, nullptr);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(U(a.text), c.doubleClick ? "緑" : "青");
  }
}

TEST_F(DialogsTest, ButtonsGiveTheCaptionAndTheCloseBoxCancels) {
  TDialogRequest r = Request(TDialogKind::kButtons);
  r.items = {S("はい"), S("いいえ"), S("後で")};
  WhenOpen("the button dialog, a button", [](QWidget& d) { ButtonWithText(d, "後で")->click(); });
  TDialogAnswer a = dialogs_->Show(r, nullptr);
  EXPECT_TRUE(a.ok);
  // Button numbers start at zero, so the third caption "後で" is 2.
  EXPECT_EQ(a.button, 2);
  EXPECT_EQ(U(a.text), "後で");

  WhenOpen("the button dialog, the close box", [](QWidget& d) { d.close(); });
  EXPECT_FALSE(dialogs_->Show(r, nullptr).ok);
}

TEST_F(DialogsTest, MemoCloseBoxIsOkAndCancelEmptiesIt) {
  TDialogRequest r = Request(TDialogKind::kMemo);
  r.caption = S("メモ帳");
  // The appended line joins with CRLF, giving "一\r\n二\r\n三". For the memo the close box counts as
  // OK, while Cancel gives not ok and empty text.
  r.text = S("一\r\n二");
  WhenOpen("the memo dialog, the close box", [](QWidget& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "メモ帳");
    Child<QPlainTextEdit>(d, "Memo")->appendPlainText(QString::fromUtf8("三"));
    d.close();
  });
  TDialogAnswer a = dialogs_->Show(r, nullptr);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(U(a.text), "一\r\n二\r\n三");

  WhenOpen("the memo dialog, Cancel", [](QWidget& d) { Child<QPushButton>(d, "btnCancel")->click(); });
  a = dialogs_->Show(r, nullptr);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.text, "");
}

TEST_F(DialogsTest, EscAnswersTheQuestionsNoAndCancel) {
  struct TCase {
    TDialogKind kind;
    int button;
  };
  // Esc still gives ok, with the button of the way out: 0 (No) for yes/no and 2 (Cancel) for
  // yes/no/cancel. Yes is 1.
  for (TCase c : {TCase{TDialogKind::kYesNo, 0}, TCase{TDialogKind::kYesNoCancel, 2}}) {
    WhenOpen("a question, Esc", [](QWidget& d) { Key(&d, Qt::Key_Escape); });
    TDialogAnswer a = dialogs_->Show(Request(c.kind), nullptr);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.button, c.button);
  }
  WhenOpen("a yes/no question, Yes", [](QWidget& d) { static_cast<QMessageBox&>(d).button(QMessageBox::Yes)->click(); });
  EXPECT_EQ(dialogs_->Show(Request(TDialogKind::kYesNo), nullptr).button, 1);
}

TEST_F(DialogsTest, MessageClosesOnEnter) {
  WhenOpen("the message, Enter", [](QWidget& d) { Key(&d, Qt::Key_Return); });
  EXPECT_TRUE(dialogs_->Show(Request(TDialogKind::kMessage, "お知らせ"), nullptr).ok);
}

TEST_F(DialogsTest, SecurityQuestionAndErrorDialogButtons) {
  WhenOpen("the security question, all no", [](QWidget& d) { ButtonWithText(d, "全ていいえ")->click(); });
  EXPECT_EQ(dialogs_->Security(S("書きますか"), nullptr), THost::TSecurityAnswer::kAllNo);
  WhenOpen("the security question, the close box", [](QWidget& d) { d.close(); });
  EXPECT_EQ(dialogs_->Security(S("書きますか"), nullptr), THost::TSecurityAnswer::kClosed);

  WhenOpen("the error dialog, debug", [](QWidget& d) {
    EXPECT_TRUE(Child<QPushButton>(d, "btnDebug")->isVisible());
    Child<QPushButton>(d, "btnDebug")->click();
  });
  // Passing true shows the debug button, and clicking it answers kDebug.
  EXPECT_EQ(dialogs_->ErrorDialog(S("[エラー] x"), true, nullptr), THost::TErrorAnswer::kDebug);
  WhenOpen("the error dialog, go on", [](QWidget& d) { Child<QPushButton>(d, "btnOk")->click(); });
  EXPECT_EQ(dialogs_->ErrorDialog(S("[エラー] x"), false, nullptr), THost::TErrorAnswer::kContinue);
  WhenOpen("the error dialog, the close box", [](QWidget& d) { d.close(); });
  EXPECT_EQ(dialogs_->ErrorDialog(S("[エラー] x"), false, nullptr), THost::TErrorAnswer::kStop);
}

TEST_F(DialogsTest, FileDialogsSeveralFilesDefaultSuffixAndOverwritePrompt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.txt", "b.txt"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TDialogRequest r = Request(TDialogKind::kOpenFile);
  r.multiple = true;
  r.folder = dir.path().toStdString();
  r.filter = S("txt 形式(*.txt)|*.txt|全て(*.*)|*.*");
  // The filter is description|pattern pairs. Each description already ends with its pattern, so it
  // is used as it stands.
  WhenOpen("the open-file dialog, two files", [](QWidget& d) {
    auto& fd = static_cast<QFileDialog&>(d);
    // a description that shows its pattern already is not given it twice
    EXPECT_EQ(fd.nameFilters(), QStringList({QString::fromUtf8("txt 形式(*.txt)"), QString::fromUtf8("全て(*.*)")}));
    EXPECT_EQ(fd.fileMode(), QFileDialog::ExistingFiles);
    // In ExistingFiles mode the quoted names pick both files. The accept is queued, so it runs
    // from the event loop after this act returns.
    TypeFileName(fd, QStringLiteral("\"a.txt\" \"b.txt\""));
    QMetaObject::invokeMethod(&fd, "accept", Qt::QueuedConnection);
  });
  TDialogAnswer a = dialogs_->Show(r, nullptr);
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.paths.size(), 2u);
  EXPECT_EQ(a.paths[0], dir.filePath(QStringLiteral("a.txt")).toStdString());
  EXPECT_EQ(a.paths[1], dir.filePath(QStringLiteral("b.txt")).toStdString());

  // saving: the default suffix is added, and an existing file is asked about
  r = Request(TDialogKind::kSaveFile);
  r.folder = dir.path().toStdString();
  r.filter = S("txt 形式(*.txt)|*.txt|全て(*.*)|*.*");
  r.defaultExt = "txt";
  bool asked = false;
  // The inner WhenOpen is queued from inside the outer act. Its `ready` takes only a QMessageBox,
  // because the file dialog stays the active modal until the overwrite box opens over it.
  WhenOpen("the save dialog, an existing name", [&asked](QWidget& d) {
    auto& fd = static_cast<QFileDialog&>(d);
    TypeFileName(fd, QStringLiteral("a"));
    WhenOpen(
        "the overwrite question",
        [&asked](QWidget& box) {
          asked = true;
          static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        },
        [](QWidget& w) { return qobject_cast<QMessageBox*>(&w) != nullptr; });
    QMetaObject::invokeMethod(&fd, "accept", Qt::QueuedConnection);
  });
  a = dialogs_->Show(r, nullptr);
  EXPECT_TRUE(asked);
  ASSERT_TRUE(a.ok);
  // "a" plus defaultExt "txt" gives a.txt, made above, which is why the overwrite question came
  // up.
  EXPECT_EQ(a.text, dir.filePath(QStringLiteral("a.txt")).toStdString());
}

TEST_F(DialogsTest, ColourDialogCancelAndChoice) {
  TDialogRequest r = Request(TDialogKind::kColour);
  // Worked through: RR=FF, GG=80, BB=00 gives QColor(255, 128, 0). The chosen (0x10, 0x20, 0x30)
  // comes back as 0x302010.
  r.colour = 0x0080FF;  // orange as 0x00BBGGRR
  WhenOpen("the colour dialog, a choice", [](QWidget& d) {
    auto& cd = static_cast<QColorDialog&>(d);
    EXPECT_EQ(cd.currentColor(), QColor(0xFF, 0x80, 0x00));
    cd.setCurrentColor(QColor(0x10, 0x20, 0x30));
    cd.accept();
  });
  TDialogAnswer a = dialogs_->Show(r, nullptr);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.colour, 0x302010);
  WhenOpen("the colour dialog, cancel", [](QWidget& d) { static_cast<QDialog&>(d).reject(); });
  EXPECT_FALSE(dialogs_->Show(r, nullptr).ok);
}

TEST_F(DialogsTest, ProgressStopButtonRunsTheStopAction) {
  // Finds the progress form by object name among the visible top-level widgets.
  auto find = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("frmProg") && w->isVisible()) return w;
    return static_cast<QWidget*>(nullptr);
  };
  TProgress p;
  p.open = true;
  p.message = S("受信中");
  p.position = 30;
  int stopped = 0;
  // Progress is not modal and returns at once, so no WhenOpen is needed; each call applies the
  // whole TProgress again.
  dialogs_->Progress(p);
  QWidget* form = find();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), QSize(318, 47));
  EXPECT_EQ(form->windowTitle().toStdString(), "進行度表示");
  auto* stop = Child<QPushButton>(*form, "btnStop");
  EXPECT_FALSE(stop->isEnabled());  // no stop action
  p.stopAction = [&stopped] { ++stopped; };
  dialogs_->Progress(p);
  EXPECT_TRUE(stop->isEnabled());
  // The click runs the stop action at once, so the count is already 1 after it.
  stop->click();
  EXPECT_EQ(stopped, 1);
  // open false hides the form, so find no longer sees it.
  p.open = false;
  dialogs_->Progress(p);
  EXPECT_EQ(find(), nullptr);
}

}  // namespace
