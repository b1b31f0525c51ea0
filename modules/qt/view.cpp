// The window view: the widgets every object shares (place, font, colours,
// drops, mouse and keys), the windows, and the scripted steps given to the
// kinds' classes (kinds.h); and the window system of the module.
#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QFormLayout>
#include <QFontComboBox>
#include <QDialogButtonBox>
#include <QDialog>
#include <QColorDialog>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFont>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QIcon>
#include <QWidget>

#include <xcb/xcb.h>

#include "dialogs.h"
#include "kinds.h"
#include "gui/window_system.h"
#include "loop.h"
#include "menus.h"
#include "view.h"
#include "raster.h"
#include "setup.h"
#include "sjis/convert.h"
#include "support/path.h"

#include "font.h"
#include "text.h"
#include "web.h"

namespace tama::qt {

using gui::TObjNode;

namespace {

// ---- conversions ----

// The Windows virtual-key number of a toolkit key.
int VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F16) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Print: return 44;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return key > 0 && key < 128 ? key : 0;
  }
}

// TModifier bits: Shift 1, Alt 2, Ctrl 4, Left 8, Right 16, Middle 32, Double 64.
unsigned Modifiers(Qt::KeyboardModifiers k, Qt::MouseButtons b, bool dbl) {
  unsigned m = 0;
  if (k & Qt::ShiftModifier) m |= 1;
  if (k & Qt::AltModifier) m |= 2;
  if (k & Qt::ControlModifier) m |= 4;
  if (b & Qt::LeftButton) m |= 8;
  if (b & Qt::RightButton) m |= 16;
  if (b & Qt::MiddleButton) m |= 32;
  if (dbl) m |= 64;
  return m;
}

// The widget that takes a drop for the object.
QWidget* DropTarget(QWidget* w) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  return w;
}

// The files of a drop, as the run-time names them.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(Sjis(url.toLocalFile()));
  return files;
}

}  // namespace

bool ReadNumber(const std::string& s, int& out) {
  if (s.empty() || s.size() > 10) return false;
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (i >= s.size()) return false;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = static_cast<int>(s[0] == '-' ? -v : v);
  return true;
}

// ---- the view ----

TView::TView(gui::IViewSink* sink, TQtLoop& loop)
    : sink_(sink),
      loop_(loop),
      menus_([this](int n) { return sink_->Node(n); },
             [this](int n) { Report([&](gui::IViewSink& s) { s.Click(n, false); }); },
             [this](QWidget* w) { Bury(w); }) {
  // the bar takes room above the client area, whose size stays
  menus_.heightChanged = [this] {
    auto it = items_.find(0);
    if (it != items_.end() && it->second.node) Apply(it->second, *it->second.node);
  };
  loop_.beforeWait = [this] {
    seen_ = {};
    listChanged = {-1, -1};
    SyncMain();
    SyncTray();
    if (depth_ == 0) FreeGraveyard();
  };
}

TView::~TView() {
  loop_.beforeWait = nullptr;
  // top-level windows take their children with them; a widget already
  // gone with its window is skipped
  std::vector<QPointer<QWidget>> all;
  for (auto& [n, item] : items_) all.emplace_back(item.widget);
  items_.clear();
  for (QPointer<QWidget>& w : all)
    if (w && !w->parentWidget()) delete w.data();
  FreeGraveyard();
}

void TView::Created(const TObjNode& node) {
  SyncMain();
  if (node.kind == gui::kMenu) return menus_.Created(node);
  dead_.erase(node.number);
  Make(node);
}

void TView::Changed(const TObjNode& node) {
  SyncMain();
  if (node.kind == gui::kMenu) return menus_.Changed(node);
  if (dead_.count(node.number)) return;  // a destroyed record waiting to be freed
  auto it = items_.find(node.number);
  if (it == items_.end() || it->second.node != &node) {
    if (node.number == 0) return;
    Make(node);
    return;
  }
  Apply(it->second, node);
}

void TView::Destroyed(const TObjNode& node) {
  if (node.kind == gui::kMenu) return menus_.Destroyed(node);
  auto it = items_.find(node.number);
  if (node.number != 0) dead_.insert(node.number);
  if (it == items_.end() || it->second.node != &node) return;
  Bury(it->second.widget);
  items_.erase(it);
}

