// The kind table: one descriptor per object kind with everything that
// differs from kind to kind in the object model (its word, the events its
// widget raises and the slot イベント also sets, the size and font of a new
// one, what its テキスト, アイテム, 値 and 画像 mean, what the object word
// alone stands for, what destruction empties). The properties (gui/
// properties.h) and the objects (gui/objects.h) read these rows instead of
// asking for kinds one by one, so adding a kind is one row here.
#pragma once
#include <cstdint>
#include <string>

#include "gui/model.h"

namespace tama::gui {

// What a new widget takes of the drawing font (文字書体, 文字サイズ, 文字色).
enum class TFontUse {
  kNone,          // keeps the toolkit's font
  kFaceAndSize,   // the name and size only
  kFace,          // the name, size and style
  kFaceAndColour  // the name, size, style and colour
};

// Traits of a kind (bits of TKindInfo::traits).
enum TKindTrait : unsigned {
  kTraitCaption = 1,         // a new one shows its default caption
  kTraitContainer = 2,       // objects can be placed on it (乗せる, アイテム)
  kTraitEditText = 4,        // a text with a caret and a selection; its content changes raise 変更した時
  kTraitBothBars = 8,        // both scroll bars at creation
  kTraitTransparent = 16,    // transparent at creation
  kTraitWhite = 32,          // a white background at creation
  kTraitParentColour = 64,   // the background of the window it is placed on, at creation
};

// The parts of a kind's content as the properties read and write them. A
// read gets the live object; a write the resolved value text. A missing
// read is the object word's value (テキスト) or nothing; a missing write is
// the kind's undefined setting.
using TTextRead = std::string (*)(TTamaBase& t, const TObjNode& node);
using TTextWrite = void (*)(TTamaBase& t, TObjNode& node, const std::string& text);
using TNumberRead = int64_t (*)(const TObjNode& node);
using TNodeAction = void (*)(TTamaBase& t, TObjNode& node);

struct TKindInfo {
  const char* word = "";
  int defaultSlot = -1;      // the slot writing イベント also sets (-1: none)
  unsigned connected = 0;    // the slots whose events its widget raises (bit k: slot k)
  int w = 0, h = 0;          // the size of a new one (a ラベル follows its caption)
  TFontUse font = TFontUse::kNone;
  unsigned traits = 0;       // TKindTrait bits
  int valueProperty = -1;    // what the object word alone stands for (a TProperty; -1: nothing)
  // テキスト (and タイトル's write), アイテム, 値, 画像
  TTextRead text = nullptr;
  TTextWrite writeText = nullptr;
  TTextRead items = nullptr;
  TTextWrite writeItems = nullptr;
  TNumberRead value = nullptr;
  TTextWrite writeValue = nullptr;
  TTextWrite writePicture = nullptr;
  // what destruction empties before the object goes (its text, items, picture)
  TNodeAction empty = nullptr;
  // what a new one holds besides the settings of the traits (a グリッド's table)
  void (*init)(TObjNode& node) = nullptr;
};

// The descriptor of a kind (a kind out of range gets an empty one).
const TKindInfo& Kind(int kind);
// Whether the kind has the trait.
inline bool HasTrait(int kind, TKindTrait trait) { return (Kind(kind).traits & trait) != 0; }
// The bit of a kind in a set of kinds.
constexpr unsigned KindBit(int kind) { return 1u << kind; }
constexpr unsigned kAllKinds = (1u << kKindCount) - 1;
inline bool InKinds(int kind, unsigned kinds) { return kind >= 0 && kind < kKindCount && (kinds & KindBit(kind)); }

}  // namespace tama::gui
