// The properties of objects as one table: a row per property with the kinds
// it can be read from and written to, how a write takes its value, and its
// read and write. What differs from kind to kind in テキスト, アイテム, 値 and
// 画像 is the kind table's (gui/kinds.h); a row here holds only what the
// property itself means.
#include "gui/properties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "engine/system_words.h"
#include "gui/content.h"
#include "gui/kinds.h"
#include "gui/objects.h"
#include "gui/picture_file.h"
#include "gui/pictures.h"
#include "gui/readers.h"
#include "gui/widgets.h"
#include "sjis/lcmap.h"
#include "sjis/sjis.h"
#include "support/lines.h"
#include "support/number.h"
#include "words/tags.h"

namespace tama::gui {

namespace {

// ---- value forms ----

TValue Number(int64_t n) { return {std::to_string(n), kTagNumber}; }
TValue Text(std::string s) { return {std::move(s), kTagString}; }
// a result that leaves the current form as it was
TValue Untagged(std::string s) { return {std::move(s), std::string()}; }

// Formats a point as "(x,y)" with no spaces, so x 10 and y -4 give "(10,-4)"; 64 bytes hold two
// ints of any sign with room to spare.
std::string PointText(int x, int y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%d,%d)", x, y);
  return buf;
}

// ---- sets of kinds ----

constexpr unsigned B(int kind) { return KindBit(kind); }
// Tests a kind against a bit set built with B; the table's readable and writable sets and the
// per-kind reads below all use this one test.
bool In(int kind, unsigned set) { return InKinds(kind, set); }

constexpr unsigned kAll = kAllKinds;
// Menus are the one kind left out, so X, Y, width, height, 位置, 右 and 下 are undefined on a menu.
constexpr unsigned kPlaced = kAll & ~B(kMenu);  // everything with a place on a window
// the kinds with a text and a selection in it
constexpr unsigned kEditKinds = B(kEdit) | B(kMemo) | B(kRichEdit) | B(kCombo) | B(kTEditor);
constexpr unsigned kFontKinds = B(kButton) | B(kEdit) | B(kCombo) | B(kList) | B(kMemo) | B(kGrid) | B(kLabel) |
                                B(kCheck) | B(kRichEdit);
// The read and write sets differ: a window (kForm) is in the read set but reaches the write set
// only through the extra B(kForm) in the 背景色 row, and a radio button can be written but reads back
// 0.
constexpr unsigned kBackgroundRead = B(kEdit) | B(kCombo) | B(kList) | B(kMemo) | B(kForm) | B(kGrid) | B(kLabel) |
                                     B(kCheck) | B(kPanel) | B(kTEditor) | B(kScroll) | B(kRichEdit) | B(kAnime);
constexpr unsigned kBackgroundWrite = B(kEdit) | B(kCombo) | B(kList) | B(kMemo) | B(kGrid) | B(kLabel) | B(kCheck) |
                                      B(kPanel) | B(kTEditor) | B(kRadio) | B(kScroll) | B(kRichEdit) | B(kAnime);
constexpr unsigned kImeKinds = B(kEdit) | B(kCombo) | B(kMemo) | B(kTEditor) | B(kRichEdit);
// The kinds whose 伸縮 can be written; any other kind reads an empty number.
constexpr unsigned kStretchKinds = B(kImage) | B(kAnime) | B(kForm);
constexpr unsigned kTransparentKinds = B(kImage) | B(kLabel) | B(kAnime) | B(kForm);
constexpr unsigned kMemoKinds = B(kMemo) | B(kRichEdit);
// The edit kinds plus tree and grid: the kinds with a 編集 row that reads and writes.
constexpr unsigned kEditable = kEditKinds | B(kTree) | B(kGrid);
// The kinds that have 列 and 行: a memo's caret, the editor control's caret, or a grid's current
// cell.
constexpr unsigned kCaretKinds = kMemoKinds | B(kTEditor) | B(kGrid);

// Reads the system word 部品配置間隔 as an integer, with 8 as the fallback passed to ReadInteger; it is
// the gap used for the text place and for 右 and 下.
int Spacing(TTamaBase& t) { return ReadInteger(t.QuickWord("部品配置間隔").Value(), 8); }

// ---- geometry ----

// Centres the object horizontally in its container: a container object's
// full width, a window's client width (the model keeps both as w); a window
// of its own is centred on the screen.
void Recentre(TTamaBase& t, TObjNode& node) {
  TGuiState& g = Gui(t);
  // When centring is off, the object's x is left as it is.
  if (!g.centering) return;
  // A window ignores any parent and is measured against the screen width instead.
  TObjNode* parent = node.kind == kForm ? nullptr : g.Find(node.parent);
  int reference = parent ? parent->w : g.view->ScreenWidth();
  // The difference is taken in 64 bits, then clamped: reference 640 and w 200 give x = 440 × 0.5 =
  // 220; an object wider than its container gets a negative x.
  node.x = ClampInt(static_cast<int64_t>((static_cast<int64_t>(reference) - node.w) * 0.5));
}

// A window's client size changed: its picture layer follows, then 変更した時.
void FormResized(TTamaBase& t, TObjNode& node, int w, int h, bool recentre = false) {
  // Compared before the assignment, so 変更した時 fires only when the size really differs.
  bool changed = node.w != w || node.h != h;
  node.w = w;
  node.h = h;
  if (recentre) Recentre(t, node);
  node.sizeSet = true;
  // The picture layer may be the window node itself; the identity checks below keep the node from
  // being resized or marked changed a second time.
  TObjNode& layer = PictureLayer(t, node);
  if (&layer != &node) {
    layer.w = w;
    layer.h = h;
  }
  // The picture size follows the client size even when no picture is loaded.
  layer.pictureW = w;
  layer.pictureH = h;
  // Pixels are resized only when a picture exists and SizeAllowed accepts the new size; otherwise
  // only the recorded size changes.
  if (layer.picture && raster::SizeAllowed(w, h)) {
    // the old picture stays at (0,0) over the window's colour
    raster::Resize(*layer.picture, w, h, BackgroundPixel(layer));
  }
  if (&layer != &node) Changed(t, layer);
  Changed(t, node);
  // The event is raised last, so a handler sees the window and its layer already at the new size.
  if (changed) RaiseSlotEvent(t, node, kSlotChange);
}

// A window's width goes through FormResized with recentring; any other object recentres itself
// directly. Unlike a height write, this leaves the text place alone.
void WriteWidth(TTamaBase& t, TObjNode& node, int w) {
  if (node.kind == kForm) {
    FormResized(t, node, w, node.h, true);
    return;
  }
  node.w = w;
  node.sizeSet = true;
  Recentre(t, node);
  Changed(t, node);
}

// Height never recentres, because centring is horizontal only; a window keeps its width and takes
// the new height through FormResized.
void WriteHeight(TTamaBase& t, TObjNode& node, int h) {
  if (node.kind == kForm) {
    FormResized(t, node, node.w, h);
    return;
  }
  node.h = h;
  node.sizeSet = true;
  t.textX = node.x;
  // The next text place goes just below the object: y 40, h 20 and spacing 8 give 68.
  t.textY = ClampInt(int64_t{node.y} + node.h + Spacing(t));
  Changed(t, node);
}

// A position or rectangle as written (gui/readers.h).
std::string PointValue(TTamaBase& t, std::string_view value) { return CoordinateText(t, value); }

// Takes corners, not a size: (10,20,110,70) gives x 10, y 20, w 100 and h 50, and the text place
// becomes (10,78) with spacing 8.
void WriteSize(TTamaBase& t, TObjNode& node, std::string_view value) {
  // A menu has no place, so RaiseNoSetting is called before any field is touched.
  if (node.kind == kMenu) RaiseNoSetting(t, node);
  TRect r = ReadRect(t, value);
  node.x = r.x1;
  node.y = r.y1;
  if (node.kind == kForm) {
    // A window takes its size through FormResized without recentring, and its text place is not
    // moved.
    FormResized(t, node, ClampInt(int64_t{r.x2} - r.x1), ClampInt(int64_t{r.y2} - r.y1));
    return;
  }
  // The differences are computed in 64 bits and clamped to int; a reversed rectangle gives a
  // negative width or height.
  node.w = ClampInt(int64_t{r.x2} - r.x1);
  node.h = ClampInt(int64_t{r.y2} - r.y1);
  node.sizeSet = true;
  Recentre(t, node);
  t.textX = r.x1;
  t.textY = ClampInt(int64_t{r.y2} + Spacing(t));
  Changed(t, node);
}

// ---- keyboard shortcuts ----

// "Ctrl+S", "Shift+Ctrl+F5", "Alt+Del": modifiers in any order and case,
// then a key; the canonical text puts Shift, Ctrl, Alt first in that order.
bool ParseShortcut(std::string_view written, std::string& canonical) {
  // The text goes through sjis::ToHalfWidth before parsing, so the parse below only compares ASCII
  // letters and '+'.
  std::string s = sjis::ToHalfWidth(written);
  std::string_view rest = support::TrimControl(s);
  canonical.clear();
  // An empty or control-only text is accepted with an empty canonical form, which clears the
  // shortcut.
  if (rest.empty()) return true;
  auto lower = [](std::string_view v) {
    std::string out(v);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  bool shift = false, ctrl = false, alt = false;
  for (;;) {
    size_t plus = rest.find('+');
    // A '+' in last place is not a separator: "Ctrl++" takes "ctrl" and leaves "+" as the key,
    // while "Ctrl+" ends here with rest "Ctrl+" and fails below.
    if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
    // Modifiers may repeat and come in any order and any case; any other word before a '+' fails
    // the whole parse.
    std::string mod = lower(rest.substr(0, plus));
    if (mod == "shift")
      shift = true;
    else if (mod == "ctrl" || mod == "control")
      ctrl = true;
    else if (mod == "alt")
      alt = true;
    else
      return false;
    rest.remove_prefix(plus + 1);
  }
  std::string key = lower(rest);
  std::string name;
  static const std::pair<const char*, const char*> kNames[] = {
      {"bksp", "BkSp"},  {"backspace", "BkSp"}, {"tab", "Tab"},     {"esc", "Esc"},        {"escape", "Esc"},
      {"enter", "Enter"}, {"return", "Enter"},  {"space", "Space"}, {"pgup", "PgUp"},      {"pageup", "PgUp"},
      {"pgdn", "PgDn"},  {"pagedown", "PgDn"},  {"end", "End"},     {"home", "Home"},      {"left", "Left"},
      {"up", "Up"},      {"right", "Right"},    {"down", "Down"},   {"ins", "Ins"},        {"insert", "Ins"},
      {"del", "Del"},    {"delete", "Del"},
  };
  // Named keys are matched in lower case against the table, so "PageUp" and "pgup" both give
  // "PgUp".
  for (const auto& [from, to] : kNames)
    if (key == from) name = to;
  // An F key is 'f' followed only by digits, 1 to 24, with at most two digits: "f5" and "f05" give
  // "F5", while "f25" and "f100" fail.
  if (name.empty() && key.size() >= 2 && key[0] == 'f' && std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int n = std::atoi(key.c_str() + 1);
    if (n >= 1 && n <= 24 && key.size() <= 3) name = "F" + std::to_string(n);
  }
  // Any other single printable ASCII character is the key itself, with a letter upper-cased: "s"
  // gives "S", and a lone "f" (too short for the F-key rule) gives "F".
  if (name.empty() && rest.size() == 1 && rest[0] > ' ' && rest[0] < 0x7F) {
    char c = rest[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name = std::string(1, c);
  }
  if (name.empty()) return false;
  // Modifiers are rebuilt in the fixed order, so "ctrl+shift+s" gives "Shift+Ctrl+S".
  canonical = std::string(shift ? "Shift+" : "") + (ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + name;
  return true;
}

}  // namespace

// Turns a key code and modifier bits into the same canonical text that ParseShortcut writes:
// letters and digits as themselves, codes 112 to 135 as F1 to F24, and the listed codes by name.
std::string ShortcutOfKey(int code, unsigned modifiers) {
  static const std::pair<int, const char*> kNames[] = {
      {8, "BkSp"},  {9, "Tab"},  {13, "Enter"}, {27, "Esc"},   {32, "Space"}, {33, "PgUp"}, {34, "PgDn"},
      {35, "End"},  {36, "Home"}, {37, "Left"}, {38, "Up"},    {39, "Right"}, {40, "Down"}, {45, "Ins"},
      {46, "Del"},
  };
  std::string key;
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) key = std::string(1, static_cast<char>(code));
  // 112 gives "F1" and 135 gives "F24".
  if (code >= 112 && code < 112 + 24) key = "F" + std::to_string(code - 111);
  for (const auto& [c, name] : kNames)
    if (code == c) key = name;
  // A code with no name gives empty text whatever the modifiers are.
  if (key.empty()) return {};
  return std::string(modifiers & kModShift ? "Shift+" : "") + (modifiers & kModCtrl ? "Ctrl+" : "") +
         (modifiers & kModAlt ? "Alt+" : "") + key;
}

namespace {

// ---- selections ----

std::string SelectedText(const TObjNode& node) {
  // Both ends pass through Boundary on the node's text; the end is counted from the adjusted
  // start, and a negative length counts as 0.
  if (In(node.kind, kEditKinds)) {
    int a = Boundary(node.text, node.selStart);
    int b = Boundary(node.text, static_cast<int64_t>(a) + std::max(node.selLength, 0));
    return node.text.substr(a, b - a);
  }
  if (node.kind == kList) return SelectedItem(node);
  // A tree's selected index is range-checked, so no selection or a stale index reads as empty.
  if (node.kind == kTree && node.treeSelected >= 0 && node.treeSelected < static_cast<int>(node.tree.size()))
    return node.tree[node.treeSelected].text;
  return {};
}

void WriteSelectedText(TTamaBase& t, TObjNode& node, const std::string& text) {
  if (In(node.kind, kEditKinds)) {
    int a = Boundary(node.text, node.selStart);
    int b = Boundary(node.text, static_cast<int64_t>(a) + std::max(node.selLength, 0));
    // The selection is replaced by the new text, and the parts before a and after b are kept.
    std::string content = node.text.substr(0, a) + text + node.text.substr(b);
    // A rich edit's formatted content is updated for the same range, before the plain text is
    // replaced.
    if (node.kind == kRichEdit) ReplaceRichText(node, a, b, text);
    bool changed = content != node.text;
    node.text = std::move(content);
    // The caret lands after the inserted text with nothing selected: a 3 and "ab" give selStart 5.
    node.selStart = a + static_cast<int>(text.size());
    node.selLength = 0;
    SyncCaret(node);
    Changed(t, node);
    // Typing in the same text as the selection raises no 変更した時.
    if (changed) RaiseSlotEvent(t, node, kSlotChange);
    return;
  }
  if (node.kind == kList) {
    // A list with no valid selected item ignores the write.
    if (!ValidItem(node, node.selected)) return;
    node.items[node.selected] = text;
    Changed(t, node);
    return;
  }
  if (node.kind == kTree) {
    if (node.treeSelected < 0 || node.treeSelected >= static_cast<int>(node.tree.size())) return;
    RenameTreeNode(node, node.treeSelected, text);
    Changed(t, node);
    return;
  }
  // This is reached only by kinds other than the edit kinds, a list and a tree.
  RaiseUndefinedSetting(t, node, PropertyNameOf(kPropSelText));
}

void WriteVisible(TTamaBase& t, TObjNode& node, bool visible) {
  // Showing an animation starts it unless its buttonMode is 2; hiding one always stops it.
  node.visible = visible;
  if (node.kind == kAnime) {
    if (!visible)
      StopAnime(t, node);
    else if (node.buttonMode != 2)
      StartAnime(t, node);
  }
  Changed(t, node);
}

// ---- the reads and writes of the rows ----

// The form a write takes its value in.
enum class TWriteForm {
  kValue,     // the value resolved (a literal, a word, an expression)
  kPlace,     // a point or rectangle as written (サイズ, 位置)
  kHandler,   // an event's handler as written (a label, an inline text)
  kReadOnly,  // no write: "…は、読取専用です。"
};

using TRead = TValue (*)(TTamaBase& t, TObjNode& node, int property);
using TWrite = void (*)(TTamaBase& t, TObjNode& node, int property, const std::string& value);

// One row per property id; every kReadOnly row in the table has a null write, and every other row
// has one.
struct TPropertyRow {
  int id;
  unsigned readable;  // the kinds it is read from (others: the undefined setting)
  unsigned writable;  // the kinds it is written to (others: the undefined setting)
  TWriteForm form;
  TRead read;
  TWrite write;
};

// geometry

TValue ReadX(TTamaBase&, TObjNode& node, int) { return Number(node.x); }
TValue ReadY(TTamaBase&, TObjNode& node, int) { return Number(node.y); }
TValue ReadWidth(TTamaBase&, TObjNode& node, int) { return Number(node.w); }
TValue ReadHeight(TTamaBase&, TObjNode& node, int) { return Number(node.h); }

// An x or y write only moves the object; it neither recentres it nor moves the text place.
void WriteX(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  node.x = IntOf(text);
  Changed(t, node);
}
void WriteY(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  node.y = IntOf(text);
  Changed(t, node);
}
void WriteWidthRow(TTamaBase& t, TObjNode& node, int, const std::string& text) { WriteWidth(t, node, IntOf(text)); }
void WriteHeightRow(TTamaBase& t, TObjNode& node, int, const std::string& text) { WriteHeight(t, node, IntOf(text)); }

// Reads the corner form that a サイズ write takes: x 10, y 20, w 100 and h 50 give "(10,20,110,70)",
// with the far corner clamped to int.
TValue ReadSize(TTamaBase&, TObjNode& node, int) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", node.x, node.y, ClampInt(int64_t{node.x} + node.w),
                ClampInt(int64_t{node.y} + node.h));
  return Text(buf);
}
void WriteSizeRow(TTamaBase& t, TObjNode& node, int, const std::string& value) {
  // The written text goes through CoordinateText before ReadRect parses it as a rectangle.
  WriteSize(t, node, PointValue(t, value));
}

TValue ReadPosition(TTamaBase&, TObjNode& node, int) { return Text(PointText(node.x, node.y)); }
// A point that ReadPoint rejects calls RaiseUndefinedSetting with this property's name.
void WritePosition(TTamaBase& t, TObjNode& node, int property, const std::string& value) {
  TPoint p;
  if (!ReadPoint(t, PointValue(t, value), p)) RaiseUndefinedSetting(t, node, PropertyNameOf(property));
  node.x = p.x;
  node.y = p.y;
  Changed(t, node);
}

TValue ReadRight(TTamaBase& t, TObjNode& node, int) {
  // The place to the right of the object at the same y: x 10, w 100 and spacing 8 give "(118,y)".
  return Text(PointText(ClampInt(int64_t{node.x} + node.w + Spacing(t)), node.y));
}
TValue ReadBelow(TTamaBase& t, TObjNode& node, int) {
  // The place below the object at the same x: y 40, h 20 and spacing 8 give "(x,68)".
  return Text(PointText(node.x, ClampInt(int64_t{node.y} + node.h + Spacing(t))));
}

// the content: what the kind table says

TValue ReadText(TTamaBase& t, TObjNode& node, int) {
  const TKindInfo& k = Kind(node.kind);
  // A kind without its own text reader reads back the word's value.
  return Text(k.text ? k.text(t, node) : WordValue(t, node));
}
void WriteText(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // The word's value is stored first, before the kind's writer is looked up.
  SetWordValue(t, node, text);
  const TKindInfo& k = Kind(node.kind);
  if (!k.writeText) RaiseNoSetting(t, node);
  k.writeText(t, node, text);
}

TValue ReadItems(TTamaBase& t, TObjNode& node, int) {
  const TKindInfo& k = Kind(node.kind);
  // A kind without an item reader reads empty text rather than an error.
  return Text(k.items ? k.items(t, node) : std::string());
}
void WriteItems(TTamaBase& t, TObjNode& node, int property, const std::string& text) {
  const TKindInfo& k = Kind(node.kind);
  if (!k.writeItems) RaiseUndefinedSetting(t, node, PropertyNameOf(property));
  k.writeItems(t, node, text);
}

TValue ReadValue(TTamaBase&, TObjNode& node, int) {
  const TKindInfo& k = Kind(node.kind);
  // A kind without a value reader reads 0.
  return Number(k.value ? k.value(node) : 0);
}
void WriteValue(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  SetWordValue(t, node, text);
  const TKindInfo& k = Kind(node.kind);
  if (!k.writeValue) RaiseNoSetting(t, node);
  k.writeValue(t, node, text);
}

TValue ReadWordValue(TTamaBase& t, TObjNode& node, int) { return Text(WordValue(t, node)); }
void WritePicture(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // As with テキスト and 値, the word's value is stored before the kind's picture writer is looked up.
  SetWordValue(t, node, text);
  const TKindInfo& k = Kind(node.kind);
  if (!k.writePicture) RaiseNoSetting(t, node);
  k.writePicture(t, node, text);
}
// Added frames go straight to LoadFrames with its last argument true; the word's value is not
// touched.
void WriteAddedPicture(TTamaBase& t, TObjNode& node, int, const std::string& text) { LoadFrames(t, node, text, true); }

// A window's title is its own text; any other kind reads the word's value.
TValue ReadTitle(TTamaBase& t, TObjNode& node, int) { return Text(node.kind == kForm ? node.text : WordValue(t, node)); }

// a window's picture layer takes these for the window
TObjNode& LayerOrSelf(TTamaBase& t, TObjNode& node) { return node.kind == kForm ? PictureLayer(t, node) : node; }

TValue ReadStretch(TTamaBase& t, TObjNode& node, int) {
  // Kinds that cannot stretch give an empty value tagged as a number, not "0".
  if (!In(node.kind, kStretchKinds)) return {std::string(), kTagNumber};
  return Number(LayerOrSelf(t, node).stretch);
}
void WriteStretch(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  TObjNode& target = LayerOrSelf(t, node);
  // Any positive number turns it on; 0, a negative number or text that does not read as a number
  // turns it off.
  target.stretch = IntOf(text) > 0;
  Changed(t, target);
}

TValue ReadTransparent(TTamaBase& t, TObjNode& node, int) {
  // A window reports its picture layer's transparency; other kinds outside kTransparentKinds read
  // 0.
  if (node.kind == kForm) return Number(PictureLayer(t, node).transparent);
  return Number(In(node.kind, kTransparentKinds) ? node.transparent : 0);
}
void WriteTransparent(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  TObjNode& target = LayerOrSelf(t, node);
  target.transparent = IntOf(text) > 0;
  Changed(t, target);
}

// the bar

TValue ReadMax(TTamaBase&, TObjNode& node, int) { return Number(node.kind == kBar ? node.barMax : 0); }
TValue ReadMin(TTamaBase&, TObjNode& node, int) { return Number(node.kind == kBar ? node.barMin : 0); }
void WriteRange(TTamaBase& t, TObjNode& node, int property, const std::string& text) {
  // Keeps min <= pos <= max: with min 0, max 100 and pos 80, writing 50 to max gives pos 50; then
  // writing 70 to min raises max to 70 and pos to 70.
  int n = IntOr(text, 0);
  if (property == kPropMax) {
    node.barMax = n;
    node.barMin = std::min(node.barMin, n);
  } else {
    node.barMin = n;
    node.barMax = std::max(node.barMax, n);
  }
  node.barPos = std::clamp(node.barPos, node.barMin, node.barMax);
  // The word keeps the text as written, not the number that was read from it.
  SetWordValue(t, node, text);
  Changed(t, node);
}

TValue ReadOrientation(TTamaBase&, TObjNode& node, int) { return Text(node.vertical ? "縦" : "横"); }
void WriteOrientation(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // Only the exact text "縦" makes the bar vertical; anything else makes it horizontal.
  node.vertical = text == "縦";
  Changed(t, node);
}

// the animation

TValue ReadButtonMode(TTamaBase&, TObjNode& node, int) { return Untagged(std::to_string(node.buttonMode)); }
void WriteButtonMode(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  int n = IntOf(text);
  // Only 1 and 2 are kept; any other number becomes 0.
  node.buttonMode = n == 1 || n == 2 ? n : 0;
  Changed(t, node);
}
TValue ReadRepeat(TTamaBase&, TObjNode& node, int) { return Number(node.kind == kAnime ? node.repeat : 0); }
void WriteRepeat(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // Both the running count and the written count are set, to 0 when the text does not read as a
  // number.
  node.repeat = node.repeatWritten = IntOr(text, 0);
  Changed(t, node);
}
TValue ReadSound(TTamaBase&, TObjNode& node, int) { return Text(node.kind == kAnime ? node.sound : std::string()); }
void WriteSound(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  node.sound = text;
  Changed(t, node);
}

// state

TValue ReadVisible(TTamaBase&, TObjNode& node, int) { return Number(node.visible); }
void WriteVisibleRow(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // Text that does not read as a number counts as 0 and hides the object.
  WriteVisible(t, node, IntOr(text, 0) != 0);
}
TValue ReadEnabled(TTamaBase&, TObjNode& node, int) { return Number(node.enabled); }
void WriteEnabled(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  node.enabled = IntOr(text, 0) != 0;
  Changed(t, node);
}

// 編集: a text that can be typed in (a tree's nodes renamed, a grid's cells)
TValue ReadEditable(TTamaBase&, TObjNode& node, int) {
  // A combo box and a grid keep their own flags; any other kind reads the inverse of readOnly.
  if (node.kind == kCombo) return Number(node.comboEditable);
  if (node.kind == kGrid) return Number(node.gridEdit);
  return Number(!node.readOnly);
}
void WriteEditable(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // The thresholds differ by kind: a grid needs 1 or more, a tree is read-only below 1, and the
  // others are read-only only at exactly 0, so -1 keeps them editable.
  int n = IntOf(text);
  if (node.kind == kCombo)
    node.comboEditable = n != 0;
  else if (node.kind == kGrid)
    node.gridEdit = n >= 1;
  else
    node.readOnly = node.kind == kTree ? n < 1 : n == 0;
  SetWordValue(t, node, text);
  Changed(t, node);
}

TValue ReadBackground(TTamaBase&, TObjNode& node, int) {
  return Number(In(node.kind, kBackgroundRead) ? node.background : 0);
}
void WriteBackground(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // ReadColour gets -1 as its fallback, where the font colour write uses 0.
  int64_t colour = ReadColour(text, -1);
  node.background = colour;
  if (node.kind == kForm) {
    // the picture layer is cleared and filled with the colour over the client area
    TObjNode& layer = PictureLayer(t, node);
    // A window's picture layer takes the colour, and its picture is dropped and sized to the
    // client area, so the window shows a plain fill.
    layer.background = colour;
    layer.hasPicture = false;
    layer.picture.reset();
    // When the layer's number is 0, the GUI's drawn text is cleared as well.
    if (layer.number == 0) Gui(t).drawnText.clear();
    layer.pictureW = node.w;
    layer.pictureH = node.h;
    if (&layer != &node) {
      layer.w = node.w;
      layer.h = node.h;
      Changed(t, layer);
    }
  }
  Changed(t, node);
}

TValue ReadName(TTamaBase&, TObjNode& node, int) { return Untagged(node.name); }
TValue ReadKind(TTamaBase&, TObjNode& node, int) { return Untagged(KindWord(node.kind)); }
TValue ReadHandle(TTamaBase& t, TObjNode& node, int) { return Number(Gui(t).view->Handle(node)); }

TValue ReadScrollBars(TTamaBase&, TObjNode& node, int) {
  static const char* const kBars[] = {"", "縦", "横", "両方"};
  // Only the low two bits are used: 0 gives empty text, 1 "縦", 2 "横", 3 "両方".
  return Text(kBars[node.scrollBars & 3]);
}
void WriteScrollBars(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // Any other text turns the bars off.
  node.scrollBars = text == "縦" ? 1 : text == "横" ? 2 : text == "両方" ? 3 : 0;
  Changed(t, node);
}

// the font

TValue ReadFontName(TTamaBase&, TObjNode& node, int) {
  return Text(In(node.kind, kFontKinds) ? node.font.name : std::string());
}
void WriteFontName(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // One text sets the name, bold, italic and underline together; a size missing from the text (0)
  // is taken from the word 文字サイズ, with 12 as the fallback.
  TFontSpec spec = ParseFontSpec(text);
  node.font.name = spec.name;
  node.font.bold = spec.bold;
  node.font.italic = spec.italic;
  node.font.underline = spec.underline;
  node.font.size = spec.size > 0 ? spec.size : ReadInteger(t.QuickWord("文字サイズ").Value(), 12);
  // The label is fitted to the new font before it is marked changed.
  FitLabel(t, node);
  Changed(t, node);
}
TValue ReadFontSize(TTamaBase&, TObjNode& node, int) { return Number(In(node.kind, kFontKinds) ? node.font.size : 0); }
void WriteFontSize(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // Text that does not read as a number gives size 9.
  node.font.size = IntOr(text, 9);
  FitLabel(t, node);
  Changed(t, node);
}
TValue ReadFontColour(TTamaBase&, TObjNode& node, int) {
  return Number(In(node.kind, kFontKinds) ? node.font.color : 0);
}
void WriteFontColour(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // Setting a font colour on a button also sets pictureButton.
  if (node.kind == kButton) node.pictureButton = true;
  node.font.color = ReadColour(text, 0);
  Changed(t, node);
}

// Reads an empty, untagged result; the ファイルドロップ row uses it, so reading that property gives
// nothing back.
TValue ReadNothing(TTamaBase&, TObjNode&, int) { return Untagged({}); }
void WriteFileDrop(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // Any text other than "0", the empty text included, turns file drop on.
  node.fileDrop = text != "0";
  Changed(t, node);
}

// the window

TValue ReadResize(TTamaBase&, TObjNode& node, int) { return Number(node.kind == kForm && node.style != 1 ? 1 : 0); }
void WriteResize(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // A 1 or more gives style 2 and anything else style 1, so a later 枠 read shows the change.
  node.style = IntOf(text) >= 1 ? 2 : 1;
  Changed(t, node);
}
TValue ReadStyle(TTamaBase&, TObjNode& node, int) { return Number(node.kind == kForm ? node.style : 0); }
void WriteStyle(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  int n = IntOf(text);
  // Styles outside 0 to 5 leave the old style, but the object is still marked changed.
  if (n >= 0 && n <= 5) node.style = n;
  Changed(t, node);
}

TValue ReadShortcut(TTamaBase&, TObjNode& node, int) { return Text(node.kind == kMenu ? node.shortcut : std::string()); }
void WriteShortcut(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  std::string shortcut;
  // The text is parsed with ParseShortcut, and a text it rejects raises an error naming the menu.
  if (!ParseShortcut(text, shortcut)) t.Raise("\"" + node.name + "\"のショートカットキーの割り当てに失敗");
  node.shortcut = shortcut;
  // The word keeps the text as written, while the node keeps the canonical form.
  SetWordValue(t, node, text);
  Changed(t, node);
}

TValue ReadIme(TTamaBase&, TObjNode& node, int) { return Number(In(node.kind, kImeKinds) ? node.ime : 0); }
void WriteIme(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  int n = IntOf(text);
  // a combo box applies the mode to its open window and keeps none
  if (node.kind != kCombo) node.ime = n >= 1 && n <= 4 ? n : 0;
  Changed(t, node);
}

// the selection

TValue ReadSelectedText(TTamaBase&, TObjNode& node, int) { return Text(SelectedText(node)); }
void WriteSelectedTextRow(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  WriteSelectedText(t, node, text);
}

TValue ReadSelStart(TTamaBase&, TObjNode& node, int) {
  if (In(node.kind, kEditKinds)) return Number(node.selStart);
  // A tree reports its selected node's index; other kinds outside the edit kinds read 0.
  return Number(node.kind == kTree ? node.treeSelected : 0);
}
void WriteSelStart(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  int n = IntOf(text);
  // A tree selects through SelectTreeNode, and an index out of range is ignored without a change
  // mark.
  if (node.kind == kTree) {
    if (n >= 0 && n < static_cast<int>(node.tree.size())) SelectTreeNode(t, node, n);
    return;
  }
  // Moving the start collapses the selection to a caret at the new position.
  node.selStart = Boundary(node.text, n);
  node.selLength = 0;
  SyncCaret(node);
  Changed(t, node);
}

TValue ReadSelLength(TTamaBase&, TObjNode& node, int) { return Number(In(node.kind, kEditKinds) ? node.selLength : 0); }
void WriteSelLength(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  int start = Boundary(node.text, node.selStart);
  node.selStart = start;
  // The end is counted from the start after Boundary has adjusted it, and a negative length counts
  // as 0.
  node.selLength = Boundary(node.text, static_cast<int64_t>(start) + std::max(IntOf(text), 0)) - start;
  SyncCaret(node);
  Changed(t, node);
}

// 列 and 行: the caret of a memo (列 moves on from the caret), of the editor
// control (a column of its own), the current cell of a grid
TValue ReadColumn(TTamaBase&, TObjNode& node, int) {
  // Untagged, so the result takes no number tag; a grid gives its column and other kinds their
  // caret column.
  return Untagged(std::to_string(node.kind == kGrid ? node.gridCol : node.caretCol));
}
void WriteColumn(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  int n = IntOf(text);
  if (node.kind == kGrid) {
    // A grid column out of range is ignored without a change mark.
    if (n < 0 || n >= GridCols(node)) return;
    node.gridCol = n;
  } else if (node.kind == kTEditor) {
    PlaceCaret(node, node.caretLine, n);
    // The caret is placed first, then caretCol is set to n (a negative n as 0) whatever PlaceCaret
    // left.
    node.caretCol = std::max(n, 0);
  } else {
    // forward from the caret
    node.selStart = Boundary(node.text, static_cast<int64_t>(node.selStart) + node.selLength + n);
    node.selLength = 0;
    SyncCaret(node);
  }
  Changed(t, node);
}
TValue ReadRow(TTamaBase&, TObjNode& node, int) {
  return Untagged(std::to_string(node.kind == kGrid ? node.gridRow : node.caretLine));
}
void WriteRow(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  int n = IntOf(text);
  if (node.kind == kGrid) {
    // A grid row goes to SetGridRow, and no change mark is set here.
    SetGridRow(t, node, n);
    return;
  }
  if (node.kind == kTEditor) {
    // The editor control keeps its column across the row change; a memo goes to column 0.
    int col = node.caretCol;
    PlaceCaret(node, n, col);
    node.caretCol = col;
  } else {
    // the caret goes to the start of that line
    PlaceCaret(node, n, 0);
  }
  Changed(t, node);
}

TValue ReadUrl(TTamaBase&, TObjNode& node, int) { return Text(node.kind == kBrowser ? node.url : std::string()); }
// The URL goes to Navigate; the node's url field is not set here.
void WriteUrl(TTamaBase& t, TObjNode& node, int, const std::string& text) { Navigate(t, node, text); }

void WriteSort(TTamaBase& t, TObjNode& node, int, const std::string& text) {
  // A grid only records the flag; a list or combo box sorts its items at once when the flag is
  // turned on, and turning it off leaves them in their current order.
  bool on = IntOf(text) != 0;
  if (node.kind == kGrid) {
    node.gridSort = on;
  } else {
    node.sorted = on;
    if (on) SortItems(node);
  }
  Changed(t, node);
}

// events: reading イベント runs it; the other event properties (and ソート)
// are only written

TValue ReadEvent(TTamaBase& t, TObjNode& node, int) {
  // Reading イベント runs the object's dispatch and gives back an empty, untagged result.
  Dispatch(t, node.number);
  return Untagged({});
}
TValue WarnWriteOnly(TTamaBase& t, TObjNode& node, int property) {
  // Used as the read of the handler rows and of ソート: it only warns and returns empty.
  t.Warn("\"" + node.name + "," + PropertyNameOf(property) + "\"は、未定義です。");
  return Untagged({});
}
void WriteHandler(TTamaBase& t, TObjNode& node, int property, const std::string& value) {
  // イベント attaches a generic handler; the other handler properties attach to the slot that
  // SlotOfProperty maps them to.
  if (property == kPropEvent)
    AttachGenericHandler(t, node, value);
  else
    AttachHandler(t, node, SlotOfProperty(property), value);
}

using enum TWriteForm;

// In the order of the property names (engine/system_words.cpp).
constexpr TPropertyRow kProperties[] = {
    {kPropX, kPlaced, kPlaced, kValue, ReadX, WriteX},
    {kPropY, kPlaced, kPlaced, kValue, ReadY, WriteY},
    {kPropWidth, kPlaced, kPlaced, kValue, ReadWidth, WriteWidthRow},
    {kPropHeight, kPlaced, kPlaced, kValue, ReadHeight, WriteHeightRow},
    {kPropText, kAll, kAll, kValue, ReadText, WriteText},
    {kPropItems, kAll, kAll, kValue, ReadItems, WriteItems},
    {kPropValue, kAll, kAll, kValue, ReadValue, WriteValue},
    {kPropPicture, kAll, kAll, kValue, ReadWordValue, WritePicture},
    {kPropStretch, kAll, kStretchKinds, kValue, ReadStretch, WriteStretch},
    {kPropMax, kAll, B(kBar), kValue, ReadMax, WriteRange},
    {kPropMin, kAll, B(kBar), kValue, ReadMin, WriteRange},
    {kPropTitle, kAll, kAll, kValue, ReadTitle, WriteText},
    {kPropOrientation, B(kBar), B(kBar), kValue, ReadOrientation, WriteOrientation},
    {kPropButtonMode, B(kAnime), B(kAnime), kValue, ReadButtonMode, WriteButtonMode},
    {kPropVisible, kAll, kAll, kValue, ReadVisible, WriteVisibleRow},
    {kPropEvent, kAll, kAll, kHandler, ReadEvent, WriteHandler},
    {kPropOnClick, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropOnDblClick, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropOnMouseDown, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropOnMouseUp, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropOnKeyDown, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropOnKeyUp, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropOnChange, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropEdit, kEditable, kEditable, kValue, ReadEditable, WriteEditable},
    {kPropTransparent, kAll, kTransparentKinds, kValue, ReadTransparent, WriteTransparent},
    {kPropBackground, kAll, kBackgroundWrite | B(kForm), kValue, ReadBackground, WriteBackground},
    {kPropSize, kPlaced, kAll, kPlace, ReadSize, WriteSizeRow},
    {kPropName, kAll, 0, kReadOnly, ReadName, nullptr},
    {kPropScrollBars, kMemoKinds, kMemoKinds, kValue, ReadScrollBars, WriteScrollBars},
    {kPropFontName, kAll, kFontKinds, kValue, ReadFontName, WriteFontName},
    {kPropFontSize, kAll, kFontKinds, kValue, ReadFontSize, WriteFontSize},
    {kPropFontColor, kAll, kFontKinds, kValue, ReadFontColour, WriteFontColour},
    {kPropFileDrop, kAll, kAll, kValue, ReadNothing, WriteFileDrop},
    {kPropResize, kAll, B(kForm), kValue, ReadResize, WriteResize},
    {kPropShortcut, kAll, B(kMenu), kValue, ReadShortcut, WriteShortcut},
    {kPropIme, kAll, kImeKinds, kValue, ReadIme, WriteIme},
    {kPropRepeat, kAll, B(kAnime), kValue, ReadRepeat, WriteRepeat},
    {kPropSound, kAll, B(kAnime), kValue, ReadSound, WriteSound},
    {kPropOnMouseMove, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropAddPicture, kAll, B(kAnime), kValue, ReadWordValue, WriteAddedPicture},
    {kPropSelText, kAll, kEditKinds | B(kList) | B(kTree), kValue, ReadSelectedText, WriteSelectedTextRow},
    {kPropHandle, kAll, 0, kReadOnly, ReadHandle, nullptr},
    {kPropEnabled, kAll, kAll, kValue, ReadEnabled, WriteEnabled},
    {kPropSelStart, kAll, kEditKinds | B(kTree), kValue, ReadSelStart, WriteSelStart},
    {kPropSelLength, kAll, kEditKinds, kValue, ReadSelLength, WriteSelLength},
    {kPropUrl, kAll, B(kBrowser), kValue, ReadUrl, WriteUrl},
    {kPropRight, kPlaced, 0, kReadOnly, ReadRight, nullptr},
    {kPropBelow, kPlaced, 0, kReadOnly, ReadBelow, nullptr},
    {kPropOnFileDrop, kAll, kAll, kHandler, WarnWriteOnly, WriteHandler},
    {kPropStyle, kAll, B(kForm), kValue, ReadStyle, WriteStyle},
    {kPropW, kPlaced, kPlaced, kValue, ReadWidth, WriteWidthRow},
    {kPropH, kPlaced, kPlaced, kValue, ReadHeight, WriteHeightRow},
    {kPropPosition, kPlaced, kPlaced, kPlace, ReadPosition, WritePosition},
    {kPropColumn, kCaretKinds, kCaretKinds, kValue, ReadColumn, WriteColumn},
    {kPropRow, kCaretKinds, kCaretKinds, kValue, ReadRow, WriteRow},
    {kPropSort, kAll, B(kCombo) | B(kList) | B(kGrid), kValue, WarnWriteOnly, WriteSort},
    {kPropKind, kAll, 0, kReadOnly, ReadKind, nullptr},
};
// Every property id needs exactly one row.
static_assert(std::size(kProperties) == kPropCount);

// Row i must have id i, so RowOf can index the table directly without searching.
constexpr bool RowsInOrder() {
  for (int i = 0; i < kPropCount; ++i)
    if (kProperties[i].id != i) return false;
  return true;
}
static_assert(RowsInOrder(), "the rows of the property table follow the property names");

const TPropertyRow* RowOf(int property) {
  // Ids out of range give no row.
  return property >= 0 && property < kPropCount ? &kProperties[property] : nullptr;
}

}  // namespace

