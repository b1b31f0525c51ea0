// The classes of the object kinds in the window: each makes its widget,
// shows its record and takes the scripted steps it can as its own input.
#include "kinds.h"

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "font.h"
#include "setup.h"
#include "support/path.h"
#include "text.h"

namespace tama::qt {

using gui::TObjNode;

namespace {

// ---- helpers ----

// The web engine's module beside this one, opened when the first ブラウザ is
// made; null (the box stays an empty frame) when it is missing or was built
// otherwise.
IWebEngine* WebEngine() {
  // The lambda runs only on the first call, because a function-local static is initialised once.
  // Its result is kept for every later ブラウザ, including a null result, so a failed load is not
  // tried again.
  static IWebEngine* engine = []() -> IWebEngine* {
    Dl_info info{};
    // dladdr looks up the shared object that holds the address of tama_module_qt, so the web
    // module is searched for in the directory of the file this code was loaded from, not in the
    // working directory.
    if (!dladdr(reinterpret_cast<void*>(&tama_module_qt), &info) || !info.dli_fname) return nullptr;
    // PrepareWebEngine is called before the library is opened.
    PrepareWebEngine();
    const std::string path = support::JoinNative(support::NativeDirName(info.dli_fname), "libtamakazu-web.so");
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // and falls back to the empty frame rather than failing on a later call. RTLD_LOCAL keeps its
    // symbols out of the global lookup.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      std::fprintf(stderr, "libtamakazu-web.so: %s\n", dlerror());
      return nullptr;
    }
    // The entry point is found by name. A library without it gives a null function pointer, which
    // the next line turns into a null engine.
    auto entry = reinterpret_cast<IWebEngine* (*)(const char*)>(dlsym(lib, "tama_module_web"));
    // The entry receives TAMA_BUILD_ID. A null result, whether the entry is missing or it returned
    // null for this id, is reported with the same "another run-time" message.
    IWebEngine* e = entry ? entry(TAMA_BUILD_ID) : nullptr;
    if (!e) std::fprintf(stderr, "libtamakazu-web.so: built for another run-time\n");
    return e;
  }();
  return engine;
}

// The source text editor control: a plain text box with a margin of line
// numbers when its settings ask for one.
class TCodeEdit : public QPlainTextEdit {
 public:
  // The margin is a child widget of the editor itself. A change in the number of blocks refits it,
  // because the digit count can change: going from 9 lines to 10 makes the margin one digit wider.
  explicit TCodeEdit(QWidget* parent) : QPlainTextEdit(parent), margin_(new TMargin(*this)) {
    QObject::connect(this, &QPlainTextEdit::blockCountChanged, [this](int) { Fit(); });
    // A non-zero dy means the text scrolled vertically, so the margin scrolls by the same number
    // of pixels. Otherwise only the strip the request covers is repainted, at the margin's full
    // width.
    QObject::connect(this, &QPlainTextEdit::updateRequest, [this](const QRect& r, int dy) {
      if (dy)
        margin_->scroll(0, dy);
      else
        margin_->update(0, r.y(), margin_->width(), r.height());
    });
  }
  // Called from TMemoView::Apply on each apply. It stores the flag and refits at once, so the
  // viewport margin and the margin's visibility change together.
  void ShowNumbers(bool on) {
    numbers_ = on;
    Fit();
  }
  // Worked example: 123 blocks give 3 digits (123 → 12 → 1), so the width is 6 plus three advances
  // of '9'. The max(1, …) counts an empty document as one line. With numbers off the width is 0,
  // so the viewport margin disappears.
  int MarginWidth() const {
    if (!numbers_) return 0;
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
    return 6 + fontMetrics().horizontalAdvance(QChar('9')) * digits;
  }

 protected:
  // The base handler runs first so that contentsRect reflects the new size; the margin then takes
  // the full new height at its current width.
  void resizeEvent(QResizeEvent* e) override {
    QPlainTextEdit::resizeEvent(e);
    const QRect r = contentsRect();
    margin_->setGeometry(r.left(), r.top(), MarginWidth(), r.height());
  }

 private:
  class TMargin : public QWidget {
   public:
    explicit TMargin(TCodeEdit& edit) : QWidget(&edit), edit_(edit) {}

   protected:
    // Painting starts at the first visible block. Each block's top is turned into viewport
    // coordinates through contentOffset, and the loop stops once a top passes the bottom of the
    // area being repainted.
    void paintEvent(QPaintEvent* e) override {
      QPainter p(this);
      p.fillRect(e->rect(), palette().color(QPalette::Window));
      p.setPen(palette().color(QPalette::WindowText));
      p.setFont(edit_.font());
      QTextBlock block = edit_.firstVisibleBlock();
      int top = static_cast<int>(edit_.blockBoundingGeometry(block).translated(edit_.contentOffset()).top());
      while (block.isValid() && top <= e->rect().bottom()) {
        const int height = static_cast<int>(edit_.blockBoundingRect(block).height());
        // A block that is not visible draws no number, but top still advances by its bounding
        // height. Numbers are 1-based, right-aligned and leave 3 pixels before the text.
        if (block.isVisible())
          p.drawText(0, top, width() - 3, edit_.fontMetrics().height(), Qt::AlignRight,
                     QString::number(block.blockNumber() + 1));
        block = block.next();
        top += height;
      }
    }

