// A picture of 母艦's client area drawn from the model (the `shot` step of a
// run without a window): the background, the picture layer and the text 表示
// drew, then every visible object placed on it, back to front, each clipped
// to its own rectangle and its contents placed by the fixed metrics. The
// widgets are drawn plainly (a face, a frame, their texts), so that a
// picture taken with and without a window shows the same layout.
#include <algorithm>
#include <iterator>

#include "gui/kinds.h"
#include "gui/model.h"
#include "gui/pictures.h"
#include "gui/widgets.h"
#include "raster/raster.h"
#include "support/lines.h"

namespace tama::gui {

namespace {

using raster::TPixels;

constexpr uint32_t kFace = 0xFFEFEFEFu;     // buttons, bars, headers, tabs
constexpr uint32_t kFrame = 0xFF7A7A7Au;    // the edge of a widget
constexpr uint32_t kLight = 0xFFFFFFFFu;    // the lit edge of a raised panel
constexpr uint32_t kShade = 0xFFA0A0A0u;    // its shaded edge
constexpr uint32_t kBase = 0xFFFFFFFFu;     // where text is typed or listed
constexpr uint32_t kChosen = 0xFF308CC6u;   // a chosen item
constexpr uint32_t kTrackFrame = 0xFF000000u;  // a トラック's frame

class TPainter {
 public:
  TPainter(raster::IRaster& r, TPixels& p) : r_(r), p_(p) {}

  void Fill(int x, int y, int w, int h, uint32_t colour) {
    for (int yy = std::max(0, y); yy < std::min(p_.h, y + h); ++yy)
      for (int xx = std::max(0, x); xx < std::min(p_.w, x + w); ++xx) p_.At(xx, yy) = colour;
  }
  // A one-pixel frame inside the box; `dotted` leaves every other pixel.
  void Frame(int x, int y, int w, int h, uint32_t colour, bool dotted = false) {
    if (w <= 0 || h <= 0) return;
    for (int i = 0; i < w; ++i)
      if (!dotted || i % 2 == 0) {
        Dot(x + i, y, colour);
        Dot(x + i, y + h - 1, colour);
      }
    for (int i = 0; i < h; ++i)
      if (!dotted || i % 2 == 0) {
        Dot(x, y + i, colour);
        Dot(x + w - 1, y + i, colour);
      }
  }
  // Lines of text with their tops at y, one text height apart.
  void Text(int x, int y, const std::vector<std::string>& lines, const TFont& font, int64_t colour = -1) {
    if (lines.empty()) return;
    raster::TTextFont f{font.name, PixelSize(font.size), font.bold, font.italic, font.underline};
    std::string error;
    r_.Text(p_, x, y, lines, PixelSize(font.size), f, raster::PixelOf(colour < 0 ? font.color : colour), true, error);
  }
  void Line(int x, int y, const std::string& text, const TFont& font, int64_t colour = -1) {
    if (!text.empty()) Text(x, y, {text}, font, colour);
  }
  // a picture at (0, 0), composited when it has alpha
  void Picture(const TPixels& picture) { raster::Draw(p_, picture, 0, 0); }

