// The kind table, in the order of the kind words (the index is stored in the
// record, and 作る matches the kind words in this order).
#include "gui/kinds.h"

#include <iterator>

#include "gui/content.h"
#include "gui/properties.h"

namespace tama::gui {

namespace {

using namespace content;

// The bit for a slot in a `connected` mask. For example, a slot numbered 3 gives 8.
constexpr unsigned S(int slot) { return 1u << slot; }
// The slot masks below are shared by many rows. A row ORs together the groups its widget raises,
// so rows differ only in which groups they combine.
constexpr unsigned kMouse = S(kSlotMouseDown) | S(kSlotMouseUp) | S(kSlotMouseMove);
constexpr unsigned kKeys = S(kSlotKeyDown) | S(kSlotKeyUp);
constexpr unsigned kClicks = S(kSlotClick) | S(kSlotDblClick);
// kDrop is in the `connected` mask of every row.
constexpr unsigned kDrop = S(kSlotFileDrop);  // any widget may accept dropped files
constexpr unsigned kChange = S(kSlotChange);

// This is the グリッド row's `init`. A new grid gets its own table with the header flag set, so the
// grid's text, rows and row index read and write a table that always exists.
void MakeTable(TObjNode& node) {
  node.grid = std::make_shared<TCsvDb>();
  node.grid->SetHeader(true);
}

// A row's position is its kind number. Kind, KindOfWord and the kind bits all index this array, so
// rows must not be reordered. Designated initializers must follow TKindInfo's member order, and
// any field left out keeps its default. For example, メモ, グリッド and スクロール have no defaultSlot, so it
// is -1, and writing イベント to them sets only the generic slot.
const TKindInfo kKinds[] = {
    {.word = "ボタン", .defaultSlot = kSlotClick, .connected = S(kSlotClick) | kMouse | kDrop, .w = 75, .h = 25,
     .font = TFontUse::kFace, .traits = kTraitCaption, .valueProperty = kPropText,
     .text = Caption, .writeText = WriteButtonCaption, .writePicture = WriteButtonPicture},
    {.word = "エディタ", .defaultSlot = kSlotChange, .connected = kChange | kClicks | kMouse | kKeys | kDrop,
     .w = 121, .h = 21, .font = TFontUse::kFace, .traits = kTraitEditText, .valueProperty = kPropText,
     .text = Caption, .writeText = WriteEditText, .empty = EmptyText},
    {.word = "イメージ", .defaultSlot = kSlotMouseDown, .connected = kClicks | kMouse | kDrop, .w = 105, .h = 105,
     .valueProperty = kPropPicture, .writePicture = WriteImagePicture, .empty = EmptyPicture},
    {.word = "バー", .defaultSlot = kSlotChange, .connected = kChange | kKeys | kDrop, .w = 121, .h = 16,
     .valueProperty = kPropValue, .value = BarPosition, .writeValue = WriteBarPosition},
    {.word = "コンボ", .defaultSlot = kSlotClick, .connected = kChange | kClicks | kKeys | kDrop, .w = 145, .h = 21,
     .font = TFontUse::kFace, .traits = kTraitEditText, .valueProperty = kPropText, .text = Caption,
     .writeText = WriteEditText, .items = ItemLines, .writeItems = WriteListItems, .value = SelectedIndex,
     .writeValue = WriteComboIndex, .empty = EmptyItems},
    {.word = "リスト", .defaultSlot = kSlotClick, .connected = kClicks | kMouse | kKeys | kDrop, .w = 121, .h = 97,
     .font = TFontUse::kFace, .valueProperty = kPropValue, .text = SelectedItemText, .writeText = WriteSelectedItem,
     .items = ItemLines, .writeItems = WriteListItems, .value = SelectedIndex, .writeValue = WriteSelectedIndex,
     .empty = EmptyItems},
    {.word = "メモ", .connected = kChange | kClicks | kMouse | kKeys | kDrop, .w = 185, .h = 89,
     .font = TFontUse::kFace, .traits = kTraitEditText | kTraitBothBars, .valueProperty = kPropText,
     .text = Caption, .writeText = WriteEditText, .empty = EmptyText},
    // a フォーム's mouse events come from its "img"
    {.word = "フォーム", .defaultSlot = kSlotMouseDown, .connected = kKeys | kChange | kClicks | kMouse | kDrop,
     .w = 400, .h = 300, .font = TFontUse::kFaceAndColour, .traits = kTraitCaption | kTraitContainer | kTraitWhite,
     .valueProperty = kPropText, .text = Caption, .writeText = WriteCaption, .items = PlacedObjects,
     .writeItems = PlaceObjects, .writePicture = WriteWindowPicture},
    {.word = "グリッド", .connected = kClicks | kMouse | kKeys | kDrop, .w = 320, .h = 120, .font = TFontUse::kFace,
     .traits = kTraitBothBars, .valueProperty = kPropText, .text = GridCsv, .writeText = WriteGrid,
     .items = GridRows, .writeItems = WriteGrid, .value = GridRow, .writeValue = WriteGridRow, .empty = EmptyGrid,
     .init = MakeTable},
    {.word = "ラベル", .defaultSlot = kSlotClick, .connected = kClicks | kMouse | kDrop,
     .font = TFontUse::kFaceAndColour, .traits = kTraitCaption | kTraitTransparent, .valueProperty = kPropText,
     .text = Caption, .writeText = WriteLabelCaption, .empty = EmptyText},
    {.word = "チェック", .defaultSlot = kSlotClick, .connected = S(kSlotClick) | kMouse | kKeys | kDrop, .w = 97,
     .h = 17, .font = TFontUse::kFace, .traits = kTraitCaption, .valueProperty = kPropValue, .text = Caption,
     .writeText = WriteCaption, .value = Ticked, .writeValue = WriteTick, .empty = EmptyText},
    {.word = "トラック", .defaultSlot = kSlotChange, .connected = kChange | kClicks | kMouse | kDrop, .w = 100,
     .h = 100, .font = TFontUse::kFaceAndSize},
    {.word = "アニメ", .defaultSlot = kSlotClick, .connected = kClicks | kMouse | kDrop, .w = 100, .h = 100,
     .traits = kTraitParentColour, .value = FrameInterval, .writeValue = WriteFrameInterval,
     .writePicture = WriteFrames, .empty = EmptyFrames},
    {.word = "メニュー", .defaultSlot = kSlotClick, .connected = S(kSlotClick), .valueProperty = kPropText,
     .text = Caption, .writeText = WriteCaption, .value = Ticked, .writeValue = WriteTick,
     .writePicture = WriteMenuPicture},
    {.word = "ブラウザ", .defaultSlot = kSlotClick, .connected = S(kSlotClick) | kDrop, .w = 300, .h = 200,
     .text = Location},
    {.word = "パネル", .defaultSlot = kSlotClick, .connected = kClicks | kMouse | kDrop, .w = 185, .h = 41,
     .traits = kTraitContainer, .valueProperty = kPropText, .text = Caption, .writeText = WriteCaption,
     .items = PlacedObjects, .writeItems = PlaceObjects},
    {.word = "Tエディタ", .defaultSlot = kSlotChange, .connected = kChange | kClicks | kMouse | kKeys | kDrop,
     .w = 300, .h = 200, .font = TFontUse::kFace, .traits = kTraitEditText | kTraitBothBars,
     .valueProperty = kPropText, .text = Caption, .writeText = WriteEditText, .empty = EmptyText},
    {.word = "ラジオ", .defaultSlot = kSlotClick, .connected = S(kSlotClick) | kDrop, .w = 185, .h = 105,
     .font = TFontUse::kFace, .valueProperty = kPropValue, .text = SelectedItemText, .writeText = WriteSelectedItem,
     .items = ItemLines, .writeItems = WriteRadioItems, .value = SelectedIndex, .writeValue = WriteSelectedIndex},
    {.word = "スクロール", .connected = kClicks | kMouse | kDrop, .w = 300, .h = 200, .traits = kTraitContainer,
     .items = PlacedObjects, .writeItems = PlaceObjects},
    {.word = "タブページ", .defaultSlot = kSlotChange, .connected = kChange | kMouse | kDrop, .w = 289, .h = 193,
     .traits = kTraitContainer, .text = PageCaptions, .writeText = WritePages, .items = PlacedObjects,
     .writeItems = PlaceObjects, .value = ActivePage, .writeValue = WriteActivePage},
    // a tree's value is its selected node's text
    {.word = "ツリー", .defaultSlot = kSlotClick, .connected = kChange | kClicks | kMouse | kKeys | kDrop, .w = 121,
     .h = 97, .valueProperty = kPropSelText, .items = TreePaths, .writeItems = WriteTreePaths},
    {.word = "リッチエディタ", .defaultSlot = kSlotChange, .connected = kChange | kMouse | kKeys | kDrop, .w = 185,
     .h = 89, .font = TFontUse::kFace, .traits = kTraitEditText | kTraitBothBars, .valueProperty = kPropText,
     .text = Caption, .writeText = WriteEditText},
};
// Adding a kind number without a row, or a row without a kind number, fails the build here.
static_assert(std::size(kKinds) == kKindCount);

// This row is returned for kinds out of range. It has an empty word, defaultSlot -1, no connected
// slots, no traits, valueProperty -1 and null functions, so callers see "nothing" rather than
// reading past the array.
const TKindInfo kNoKind{};

}  // namespace

// Any kind below 0 or at or above kKindCount gets kNoKind. For example, Kind(-1) is the empty row.
const TKindInfo& Kind(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind] : kNoKind; }