void TView::MainDrawn() {
  SyncMain();
  if (main_ && main_->client) main_->client->update();
}

int TView::ScreenWidth() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}

int TView::ScreenHeight() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

gui::TWorkArea TView::WorkArea() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {0, 0, 1024, 768};
  const QRect r = s->availableGeometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

int64_t TView::Handle(const TObjNode& node) {
  // only top-level windows have a handle: asking a child for one would make
  // it native and end its transparency
  auto it = items_.find(node.number);
  if (it == items_.end() || node.kind != gui::kForm) return 0;
  return static_cast<int64_t>(it->second.widget->winId());
}

bool TView::Focus(const TObjNode& node) {
  auto it = items_.find(node.number);
  if (it == items_.end()) return false;
  it->second.widget->setFocus(Qt::OtherFocusReason);
  return true;
}

namespace {

// Files dropped onto any object that takes them: the drag enters first, and
// the drop goes to the widget that took it.
bool InjectDrop(TView&, TItem& item, const TObjNode& node, const std::vector<std::string>& args) {
  if (!node.fileDrop) return false;
  QMimeData data;
  QList<QUrl> urls;
  for (size_t i = 1; i < args.size(); ++i) urls << QUrl::fromLocalFile(QString::fromStdString(args[i]));
  data.setUrls(urls);
  QWidget* target = DropTarget(item.widget);
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// The steps every widget takes, after those of its kind.
constexpr TInjectVerb kCommonVerbs[] = {{"drop", InjectDrop}};

}  // namespace

bool TView::Inject(const std::string& verb, const TObjNode& node, const std::vector<std::string>& args) {
  SyncMain();
  // a menu item is chosen as the user chooses it
  if (node.kind == gui::kMenu) return (verb == "menu" || verb == "click") && node.enabled && menus_.Choose(node.number);
  auto it = items_.find(node.number);
  if (it == items_.end() || it->second.node != &node || !it->second.widget) return false;
  // a disabled widget takes no input: the model answers such a step
  if (!node.enabled || !it->second.widget->isEnabled()) return false;
  for (std::span<const TInjectVerb> verbs : {KindView(node.kind).Verbs(), std::span<const TInjectVerb>(kCommonVerbs)})
    for (const TInjectVerb& v : verbs)
      if (verb == v.verb) return v.inject(*this, it->second, node, args);
  return false;
}

void TView::Beep() { QApplication::beep(); }

bool TView::Shot(const std::string& file, std::string& error) {
  SyncMain();
  if (!main_) {
    error = "no window to take";
    return false;
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QPixmap pixmap = main_->client->grab();
  // a dialog that is open shows over the window where it stands
  const QPoint origin = main_->client->mapToGlobal(QPoint(0, 0));
  QPainter painter(&pixmap);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != main_ && w->isVisible() && w->isModal())
      painter.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - origin, w->grab());
  painter.end();
  if (!pixmap.save(QString::fromStdString(file), "PNG")) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

void TView::SyncMain() {
  const TObjNode* node = sink_->Node(0);
  if (!node) return;
  auto it = items_.find(0);
  if (it == items_.end()) {
    Make(*node);
    return;
  }
  if (it->second.node != node) {
    it->second.node = node;
    Apply(it->second, *node);
  } else if (!mainApplied_) {
    Apply(it->second, *node);
  }
}

void TView::SyncTray() {
  const bool shown = sink_->TrayShown() && QSystemTrayIcon::isSystemTrayAvailable();
  if (!shown) {
    if (tray_) tray_->hide();
    return;
  }
  if (!tray_) {
    tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    QObject::connect(tray_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
      if (why != QSystemTrayIcon::Trigger && why != QSystemTrayIcon::Context) return;
      const bool right = why == QSystemTrayIcon::Context;
      Report([&](gui::IViewSink& s) { s.Tray(right); });
      if (main_) main_->activateWindow();
    });
  }
  if (const TObjNode* main = sink_->Node(0)) tray_->setToolTip(Q(main->text));
  if (main_ && !main_->windowIcon().isNull()) tray_->setIcon(main_->windowIcon());
  tray_->show();
}