std::string PropertyNameOf(int property) {
  auto names = PropertyNames();
  // An id out of range gives an empty name.
  return property >= 0 && property < static_cast<int>(names.size()) ? names[property] : "";
}

int SlotOfProperty(int property) {
  static const int kSlots[][2] = {
      {kPropEvent, kSlotEvent},         {kPropOnClick, kSlotClick},       {kPropOnDblClick, kSlotDblClick},
      {kPropOnMouseDown, kSlotMouseDown}, {kPropOnMouseUp, kSlotMouseUp}, {kPropOnKeyDown, kSlotKeyDown},
      {kPropOnKeyUp, kSlotKeyUp},       {kPropOnChange, kSlotChange},     {kPropOnMouseMove, kSlotMouseMove},
      {kPropOnFileDrop, kSlotFileDrop},
  };
  for (const auto& [p, slot] : kSlots)
    if (p == property) return slot;
  // Any property that is not an event handler has no slot and gives -1.
  return -1;
}

bool CanRead(int kind, int property) {
  const TPropertyRow* row = RowOf(property);
  return row && InKinds(kind, row->readable);
}

bool CanWrite(int kind, int property) {
  const TPropertyRow* row = RowOf(property);
  // A kReadOnly row is never writable, whatever its write set says.
  return row && row->form != TWriteForm::kReadOnly && InKinds(kind, row->writable);
}

