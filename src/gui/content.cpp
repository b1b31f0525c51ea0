// The content of the kinds: what テキスト, アイテム, 値 and 画像 mean for each
// kind the kind table points to, what destruction empties, and the helpers
// the property table shares with them.
#include "gui/content.h"

#include <algorithm>
#include <cmath>

#include "gui/kinds.h"
#include "gui/objects.h"
#include "gui/picture_file.h"
#include "gui/pictures.h"
#include "gui/widgets.h"
#include "sjis/sjis.h"
#include "support/lines.h"
#include "support/number.h"

namespace tama::gui {

namespace {

// NaN gives 0, and anything not above -2^31, including -infinity, gives INT32_MIN. Values above
// INT32_MAX give INT32_MAX. Anything else is cut toward zero by the cast.
int Clamp32(long double n) {
  if (!(n > -2147483648.0L)) return n != n ? 0 : INT32_MIN;
  if (n > 2147483647.0L) return INT32_MAX;
  return static_cast<int>(n);
}

// The starts of the lines of a text (a line break at the end starts one more).
std::vector<int> LineStarts(const std::string& s) {
  // CR LF counts as one break: "ab\r\ncd" gives {0, 4}, and "ab\r\n" gives {0, 4} with an empty
  // last line.
  std::vector<int> starts{0};
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      starts.push_back(static_cast<int>(i + 1));
    } else if (sjis::IsLead(s[i]) && i + 1 < s.size()) {
      ++i;
    }
  }
  return starts;
}

// The length of line `line` without its line break.
int LineLength(const std::string& s, const std::vector<int>& starts, int line) {
  int a = starts[line];
  int b = a;
  while (b < static_cast<int>(s.size()) && s[b] != '\r' && s[b] != '\n') ++b;
  return b - a;
}

}  // namespace

// ---- numbers ----

// The integer of a resolved value: the language's numeric conversion,
// truncated toward zero.
int IntOf(std::string_view text) {
  try {
    // Cuts toward zero before clamping, so "-2.7" gives -2. Any conversion failure gives 0.
    return Clamp32(std::trunc(TextToNumber(text)));
  } catch (const std::exception&) {
    return 0;
  }
}

// The integer of a text that is a number as a whole (an integer, "$"
// hexadecimal or a decimal with fraction and exponent, blanks around it);
// `deflt` for any other text.
int IntOr(std::string_view text, int deflt) {
  std::string_view s = support::TrimControl(text);
  constexpr int32_t kNone = INT32_MIN;
  // INT32_MIN stands for "no integer". Because it is also a real value, the exact text
  // "-2147483648" is tested on its own.
  int32_t v = ReadInteger(s, kNone);
  if (v != kNone || s == "-2147483648") return v;
  std::string_view digits = s;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  // After an optional sign, the decimal syntax must cover the whole rest. "1.5e3" gives 1500,
  // while "12abc" or a lone "-" gives `deflt`.
  if (digits.empty() || DecimalPrefixLength(digits, NumberSyntax::kValue) != digits.size()) return deflt;
  try {
    return Clamp32(std::trunc(TextToNumber(s)));
  } catch (const std::exception&) {
    return deflt;
  }
}

// ---- the object word ----

std::string WordValue(TTamaBase& t, const TObjNode& node) {
  THashNode* w = WordOf(t, node);
  return w ? w->Value() : std::string();
}
void SetWordValue(TTamaBase& t, const TObjNode& node, const std::string& text) {
  if (THashNode* w = WordOf(t, node)) w->SetValue(text);
}

[[noreturn]] void RaiseNoSetting(TTamaBase& t, const TObjNode& node) {
  t.Raise("オブジェクト\"" + node.name + "\"の設定は、未定義です。");
}