   private:
    TCodeEdit& edit_;
  };
  // The viewport margin reserves the strip on the left edge, and the margin widget is laid over
  // that same strip. With numbers off both the width and the widget go away.
  void Fit() {
    setViewportMargins(MarginWidth(), 0, 0, 0);
    margin_->setVisible(numbers_);
    const QRect r = contentsRect();
    margin_->setGeometry(r.left(), r.top(), MarginWidth(), r.height());
  }
  // The margin is owned through Qt parenting, as a child of this editor, so no explicit delete is
  // needed.
  TMargin* margin_;
  bool numbers_ = false;
};

// The runs of a rich text that cover it: the stored ones, else the whole
// text in the object's font.
std::vector<gui::TTextRun> RunsOf(const TObjNode& node) {
  // The stored runs are used only when their lengths add up exactly to the text's byte count.
  // Example: text of 10 bytes with runs 4 and 6 is kept; runs 4 and 5 give a single run of 10 in
  // the object's font. Empty text with no runs gives one run of length 0.
  int64_t covered = 0;
  for (const gui::TTextRun& r : node.runs) covered += r.length;
  if (!node.runs.empty() && covered == static_cast<int64_t>(node.text.size())) return node.runs;
  return {gui::TTextRun{static_cast<int>(node.text.size()), node.font}};
}

// The absolute index of the tree node with a path as a step writes it (UTF-8).
int TreeIndexOf(const TObjNode& node, const std::string& utf8Path) {
  // The step's UTF-8 path is converted to the model's encoding (lossily) before an exact
  // comparison. The first match wins, and -1 means no node has that path.
  const std::string path = sjis::Utf8ToSjisLossy(utf8Path);
  for (size_t i = 0; i < node.tree.size(); ++i)
    if (node.tree[i].path == path) return static_cast<int>(i);
  return -1;
}

// Items of a list as the box has them (rebuilt only when they changed).
QStringList ItemsOf(const TObjNode& node) {
  // Converts each stored item. Callers compare the result against the box's current items and
  // rebuild only on a difference.
  QStringList items;
  for (const auto& s : node.items) items << Q(s);
  return items;
}

// ---- ボタン ----

class TButtonView : public TKindView {
 public:
  // The slot captures the view by reference and only the object's number by value, so it never
  // holds the node reference it was given.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* b = new QPushButton(parent);
    const int n = node.number;
    QObject::connect(b, &QPushButton::clicked, [&view, n] { view.Report([&](gui::IViewSink& s) { s.Click(n, false); }); });
    return b;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    // The cast relies on Make having created a QPushButton for this item.
    auto* b = static_cast<QPushButton*>(item.widget.data());
    b->setText(Q(node.text));
    // a picture button shows its picture beside the caption
    const QString file = node.pictureButton && node.hasPicture ? QString::fromStdString(node.pictureFile) : QString();
    // The file last shown is kept in the button's tamaPicture property, so the picture is read
    // from disk only when the file changes. The name is empty when this is not a picture button or
    // it has no picture, which clears the icon.
    if (b->property("tamaPicture").toString() != file) {
      b->setProperty("tamaPicture", file);
      const QPixmap picture = file.isEmpty() ? QPixmap() : QPixmap(file);
      // A file that cannot be read gives a null pixmap and therefore no icon. The icon size is set
      // to the picture's own size so it is shown unscaled.
      b->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
      if (!picture.isNull()) b->setIconSize(picture.size());
    }
  }
  std::span<const TInjectVerb> Verbs() const override { return kVerbs; }

 private:
  // click() emits clicked, so the scripted click reaches the model through the same slot a mouse
  // click uses.
  static bool Click(TView&, TItem& item, const TObjNode&, const std::vector<std::string>&) {
    static_cast<QPushButton*>(item.widget.data())->click();
    return true;
  }
  static constexpr TInjectVerb kVerbs[] = {{"click", Click}};
};

// ---- エディタ ----

class TEditView : public TKindView {
 public:
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* e = new QLineEdit(parent);
    const int n = node.number;
    // textEdited is emitted only for the user's edits, not for setText, so Apply writing the
    // model's text back is never reported as typing.
    QObject::connect(e, &QLineEdit::textEdited, [&view, n](const QString& text) {
      view.Report([&](gui::IViewSink& s) { s.Type(n, Sjis(text)); });
    });
    return e;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* e = static_cast<QLineEdit*>(item.widget.data());
    const QString text = Q(node.text);
    // The text is set only when it differs, so applying an unchanged model does not reset the
    // cursor.
    if (e->text() != text) e->setText(text);
    e->setReadOnly(node.readOnly);
  }
  std::span<const TInjectVerb> Verbs() const override { return kVerbs; }

 private:
  // args[1] carries the text. Because setText does not emit textEdited, the signal is emitted by
  // hand so the step is reported exactly as typing would be.
  static bool Type(TView&, TItem& item, const TObjNode&, const std::vector<std::string>& args) {
    if (args.size() < 2) return false;
    auto* e = static_cast<QLineEdit*>(item.widget.data());
    const QString text = QString::fromStdString(args[1]);
    e->setText(text);
    Q_EMIT e->textEdited(text);
    return true;
  }
  static constexpr TInjectVerb kVerbs[] = {{"type", Type}};
};

// ---- メモ and Tエディタ ----