const TObjNode* TView::NodeOf(int number) {
  auto it = items_.find(number);
  return it == items_.end() ? nullptr : it->second.node;
}

TItem* TView::ItemOf(int number) {
  auto it = items_.find(number);
  return it == items_.end() ? nullptr : &it->second;
}

void TView::WindowResized(int number, int width) {
  if (number == 0) menus_.Place(width);
}

void TView::Bury(QWidget* w) {
  if (!w) return;
  w->hide();
  graveyard_.emplace_back(w);
}

void TView::FreeGraveyard() {
  std::vector<QPointer<QWidget>> dead;
  dead.swap(graveyard_);
  for (QPointer<QWidget>& w : dead)
    if (w) delete w.data();
}

QWidget* TView::ContainerFor(const TObjNode& node) {
  auto it = items_.find(node.parent);
  if (it == items_.end()) return main_ ? main_->client : nullptr;
  TItem& p = it->second;
  if (p.kind == gui::kTabPage && !p.pages.empty())
    return p.pages[std::clamp<size_t>(node.page, 0, p.pages.size() - 1)];
  return p.container ? p.container : p.widget;
}

void TCanvas::paintEvent(QPaintEvent*) {
  const TObjNode* node = view_.NodeOf(number_);
  if (!node) return;
  QPainter p(this);
  // the object's pixels (raster/pixels.h keeps them as the toolkit's RGB32 or ARGB32)
  auto picture = [&](bool stretch) {
    const raster::TPixels* px = node->picture.get();
    if (!px || px->Empty()) return;
    const QImage img(reinterpret_cast<const uchar*>(px->px.data()), px->w, px->h, 4 * px->w,
                     px->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (stretch)
      p.drawImage(rect(), img);
    else
      p.drawImage(0, 0, img);
  };
  if (number_ == 0) {
    p.fillRect(rect(), Colour(view_.Sink().MainBackground()));
    picture(false);
    for (const auto& line : view_.Sink().DrawnText()) {
      QFont font = FontOf(line.font);
      p.setFont(font);
      p.setPen(Colour(line.font.color));
      // the line's top at y: the text's ascent below it
      p.drawText(line.x, line.y + QFontMetrics(font).ascent(), Q(line.text));
    }
    return;
  }
  const bool transparent = node->transparent || node->background < 0;
  if (!transparent) p.fillRect(rect(), Colour(node->background));
  if (node->kind == gui::kLabel) {
    p.setFont(FontOf(node->font));
    p.setPen(Colour(node->font.color));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QLines(node->text));
  } else if (node->kind == gui::kPanel) {
    p.setFont(FontOf(node->font));
    p.setPen(Colour(node->font.color));
    p.drawText(rect(), Qt::AlignCenter, QLines(node->text));
  } else if (node->kind == gui::kTrack) {
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  // a picture, or the drawing over a ラベル or アニメ
  picture(node->kind == gui::kImage && node->stretch);
}

// The editor control's own settings panel: the font, the tab width, the
// margin of line numbers, wrapping and the two colours.
bool TView::EditorSettings(const TObjNode& node, std::vector<std::pair<std::string, std::string>>& settings) {
  auto get = [&](const char* key) -> std::string {
    for (const auto& [k, v] : settings)
      if (k == key) return v;
    return std::string();
  };
  auto number = [&](const char* key, int fallback) {
    bool ok = false;
    const int n = QString::fromStdString(get(key)).toInt(&ok);
    return ok ? n : fallback;
  };
  auto it = items_.find(node.number);
  QDialog dialog(it != items_.end() && it->second.widget ? it->second.widget->window() : nullptr);
  dialog.setWindowTitle(QStringLiteral("エディタの設定"));
  auto* form = new QFormLayout(&dialog);
  auto* font = new QFontComboBox(&dialog);
  font->setCurrentFont(QFont(Q(get("tamaFontName"))));
  font->setEditText(Q(get("tamaFontName")));
  auto* size = new QSpinBox(&dialog);
  size->setRange(1, 200);
  size->setValue(number("tamaFontSize", 12));
  auto* tab = new QSpinBox(&dialog);
  tab->setRange(1, 64);
  tab->setValue(number("tamaTabWidth", 8));
  auto* lines = new QCheckBox(QStringLiteral("行番号を表示する"), &dialog);
  lines->setChecked(number("tamaLineNumbers", 0) != 0);
  auto* wrap = new QCheckBox(QStringLiteral("右端で折り返す"), &dialog);
  wrap->setChecked(number("tamaWordWrap", 0) != 0);
  // a colour button shows its colour and opens the colour dialog
  int colours[2] = {number("tamaTextColor", 0), number("tamaBackColor", 0xFFFFFF)};
  QPushButton* buttons[2];
  for (int i = 0; i < 2; ++i) {
    buttons[i] = new QPushButton(&dialog);
    auto paint = [b = buttons[i], &colours, i] {
      b->setText(Colour(colours[i] < 0 ? 0xFFFFFF : colours[i]).name());
    };
    paint();
    QObject::connect(buttons[i], &QPushButton::clicked, &dialog, [&colours, i, paint, &dialog] {
      const QColor c = QColorDialog::getColor(Colour(colours[i] < 0 ? 0xFFFFFF : colours[i]), &dialog);
      if (!c.isValid()) return;
      colours[i] = static_cast<int>(Bgr(c));
      paint();
    });
  }
  form->addRow(QStringLiteral("フォント"), font);
  form->addRow(QStringLiteral("サイズ"), size);
  form->addRow(QStringLiteral("タブ幅"), tab);
  form->addRow(lines);
  form->addRow(wrap);
  form->addRow(QStringLiteral("文字色"), buttons[0]);
  form->addRow(QStringLiteral("背景色"), buttons[1]);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(box);
  ++depth_;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  --depth_;
  if (!accepted) return false;
  const QString name = font->currentText();
  settings = {
      {"tamaFontName", name.isEmpty() ? get("tamaFontName") : Sjis(name)},
      {"tamaFontSize", std::to_string(size->value())},
      {"tamaTabWidth", std::to_string(tab->value())},
      {"tamaLineNumbers", lines->isChecked() ? "1" : "0"},
      {"tamaWordWrap", wrap->isChecked() ? "1" : "0"},
      {"tamaTextColor", std::to_string(colours[0])},
      {"tamaBackColor", std::to_string(colours[1])},
  };
  return true;
}

constexpr int kGrip = 8;  // the resizing corner of a トラック

void TCanvas::mousePressEvent(QMouseEvent* e) {
  e->accept();
  const TObjNode* node = view_.NodeOf(number_);
  if (!node || node->kind != gui::kTrack || e->button() != Qt::LeftButton) return;
  dragging_ = true;
  const QPoint at = e->position().toPoint();
  resizing_ = at.x() >= width() - kGrip && at.y() >= height() - kGrip;
  dragFrom_ = e->globalPosition().toPoint();
  dragStart_ = QRect(node->x, node->y, node->w, node->h);
  widgetStart_ = pos();
}

QRect TCanvas::Dragged(const QPoint& global) const {
  const QPoint d = global - dragFrom_;
  if (resizing_) return QRect(dragStart_.topLeft(), QSize(std::max(1, dragStart_.width() + d.x()),
                                                          std::max(1, dragStart_.height() + d.y())));
  return dragStart_.translated(d);
}

void TCanvas::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void TCanvas::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (!dragging_) return;
  // the widget follows the mouse; the model takes the place when it is let go
  const QRect r = Dragged(e->globalPosition().toPoint());
  if (resizing_)
    resize(r.size());
  else
    move(widgetStart_ + (r.topLeft() - dragStart_.topLeft()));
}