// ---- lines ----

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> out;
  support::ForEachLine(text, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// ---- offsets in a text (bytes; CR LF counts 2) ----

// The position clamped into the text and moved back to the start of the
// character it falls in.
int Boundary(const std::string& s, int64_t pos) {
  // Keeps the start of the last character that ends at or before `pos`. With a double-byte
  // character at 2..3, pos 3 gives 2.
  if (pos <= 0) return 0;
  if (pos >= static_cast<int64_t>(s.size())) return static_cast<int>(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t next = i + sjis::CharLen(s, i);
    if (static_cast<int64_t>(next) > pos) break;
    i = next;
  }
  return static_cast<int>(i);
}

// The caret (the end of the selection) as line and column.
void SyncCaret(TObjNode& node) {
  int caret = node.selStart + node.selLength;
  std::vector<int> starts = LineStarts(node.text);
  // upper_bound minus one finds the last line start at or before the caret. For "ab\r\ncd" with
  // caret 5, the starts are {0, 4}, so the line is 1 and the column is 1.
  int line = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), caret) - starts.begin()) - 1;
  node.caretLine = std::max(line, 0);
  node.caretCol = caret - starts[node.caretLine];
}

// The caret at (line, column): the column is cut at the line's end.
void PlaceCaret(TObjNode& node, int line, int col) {
  std::vector<int> starts = LineStarts(node.text);
  // The line is clamped to the existing lines and the column to that line's length. Boundary then
  // moves back to a character start, so the caret never splits a double-byte character.
  line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
  int len = LineLength(node.text, starts, line);
  node.selStart = Boundary(node.text, starts[line] + std::clamp(col, 0, len));
  node.selLength = 0;
  node.caretLine = line;
  node.caretCol = node.selStart - starts[line];
}

// A program change of the content of an edit kind: the selection goes to the
// start; 変更した時 when the content is another.
void ChangeContent(TTamaBase& t, TObjNode& node, std::string text) {
  // Compared before the move, because the event depends on whether the content really differs.
  bool changed = node.text != text;
  node.text = std::move(text);
  node.runs.clear();
  node.hasTypingFont = false;
  node.selStart = node.selLength = 0;
  node.caretLine = node.caretCol = 0;
  Changed(t, node);
  // Only kinds with the edit-text trait get 変更した時, and only when the content changed.
  if (changed && HasTrait(node.kind, kTraitEditText)) RaiseSlotEvent(t, node, kSlotChange);
}

// ---- geometry ----

// A ラベル follows its caption until the program sizes it.
void FitLabel(TTamaBase& t, TObjNode& node) {
  // Only labels the program has not sized follow their caption.
  if (node.kind != kLabel || node.sizeSet) return;
  TView& view = *Gui(t).view;
  int lines = 0, widest = 0;
  support::ForEachLine(node.text, [&](std::string_view line) {
    ++lines;
    widest = std::max(widest, view.TextWidth(node.font, line));
  });
  node.w = widest;
  // Empty text still gets one line's height. The product is computed in 64 bits before ClampInt.
  node.h = ClampInt(int64_t{std::max(lines, 1)} * view.TextHeight(node.font));
}

// ---- items ----

// Items compare with ASCII letters folded to upper case; the order of equal
// items stays. The selection follows its item.
void SortItems(TObjNode& node) {
  auto key = [](const std::string& s) {
    std::string k = s;
    for (size_t i = 0; i < k.size(); ++i) {
      // Only single bytes are folded, so a trail byte in 'a'..'z' inside a double-byte character
      // is left as it is.
      if (sjis::IsLead(k[i]) && i + 1 < k.size()) {
        ++i;
        continue;
      }
      if (k[i] >= 'a' && k[i] <= 'z') k[i] = static_cast<char>(k[i] - 'a' + 'A');
    }
    return k;
  };
  std::vector<std::pair<std::string, int>> keyed;
  keyed.reserve(node.items.size());
  for (size_t i = 0; i < node.items.size(); ++i) keyed.emplace_back(key(node.items[i]), static_cast<int>(i));
  // Stable sort keeps items with equal keys in their old order, for example "abc" and "ABC".
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> items;
  items.reserve(keyed.size());
  int selected = -1;
  for (size_t i = 0; i < keyed.size(); ++i) {
    // The selection moves to its item's new index; a selection of -1 matches no item and stays -1.
    if (keyed[i].second == node.selected) selected = static_cast<int>(i);
    items.push_back(std::move(node.items[keyed[i].second]));
  }
  node.items = std::move(items);
  node.selected = selected;
}