class TMemoView : public TKindView {
 public:
  // When editor_ is true, Make builds a TCodeEdit (Tエディタ) and Apply sets its display settings;
  // when false it builds a plain メモ.
  explicit TMemoView(bool editor) : editor_(editor) {}
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* e = editor_ ? new TCodeEdit(parent) : new QPlainTextEdit(parent);
    const int n = node.number;
    // textChanged also fires for setPlainText, so changes made while the view is applying are
    // dropped. Every user change reports the whole text, converted line by line.
    QObject::connect(e, &QPlainTextEdit::textChanged, [&view, n, e] {
      if (view.Applying()) return;
      view.Report([&](gui::IViewSink& s) { s.Type(n, SjisLines(e->toPlainText())); });
    });
    return e;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* e = static_cast<QPlainTextEdit*>(item.widget.data());
    const QString text = QLines(node.text);
    // Comparing first avoids setPlainText on every apply, which would reset the cursor and emit
    // textChanged.
    if (e->toPlainText() != text) e->setPlainText(text);
    e->setReadOnly(node.readOnly);
    if (editor_) {
      // the editor's display settings: wrap, tab width, line numbers
      e->setLineWrapMode(node.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      // One tab stop equals tabWidth spaces, with a minimum of 1. For example, a tab width of 4
      // with a 7-pixel space gives 28 pixels.
      e->setTabStopDistance(std::max(1, node.tabWidth) * QFontMetricsF(e->font()).horizontalAdvance(QChar(' ')));
      // The cast holds because Make builds a TCodeEdit whenever editor_ is set.
      static_cast<TCodeEdit*>(e)->ShowNumbers(node.lineNumbers);
    } else {
      e->setLineWrapMode((node.scrollBars & 2) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
  }
  // A Tエディタ takes no scripted steps; a メモ takes "type".
  std::span<const TInjectVerb> Verbs() const override {
    return editor_ ? std::span<const TInjectVerb>() : std::span<const TInjectVerb>(kVerbs);
  }

 private:
  // setPlainText emits textChanged, which reports the text through the slot set up in Make, so no
  // signal has to be emitted by hand here.
  static bool Type(TView&, TItem& item, const TObjNode&, const std::vector<std::string>& args) {
    if (args.size() < 2) return false;
    static_cast<QPlainTextEdit*>(item.widget.data())->setPlainText(QString::fromStdString(args[1]));
    return true;
  }
  static constexpr TInjectVerb kVerbs[] = {{"type", Type}};
  bool editor_;
};

// ---- リッチエディタ ----

class TRichView : public TKindView {
 public:
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    // With rich text refused, pasted text comes in as plain text in the current format.
    auto* e = new QTextEdit(parent);
    e->setAcceptRichText(false);
    const int n = node.number;
    // what the user typed, with the fonts the box shows
    QObject::connect(e, &QTextEdit::textChanged, [&view, n, e] {
      if (view.Applying()) return;
      // The node is looked up at signal time, since it may have been removed after the box was
      // made.
      const TObjNode* node = view.NodeOf(n);
      if (!node) return;
      std::vector<gui::TTextRun> runs;
      auto fontOf = [&](const QTextCharFormat& f) {
        // Resolving against the document's default font fills in any attribute the fragment's
        // format leaves unset.
        const QFont font = f.font().resolve(e->document()->defaultFont());
        gui::TFont out;
        out.name = Sjis(font.family());
        // When the font has no pixel size, the object's own size is used. The pixel size is then
        // turned into points at 72/96, so 16 px becomes 12.
        const int px = font.pixelSize() > 0 ? font.pixelSize() : PixelSize(node->font.size);
        out.size = static_cast<int>(std::lround(px * 72.0 / 96.0));
        out.bold = font.bold();
        out.italic = font.italic();
        out.underline = font.underline();
        // A fragment without its own foreground takes the object's colour.
        const QColor c = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : Colour(node->font.color);
        out.color = Bgr(c);
        return out;
      };
      for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
          const QTextFragment f = it.fragment();
          if (f.isValid()) runs.push_back({static_cast<int>(Sjis(f.text()).size()), fontOf(f.charFormat())});
        }
        if (b.next().isValid()) {
          // When a line break comes before any fragment (the text starts with empty lines), a
          // zero-length run in the block's format is created to hold it.
          if (runs.empty()) runs.push_back({0, fontOf(b.charFormat())});
          // Each break between blocks adds 2 bytes, for CR LF. Example: lines "ab" and "c" give
          // runs of 4 and 1, which total 5, the byte length of "ab\r\nc".
          runs.back().length += 2;  // the line break
        }
      }
      const std::string text = SjisLines(e->toPlainText());
      view.Report([&](gui::IViewSink& s) { s.RichType(n, text, runs); });
    });
    return e;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* e = static_cast<QTextEdit*>(item.widget.data());
    e->setReadOnly(node.readOnly);
    // the text in its runs, rebuilt when text or fonts changed
    const std::vector<gui::TTextRun> runs = RunsOf(node);
    // The text, followed by each run's length, font name, size, colour and a style digit (bold +
    // 2·italic + 4·underline, so bold and underlined gives '5'), is joined with separator char 1
    // and stored in tamaRich. An unchanged model then skips the rebuild.
    QString shape = Q(node.text);
    for (const gui::TTextRun& r : runs)
      shape += QChar(1) + QString::number(r.length) + Q(r.font.name) + QString::number(r.font.size) +
               QString::number(r.font.color) + QChar('0' + r.font.bold + 2 * r.font.italic + 4 * r.font.underline);
    if (e->property("tamaRich").toString() == shape) return;
    e->setProperty("tamaRich", shape);
    e->clear();
    QTextCursor cursor(e->document());
    size_t at = 0;
    bool skipLf = false;  // a CR LF split between two runs is one break
    for (const gui::TTextRun& r : runs) {
      // A negative length counts as 0, and a run is cut at the end of the text. Example: 5 bytes
      // of text, at = 3 and a run of 4 take only 2 bytes.
      const size_t len = std::min(static_cast<size_t>(std::max(0, r.length)), node.text.size() - at);
      std::string piece = node.text.substr(at, len);
      at += len;
      // A run that ended in CR followed by one that starts with LF is a single CR LF; dropping the
      // LF keeps it from becoming two breaks.
      if (skipLf && !piece.empty() && piece[0] == '\n') piece.erase(0, 1);
      skipLf = !piece.empty() && piece.back() == '\r';
      QTextCharFormat format;
      format.setFont(FontOf(r.font));
      format.setForeground(Colour(r.font.color));
      cursor.insertText(QLines(piece), format);
    }
  }
};

// ---- バー ----