 private:
  void Dot(int x, int y, uint32_t colour) {
    if (p_.Inside(x, y)) p_.At(x, y) = colour;
  }
  raster::IRaster& r_;
  TPixels& p_;
};

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  support::ForEachLine(text, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}

uint32_t Colour(int64_t background, uint32_t fallback) {
  return background >= 0 ? raster::PixelOf(background) : fallback;
}

int Width(const TObjNode& n, std::string_view text) { return TextWidth(text, PixelSize(n.font.size)); }
int Height(const TObjNode& n) { return PixelSize(n.font.size); }

void DrawObject(TTamaBase& t, raster::IRaster& r, TPixels& into, const TObjNode& node, int x, int y);

// What is placed on a container, in widget order, at (dx, dy) in it.
void DrawChildren(TTamaBase& t, raster::IRaster& r, TPixels& into, const TObjNode& node, int dx, int dy) {
  TGuiState& g = Gui(t);
  for (int number : node.children) {
    const TObjNode* child = g.Find(number);
    if (!child || child->parent != node.number || child->kind == kMenu || child->kind == kForm) continue;
    if (node.kind == kTabPage && child->page != node.activePage) continue;
    DrawObject(t, r, into, *child, dx + child->x, dy + child->y);
  }
}

constexpr int kTabHeight = 22;

// The faces of the kinds, each on the object's own layer.

void PaintButton(TPainter& d, const TObjNode& n) {
  d.Fill(0, 0, n.w, n.h, Colour(n.background, kFace));
  d.Frame(0, 0, n.w, n.h, kFrame);
  d.Line((n.w - Width(n, n.text)) / 2, (n.h - Height(n)) / 2, n.text, n.font);
}

// エディタ and コンボ (with its drop-down button)
void PaintEdit(TPainter& d, const TObjNode& n) {
  const int w = n.w, h = n.h;
  d.Fill(0, 0, w, h, Colour(n.background, kBase));
  d.Frame(0, 0, w, h, kFrame);
  d.Line(3, (h - Height(n)) / 2, n.text, n.font);
  if (n.kind == kCombo) {
    d.Fill(w - 18, 1, 17, h - 2, kFace);
    d.Frame(w - 18, 0, 18, h, kFrame);
  }
}

// メモ, リッチエディタ, Tエディタ
void PaintText(TPainter& d, const TObjNode& n) {
  d.Fill(0, 0, n.w, n.h, Colour(n.background, kBase));
  d.Frame(0, 0, n.w, n.h, kFrame);
  d.Text(3, 3, Lines(n.text), n.font);
}

void PaintList(TPainter& d, const TObjNode& n) {
  const int w = n.w, h = n.h, th = Height(n);
  d.Fill(0, 0, w, h, Colour(n.background, kBase));
  for (size_t i = 0; i < n.items.size(); ++i) {
    const int top = 2 + static_cast<int>(i) * (th + 2);
    if (top >= h) break;
    const bool chosen = static_cast<int>(i) == n.selected;
    if (chosen) d.Fill(1, top, w - 2, th + 2, kChosen);
    d.Line(4, top + 1, n.items[i], n.font, chosen ? 0xFFFFFF : -1);
  }
  d.Frame(0, 0, w, h, kFrame);
}

void PaintGrid(TPainter& d, const TObjNode& n) {
  d.Fill(0, 0, n.w, n.h, Colour(n.background, kBase));
  const int rows = GridRows(n), cols = GridCols(n), rowH = Height(n) + 6;
  int left = 1;
  for (int c = 0; c < cols; ++c) {
    const int cw = c < static_cast<int>(n.gridColWidths.size()) ? n.gridColWidths[c] : 64;
    for (int row = 0; row < rows; ++row) {
      const int top = 1 + row * rowH;
      if (row == 0) d.Fill(left, top, cw, rowH, kFace);
      d.Frame(left - 1, top - 1, cw + 1, rowH + 1, kShade);
      d.Line(left + 2, top + 3, n.grid ? n.grid->GetCell(c, row) : std::string(), n.font);
    }
    left += cw;
  }
  d.Frame(0, 0, n.w, n.h, kFrame);
}

void PaintTree(TPainter& d, const TObjNode& n) {
  d.Fill(0, 0, n.w, n.h, Colour(n.background, kBase));
  int top = 2;
  for (size_t i = 0; i < n.tree.size(); ++i) {
    // a node shows when every node above it is expanded
    bool shown = true;
    for (int a = TreeParent(n, static_cast<int>(i)); a >= 0 && shown; a = TreeParent(n, a)) shown = n.tree[a].expanded;
    if (!shown) continue;
    d.Line(4 + 16 * n.tree[i].level, top, n.tree[i].text, n.font);
    top += Height(n) + 4;
  }
  d.Frame(0, 0, n.w, n.h, kFrame);
}

void PaintCheck(TPainter& d, const TObjNode& n) {
  const int box = 13, top = (n.h - box) / 2;
  d.Fill(1, top, box, box, kBase);
  d.Frame(1, top, box, box, kFrame);
  if (n.checked) d.Fill(4, top + 3, box - 6, box - 6, 0xFF000000u);
  d.Line(box + 5, (n.h - Height(n)) / 2, n.text, n.font);
}

void PaintRadio(TPainter& d, const TObjNode& n) {
  const int th = Height(n), rowH = std::max(th + 6, 18), box = 12;
  if (n.background >= 0) d.Fill(0, 0, n.w, n.h, raster::PixelOf(n.background));
  for (size_t i = 0; i < n.items.size(); ++i) {
    const int top = 4 + static_cast<int>(i) * rowH;
    d.Fill(8, top + (rowH - box) / 2, box, box, kBase);
    d.Frame(8, top + (rowH - box) / 2, box, box, kFrame);
    if (static_cast<int>(i) == n.selected) d.Fill(11, top + (rowH - box) / 2 + 3, box - 6, box - 6, 0xFF000000u);
    d.Line(8 + box + 6, top + (rowH - th) / 2, n.items[i], n.font);
  }
}

void PaintBar(TPainter& d, const TObjNode& n) {
  const int w = n.w, h = n.h, range = std::max(1, n.barMax - n.barMin);
  d.Fill(0, 0, w, h, kFace);
  d.Frame(0, 0, w, h, kFrame);
  if (n.vertical) {
    const int len = std::max(8, h / 8), at = (h - len) * (n.barPos - n.barMin) / range;
    d.Fill(1, at, w - 2, len, kShade);
  } else {
    const int len = std::max(8, w / 8), at = (w - len) * (n.barPos - n.barMin) / range;
    d.Fill(at, 1, len, h - 2, kShade);
  }
}

void PaintLabel(TPainter& d, const TObjNode& n) {
  if (!n.transparent && n.background >= 0) d.Fill(0, 0, n.w, n.h, raster::PixelOf(n.background));
  d.Text(0, 0, Lines(n.text), n.font);
}

// a raised frame, the caption centred
void PaintPanel(TPainter& d, const TObjNode& n) {
  const int w = n.w, h = n.h;
  d.Frame(0, 0, w, h, kShade);
  d.Fill(0, 0, w, 1, kLight);
  d.Fill(0, 0, 1, h, kLight);
  const std::vector<std::string> lines = Lines(n.text);
  int widest = 0;
  for (const auto& line : lines) widest = std::max(widest, Width(n, line));
  d.Text((w - widest) / 2, (h - Height(n) * static_cast<int>(lines.size())) / 2, lines, n.font);
}

void PaintTabs(TPainter& d, const TObjNode& n) {
  int left = 0;
  for (size_t i = 0; i < n.pages.size(); ++i) {
    const int tw = Width(n, n.pages[i]) + 16;
    d.Fill(left, 0, tw, kTabHeight, static_cast<int>(i) == n.activePage ? kBase : kFace);
    d.Frame(left, 0, tw, kTabHeight, kFrame);
    d.Line(left + 8, (kTabHeight - Height(n)) / 2, n.pages[i], n.font);
    left += tw;
  }
  d.Frame(0, kTabHeight - 1, n.w, n.h - kTabHeight + 1, kFrame);
}

// ブラウザ (its page is not drawn)
void PaintFrame(TPainter& d, const TObjNode& n) { d.Frame(0, 0, n.w, n.h, kFrame); }

// スクロール: the area the objects placed on it scroll in has the face colour
void PaintScroll(TPainter& d, const TObjNode& n) {
  d.Fill(0, 0, n.w, n.h, Colour(n.background, kFace));
  d.Frame(0, 0, n.w, n.h, kFrame);
}

void PaintTrack(TPainter& d, const TObjNode& n) { d.Frame(0, 0, n.w, n.h, kTrackFrame, true); }

// イメージ, アニメ
void PaintPicture(TPainter& d, const TObjNode& n) {
  if (!n.transparent && n.background >= 0) d.Fill(0, 0, n.w, n.h, raster::PixelOf(n.background));
  if (n.picture && !n.picture->Empty()) {
    if (n.kind == kImage && n.stretch && raster::ResampleAllowed(*n.picture, n.w, n.h))
      d.Picture(raster::Resample(*n.picture, n.w, n.h));
    else
      d.Picture(*n.picture);
  }
}

using TPaint = void (*)(TPainter& d, const TObjNode& n);

// In the order of the kind table (gui/kinds.h); a フォーム is a window of its
// own and a メニュー lies outside the client area.
const TPaint kPaints[] = {
    PaintButton, PaintEdit, PaintPicture /* イメージ */, PaintBar, PaintEdit /* コンボ */, PaintList, PaintText,
    nullptr /* フォーム */, PaintGrid, PaintLabel, PaintCheck, PaintTrack, PaintPicture /* アニメ */,
    nullptr /* メニュー */, PaintFrame /* ブラウザ */, PaintPanel, PaintText /* Tエディタ */, PaintRadio,
    PaintScroll, PaintTabs, PaintTree, PaintText /* リッチエディタ */,
};
static_assert(std::size(kPaints) == kKindCount);

// The face of one object on its own layer.
void Paint(raster::IRaster& r, TPixels& p, const TObjNode& n) {
  TPainter d(r, p);
  if (n.kind >= 0 && n.kind < kKindCount && kPaints[n.kind]) kPaints[n.kind](d, n);
  // the drawing over a ラベル, リスト, グリッド or アニメ
  if (n.kind != kImage && n.kind != kAnime && n.picture && !n.picture->Empty()) d.Picture(*n.picture);
}

void DrawObject(TTamaBase& t, raster::IRaster& r, TPixels& into, const TObjNode& node, int x, int y) {
  if (!node.visible || node.w <= 0 || node.h <= 0 || !raster::SizeAllowed(node.w, node.h)) return;
  TPixels layer = raster::Make(node.w, node.h, 0);
  layer.alpha = true;
  Paint(r, layer, node);
  // what is placed on it is clipped by it
  if (HasTrait(node.kind, kTraitContainer))
    DrawChildren(t, r, layer, node, node.kind == kTabPage ? 1 : 0, node.kind == kTabPage ? kTabHeight : 0);
  raster::Draw(into, layer, x, y);
}

}  // namespace

bool ShotOfModel(TTamaBase& t, const std::string& file, std::string& error) {
  raster::IRaster* r = TryRaster();
  if (!r) {
    error = "shot needs the window module (libtamakazu-qt.so) to draw";
    return false;
  }
  TGuiState& g = Gui(t);
  const TObjNode& main = g.Main();
  if (!raster::SizeAllowed(main.w, main.h)) {
    error = "the window is too large to take";
    return false;
  }
  TPixels shot = raster::Make(main.w, main.h, raster::PixelOf(main.background < 0 ? 0xFFFFFF : main.background));
  if (main.picture) raster::Draw(shot, *main.picture, 0, 0);
  TPainter d(*r, shot);
  for (const TGuiState::TDrawnText& line : g.drawnText) d.Line(line.x, line.y, line.text, line.font);
  DrawChildren(t, *r, shot, main, 0, 0);
  std::string data;
  if (!r->Encode(shot, "png", -1, data, error)) return false;
  std::string reason;
  if (!WriteReplacing(file, data, reason)) {
    error = "cannot write " + file + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace tama::gui
