/*
 * Implements the run-time's dialog windows on Qt. MakeDialogWindows builds a TDialogWindows
 * object, which takes a request and dispatches on its kind to a builder. The builder lays out a
 * fixed form or sets up a toolkit dialog, runs it modally through Run, and turns what the user did
 * into a TDialogAnswer. With a scripted answer, a zero-delay timer fills and closes the dialog
 * once it is open, and most builders then return the script's answer instead of the controls'
 * values. While TAMAKAZU_DIALOG_LOG names a file, each dialog shown is logged through LogGeometry;
 * the file, colour and font dialogs and the progress window are owned by the object and kept
 * between calls.
 */
#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QSaveFile>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sjis/convert.h"

#include "debug_dialog.h"
#include "font.h"
#include "text.h"

namespace tama::qt {

namespace {

using gui::TDialogAnswer;
using gui::TDialogKind;
using gui::TDialogRequest;

// The forms' own font.
QFont FormFont() { return PixelFont(u"ＭＳ Ｐゴシック", 12); }

// Falls back to 1024x768 when the platform reports no primary screen.
QSize Screen() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize(1024, 768);
}

// Uses the widget's current size, so callers size the dialog first; a 300x100 dialog on a
// 1920x1080 screen goes to (810, 490).
void Centre(QWidget& w) {
  const QSize s = Screen();
  w.move((s.width() - w.width()) / 2, (s.height() - w.height()) / 2);
}

// The height of the text "Z" in a font, as the forms measure a line.
int TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

// A label sizing itself to its text.
QLabel* Label(QWidget* parent, const char* name, const QString& text, const QFont& font, int x, int y) {
  // Plain text keeps any markup in the run-time's messages literal; adjustSize makes width() and
  // height() fit the text, which the callers' layout arithmetic relies on.
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(font);
  l->setTextFormat(Qt::PlainText);
  l->move(x, y);
  l->adjustSize();
  return l;
}

// An "&" in the caption marks the keyboard mnemonic, as in "&OK".
QPushButton* Button(QWidget* parent, const char* name, const char16_t* caption, int x, int y, int w, int h) {
  auto* b = new QPushButton(QString::fromUtf16(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, w, h);
  return b;
}

// A panel without bevel holding buttons.
QWidget* Panel(QWidget* parent, const char* name, int x, int y, int w, int h) {
  // Children placed in a panel are positioned relative to it, which is why LogGeometry maps them
  // back to dialog coordinates.
  auto* p = new QWidget(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setGeometry(x, y, w, h);
  return p;
}

// The test hook: with TAMAKAZU_DIALOG_LOG set, every dialog shown appends a
// line to that file: its name, client size and caption, then each named
// control with its place in the dialog ("name=x,y,w,h"); for the toolkit's
// own dialogs the words they show instead: "buttons=" and, for a file
// dialog, "labels=" and "filters=", each list joined with "|".
void LogGeometry(QWidget& dialog) {
  const char* file = std::getenv("TAMAKAZU_DIALOG_LOG");
  // Missing or empty variable: nothing is measured or written.
  if (!file || !*file) return;
  QString line = dialog.objectName() + QStringLiteral(" %1x%2 \"%3\"")
                                           .arg(dialog.width())
                                           .arg(dialog.height())
                                           .arg(dialog.windowTitle());
  // the toolkit's own dialogs: only their size
  const bool own = dialog.objectName().startsWith(QStringLiteral("frm"));
  // Only forms whose names start with "frm" list their controls; toolkit dialogs iterate an empty
  // list here.
  for (QWidget* w : own ? dialog.findChildren<QWidget*>() : QList<QWidget*>()) {
    // Unnamed widgets and the toolkit's internal "qt_" children are left out, so only controls
    // named by this file appear.
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_"))) continue;
    // mapTo gives the place within the dialog even for buttons inside panels: a button at 88,0 in
    // a panel at 66,54 logs as 154,54.
    const QPoint at = w->mapTo(&dialog, QPoint(0, 0));
    line += QStringLiteral(" %1=%2,%3,%4,%5").arg(w->objectName()).arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
    // Marks controls present but not shown, such as the error form's debug button when no
    // debugging is offered.
    if (!w->isVisibleTo(&dialog)) line += QStringLiteral("(hidden)");
  }
  // Toolkit dialogs log their visible captioned buttons; only labels whose object names end in
  // "Label" are collected.
  if (!own) {
    QStringList buttons, labels;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
      if (b->isVisibleTo(&dialog) && !b->text().isEmpty()) buttons << b->text();
    for (QLabel* l : dialog.findChildren<QLabel*>())
      if (l->isVisibleTo(&dialog) && l->objectName().endsWith(QStringLiteral("Label"))) labels << l->text();
    line += QStringLiteral(" buttons=") + buttons.join(QChar('|'));
    if (auto* files = qobject_cast<QFileDialog*>(&dialog))
      line += QStringLiteral(" labels=") + labels.join(QChar('|')) + QStringLiteral(" filters=") +
              files->nameFilters().join(QChar('|'));
  }
  // LogDialogLine checks the variable again and appends the finished line.
  LogDialogLine(line);
}

// Shows a dialog modally. With a scripted answer, `fill` puts it into the
// controls once the dialog is open and the dialog is accepted at once.
int Run(QDialog& d, bool scripted, const std::function<void()>& fill) {
  // A zero-delay timer fires only once exec's event loop runs, so the dialog is shown and laid out
  // when logged and filled; parenting the timer to the dialog ties the captured reference to its
  // lifetime.
  QTimer::singleShot(0, &d, [&d, scripted, fill] {
    LogGeometry(d);
    if (!scripted) return;
    if (fill) fill();
    // Accepts regardless of what fill did, so exec returns Accepted for every scripted run.
    d.done(QDialog::Accepted);
  });
  return d.exec();
}

// A form of the run-time: fixed client size, only the close box.
void Form(QDialog& d, QWidget* owner, const char* name, const QString& caption) {
  // Reparenting with these flags keeps the dialog a top-level window over its owner, with only a
  // title, system menu and close box.
  d.setParent(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  d.setObjectName(QString::fromLatin1(name));
  d.setWindowTitle(caption);
  d.setFont(FormFont());
  d.setModal(true);
}

// Keys of a form with key preview: Enter presses OK, Esc cancels.
class TKeyForm : public QDialog {
 public:
  std::function<void()> onEnter;

 protected:
  // Return and keypad Enter run onEnter before the dialog's default handling sees them; with no
  // onEnter, or any other key, QDialog behaves as usual, so Esc still rejects.
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onEnter) {
      onEnter();
      return;
    }
    QDialog::keyPressEvent(e);
  }
};

// The filter of the file dialogs: "desc|pat|desc|pat" in the toolkit's form,
// "desc (pat)"; a description that ends with its own pattern in parentheses
// ("txt 形式(*.txt)") is shown as it is, the toolkit reading the pattern there.
QString FileFilter(const std::string& filter) {
  // Example: "テキスト|*.txt;*.log|全て|*.*" becomes "テキスト (*.txt *.log);;全て (*.*)".
  const QStringList parts = Q(filter).split(QChar('|'));
  QStringList out;
  // Walks description/pattern pairs; a last description without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    // The run-time separates patterns with ";", the toolkit with spaces.
    pattern.replace(QChar(';'), QChar(' '));
    const QString own = QStringLiteral("(") + pattern + QStringLiteral(")");
    if (parts[i].endsWith(own))
      out << parts[i];
    else
      out << parts[i] + QStringLiteral(" ") + own;
  }
  // A filter with no "|" at all, such as "*.txt", is passed on as it stands; an empty filter
  // yields an empty string.
  if (out.isEmpty() && !parts.isEmpty() && !parts[0].isEmpty()) out << parts[0];
  return out.join(QStringLiteral(";;"));
}

QFont FontOfSpec(const gui::TFontSpec& f) {
  QFont font(Q(f.name));
  // A size of zero or less leaves the font's default point size.
  if (f.size > 0) font.setPointSize(f.size);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  return font;
}

// The answer of a dialog closed without a choice.
TDialogAnswer Cancelled() { return TDialogAnswer(); }

class TDialogWindows : public gui::IDialogWindows {
 public:
  // main_ is declared before debug_, so it is already set when the debug holder receives it. Both
  // callbacks route the debug window's value view and messages through Memo and Message with no
  // script.
  TDialogWindows(std::function<QWidget*()> main, TShot shot)
      : main_(std::move(main)),
        shot_(std::move(shot)),
        debug_(main_,
               [this](const std::string& caption, const std::string& text) {
                 // the value view: what the user does in it changes nothing
                 TDialogRequest r;
                 r.kind = TDialogKind::kMemo;
                 r.caption = caption;
                 r.text = text;
                 // The memo's answer is discarded, so edits in the value view go nowhere.
                 Memo(r, nullptr);
               },
               [this](const std::string& text) {
                 TDialogRequest r;
                 r.kind = TDialogKind::kMessage;
                 // Built with Sjis like every string stored in a request.
                 r.caption = Sjis(QString::fromUtf16(u"たまかず"));
                 r.message = text;
                 Message(r, nullptr);
               }) {}