class TBarView : public TKindView {
 public:
  // valueChanged also fires when Apply sets the range or value, so the Applying guard keeps the
  // model's own position from being reported back as a scroll.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* b = new QScrollBar(parent);
    const int n = node.number;
    QObject::connect(b, &QScrollBar::valueChanged, [&view, n](int value) {
      if (view.Applying()) return;
      view.Report([&](gui::IViewSink& s) { s.Scroll(n, value); });
    });
    return b;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* b = static_cast<QScrollBar*>(item.widget.data());
    b->setOrientation(node.vertical ? Qt::Vertical : Qt::Horizontal);
    // The max keeps the range from being inverted. A minimum of 10 and maximum of 5 become the
    // range 10..10, and setValue keeps the value within the range.
    b->setRange(node.barMin, std::max(node.barMin, node.barMax));
    b->setValue(node.barPos);
  }
};

// ---- コンボ ----

class TComboView : public TKindView {
 public:
  // activated and textEdited fire only for user actions, not for setCurrentIndex or setEditText,
  // so Apply's writes need no Applying guard here.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    const int n = node.number;
    QObject::connect(c, &QComboBox::activated, [&view, n](int index) {
      view.Report([&](gui::IViewSink& s) { s.SelectItem(n, index); });
    });
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [&view, n](const QString& text) {
      view.Report([&](gui::IViewSink& s) { s.Type(n, Sjis(text)); });
    });
    return c;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* c = static_cast<QComboBox*>(item.widget.data());
    const QStringList items = ItemsOf(node);
    // The items are compared one by one, and the box is rebuilt only on a difference, which avoids
    // clearing the user's edit text on every apply.
    bool same = c->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = c->itemText(i) == items[i];
    if (!same) {
      c->clear();
      c->addItems(items);
    }
    // the box selects its first item when items arrive: the model's index holds
    c->setCurrentIndex(node.selected);
    // The edit text follows the model's text even when that text is not one of the items.
    if (c->currentText() != Q(node.text)) c->setEditText(Q(node.text));
  }
};

// ---- リスト ----

class TListView : public TKindView {
 public:
  // currentRowChanged also fires for setCurrentRow in Apply, hence the guard. A row of -1 means
  // nothing is current and is not reported.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* l = new QListWidget(parent);
    const int n = node.number;
    QObject::connect(l, &QListWidget::currentRowChanged, [&view, n](int row) {
      if (view.Applying() || row < 0) return;
      // The reported pair is remembered so that the itemPressed that follows from the same press
      // does not report the row a second time.
      view.listChanged = {n, row};
      view.Report([&](gui::IViewSink& s) { s.SelectItem(n, row); });
    });
    // a press on the item already chosen chooses it again (a press that
    // moved the choice was reported just now)
    QObject::connect(l, &QListWidget::itemPressed, [&view, n, l](QListWidgetItem* item) {
      const int row = l->row(item);
      // Example: row 0 is current and row 2 is pressed. currentRowChanged reports 2 and stores (n,
      // 2); itemPressed sees the match, clears the pair and returns. Pressing row 2 again finds
      // (-1, -1) and reports it again.
      const bool reported = view.listChanged == std::pair<int, int>(n, row);
      view.listChanged = {-1, -1};
      if (reported || row < 0) return;
      view.Report([&](gui::IViewSink& s) { s.SelectItem(n, row); });
    });
    return l;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* l = static_cast<QListWidget*>(item.widget.data());
    const QStringList items = ItemsOf(node);
    bool same = l->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = l->item(i)->text() == items[i];
    if (!same) {
      l->clear();
      l->addItems(items);
    }
    // setCurrentRow(-1) clears the current row when the model selects nothing.
    l->setCurrentRow(node.selected);
  }
};

// ---- チェック ----

class TCheckView : public TKindView {
 public:
  // clicked fires for the user's click and for click(), but not for setChecked, so Apply's writes
  // are never reported back.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* c = new QCheckBox(parent);
    const int n = node.number;
    QObject::connect(c, &QCheckBox::clicked, [&view, n](bool on) {
      view.Report([&](gui::IViewSink& s) { s.Check(n, on); });
    });
    return c;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* c = static_cast<QCheckBox*>(item.widget.data());
    c->setText(Q(node.text));
    c->setChecked(node.checked);
  }
  std::span<const TInjectVerb> Verbs() const override { return kVerbs; }

 private:
  // click() toggles the box and emits clicked, which reports the new state just as a mouse click
  // would.
  static bool Click(TView&, TItem& item, const TObjNode&, const std::vector<std::string>&) {
    static_cast<QCheckBox*>(item.widget.data())->click();
    return true;
  }
  static constexpr TInjectVerb kVerbs[] = {{"click", Click}};
};

// ---- グリッド ----

// The cells of a グリッド as the model measures them: in the fixed-metric
// font (ＭＳ ゴシック at the object's size, whose glyphs are exactly as wide as
// the model counts them), 2 pixels in from the left and never cut short with
// "…": the model's column width (the widest text + 5) holds every cell whole.
constexpr int kCellPadding = 2;

// The size is at least 1 pixel even when the object's size gives less. Bold, italic and underline
// come from the object's font.
QFont CellFont(const TObjNode& node) {
  QFont font = PixelFont(u"ＭＳ ゴシック", std::max(1, PixelSize(node.font.size)));
  font.setBold(node.font.bold);
  font.setItalic(node.font.italic);
  font.setUnderline(node.font.underline);
  return font;
}

// Clipping to the cell cuts off any overflow at the cell's edge. save/restore keep the clip, font
// and pen from carrying over into the rest of the painting.
void DrawCellText(QPainter& p, const QRect& rect, const QFont& font, const QColor& colour, const QString& text) {
  p.save();
  p.setClipRect(rect);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(rect.adjusted(kCellPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  p.restore();
}

class TCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Set by TGridView::Apply; it is a default QFont until the first apply.
  QFont font;

  // The style draws the item with its text removed, so it paints only the background, selection
  // and focus. The text is then drawn by DrawCellText, which cuts it off instead of eliding it.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    // the cell's background, selection and focus as the style draws them
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    const bool selected = opt.state & QStyle::State_Selected;
    // Selected cells use the palette's highlighted-text colour, so the text stays readable over
    // the selection.
    DrawCellText(*p, opt.rect, font, opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), text);
  }
};