TValue ReadProperty(TTamaBase& t, TObjNode& node, int property) {
  const TPropertyRow* row = RowOf(property);
  // An unknown id or a kind outside the row's read set calls RaiseUndefinedSetting.
  if (!row || !In(node.kind, row->readable)) RaiseUndefinedSetting(t, node, PropertyNameOf(property));
  return row->read(t, node, property);
}

void WriteProperty(TTamaBase& t, TObjNode& node, int property, std::string_view value) {
  const TPropertyRow* row = RowOf(property);
  if (!row) {
    (void)t.EvaluateText(value);
    RaiseUndefinedSetting(t, node, PropertyNameOf(property));
  }
  switch (row->form) {
    // A handler takes its text as written, not evaluated, and its kind is not checked; every
    // handler row allows all kinds.
    case TWriteForm::kHandler:
      row->write(t, node, property, std::string(value));
      return;
    case TWriteForm::kReadOnly:
      t.Raise("\"" + PropertyNameOf(property) + "\"は、読取専用です。");
    // A place row checks the kind and then passes the unevaluated text, which the row's writer
    // then reads as a point or rectangle.
    case TWriteForm::kPlace:
      // a point or rectangle goes to its reader as written
      if (!In(node.kind, row->writable)) RaiseUndefinedSetting(t, node, PropertyNameOf(property));
      row->write(t, node, property, std::string(value));
      return;
    case TWriteForm::kValue: {
      // The value is evaluated before the kind check, so its side effects happen even when the
      // kind cannot take the property.
      const std::string text = t.EvaluateText(value);
      if (!In(node.kind, row->writable)) RaiseUndefinedSetting(t, node, PropertyNameOf(property));
      row->write(t, node, property, text);
      return;
    }
  }
}

}  // namespace tama::gui