  gui::TDebugChoice DebugDialog(const gui::TDebugWindow& w, const gui::TDebugChoice* scripted) override {
    return debug_.Show(w, scripted);
  }

  TDialogAnswer Show(const TDialogRequest& r, const TDialogAnswer* scripted) override {
    // Without pictures to take, the request goes straight to the dialog builder.
    if (!scripted || scripted->shots.empty()) return ShowKind(r, scripted);
    // the pictures are taken once the dialog is open, before the script's
    // answer (which the dialog takes from a timer set after this one)
    auto error = std::make_shared<std::string>();
    // Parented to the application rather than the dialog, which does not exist yet. The error
    // string is shared with the timer so the lambda can report back into this call.
    QTimer::singleShot(0, qApp, [this, shots = scripted->shots, error] {
      for (const std::string& file : shots)
        if (std::string why; shot_ && !shot_(file, why) && error->empty()) *error = why.empty() ? "no window to take" : why;
    });
    // Only the first failed picture's reason is kept; a failure without a reason becomes "no
    // window to take", and with no shot function nothing is recorded.
    TDialogAnswer a = ShowKind(r, scripted);
    a.shotError = *error;
    return a;
  }

  TDialogAnswer ShowKind(const TDialogRequest& r, const TDialogAnswer* scripted) {
    switch (r.kind) {
      case TDialogKind::kMessage: return Message(r, scripted);
      case TDialogKind::kYesNo:
      case TDialogKind::kYesNoCancel: return Question(r, scripted);
      case TDialogKind::kInput: return Input(r, scripted);
      case TDialogKind::kChoice:
      case TDialogKind::kList: return Select(r, scripted);
      case TDialogKind::kButtons: return Buttons(r, scripted);
      case TDialogKind::kMemo: return Memo(r, scripted);
      case TDialogKind::kOpenFile:
      case TDialogKind::kSaveFile:
      case TDialogKind::kFolder: return Files(r, scripted);
      case TDialogKind::kColour: return ColourDialog(r, scripted);
      case TDialogKind::kFont: return FontDialog(r, scripted);
    }
    // Reached only for a kind outside the cases above: the script's answer, or a default one.
    return scripted ? *scripted : TDialogAnswer();
  }