void TCanvas::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (!dragging_ || e->button() != Qt::LeftButton) return;
  dragging_ = false;
  const QRect r = Dragged(e->globalPosition().toPoint());
  const int n = number_;
  view_.Report([&](gui::IViewSink& s) { s.Track(n, r.x(), r.y(), r.width(), r.height()); });
}

void TWindow::closeEvent(QCloseEvent* e) {
  // the model decides: the termination handler may refuse
  e->ignore();
  view_.Report([&](gui::IViewSink& s) { s.Close(number_); });
}

void TWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const TObjNode* node = view_.NodeOf(number_);
  if (!node || applying || view_.Applying()) return;
  if (wantedState != Qt::WindowNoState && (windowState() & wantedState)) return;
  const int w = width(), h = std::max(0, height() - top);
  if (client) client->setGeometry(0, top, w, h);
  view_.WindowResized(number_, w);
  if (w != node->w || h != node->h) view_.Report([&](gui::IViewSink& s) { s.Resize(number_, w, h); });
}

void TWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  const TObjNode* node = view_.NodeOf(number_);
  if (!node || applying || view_.Applying() || !isVisible()) return;
  if (wantedState != Qt::WindowNoState && (windowState() & wantedState)) return;
  const QPoint at = pos();
  if (at.x() != node->x || at.y() != node->y)
    view_.Report([&](gui::IViewSink& s) { s.MoveWindow(number_, at.x(), at.y()); });
}