// The header row of a グリッド (the model's row 0), drawn as its cells are.
class TGridHeader : public QHeaderView {
 public:
  explicit TGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  // Set by TGridView::Apply, as the delegate's font is.
  QFont font;

 protected:
  // The header cell is drawn the same way: the style draws it with no text or icon, and the text
  // is drawn over it with the cell font.
  void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    const QString text = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_Header, &opt, p, this);
    DrawCellText(*p, rect, font, opt.palette.color(QPalette::ButtonText), text);
  }
};

class TGridView : public TKindView {
 public:
  // The table never shows the model's row 0 as a body row, so every table row r stands for model
  // row r + 1. Editing stays off until Apply reads gridEdit.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* g = new QTableWidget(parent);
    g->setHorizontalHeader(new TGridHeader(g));
    g->setItemDelegate(new TCellDelegate(g));
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int n = node.number;
    QObject::connect(g, &QTableWidget::cellClicked, [&view, n](int row, int col) {
      view.Report([&](gui::IViewSink& s) { s.Cell(n, row + 1, col); });
    });
    // the user's typing in a cell, and a click on a header cell (the model sorts)
    QObject::connect(g, &QTableWidget::itemChanged, [&view, n](QTableWidgetItem* cell) {
      if (view.Applying() || !cell) return;
      const int row = cell->row() + 1, col = cell->column();
      const std::string text = Sjis(cell->text());
      view.Report([&](gui::IViewSink& s) { s.CellEdited(n, row, col, text); });
    });
    g->horizontalHeader()->setSectionsClickable(true);
    // The table does not sort itself. The click is only reported, and the new order arrives
    // through the next Apply.
    QObject::connect(g->horizontalHeader(), &QHeaderView::sectionClicked, [&view, n](int col) {
      view.Report([&](gui::IViewSink& s) { s.SortColumn(n, col); });
    });
    return g;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* g = static_cast<QTableWidget*>(item.widget.data());
    // cells and header in the font the model measures them with
    const QFont cellFont = CellFont(node);
    g->setFont(cellFont);
    static_cast<TCellDelegate*>(g->itemDelegate())->font = cellFont;
    static_cast<TGridHeader*>(g->horizontalHeader())->font = cellFont;
    g->horizontalHeader()->setFont(cellFont);
    // Without grid data, only the fonts are set.
    if (!node.grid) return;
    const int rows = node.grid->RowCount(), cols = node.grid->ColCount();
    g->setColumnCount(cols);
    // Example: a model of 5 rows by 3 columns gives 4 table rows, with the header labels taken
    // from model row 0. A model of 0 rows gives no rows and empty labels.
    g->setRowCount(std::max(0, rows - 1));
    QStringList header;
    // GetCell takes the column first, then the row.
    for (int c = 0; c < cols; ++c) header << (rows > 0 ? Q(node.grid->GetCell(c, 0)) : QString());
    g->setHorizontalHeaderLabels(header);
    for (int r = 1; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const QString text = Q(node.grid->GetCell(c, r));
        QTableWidgetItem* cell = g->item(r - 1, c);
        // Missing items are created, and existing items are updated only when their text differs,
        // so unchanged cells do not fire itemChanged.
        if (!cell)
          g->setItem(r - 1, c, new QTableWidgetItem(text));
        else if (cell->text() != text)
          cell->setText(text);
      }
    // Model row 0 is the header and has no table row, so only rows from 1 to rows - 1 can become
    // the current cell.
    if (node.gridRow >= 1 && node.gridRow < rows) g->setCurrentCell(node.gridRow - 1, node.gridCol);
    // Widths are applied only to columns that have a stored width; any further columns keep their
    // present width.
    for (int c = 0; c < cols && c < static_cast<int>(node.gridColWidths.size()); ++c)
      g->setColumnWidth(c, node.gridColWidths[c]);
    g->setEditTriggers(node.gridEdit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(node.gridRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // the header shows the direction of the last sort
    QHeaderView* top = g->horizontalHeader();
    // The indicator is shown only when sorting is on and a column has been sorted; a negative
    // column hides it.
    top->setSortIndicatorShown(node.gridSort && node.gridSortColumn >= 0);
    if (node.gridSort && node.gridSortColumn >= 0)
      top->setSortIndicator(node.gridSortColumn, node.gridSortDown ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  std::span<const TInjectVerb> Verbs() const override { return kVerbs; }

 private:
  static QTableWidget* Table(TItem& item) { return static_cast<QTableWidget*>(item.widget.data()); }
  // a header click
  static bool Sort(TView&, TItem& item, const TObjNode&, const std::vector<std::string>& args) {
    QTableWidget* g = Table(item);
    int col = 0;
    if (args.size() < 2 || !ReadNumber(args[1], col) || col < 0 || col >= g->columnCount()) return false;
    Q_EMIT g->horizontalHeader()->sectionClicked(col);
    return true;
  }
  // the cell ROW COL of the model (row 0 the header)
  static QTableWidgetItem* CellOf(TItem& item, const std::vector<std::string>& args) {
    QTableWidget* g = Table(item);
    int row = 0, col = 0;
    if (args.size() < 3 || !ReadNumber(args[1], row) || !ReadNumber(args[2], col)) return nullptr;
    if (row < 1 || row > g->rowCount() || col < 0 || col >= g->columnCount()) return nullptr;
    return g->item(row - 1, col);
  }
  static bool Cell(TView&, TItem& item, const TObjNode&, const std::vector<std::string>& args) {
    QTableWidgetItem* cell = CellOf(item, args);
    if (!cell) return false;
    // The slot adds 1 to the table row, so the model receives the same row number the step gave.
    Q_EMIT Table(item)->cellClicked(cell->row(), cell->column());
    return true;
  }
  // Fails when the grid is not editable or the text is missing. setText emits itemChanged, which
  // reports CellEdited just as a committed edit would.
  static bool Edit(TView&, TItem& item, const TObjNode& node, const std::vector<std::string>& args) {
    QTableWidgetItem* cell = CellOf(item, args);
    if (!cell || !node.gridEdit || args.size() < 4) return false;
    cell->setText(QString::fromStdString(args[3]));  // as the cell's editor ends
    return true;
  }
  static constexpr TInjectVerb kVerbs[] = {{"sort", Sort}, {"cell", Cell}, {"edit", Edit}};
};

// ---- イメージ, ラベル, アニメ, トラック: painted from the model ----

class TCanvasView : public TKindView {
 public:
  // Every kind served by this view is drawn by a TCanvas from the model's state, with its object
  // number.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    return new TCanvas(view, node.number, parent);
  }
};

class TAnimeView : public TCanvasView {
 public:
  std::span<const TInjectVerb> Verbs() const override { return kVerbs; }

 private:
  // The enter event is sent directly to the widget at local point (1, 1), with its global position
  // mapped to match, so it takes effect without a real pointer over the window.
  static bool Enter(TView&, TItem& item, const TObjNode&, const std::vector<std::string>&) {
    QWidget* w = item.widget;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &enter);
    return true;
  }
  static bool Leave(TView&, TItem& item, const TObjNode&, const std::vector<std::string>&) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(item.widget.data(), &leave);
    return true;
  }
  static constexpr TInjectVerb kVerbs[] = {{"enter", Enter}, {"leave", Leave}};
};