  void Progress(const gui::TProgress& p) override {
    // A close request deletes the window and, through Qt parenting, its bar, label and button; the
    // next open request builds them again.
    if (!p.open) {
      progress_.reset();
      return;
    }
    // The window is built on the first open request only; later calls just update its values.
    if (!progress_) {
      progress_ = std::make_unique<QDialog>();
      Form(*progress_, nullptr, "frmProg", QString::fromUtf16(u"進行度表示"));
      // Non-modal so the program keeps running while progress is shown.
      progress_->setModal(false);
      progress_->setFixedSize(318, 47);
      bar_ = new QProgressBar(progress_.get());
      bar_->setObjectName(QStringLiteral("progBar"));
      bar_->setGeometry(8, 8, 257, 17);
      bar_->setTextVisible(false);
      progMsg_ = Label(progress_.get(), "lblMsg", QStringLiteral("---"), FormFont(), 8, 32);
      stop_ = Button(progress_.get(), "btnStop", u"中止", 272, 8, 41, 17);
      // The action is copied before the call, so it stays alive even if it replaces stopAction_ by
      // reporting progress itself.
      QObject::connect(stop_, &QPushButton::clicked, [this] {
        if (stopAction_) {
          std::function<void()> action = stopAction_;
          action();
        }
      });
      Centre(*progress_);
      progress_->show();
      LogGeometry(*progress_);
    }
    // A negative maximum becomes 0. The position is clamped into range: with maximum 100, a
    // position of 150 shows as 100 and -5 as 0.
    bar_->setRange(0, std::max(0, p.maximum));
    bar_->setValue(std::clamp(p.position, 0, std::max(0, p.maximum)));
    progMsg_->setText(Q(p.message));
    progMsg_->adjustSize();
    stopAction_ = p.stopAction;
    // Stop can only be pressed while an action to run is set.
    stop_->setEnabled(static_cast<bool>(p.stopAction));
  }

  THost::TErrorAnswer ErrorDialog(const std::string& log, bool debugButton, const THost::TErrorAnswer* scripted) override {
    // answer starts as kStop, so closing the form with its close box also ends the program.
    QDialog d;
    Form(d, Owner(), "frmError", QString::fromUtf16(u"実行中にエラーが発生しました。"));
    d.setFixedSize(514, 159);
    auto* memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("memMsg"));
    memo->setGeometry(0, 0, 513, 121);
    memo->setReadOnly(true);
    memo->setFont(PixelFont(u"ＭＳ ゴシック", 12));
    memo->setPlainText(QLines(log));
    memo->setBackgroundRole(QPalette::Button);
    auto* debug = Button(&d, "btnDebug", u"デバッグする(&D)", 168, 128, 105, 25);
    // When hidden, the button still exists and is logged with "(hidden)".
    debug->setVisible(debugButton);
    auto* ok = Button(&d, "btnOk", u"実行を続ける(&O)", 280, 128, 105, 25);
    auto* cancel = Button(&d, "btnCancel", u"終了(&C)", 392, 128, 113, 25);
    THost::TErrorAnswer answer = THost::TErrorAnswer::kStop;
    QObject::connect(ok, &QPushButton::clicked, [&] { answer = THost::TErrorAnswer::kContinue; d.accept(); });
    QObject::connect(debug, &QPushButton::clicked, [&] { answer = THost::TErrorAnswer::kDebug; d.accept(); });
    QObject::connect(cancel, &QPushButton::clicked, [&] { answer = THost::TErrorAnswer::kStop; d.accept(); });
    // Centred over the main window when there is one, otherwise over the screen.
    if (QWidget* main = Owner())
      d.move(main->x() + (main->width() - d.width()) / 2, main->y() + (main->height() - d.height()) / 2);
    else
      Centre(d);
    // The fill callback runs only with a script, so dereferencing scripted there is guarded by
    // Run.
    Run(d, scripted != nullptr, [&] { answer = *scripted; });
    return answer;
  }