void TView::Watch(QWidget* w, int number) {
  w->setProperty("tamaNumber", number);
  w->setProperty("tamaDrop", number);
  w->installEventFilter(this);
  w->setMouseTracking(true);
  // a scrolling box takes drops on its viewport
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    area->viewport()->setProperty("tamaDrop", number);
    area->viewport()->installEventFilter(this);
  }
}

bool TView::eventFilter(QObject* o, QEvent* e) {
  // files dragged onto an object that takes them (not the widget's own text drop)
  if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop) {
    const QVariant d = o->property("tamaDrop");
    const TObjNode* node = d.isValid() ? NodeOf(d.toInt()) : nullptr;
    if (!node || !node->fileDrop) return false;
    auto* drop = static_cast<QDropEvent*>(e);
    const std::vector<std::string> files = DroppedFiles(drop->mimeData());
    if (files.empty()) return false;
    drop->acceptProposedAction();
    if (e->type() == QEvent::Drop) {
      const int number = d.toInt();
      Report([&](gui::IViewSink& s) { s.Drop(number, files); });
    }
    return true;
  }
  const QVariant v = o->property("tamaNumber");
  if (!v.isValid() || applying_) return false;
  const int number = v.toInt();
  // An event no widget takes goes on to the parents (as a copy with the same
  // time and screen position): it is reported once, by the innermost object.
  auto seen = [&](int key, QPointF at, quint64 time) {
    TSeen now{e->type(), key, at, time};
    if (now == seen_) return true;
    seen_ = now;
    return false;
  };
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (seen(static_cast<int>(m->button()), m->globalPosition(), m->timestamp())) return false;
      const bool dbl = e->type() == QEvent::MouseButtonDblClick;
      const int slot = e->type() == QEvent::MouseButtonRelease ? gui::kSlotMouseUp
                       : e->type() == QEvent::MouseMove        ? gui::kSlotMouseMove
                                                               : gui::kSlotMouseDown;
      const Qt::MouseButtons buttons = e->type() == QEvent::MouseButtonRelease ? m->button() : m->buttons();
      const QPoint at = m->position().toPoint();
      const unsigned mods = Modifiers(m->modifiers(), buttons, dbl);
      const TObjNode* node = NodeOf(number);
      Report([&](gui::IViewSink& s) { s.Mouse(number, slot, at.x(), at.y(), mods); });
      // own widgets have no click of their own: the press and release make one
      if (node && e->type() == QEvent::MouseButtonRelease &&
          (node->kind == gui::kImage || node->kind == gui::kLabel || node->kind == gui::kPanel))
        Report([&](gui::IViewSink& s) { s.Click(number, false); });
      if (dbl) Report([&](gui::IViewSink& s) { s.Click(number, true); });
      return false;
    }
    case QEvent::Enter:
    case QEvent::Leave: {
      const TObjNode* node = NodeOf(number);
      if (!node || node->kind != gui::kAnime) return false;
      const bool enter = e->type() == QEvent::Enter;
      Report([&](gui::IViewSink& s) { s.Hover(number, enter); });
      return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      const int code = VirtualKey(k->key());
      if (code == 0 || seen(k->key(), QPointF(), k->timestamp())) return false;
      const int slot = e->type() == QEvent::KeyPress ? gui::kSlotKeyDown : gui::kSlotKeyUp;
      const unsigned mods = Modifiers(k->modifiers(), Qt::NoButton, false);
      // the model knows the menus' shortcuts: one chooses its item and the
      // key goes no further
      if (slot == gui::kSlotKeyDown) {
        bool chosen = false;
        Report([&](gui::IViewSink& s) { chosen = s.Shortcut(code, mods); });
        if (chosen) return true;
      }
      Report([&](gui::IViewSink& s) { s.Key(number, slot, code, mods); });
      return false;
    }
    default:
      return false;
  }
}