// ---- パネル ----

class TPanelView : public TKindView {
 public:
  // The frame is the container for the objects placed on the panel. The caption canvas lets mouse
  // events through, so clicks reach the frame and whatever is placed on it.
  QWidget* Make(TView& view, TItem& item, const TObjNode& node, QWidget* parent) const override {
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* caption = new TCanvas(view, node.number, f);  // the caption, centred
    caption->setObjectName("caption");
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    item.container = f;
    return f;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    if (auto* caption = item.widget->findChild<TCanvas*>("caption", Qt::FindDirectChildrenOnly)) {
      // The caption covers the whole panel. lower() is called on each apply so the caption stays
      // below the panel's other children.
      caption->setGeometry(0, 0, node.w, node.h);
      caption->lower();
      caption->update();
    }
  }
};

// ---- スクロール ----

class TScrollView : public TKindView {
 public:
  // The inner widget is the container the placed objects go on. It starts at 1×1 and grows in Fit.
  QWidget* Make(TView&, TItem& item, const TObjNode&, QWidget* parent) const override {
    auto* s = new QScrollArea(parent);
    auto* inner = new QWidget;
    inner->resize(1, 1);
    s->setWidget(inner);
    item.container = inner;
    return s;
  }
  void Apply(TView& view, TItem& item, const TObjNode& node) const override {
    // the area (the part objects are placed on and the rest of the view)
    // in the colour of 背景色, the face colour otherwise
    QPalette pal = item.widget->palette();
    // A negative 背景色 falls back to the application palette's Window colour for this widget.
    pal.setColor(QPalette::Window, node.background >= 0 ? Colour(node.background)
                                                        : QApplication::palette(item.widget).color(QPalette::Window));
    item.widget->setPalette(pal);
    Fit(view, item, node);
  }
  // what is placed on it after it was made shows as soon as it is placed
  void Placed(TView& view, TItem& item, const TObjNode& node) const override { Fit(view, item, node); }

 private:
  // the inner area holds everything placed on it
  static void Fit(TView& view, TItem& item, const TObjNode& node) {
    // The inner size is the bounding corner of the children, at least 1×1. Example: children at
    // (0, 0) sized 100×50 and at (80, 200) sized 40×30 give 120×230. Children the view does not
    // know are skipped.
    QWidget* inner = item.container;
    int right = 1, bottom = 1;
    for (int c : node.children)
      if (const TObjNode* child = view.NodeOf(c)) {
        right = std::max(right, child->x + child->w);
        bottom = std::max(bottom, child->y + child->h);
      }
    inner->resize(right, bottom);
  }
};

// ---- タブページ ----

class TTabView : public TKindView {
 public:
  // currentChanged also fires when Apply adds the first page or sets the index, which the Applying
  // guard drops. The index is -1 once the last page is gone.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* t = new QTabWidget(parent);
    const int n = node.number;
    // by the mouse or the keyboard; the program's own page changes are not reported
    QObject::connect(t, &QTabWidget::currentChanged, [&view, n](int index) {
      if (view.Applying() || index < 0) return;
      view.Report([&](gui::IViewSink& s) { s.Page(n, index); });
    });
    return t;
  }
  void Apply(TView& view, TItem& item, const TObjNode& node) const override {
    auto* t = static_cast<QTabWidget*>(item.widget.data());
    // Pages are blank widgets kept in item.pages, one for each page name in the model.
    while (static_cast<int>(item.pages.size()) < static_cast<int>(node.pages.size())) {
      auto* page = new QWidget;
      item.pages.push_back(page);
      t->addTab(page, QString());
    }
    while (item.pages.size() > node.pages.size() && !item.pages.empty()) {
      // removeTab only takes the page out of the tab bar without deleting it, so the widget is
      // then handed to the view's Bury.
      t->removeTab(t->indexOf(item.pages.back()));
      view.Bury(item.pages.back());
      item.pages.pop_back();
    }
    for (size_t i = 0; i < node.pages.size(); ++i) t->setTabText(static_cast<int>(i), Q(node.pages[i]));
    // An activePage outside the tab count leaves the current page as it is.
    if (node.activePage >= 0 && node.activePage < t->count()) t->setCurrentIndex(node.activePage);
  }
};

// ---- ツリー ----