  THost::TSecurityAnswer Security(const std::string& message, const THost::TSecurityAnswer* scripted) override {
    TDialogRequest r;
    r.kind = TDialogKind::kButtons;
    r.caption = Sjis(QString::fromUtf16(u"たまかず"));
    r.message = message;
    // Button index 0..3 corresponds to the answer value minus one, both when scripting and when
    // reading the result.
    for (const char16_t* c : {u"はい", u"いいえ", u"全てはい", u"全ていいえ"}) r.items.push_back(Sjis(QString::fromUtf16(c)));
    TDialogAnswer a;
    if (scripted) {
      // A scripted kClosed makes ok false, so Buttons rejects instead of clicking.
      a.ok = *scripted != THost::TSecurityAnswer::kClosed;
      a.button = static_cast<int>(*scripted) - 1;
    }
    TDialogAnswer got = Buttons(r, scripted ? &a : nullptr, FormFont());
    // Closing without pressing a button maps to kClosed.
    if (!got.ok || got.button < 0) return THost::TSecurityAnswer::kClosed;
    return static_cast<THost::TSecurityAnswer>(got.button + 1);
  }

 private:
  // Null when no main-window function was given or it returns none; dialogs are then unowned.
  QWidget* Owner() { return main_ ? main_() : nullptr; }

  // 言う: the label fitted to the screen, OK centred below it.
  TDialogAnswer Message(const TDialogRequest& r, const TDialogAnswer* scripted) {
    TKeyForm d;
    Form(d, Owner(), "frmMsgBox", Q(r.caption));
    const QFont font = FontOf(r.font);
    // Seventy percent of the screen height, truncated: 756 on a 1080-pixel screen.
    const int maxHeight = static_cast<int>(std::trunc(Screen().height() * 0.7));
    QStringList lines = QLines(r.message).split(QChar('\n'));
    // With a text height of 15, a line counts as 18 pixels.
    const int lineHeight = static_cast<int>(std::trunc(1.2 * TextHeight(font)));
    QString text = lines.join(QChar('\n'));
    // Too tall: keep as many whole lines as fit and end with "...", e.g. 756/18 = 42 lines.
    if (lineHeight > 0 && lineHeight * lines.size() > maxHeight) {
      const int n = maxHeight / lineHeight;
      text.clear();
      for (int i = 0; i < n && i < lines.size(); ++i) text += lines[i] + QChar('\n');
      text += QStringLiteral("...");
    }
    QLabel* label = Label(&d, "lblMsg", text, font, 8, 8);
    // The OK button sits below the label with the same 8-pixel gap the label has above it.
    int top = label->y() + label->height() + label->y();
    // A label taller than the limit still puts OK at the limit.
    if (top > maxHeight || top < 0) top = maxHeight;
    // Never narrower than 100 pixels; OK is centred at (w-75)/2.
    const int w = std::max(label->width() + 2 * label->x(), 100);
    QPushButton* ok = Button(&d, "btnOk", u"&OK", (w - 75) / 2, top, 75, 25);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    d.onEnter = [&d] { d.accept(); };
    d.setFixedSize(w, top + ok->height() + label->y());
    Centre(d);
    // A scripted message is accepted at once, and the answer is always OK.
    Run(d, scripted != nullptr, nullptr);
    TDialogAnswer a;
    a.ok = true;
    return a;
  }