void TView::Make(const TObjNode& node) {
  const TKindView& kind = KindView(node.kind);
  TItem item;
  item.node = &node;
  item.kind = node.kind;
  const int n = node.number;
  if (kind.TopLevel()) {
    item.widget = kind.Make(*this, item, node, nullptr);
    items_[n] = item;
    Apply(items_[n], node);
    return;
  }
  QWidget* w = kind.Make(*this, item, node, ContainerFor(node));
  if (!w) return;
  w->setMinimumSize(0, 0);
  Watch(w, n);
  item.widget = w;
  // a form's picture layer lies beneath everything placed on the form
  const TObjNode* parentNode = NodeOf(node.parent);
  items_[n] = item;
  Apply(items_[n], node);
  if (parentNode && parentNode->imgNumber == n)
    w->lower();
  else
    w->raise();
}

QWidget* TView::MakeWindow(TItem& item, const TObjNode& node) {
  const int n = node.number;
  auto* win = new TWindow(*this, n);
  win->setAttribute(Qt::WA_DeleteOnClose, false);
  win->client = new TCanvas(*this, n, win);
  item.container = win->client;
  if (n == 0) {
    main_ = win;
    Watch(win->client, n);
    menus_.Attach(win);
  }
  // keys reach the window itself when nothing on it has the focus
  Watch(win, n);
  return win;
}

void TView::Apply(TItem& item, const TObjNode& node) {
  item.node = &node;
  QWidget* w = item.widget;
  if (!w) return;  // gone with a destroyed container
  const TKindView& kind = KindView(node.kind);
  ++applying_;
  if (kind.TopLevel()) {
    kind.Apply(*this, item, node);
    --applying_;
    return;
  }
  // re-placed onto another container
  if (QWidget* container = ContainerFor(node); container && w->parentWidget() != container) {
    w->setParent(container);
    w->raise();
  }
  w->setGeometry(node.x, node.y, node.w, node.h);
  w->setEnabled(node.enabled);
  w->setFont(FontOf(node.font));
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, Colour(node.font.color));
  pal.setColor(QPalette::Text, Colour(node.font.color));
  pal.setColor(QPalette::ButtonText, Colour(node.font.color));
  if (node.background >= 0) {
    pal.setColor(QPalette::Button, Colour(node.background));
    pal.setColor(QPalette::Base, Colour(node.background));
  }
  w->setPalette(pal);
  w->setAcceptDrops(node.fileDrop);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->setAcceptDrops(node.fileDrop);
  kind.Apply(*this, item, node);
  if (const TObjNode* parent = NodeOf(node.parent)) {
    // the widget order of the container: the last is in front
    if (!parent->children.empty()) {
      if (parent->children.back() == node.number)
        w->raise();
      else if (parent->children.front() == node.number)
        w->lower();
    }
    if (auto p = items_.find(parent->number); p != items_.end() && p->second.node == parent && p->second.widget)
      KindView(parent->kind).Placed(*this, p->second, *parent);
  }
  w->setVisible(node.visible);
  w->update();
  --applying_;
}