// An out-of-range kind yields the empty word, never a null pointer.
const char* KindWord(int kind) { return Kind(kind).word; }

// This is an exact comparison in table order. The first equal word wins, and -1 means that no kind
// has this word.
int KindOfWord(std::string_view word) {
  for (int k = 0; k < kKindCount; ++k)
    if (word == kKinds[k].word) return k;
  return -1;
}

// The first row whose word is a suffix of the name wins, in table order. Since エディタ (row 1) comes
// before Tエディタ and リッチエディタ, a name ending in "Tエディタ" returns row 1. A name with no matching suffix
// gives -1.
int KindNameEndsWith(std::string_view name) {
  for (int k = 0; k < kKindCount; ++k) {
    std::string_view w = kKinds[k].word;
    // The size test comes first, because substr with a start past the end would throw.
    if (name.size() >= w.size() && name.substr(name.size() - w.size()) == w) return k;
  }
  return -1;
}

// This gives -1 for kinds out of range and for rows without a defaultSlot. AttachGenericHandler
// copies only when the slot is above 0.
int DefaultSlot(int kind) { return Kind(kind).defaultSlot; }

// An out-of-range kind or slot gives false before the mask is read.
bool SlotConnected(int kind, int slot) {
  if (kind < 0 || kind >= kKindCount || slot < 0 || slot >= kSlotCount) return false;
  // The generic slot counts as connected for every valid kind, even one whose mask is 0. Any other
  // slot depends only on its bit in the row's mask. For example, メニュー's mask holds only the click
  // bit, so a key slot is false for it.
  return slot == kSlotEvent || (kKinds[kind].connected & S(slot));
}

}  // namespace tama::gui