class TTreeView : public TKindView {
 public:
  // Each item stores its index in the model's flat node list under Qt::UserRole, and that index is
  // what is reported.
  QWidget* Make(TView& view, TItem&, const TObjNode& node, QWidget* parent) const override {
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    const int n = node.number;
    QObject::connect(t, &QTreeWidget::currentItemChanged, [&view, n](QTreeWidgetItem* cur, QTreeWidgetItem*) {
      if (view.Applying() || !cur) return;
      const int index = cur->data(0, Qt::UserRole).toInt();
      view.Report([&](gui::IViewSink& s) { s.TreeSelect(n, index); });
    });
    // the end of an in-place edit of a node's text
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::SelectedClicked);
    // itemChanged also fires for the setText and setData calls made while Apply rebuilds the tree,
    // which the Applying guard drops.
    QObject::connect(t, &QTreeWidget::itemChanged, [&view, n](QTreeWidgetItem* it, int) {
      if (view.Applying() || !it) return;
      const int index = it->data(0, Qt::UserRole).toInt();
      const std::string text = Sjis(it->text(0));
      view.Report([&](gui::IViewSink& s) { s.TreeRename(n, index, text); });
    });
    return t;
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    auto* t = static_cast<QTreeWidget*>(item.widget.data());
    // rebuilt only when the nodes changed (an edit that just ended keeps its item)
    QString shape = node.readOnly ? QStringLiteral("r") : QStringLiteral("e");
    for (const gui::TTreeNode& tn : node.tree) shape += QString::number(tn.level) + QChar(1) + Q(tn.text) + QChar(2);
    std::vector<QTreeWidgetItem*> all;
    if (t->property("tamaShape").toString() != shape) {
      t->setProperty("tamaShape", shape);
      t->clear();
      std::vector<QTreeWidgetItem*> stack;
      for (size_t i = 0; i < node.tree.size(); ++i) {
        const gui::TTreeNode& tn = node.tree[i];
        // The stack holds the current item's ancestors; it is cut to the node's level, and the
        // last entry becomes the parent. Example: levels 0, 1, 1, 0 give a root, two children of
        // it and a second root. A negative level counts as 0.
        const size_t level = static_cast<size_t>(std::max(0, tn.level));
        if (stack.size() > level) stack.resize(level);
        QTreeWidgetItem* it = stack.empty() ? new QTreeWidgetItem(t) : new QTreeWidgetItem(stack.back());
        it->setText(0, Q(tn.text));
        it->setData(0, Qt::UserRole, static_cast<int>(i));
        if (!node.readOnly) it->setFlags(it->flags() | Qt::ItemIsEditable);
        stack.push_back(it);
      }
    }
    // The iterator walks the tree in pre-order, the same order the flat list was built in, so
    // all[i] stands for node.tree[i].
    for (QTreeWidgetItemIterator it(t); *it; ++it) all.push_back(*it);
    for (size_t i = 0; i < all.size() && i < node.tree.size(); ++i) {
      all[i]->setExpanded(node.tree[i].expanded);
      // setCurrentItem emits currentItemChanged, which the Applying guard keeps from being
      // reported.
      if (static_cast<int>(i) == node.treeSelected) t->setCurrentItem(all[i]);
    }
    // A negative selection clears the current item.
    if (node.treeSelected < 0) t->setCurrentItem(nullptr);
  }
  std::span<const TInjectVerb> Verbs() const override { return kVerbs; }

 private:
  // Fails when the tree is read-only, the text is missing or the path names no node. setText emits
  // itemChanged, which reports TreeRename just as an in-place edit would.
  static bool Rename(TView&, TItem& item, const TObjNode& node, const std::vector<std::string>& args) {
    if (args.size() < 3 || node.readOnly) return false;
    const int index = TreeIndexOf(node, args[1]);
    if (index < 0) return false;
    auto* t = static_cast<QTreeWidget*>(item.widget.data());
    for (QTreeWidgetItemIterator it(t); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toInt() == index) {
        (*it)->setText(0, QString::fromStdString(args[2]));  // as the item's editor ends
        return true;
      }
    return false;
  }
  static constexpr TInjectVerb kVerbs[] = {{"rename", Rename}};
};

// ---- ラジオ ----

class TRadioView : public TKindView {
 public:
  QWidget* Make(TView& view, TItem& item, const TObjNode& node, QWidget* parent) const override {
    auto* f = new QFrame(parent);
    // The group is owned by the frame. Each button's id is its item index, which idClicked
    // reports.
    item.radios = new QButtonGroup(f);
    const int n = node.number;
    QObject::connect(item.radios, &QButtonGroup::idClicked, [&view, n](int id) {
      view.Report([&](gui::IViewSink& s) { s.SelectItem(n, id); });
    });
    return f;
  }
  void Apply(TView& view, TItem& item, const TObjNode& node) const override {
    auto* group = item.radios;
    QList<QAbstractButton*> buttons = group->buttons();
    // Buttons are rebuilt only when their count or texts differ from the model's items.
    bool same = buttons.size() == static_cast<int>(node.items.size());
    for (int i = 0; same && i < buttons.size(); ++i) same = buttons[i]->text() == Q(node.items[i]);
    if (!same) {
      for (QAbstractButton* b : buttons) {
        group->removeButton(b);
        // Removed buttons are taken out of the group and handed to the view's Bury.
        view.Bury(b);
      }
      for (size_t i = 0; i < node.items.size(); ++i) {
        auto* b = new QRadioButton(Q(node.items[i]), item.widget);
        group->addButton(b, static_cast<int>(i));
        // show() is needed because a child added to a parent that is already shown stays hidden
        // until it is shown itself.
        b->show();
      }
      buttons = group->buttons();
    }
    // The row height is the font's pixel size plus 6, at least 18. Example: 12 px gives 18,
    // placing rows at y = 4, 22, 40. The row width is the object's width minus 16, but never below
    // 0.
    const int rowH = std::max(PixelSize(node.font.size) + 6, 18);
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setGeometry(8, 4 + i * rowH, std::max(0, node.w - 16), rowH);
    if (node.selected >= 0 && node.selected < buttons.size()) {
      buttons[node.selected]->setChecked(true);
    } else {
      // An exclusive group will not let every button be unchecked, so exclusivity is turned off
      // while the buttons are cleared and then turned back on.
      group->setExclusive(false);
      for (QAbstractButton* b : buttons) b->setChecked(false);
      group->setExclusive(true);
    }
  }
};