void TView::ApplyWindow(TItem& item, const TObjNode& node) {
  auto* win = static_cast<TWindow*>(item.widget.data());
  win->applying = true;
  win->setWindowTitle(Q(node.text));
  win->move(node.x, node.y);
  win->top = node.number == 0 ? menus_.Height() : 0;
  win->resize(node.w, node.h + win->top);
  win->client->setGeometry(0, win->top, node.w, node.h);
  if (node.number == 0) menus_.Place(node.w);
  win->setFont(FontOf(node.font));
  win->setEnabled(node.enabled);
  // the border style: 0 none, 1 single (fixed size), 2 sizeable, 3 dialog,
  // 4 tool window, 5 sizeable tool window; setting the flags hides the
  // window, which is shown again below
  Qt::WindowFlags flags = Qt::Window;
  switch (node.style) {
    case 0: flags |= Qt::FramelessWindowHint; break;
    case 1: flags |= Qt::MSWindowsFixedSizeDialogHint; break;
    case 3: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
    case 4: flags = Qt::Tool | Qt::MSWindowsFixedSizeDialogHint; break;
    case 5: flags = Qt::Tool; break;
    default: break;
  }
  if (node.onTop) flags |= Qt::WindowStaysOnTopHint;
  if (!win->flagsSet || win->flags != flags) {
    win->setWindowFlags(flags);
    win->flags = flags;
    win->flagsSet = true;
  }
  const bool shown = node.visible;
  win->wantedState = node.windowState == 1   ? Qt::WindowMinimized
                     : node.windowState == 2 ? Qt::WindowMaximized
                                             : Qt::WindowNoState;
  if (shown) {
    if (node.windowState == 1)
      win->showMinimized();
    else if (node.windowState == 2)
      win->showMaximized();
    else if (win->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
      win->showNormal();
      win->resize(node.w, node.h + win->top);
    } else {
      win->show();
    }
  } else {
    win->hide();
  }
  win->client->update();
  win->applying = false;
  if (node.number == 0) mainApplied_ = true;
}

namespace {

// ---- the window system ----

void MessageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type == QtFatalMsg) {
    // the toolkit cannot go on (no display it can reach): the run ends here
    std::fprintf(stderr, "tamakazu: no window: %s\n", msg.toLocal8Bit().constData());
    std::fflush(stdout);
    _exit(2);
  }
  // the toolkit's own warnings stay off standard error unless asked for
  static const bool show = [] {
    const char* v = std::getenv("TAMAKAZU_QT_DEBUG");
    return v && std::string(v) == "1";
  }();
  if (show) std::fprintf(stderr, "qt: %s\n", msg.toLocal8Bit().constData());
}

// Whether the toolkit's X11 platform can reach its display: false (with the
// reason) when X11 is the platform the toolkit would take and the display
// cannot be opened, where the toolkit itself would end the process. The
// connection that tried it is kept in `probe` until the toolkit has its own
// (a server whose last client leaves starts anew and refuses connections
// for a moment).
bool XDisplayUsable(std::string& error, xcb_connection_t*& probe) {
  probe = nullptr;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  bool x11;
  if (platform && *platform) {
    x11 = std::string_view(platform).substr(0, 3) == "xcb";
  } else {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    x11 = !(wayland && *wayland);
  }
  if (!x11) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    error = "no display (DISPLAY is unset)";
    return false;
  }
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display, &screen);
  if (c && !xcb_connection_has_error(c)) {
    probe = c;
    return true;
  }
  if (c) xcb_disconnect(c);
  error = std::string("cannot open the display \"") + display + "\"";
  return false;
}