  // 二択 and 三択: the toolkit's question box.
  TDialogAnswer Question(const TDialogRequest& r, const TDialogAnswer* scripted) {
    const bool three = r.kind == TDialogKind::kYesNoCancel;
    QMessageBox box(QMessageBox::Question, Q(r.caption), QLines(r.message),
                    three ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) : (QMessageBox::Yes | QMessageBox::No),
                    Owner());
    box.setObjectName(three ? QStringLiteral("msgYesNoCancel") : QStringLiteral("msgYesNo"));
    box.setEscapeButton(three ? QMessageBox::Cancel : QMessageBox::No);
    // Default when the box closes without a button click: Cancel (2) for three choices, No (0) for
    // two.
    int button = three ? 2 : 0;
    QObject::connect(&box, &QMessageBox::buttonClicked, [&](QAbstractButton* b) {
      const QMessageBox::StandardButton s = box.standardButton(b);
      // Yes maps to 1, No to 0, anything else to 2.
      button = s == QMessageBox::Yes ? 1 : s == QMessageBox::No ? 0 : 2;
    });
    QTimer::singleShot(0, &box, [&] {
      LogGeometry(box);
      if (!scripted) return;
      // Script button 1 presses Yes, 0 presses No, any other value Cancel.
      const QMessageBox::StandardButton s =
          scripted->button == 1 ? QMessageBox::Yes : scripted->button == 0 ? QMessageBox::No : QMessageBox::Cancel;
      if (QAbstractButton* b = box.button(s)) b->click();
    });
    box.exec();
    TDialogAnswer a;
    a.ok = true;
    a.button = button;
    return a;
  }

  // 尋ねる.
  TDialogAnswer Input(const TDialogRequest& r, const TDialogAnswer* scripted) {
    QDialog d;
    Form(d, Owner(), "frmInputBox", Q(r.caption));
    const QFont font = FontOf(r.font);
    QLabel* label = Label(&d, "lblMsg", QLines(r.message), font, 8, 8);
    auto* edit = new QLineEdit(Q(r.text), &d);
    edit->setObjectName(QStringLiteral("edtInput"));
    edit->setFont(font);
    // The label's 8-pixel offsets serve as the margins between every row of the form.
    const int t = label->y(), l = label->x();
    // At least 300 pixels wide; the edit spans the width less both margins.
    const int w = std::max(label->width() + 2 * l, 300);
    edit->setGeometry(8, t + label->height() + t, w - 2 * l, 21);
    // The 169-pixel panel holds two 81-pixel buttons 7 pixels apart, centred in the form.
    QWidget* panel = Panel(&d, "panel", (w - 169) / 2, edit->y() + edit->height() + t, 169, 25);
    QPushButton* ok = Button(panel, "btnOk", u"&OK", 0, 0, 81, 25);
    QPushButton* cancel = Button(panel, "btnCancel", u"キャンセル(&C)", 88, 0, 81, 25);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    d.setFixedSize(w, panel->y() + panel->height() + t);
    Centre(d);
    // Focus goes to the edit before the dialog opens, so typing starts there.
    edit->setFocus();
    // Cancelling, by button, close box or Esc, gives the empty Cancelled answer.
    if (Run(d, scripted != nullptr, [&] { edit->setText(QLines(scripted->text)); }) != QDialog::Accepted)
      return Cancelled();
    if (scripted) return *scripted;
    TDialogAnswer a;
    a.ok = true;
    a.text = Sjis(edit->text());
    return a;
  }

  // どれか尋ねる and リストから選択.
  TDialogAnswer Select(const TDialogRequest& r, const TDialogAnswer* scripted) {
    TKeyForm d;
    Form(d, Owner(), "frmSelectDialog", Q(r.caption));
    const QFont font = FontOf(r.font);
    QLabel* label = Label(&d, "Label1", QLines(r.message), font, 8, 8);
    auto* list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("ListBox"));
    list->setFont(font);
    for (const std::string& item : r.items) list->addItem(Q(item));
    auto* edit = new QLineEdit(Q(r.text), &d);
    edit->setObjectName(QStringLiteral("EditResult"));
    edit->setFont(font);
    // For kList the edit only echoes clicked items; kChoice lets the user type an answer of their
    // own.
    edit->setReadOnly(r.kind == TDialogKind::kList);
    const int t = label->y(), l = label->x();
    const int w = std::max(label->width() + 2 * l, 280);
    // The list starts below the label with a margin above and below it (label height plus 16).
    list->setGeometry(8, label->height() + 2 * t, w - 2 * l, 169);
    edit->setGeometry(8, list->y() + list->height() + t, w - 2 * l, 20);
    QWidget* panel = Panel(&d, "panel", (w - 177) / 2, edit->y() + edit->height() + t, 177, 25);
    QPushButton* ok = Button(panel, "btnOk", u"&OK", 0, 0, 81, 25);
    QPushButton* cancel = Button(panel, "btnCancel", u"キャンセル(&C)", 96, 0, 81, 25);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    // A single click copies the item's text into the edit; a double click also accepts.
    QObject::connect(list, &QListWidget::itemClicked, [edit](QListWidgetItem* it) { edit->setText(it->text()); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, [edit, &d](QListWidgetItem* it) {
      edit->setText(it->text());
      d.accept();
    });
    // Enter accepts from any control, including the list.
    d.onEnter = [&d] { d.accept(); };
    d.setFixedSize(w, panel->y() + panel->height() + t);
    Centre(d);
    const int got = Run(d, scripted != nullptr, [&] {
      // The script's row is applied only if it is a valid index; its text then replaces the
      // edit's.
      if (scripted->button >= 0 && scripted->button < list->count()) list->setCurrentRow(scripted->button);
      edit->setText(QLines(scripted->text));
    });
    if (got != QDialog::Accepted) return Cancelled();
    if (scripted) return *scripted;
    TDialogAnswer a;
    a.ok = true;
    // currentRow is -1 when nothing was chosen; text may not match an item when typed in kChoice.
    a.button = list->currentRow();
    a.text = Sjis(edit->text());
    return a;
  }

  TDialogAnswer Buttons(const TDialogRequest& r, const TDialogAnswer* scripted) {
    // Uses the request's font; Security calls the three-argument form with the form font instead.
    return Buttons(r, scripted, FontOf(r.font));
  }

  // ボタンで選択 and the security question: one button per choice, in a
  // row when they fit 母艦's width, else in a column.
  TDialogAnswer Buttons(const TDialogRequest& r, const TDialogAnswer* scripted, const QFont& font) {
    QDialog d;
    Form(d, Owner(), "frmSelectButton", Q(r.caption));
    QLabel* label = Label(&d, "Label1", QLines(r.message), font, 8, 8);
    // With a text height of 15, each button row takes 30 pixels and a button is 24 high.
    const int row = static_cast<int>(std::trunc(2.0 * TextHeight(font)));
    const QFontMetrics metrics(font);
    // Every button has the widest caption's width, at least 30, times 1.3: a widest caption of 60
    // gives 78.
    int bw = 30;
    for (const std::string& c : r.items) bw = std::max(bw, metrics.horizontalAdvance(Q(c)));
    bw = static_cast<int>(std::trunc(bw * 1.3));
    int width, columnLeft;
    // A label narrower than a button sizes the form to the buttons; otherwise the column is
    // centred under the label.
    if (label->width() < bw) {
      width = bw + 16;
      columnLeft = 8;
    } else {
      width = label->width() + 16;
      columnLeft = (width - bw) / 2;
    }
    const int n = static_cast<int>(r.items.size());
    QWidget* main = Owner();
    const int mainWidth = main ? main->width() : 640;
    // A row when the buttons with 10% gaps fit in 80% of the main width: width 640 gives 512, and
    // four 78-pixel buttons need 343.2, so they go in a row. Without a main window 640 is assumed.
    const bool inRow = mainWidth * 0.8 > n * bw * 1.1;
    const int top = 2 * label->y() + label->height();
    int chosen = -1;
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < n; ++i) {
      auto* b = new QPushButton(Q(r.items[i]), &d);
      b->setObjectName(QStringLiteral("button%1").arg(i));
      b->setFont(font);
      const int h = static_cast<int>(std::trunc(row * 0.8));
      if (inRow)
        b->setGeometry(static_cast<int>(std::trunc(i * bw * 1.1 + 8)), top, bw, h);
      else
        b->setGeometry(columnLeft, top + i * row, bw, h);
      // chosen is captured by reference; this is valid because exec returns inside this function.
      QObject::connect(b, &QPushButton::clicked, [&chosen, &d, i] {
        chosen = i;
        d.accept();
      });
      buttons.push_back(b);
    }
    int height;
    if (inRow) {
      // Row width covers the buttons plus 16 (359 for four of 78), widened to the label's right
      // edge plus 8 if the label is wider.
      width = n == 1 ? bw + 16 : static_cast<int>(std::trunc(n * bw * 1.1 + 16));
      if (width < label->width() + label->x()) width = label->width() + label->x() + 8;
      height = 2 * label->y() + row + label->height();
    } else {
      height = n * row + 2 * label->y() + label->height();
    }
    d.setFixedSize(width, height);
    Centre(d);
    QTimer::singleShot(0, &d, [&] {
      LogGeometry(d);
      if (!scripted) return;
      // A script that is not OK, or names no existing button, closes the form as cancelled.
      if (scripted->ok && scripted->button >= 0 && scripted->button < n)
        buttons[scripted->button]->click();
      else
        d.reject();
    });
    d.exec();
    // With a script, its answer is returned whatever was clicked.
    if (scripted) return *scripted;
    if (chosen < 0) return Cancelled();
    TDialogAnswer a;
    a.ok = true;
    a.button = chosen;
    // The answer's text is the chosen button's caption.
    a.text = r.items[chosen];
    return a;
  }

  // メモ記入: sizeable; the close box counts as OK, Cancel empties the memo.
  TDialogAnswer Memo(const TDialogRequest& r, const TDialogAnswer* scripted) {
    QDialog d;
    Form(d, Owner(), "frmMemoDialog", Q(r.caption));
    // Unlike the other forms, resizable and maximizable; no fixed size is set.
    d.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    d.resize(412, 323);
    Centre(d);
    auto* memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setFont(FontOf(r.font));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(QLines(r.text));
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The custom menu shows each action's shortcut beside its caption.
    QObject::connect(memo, &QWidget::customContextMenuRequested, [memo](const QPoint& at) {
      QMenu menu(memo);
      menu.addAction(QString::fromUtf16(u"元に戻す"), QKeySequence(QStringLiteral("Ctrl+Z")), memo, &QPlainTextEdit::undo);
      menu.addSeparator();
      menu.addAction(QString::fromUtf16(u"コピー"), QKeySequence(QStringLiteral("Ctrl+C")), memo, &QPlainTextEdit::copy);
      menu.addAction(QString::fromUtf16(u"切り取り"), QKeySequence(QStringLiteral("Ctrl+X")), memo, &QPlainTextEdit::cut);
      menu.addAction(QString::fromUtf16(u"貼付け"), QKeySequence(QStringLiteral("Ctrl+V")), memo, &QPlainTextEdit::paste);
      menu.addSeparator();
      menu.addAction(QString::fromUtf16(u"全て選択"), QKeySequence(QStringLiteral("Ctrl+A")), memo, &QPlainTextEdit::selectAll);
      menu.exec(memo->mapToGlobal(at));
    });
    // Width 0 here is replaced by layout, which sizes every part from the dialog.
    QWidget* panel2 = Panel(&d, "Panel2", 0, 0, 0, 41);
    QPushButton* load = Button(panel2, "btnLoad", u"開", 8, 8, 25, 25);
    QPushButton* save = Button(panel2, "btnSave", u"保", 32, 8, 25, 25);
    QWidget* right = Panel(panel2, "panelRight", 0, 0, 220, 41);
    QPushButton* ok = Button(right, "btnOK", u"&OK", 8, 8, 113, 25);
    QPushButton* cancel = Button(right, "btnCancel", u"キャンセル(&C)", 128, 8, 81, 25);
    bool cancelled = false;
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    // Only this button sets cancelled; the close box rejects without it, which the answer treats
    // as OK.
    QObject::connect(cancel, &QPushButton::clicked, [&] {
      memo->clear();
      cancelled = true;
      d.reject();
    });
    const QString txtFilter = QString::fromUtf16(u"*.txt (*.txt);;すべてのファイル (*.*)");
    QObject::connect(load, &QPushButton::clicked, [&] {
      const QString name = QFileDialog::getOpenFileName(&d, QString(), QDir::currentPath(), txtFilter, nullptr,
                                                        QFileDialog::DontUseNativeDialog);
      if (name.isEmpty()) return;
      QFile f(name);
      // An unreadable file leaves the memo as it was.
      if (f.open(QIODevice::ReadOnly)) memo->setPlainText(QLines(f.readAll().toStdString()));
    });
    QObject::connect(save, &QPushButton::clicked, [&] {
      QFileDialog fd(&d, QString(), QDir::currentPath(), txtFilter);
      fd.setOption(QFileDialog::DontUseNativeDialog);
      fd.setAcceptMode(QFileDialog::AcceptSave);
      fd.setDefaultSuffix(QStringLiteral("txt"));
      // Saving asks with the non-native dialog and appends ".txt" when no suffix is typed.
      if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return;
      // written beside the old file and put in its place when complete
      QSaveFile f(fd.selectedFiles().front());
      if (f.open(QIODevice::WriteOnly)) {
        // A short write leaves the commit out, so the target file is not replaced.
        const std::string bytes = SjisLines(memo->toPlainText());
        if (f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()))
          f.commit();
      }
    });
    // the memo fills the client area above the bottom panel
    auto layout = [&] {
      // At the initial 412x323: memo 412x282, bottom panel at y 282, right panel at x 192.
      const int w = d.width(), h = d.height();
      memo->setGeometry(0, 0, w, std::max(0, h - 41));
      panel2->setGeometry(0, std::max(0, h - 41), w, 41);
      right->setGeometry(std::max(0, w - 220), 0, 220, 41);
    };
    layout();
    // Reapplies the layout on every resize of the dialog; returning false lets the resize proceed
    // as usual.
    struct TResize : QObject {
      std::function<void()> f;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) f();
        return false;
      }
    } filter;
    filter.f = layout;
    d.installEventFilter(&filter);
    // A script that is not OK presses Cancel, so the memo is cleared as for a user.
    Run(d, scripted != nullptr, [&] {
      if (scripted->ok)
        memo->setPlainText(QLines(scripted->text));
      else
        cancel->click();
    });
    // The filter is a local destroyed before the dialog, so it is removed while both still exist.
    d.removeEventFilter(&filter);
    if (scripted) return *scripted;
    TDialogAnswer a;
    a.ok = !cancelled;
    a.text = cancelled ? std::string() : SjisLines(memo->toPlainText());
    return a;
  }

  // Puts a name into a file dialog's name field. selectFile leaves the field
  // alone while it has the focus, which it takes once the dialog is open.
  static void ShowFileName(QFileDialog& d, const QString& name) {
    // The object name of the name field in the toolkit's non-native file dialog.
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit && d.isVisible())
      edit->setText(name);
    else
      d.selectFile(name);
  }

  // The file and folder dialogs: a file dialog kept between uses for each.
  TDialogAnswer Files(const TDialogRequest& r, const TDialogAnswer* scripted) {
    // Open, save and folder requests each reuse their own dialog, so each keeps its state between
    // uses; any other kind reaching here uses the folder slot.
    std::unique_ptr<QFileDialog>& slot =
        r.kind == TDialogKind::kOpenFile ? open_ : r.kind == TDialogKind::kSaveFile ? save_ : folder_;
    // Created without a parent, so it does not depend on the main window's lifetime.
    if (!slot) slot = std::make_unique<QFileDialog>();
    QFileDialog& d = *slot;
    // Non-native each time, so the toolkit's own widgets exist for logging and for ShowFileName.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setOption(QFileDialog::ReadOnly, false);
    // An empty folder starts in the process's current directory.
    d.setDirectory(Q(r.folder).isEmpty() ? QDir::currentPath() : Q(r.folder));
    switch (r.kind) {
      case TDialogKind::kOpenFile:
        d.setObjectName(QStringLiteral("dlgOpen"));
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        d.setNameFilter(FileFilter(r.filter));
        break;
      case TDialogKind::kSaveFile:
        d.setObjectName(QStringLiteral("dlgSave"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setOption(QFileDialog::DontConfirmOverwrite, false);
        d.setNameFilter(FileFilter(r.filter));
        // The default extension is used only if it holds no wildcard or ";": "txt" is kept,
        // "*.txt" gives none.
        d.setDefaultSuffix(r.defaultExt.find_first_of("*?;") == std::string::npos ? Q(r.defaultExt) : QString());
        break;
      default:
        d.setObjectName(QStringLiteral("dlgFolder"));
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!r.text.empty()) d.selectFile(Q(r.text));
    const int got = Run(d, scripted != nullptr, [&] {
      // The script's first path is typed into the name field; the dialog is then accepted by Run.
      if (!scripted->paths.empty()) ShowFileName(d, Q(scripted->paths.front()));
    });
    if (scripted) return *scripted;
    TDialogAnswer a;
    if (got != QDialog::Accepted) return Cancelled();
    for (const QString& f : d.selectedFiles()) a.paths.push_back(Sjis(f));
    // Accepted with no selection still counts as not OK; otherwise text holds the first path.
    a.ok = !a.paths.empty();
    if (a.ok) a.text = a.paths.front();
    return a;
  }

  // 色選択: the toolkit's colour dialog, black the first time.
  TDialogAnswer ColourDialog(const TDialogRequest& r, const TDialogAnswer* scripted) {
    if (!colour_) colour_ = std::make_unique<QColorDialog>();
    QColorDialog& d = *colour_;
    d.setObjectName(QStringLiteral("dlgColour"));
    d.setOption(QColorDialog::DontUseNativeDialog);
    // Each call starts from the request's colour, converted by Colour; Bgr converts the choice
    // back.
    d.setCurrentColor(Colour(r.colour));
    const int got = Run(d, scripted != nullptr, [&] { d.setCurrentColor(Colour(scripted->colour)); });
    if (scripted) return *scripted;
    if (got != QDialog::Accepted) return Cancelled();
    TDialogAnswer a;
    a.ok = true;
    a.colour = Bgr(d.currentColor());
    return a;
  }

  // フォント選択: no effects to choose.
  TDialogAnswer FontDialog(const TDialogRequest& r, const TDialogAnswer* scripted) {
    if (!font_) font_ = std::make_unique<QFontDialog>();
    QFontDialog& d = *font_;
    d.setObjectName(QStringLiteral("dlgFont"));
    d.setOption(QFontDialog::DontUseNativeDialog);
    // The OK and Cancel buttons are kept even on a reused dialog.
    d.setOption(QFontDialog::NoButtons, false);
    d.setCurrentFont(FontOfSpec(r.chosenFont));
    const int got = Run(d, scripted != nullptr, [&] { d.setCurrentFont(FontOfSpec(scripted->font)); });
    if (scripted) return *scripted;
    if (got != QDialog::Accepted) return Cancelled();
    const QFont f = d.currentFont();
    TDialogAnswer a;
    a.ok = true;
    a.font.name = Sjis(f.family());
    a.font.bold = f.bold();
    a.font.italic = f.italic();
    a.font.underline = f.underline();
    // pointSize is -1 for a font sized in pixels; that case is reported as 0.
    a.font.size = f.pointSize() > 0 ? f.pointSize() : 0;
    return a;
  }

  std::function<QWidget*()> main_;
  TShot shot_;
  TDebugDialogHolder debug_;
  // kept between uses, so owned here rather than by 母艦 (whose window may go first)
  std::unique_ptr<QFileDialog> open_, save_, folder_;
  std::unique_ptr<QColorDialog> colour_;
  std::unique_ptr<QFontDialog> font_;
  // Null while no progress window is open.
  std::unique_ptr<QDialog> progress_;
  // Owned by progress_ through Qt parenting; set only when that window is built.
  QProgressBar* bar_ = nullptr;
  QLabel* progMsg_ = nullptr;
  QPushButton* stop_ = nullptr;
  // The current Stop callback; replaced on every progress update.
  std::function<void()> stopAction_;
};

}  // namespace

// Lets other dialog code write the same log line for its own windows.
void LogDialogGeometry(QWidget& dialog) { LogGeometry(dialog); }

// The variable is read again on each call, so logging follows its current value.
void LogDialogLine(const QString& line) {
  const char* file = std::getenv("TAMAKAZU_DIALOG_LOG");
  if (!file || !*file) return;
  // Opened in append mode and closed per line, so lines from every dialog accumulate in order; if
  // the file cannot be opened, the line is silently dropped.
  if (std::FILE* f = std::fopen(file, "a")) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(f, "%s\n", bytes.constData());
    std::fclose(f);
  }
}

// The returned object holds both functions for its lifetime; the main-window function may return
// null, and dialogs are then unowned.
std::unique_ptr<gui::IDialogWindows> MakeDialogWindows(std::function<QWidget*()> mainWindow, TShot shot) {
  return std::make_unique<TDialogWindows>(std::move(mainWindow), std::move(shot));
}

}  // namespace tama::qt