// ---- ブラウザ ----

class TBrowserView : public TKindView {
 public:
  QWidget* Make(TView& view, TItem& item, const TObjNode& node, QWidget* parent) const override {
    IWebEngine* engine = WebEngine();
    // Without the engine, item.web stays null, so Apply never tries to navigate this sunken empty
    // frame.
    if (!engine) {
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      return f;
    }
    const int n = node.number;
    TWebCallbacks callbacks;
    // The model decides on each navigation. allowed starts true and takes the sink's answer, and
    // an allowed navigation marks the item so that the next reached records the page's own
    // address.
    callbacks.request = [&view, n](const QString& url) {
      bool allowed = true;
      const std::string u = Sjis(url);
      view.Report([&](gui::IViewSink& s) { allowed = s.NavigateRequest(n, u); });
      if (TItem* it = view.ItemOf(n); allowed && it) it->followed = true;
      return allowed;
    };
    // a location the program sent the page to stays as the program wrote
    // it; one the user went to is the page's own
    callbacks.reached = [&view, n](const QString& url, const QString& title) {
      TItem* it = view.ItemOf(n);
      if (!it) return;
      if (it->followed) it->webUrl = Sjis(url);
      it->followed = false;
      const std::string u = it->webUrl, t = Sjis(title);
      view.Report([&](gui::IViewSink& s) { s.PageReached(n, u, t); });
    };
    item.web = engine->Make(parent, std::move(callbacks));
    return item.web->Widget();
  }
  void Apply(TView&, TItem& item, const TObjNode& node) const override {
    // Navigation happens only when the model's URL differs from the last known one, so an
    // unchanged model never reloads the page.
    if (item.web && node.url != item.webUrl) {
      item.webUrl = node.url;
      item.followed = false;
      item.web->Go(Q(node.url));
    }
  }
};

// ---- フォーム (and 母艦): windows of their own ----

class TFormView : public TKindView {
 public:
  // The parent widget is ignored: the view makes a top-level window for the form.
  QWidget* Make(TView& view, TItem& item, const TObjNode& node, QWidget*) const override {
    return view.MakeWindow(item, node);
  }
  void Apply(TView& view, TItem& item, const TObjNode& node) const override { view.ApplyWindow(item, node); }
  bool TopLevel() const override { return true; }
  std::span<const TInjectVerb> Verbs() const override { return kVerbs; }

 private:
  // Fails for a hidden window or for coordinates that are not numbers. The QMoveEvent carries the
  // new and old positions and is delivered at once, so the move is handled now instead of when the
  // window system reports it.
  static bool MoveTo(TView&, TItem& item, const TObjNode&, const std::vector<std::string>& args) {
    QWidget* w = item.widget;
    int x = 0, y = 0;
    if (args.size() < 3 || !w->isVisible() || !ReadNumber(args[1], x) || !ReadNumber(args[2], y)) return false;
    const QPoint old = w->pos();
    w->move(x, y);
    // the window system may tell of the move later: the user's move is now
    QMoveEvent move(QPoint(x, y), old);
    QCoreApplication::sendEvent(w, &move);
    return true;
  }
  // The close event goes straight to the window as the user's close would. The step returns true
  // whether the window's handler accepts the close or not.
  static bool Close(TView&, TItem& item, const TObjNode&, const std::vector<std::string>&) {
    QCloseEvent close;
    QCoreApplication::sendEvent(item.widget.data(), &close);
    return true;
  }
  static constexpr TInjectVerb kVerbs[] = {{"moveto", MoveTo}, {"close", Close}};
};

// A menu item is no widget: the view's menu bar shows it (menus.h).
class TMenuView : public TKindView {
 public:
  // A null widget is returned, so no widget is made for a menu item.
  QWidget* Make(TView&, TItem&, const TObjNode&, QWidget*) const override { return nullptr; }
};

// One shared instance for each kind, used for every object of that kind. Only TMemoView holds any
// state: its editor_ flag.
const TButtonView kButton;
const TEditView kEdit;
const TCanvasView kCanvas;
const TBarView kBar;
const TComboView kCombo;
const TListView kList;
const TMemoView kMemo(false);
const TFormView kForm;
const TGridView kGrid;
const TCheckView kCheck;
const TAnimeView kAnime;
const TMenuView kMenu;
const TBrowserView kBrowser;
const TPanelView kPanel;
const TMemoView kEditor(true);
const TRadioView kRadio;
const TScrollView kScroll;
const TTabView kTab;
const TTreeView kTree;
const TRichView kRich;

// In the order of the kind table (gui/kinds.h).
const TKindView* const kViews[] = {
    &kButton, &kEdit, &kCanvas /* イメージ */, &kBar, &kCombo, &kList, &kMemo, &kForm, &kGrid,
    &kCanvas /* ラベル */, &kCheck, &kCanvas /* トラック */, &kAnime, &kMenu, &kBrowser, &kPanel, &kEditor, &kRadio,
    &kScroll, &kTab, &kTree, &kRich,
};
// Keeps the table the same length as the kind count, so the index in KindView cannot run past its
// end.
static_assert(std::size(kViews) == gui::kKindCount);

}  // namespace

// A kind outside 0..kKindCount-1 falls back to the イメージ entry; a kind of -1, for example, gets the
// canvas view.
const TKindView& KindView(int kind) { return *kViews[kind >= 0 && kind < gui::kKindCount ? kind : gui::kImage]; }

}  // namespace tama::qt