class TWindowSystem : public gui::IWindowSystem {
 public:
  ~TWindowSystem() override {
    // at the end of the process without Finish the toolkit may be half gone:
    // its objects are left to the process's end
    if (app_) {
      (void)dialogs_.release();
      (void)view_.release();
      (void)loop_.release();
    }
  }
  void SetApplicationName(const std::string& name) override {
    if (!name.empty()) appName_ = name;
  }
  bool Start(bool interactive, std::string& error) override {
    qInstallMessageHandler(MessageHandler);
    static int argc = 1;
    // the program's name: the toolkit takes the windows' class from it
    static std::string appName;
    appName = appName_;
    char* const program = appName.data();
    static char* argv[] = {program, nullptr};
    if (QCoreApplication::instance()) {
      error = "the toolkit is running already";
      return false;
    }
    bool display = false;
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      if (const char* v = std::getenv(var); v && *v) display = true;
    if (!display) {
      error = "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset)";
      return false;
    }
    // an X display that is named but cannot be opened: the toolkit would end
    // the process there, so it is tried first
    xcb_connection_t* probe = nullptr;
    if (!XDisplayUsable(error, probe)) return false;
    struct TProbe {
      xcb_connection_t* c;
      ~TProbe() {
        if (c) xcb_disconnect(c);
      }
    } keep{probe};
    // the offscreen platform gets the run-time's virtual screen, 1024 x 768,
    // so that windows are placed as without a window
    std::string config;
    if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && std::string(p) == "offscreen") {
      const char* tmp = std::getenv("TMPDIR");
      std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tamakazu-screen-XXXXXX";
      std::vector<char> name(path.begin(), path.end());
      name.push_back('\0');
      const int fd = mkstemp(name.data());
      if (fd >= 0) {
        const std::string json =
            "{\"screens\":[{\"name\":\"v\",\"x\":0,\"y\":0,\"width\":1024,\"height\":768,"
            "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}";
        const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
        close(fd);
        if (written) config = name.data();
      }
    }
    static std::string platform;
    static char optPlatform[] = "-platform";
    static char* argvScreen[] = {program, optPlatform, nullptr, nullptr};
    if (!config.empty()) {
      platform = "offscreen:configfile=" + config;
      argvScreen[2] = platform.data();
      argc = 3;
      TStartEnvironment environment;
      app_ = new QApplication(argc, argvScreen);
      std::remove(config.c_str());
    } else {
      TStartEnvironment environment;
      app_ = new QApplication(argc, argv);
    }
    QCoreApplication::setApplicationName(QString::fromStdString(appName_));
    // the toolkit's own dialogs and buttons (はい/いいえ, the file dialog)
    // speak Japanese, as the run-time's do, whatever the locale
    auto* japanese = new QTranslator(app_);
    if (japanese->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(japanese);
    // the toolkit takes the locale from the environment: numbers are written
    // with the C library's point
    std::setlocale(LC_ALL, "C");
    if (!QGuiApplication::primaryScreen()) {
      error = "no screen";
      return false;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    // the default fonts of the objects, drawn with the fonts installed here
    QFont::insertSubstitutions(QString::fromUtf16(u"ＭＳ ゴシック"), {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    QFont::insertSubstitutions(QString::fromUtf16(u"ＭＳ Ｐゴシック"), {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(QString::fromUtf16(u"ＭＳ 明朝"), {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")});
    QFont::insertSubstitutions(QString::fromUtf16(u"ＭＳ Ｐ明朝"), {QStringLiteral("IPAPMincho"), QStringLiteral("Noto Serif CJK JP")});
    QApplication::setFont(QFont(QString::fromUtf16(u"ＭＳ ゴシック"), 9));
    loop_ = std::make_unique<TQtLoop>();
    loop_->interactive = interactive;
    return true;
  }
  TEventLoop* Loop() override { return loop_.get(); }
  gui::IWindowView* MakeView(gui::IViewSink* sink) override {
    view_.reset();  // the one before lets go of the loop first
    view_ = std::make_unique<TView>(sink, *loop_);
    return view_.get();
  }
  void Message(const std::string& text, const std::string& caption) override {
    QMessageBox box(QMessageBox::NoIcon, Q(caption), QLines(text), QMessageBox::Ok, view_ ? view_->Main() : nullptr);
    box.exec();
  }
  gui::IDialogWindows* Dialogs() override {
    if (!dialogs_)
      dialogs_ = MakeDialogWindows([this]() -> QWidget* { return view_ ? view_->Main() : nullptr; },
                                   [this](const std::string& file, std::string& error) {
                                     if (!view_) error = "no window to take";
                                     return view_ && view_->Shot(file, error);
                                   });
    return dialogs_.get();
  }
  raster::IRaster* Raster() override { return RasterOfModule(); }
  void Finish() override {
    dialogs_.reset();
    view_.reset();
    loop_.reset();
    delete app_;
    app_ = nullptr;
  }

 private:
  std::string appName_ = "tamakazu";
  QApplication* app_ = nullptr;
  std::unique_ptr<TQtLoop> loop_;
  std::unique_ptr<TView> view_;
  std::unique_ptr<gui::IDialogWindows> dialogs_;
};

}  // namespace

}  // namespace tama::qt

extern "C" __attribute__((visibility("default"))) tama::gui::IWindowSystem* tama_module_qt(const char* buildId) {
  if (!buildId || std::string(buildId) != TAMA_BUILD_ID) return nullptr;
  static tama::qt::TWindowSystem system;
  return &system;
}