bool ValidItem(const TObjNode& node, int i) { return i >= 0 && i < static_cast<int>(node.items.size()); }

std::string SelectedItem(const TObjNode& node) {
  return ValidItem(node, node.selected) ? node.items[node.selected] : std::string();
}

// ---- the content of the kinds ----

namespace content {

// テキスト

std::string Caption(TTamaBase&, const TObjNode& node) { return node.text; }
std::string SelectedItemText(TTamaBase&, const TObjNode& node) { return SelectedItem(node); }
std::string GridCsv(TTamaBase&, const TObjNode& node) { return GridText(node); }
std::string Location(TTamaBase&, const TObjNode& node) { return node.url; }
std::string PageCaptions(TTamaBase&, const TObjNode& node) { return JoinLines(node.pages); }

void WriteButtonCaption(TTamaBase& t, TObjNode& node, const std::string& text) {
  node.text = text;
  int width = Gui(t).view->TextWidth(node.font, text);
  // The button only widens, to the text width plus 10, and never shrinks for a shorter caption.
  if (width > node.w) node.w = width + 10;
  Changed(t, node);
}

void WriteEditText(TTamaBase& t, TObjNode& node, const std::string& text) { ChangeContent(t, node, text); }

void WriteLabelCaption(TTamaBase& t, TObjNode& node, const std::string& text) {
  node.text = text;
  FitLabel(t, node);
  Changed(t, node);
}

void WriteCaption(TTamaBase& t, TObjNode& node, const std::string& text) {
  node.text = text;
  Changed(t, node);
}

void WriteSelectedItem(TTamaBase& t, TObjNode& node, const std::string& text) {
  // With no valid selection the write is ignored.
  if (!ValidItem(node, node.selected)) return;
  node.items[node.selected] = text;
  Changed(t, node);
}

void WriteGrid(TTamaBase& t, TObjNode& node, const std::string& text) { LoadGrid(t, node, text); }
void WritePages(TTamaBase& t, TObjNode& node, const std::string& text) { SetPages(t, node, text); }

// アイテム

std::string ItemLines(TTamaBase&, const TObjNode& node) { return JoinLines(node.items); }

std::string PlacedObjects(TTamaBase& t, const TObjNode& node) {
  TGuiState& g = Gui(t);
  std::string out;
  // the picture layer lies under the other widgets and stands for the
  // form (its events are the form's): the form's own name comes first,
  // but for 母艦, whose layer carries number 0
  const bool layer = node.kind == kForm && node.number > 0 && node.imgNumber > 0;
  if (layer) out += node.name + "\r\n";
  for (int number : node.children) {
    // The layer child is skipped, as are non-positive numbers, unknown objects and unnamed
    // children. A tab page lists only the children on its active page.
    if (layer && number == node.imgNumber) continue;
    TObjNode* child = number > 0 ? g.Find(number) : nullptr;
    if (!child || child->name.empty()) continue;
    if (node.kind == kTabPage && child->page != node.activePage) continue;
    out += child->name + "\r\n";
  }
  return out;
}

std::string GridRows(TTamaBase&, const TObjNode& node) { return GridItems(node); }

std::string TreePaths(TTamaBase&, const TObjNode& node) {
  std::string out;
  for (const auto& n : node.tree) out += n.path + "\r\n";
  return out;
}

void WriteListItems(TTamaBase& t, TObjNode& node, const std::string& text) {
  std::vector<std::string> items = LinesOf(text);
  // A combo drops empty lines; other list kinds keep them. The selection is always reset.
  if (node.kind == kCombo) std::erase_if(items, [](const std::string& s) { return s.empty(); });
  node.items = std::move(items);
  node.selected = -1;
  if (node.sorted) SortItems(node);
  Changed(t, node);
}

void WriteRadioItems(TTamaBase& t, TObjNode& node, const std::string& text) {
  node.items = LinesOf(text);
  // The selection is kept but cut to the last item; with no items it becomes -1.
  node.selected = std::min(node.selected, static_cast<int>(node.items.size()) - 1);
  Changed(t, node);
}

void PlaceObjects(TTamaBase& t, TObjNode& node, const std::string& text) {
  support::ForEachLine(text, [&](std::string_view line) {
    // Looks the word up with the second argument false first, then true. A line that names no
    // object raises, and the objects before it stay reparented.
    THashNode* word = t.words.Find(line, false);
    if (!word) word = t.words.Find(line, true);
    TObjNode* object = word && word->Kind == wkObject ? ObjectOfWord(t, *word) : nullptr;
    if (!object) t.Raise("\"" + std::string(line) + "\"は、オブジェクトではありません。");
    Reparent(t, *object, node);
  });
  Changed(t, node);
}

void WriteTreePaths(TTamaBase& t, TObjNode& node, const std::string& text) {
  // The tree change event is raised only when a selection existed before the paths were replaced.
  bool hadSelection = node.treeSelected >= 0;
  node.tree.clear();
  node.treeSelected = -1;
  AddTreePaths(t, node, text);
  Changed(t, node);
  if (hadSelection) RaiseTreeChange(t, node);
}

// 値

int64_t BarPosition(const TObjNode& node) { return node.barPos; }
int64_t SelectedIndex(const TObjNode& node) { return node.selected; }
int64_t GridRow(const TObjNode& node) { return node.gridRow; }
int64_t Ticked(const TObjNode& node) { return node.checked ? 1 : 0; }
int64_t FrameInterval(const TObjNode& node) { return node.interval; }
int64_t ActivePage(const TObjNode& node) { return node.activePage; }

void WriteBarPosition(TTamaBase& t, TObjNode& node, const std::string& text) {
  // Negative and non-numeric text is ignored. The clamp range is [barMin, max(barMin, barMax)], so
  // with 0..100, "150" gives 100, and an inverted range gives barMin.
  const int n = IntOr(text, -1);
  if (n < 0) return;
  int pos = std::clamp(n, node.barMin, std::max(node.barMin, node.barMax));
  bool changed = pos != node.barPos;
  node.barPos = pos;
  Changed(t, node);
  if (changed) RaiseSlotEvent(t, node, kSlotChange);
}

void WriteComboIndex(TTamaBase& t, TObjNode& node, const std::string& text) {
  const int n = IntOr(text, -1);
  if (!ValidItem(node, n)) return;
  node.selected = n;
  // The combo's text takes the chosen item, and 変更した時 is raised only when that text differs.
  bool changed = node.text != node.items[n];
  node.text = node.items[n];
  node.selStart = node.selLength = 0;
  Changed(t, node);
  if (changed) RaiseSlotEvent(t, node, kSlotChange);
}

void WriteSelectedIndex(TTamaBase& t, TObjNode& node, const std::string& text) {
  const int n = IntOr(text, -1);
  if (!ValidItem(node, n)) return;
  node.selected = n;
  Changed(t, node);
}

void WriteGridRow(TTamaBase& t, TObjNode& node, const std::string& text) { SetGridRow(t, node, IntOr(text, -1)); }

void WriteTick(TTamaBase& t, TObjNode& node, const std::string& text) {
  // Non-numeric text reads 0 and unticks; any non-zero integer such as "2" ticks.
  node.checked = IntOr(text, 0) != 0;
  Changed(t, node);
}

void WriteFrameInterval(TTamaBase& t, TObjNode& node, const std::string& text) {
  const int n = IntOr(text, -1);
  // Zero is accepted, while negative or non-numeric text is ignored.
  if (n < 0) return;
  node.interval = n;
  Changed(t, node);
}

void WriteActivePage(TTamaBase& t, TObjNode& node, const std::string& text) {
  // Non-numeric text reads page 0. An index outside the pages is ignored.
  int page = IntOr(text, 0);
  if (page < 0 || page >= static_cast<int>(node.pages.size())) return;
  node.activePage = page;
  Changed(t, node);
}

// 画像

void WriteButtonPicture(TTamaBase& t, TObjNode& node, const std::string& text) {
  // The button becomes a picture button even when the picture is cleared.
  node.pictureButton = true;
  if (text.empty()) {
    node.hasPicture = false;
    node.pictureW = node.pictureH = 0;
    node.pictureFile.clear();
  } else {
    // Changed runs before LoadPicture as well as after it.
    Changed(t, node);
    TPictureSize size = LoadPicture(t, text, &node.pictureFile);
    node.hasPicture = true;
    node.pictureW = size.w;
    node.pictureH = size.h;
  }
  Changed(t, node);
}

void WriteImagePicture(TTamaBase& t, TObjNode& node, const std::string& text) {
  if (text.empty()) {
    node.hasPicture = false;
    node.picture.reset();
    node.pictureW = node.pictureH = 0;
  } else {
    SetPicture(t, node, LoadPixels(t, text, "画像"));
    // The image takes the size of its picture.
    node.w = node.pictureW;
    node.h = node.pictureH;
  }
  Changed(t, node);
}

void WriteWindowPicture(TTamaBase& t, TObjNode& node, const std::string& text) {
  TObjNode& layer = PictureLayer(t, node);
  if (text.empty()) {
    layer.hasPicture = false;
    layer.picture.reset();
    // Clearing the layer numbered 0 also clears Gui(t).drawnText.
    if (layer.number == 0) Gui(t).drawnText.clear();
  } else {
    SetPicture(t, layer, LoadPixels(t, text, "画像"));
    // When the layer is a separate object from the node, it is sized to the picture; the node
    // itself keeps its size.
    if (&layer != &node) {
      layer.w = layer.pictureW;
      layer.h = layer.pictureH;
    }
  }
  Changed(t, layer);
}

void WriteFrames(TTamaBase& t, TObjNode& node, const std::string& text) { LoadFrames(t, node, text, false); }

void WriteMenuPicture(TTamaBase& t, TObjNode& node, const std::string& text) {
  if (text.empty()) {
    node.ownerDraw = false;
    node.hasPicture = false;
    node.pictureW = node.pictureH = 0;
    node.pictureFile.clear();
  } else {
    TPictureSize size = LoadPicture(t, text, &node.pictureFile);
    node.hasPicture = true;
    node.ownerDraw = true;
    node.pictureW = size.w;
    node.pictureH = size.h;
  }
  Changed(t, node);
}

// what destruction empties

void EmptyText(TTamaBase&, TObjNode& node) { node.text.clear(); }

void EmptyPicture(TTamaBase&, TObjNode& node) {
  node.hasPicture = false;
  node.picture.reset();
  node.pictureW = node.pictureH = 0;
}

void EmptyItems(TTamaBase&, TObjNode& node) {
  node.items.clear();
  node.selected = -1;
}

void EmptyGrid(TTamaBase&, TObjNode& node) {
  // The grid is cleared in place, and only when it exists.
  if (node.grid) node.grid->Clear();
}

void EmptyFrames(TTamaBase& t, TObjNode& node) {
  node.frames.clear();
  node.animating = false;
  node.frameIndex = -1;
  // The timer is cancelled only when the host has a loop; the id is zeroed either way.
  if (node.frameTimer)
    if (TEventLoop* loop = t.host.Loop()) loop->CancelTimer(node.frameTimer);
  node.frameTimer = 0;
}

}  // namespace content

}  // namespace tama::gui
