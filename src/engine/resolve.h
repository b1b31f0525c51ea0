// The resolved forms of sentences, kept with the program texts.
//
// Program texts never change, so whatever reading a position finds stays true
// for that position: the kind of the token there, the item with its particle,
// where the token ends and what the executor does with it; the shape of a
// block (its body and where the construct ends); the end and rewritten text
// of a condition; the value texts of assignments and conditions compiled into
// expressions. The general reader fills these forms and the executor runs
// them: with the caches the forms are kept by position and a position is read
// once; without them (TAMAKAZU_NO_CACHE=1) every position is read again each
// time it runs, the value texts are read as texts, and nothing the executor
// knew travels with the items, which makes that run the reference that the
// cached one is compared with.
//
// Words are never part of a resolved form: a form keeps a word it found
// together with the generation of the word table it was found in, and looks
// the name up again when the table has changed since.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/run.h"
#include "words/hash.h"
#include "words/text.h"

namespace tama {

class TTamaBase;
struct TValueForm;  // engine/forms.h
struct TExprForm;   // engine/forms.h

// A word found in the word table: the table's own handle of it, valid while
// the table's generation is the one it was found in (a change of the set of
// words or of their names renews the generation). Kind, value and tag are
// read when the word is used.
struct TWordCache {
  uint64_t generation = 0;  // 0: not looked up
  uint32_t len = 0;         // the length of the name looked up
  const THashNodeRef* slot = nullptr;
  // The word of that name (exact or folded lookup; nullptr when none),
  // looked up again when the table or the name changed.
  const THashNodeRef* Find(const THash& words, std::string_view name, bool fold) {
    if (generation != words.Generation() || len != name.size()) {
      slot = words.FindSlot(name, fold);
      generation = words.Generation();
      len = static_cast<uint32_t>(name.size());
    }
    return slot;
  }
};

// What the executor knows of an argument item it pushes (see TStack): the
// value of a literal or of a number written in plain digits, which the item
// has while its text still holds the whole literal or number; or, for a word,
// the word its text names. The item's text is always the start of the text
// it was pushed with (binding only cuts the particle off), so a length tells
// which text a lookup was made for.
struct TItemInfo {
  enum TKind : uint8_t { kValue, kWord, kForm };
  TKind kind = kValue;
  uint32_t argLen = 0;  // kValue, kForm: the bytes of the literal, number or parenthesised text
  TValue value;         // kValue
  const TValueForm* form = nullptr;  // kForm: the argument's text read once
  // kWord: the word the item's text names (exact lookup)
  mutable TWordCache word;
  // The item as the command word of a sentence (folded lookup).
  mutable TWordCache command;
};

// What the executor does with an item, decided from the item and the byte
// that follows it (after blanks).
enum class TItemAct : uint8_t {
  kAssignEq,   // "A = V"
  kJoin,       // "A & ...": a value joined with what follows
  kNo,         // "Aの": pushed, and the next token read at once
  kAssignHa,   // "Aは V"
  kTimes,      // "N回"
  kCase,       // "Lの時"
  kTe,         // "…て": run at once when it is a command or label, else as below
  kConstruct,  // もし and the loop words: pushed and run at once
  kParen,      // a word directly followed by "(": called when it is a command or label, else pushed
  kPush,       // pushed (and the sentence run when the text ends here)
};

// The assignment of an item ("A は V", "A = V", "Dの、Bは V"): its value text
// (from the cursor at the act, blanks passed over, to the sentence end) and
// that text read once.
struct TAssignForm {
  uint32_t length = 0;
  std::unique_ptr<TValueForm> value;    // the value text
  std::unique_ptr<TValueForm> trimmed;  // the value text without blanks and control bytes at its ends (an item's)
  std::unique_ptr<TValueForm> key;      // the target read as an item's key
  mutable TWordCache target;            // the target word (exact)
  // an element target "A#i" or "A#i#j": the indexes (without a final は)
  // read once
  bool element = false;
  std::unique_ptr<TValueForm> index1, index2;
  // the value text begins with the target's name and "&": the joined terms
  // may be appended to the variable in place
  bool selfJoin = false;
  TAssignForm();
  ~TAssignForm();
};

// One token as the general reader finds it at a position.
struct TToken {
  enum TKind : uint8_t {
    kEnd,          // the zero byte: the pending sentence runs
    kLineBreak,    // CR or LF: the line-break step
    kLabelLine,    // "*": a label line, passed over
    kSemicolon,    // ";": the pending sentence runs
    kQuick,        // "?": read when it runs
    kItem,         // an item read in full: a literal, a number, a parenthesised text or a word
    kDynamicItem,  // an item whose reading depends on the run (a literal that expands "{…}" or goes
                   // on with "&", an element, a token that cannot be read): read when it runs
  };
  TKind kind = kDynamicItem;
  uint32_t end = 0;  // the cursor after the token (an item: after its particle)
  // kLineBreak: the row prefix read (-1 when none) and whether the sentence
  // goes on (a comma before the line break)
  int row = -1;
  bool continued = false;
  // kItem
  bool isWord = false;
  bool construct = false;  // the item is もし or a loop word
  TItemAct act = TItemAct::kPush;
  uint32_t after = 0;  // the cursor after the blanks that follow the token
  std::string item;
  bool hasInfo = false;
  TItemInfo info;
  std::string numberTag;  // a number computed from an expression of numbers: the tag it left
  bool computed = false;
  mutable TWordCache call;  // the word of a call (て form, parentheses), folded
  mutable uint64_t soshiteGeneration = 0;  // the word is not そして in this generation
  // an assignment: its value text read once
  std::unique_ptr<TAssignForm> assign;
  // 回 and の時: the text the count or the case label is read from, read once
  std::unique_ptr<TValueForm> valueForm;
  // a parenthesised item: its text read once (the item's info points to it)
  std::unique_ptr<TValueForm> itemForm;
  // a word directly followed by "#": the element item that takes the word
  // (the token that follows), read once
  std::unique_ptr<TToken> element;
  TToken();
  TToken(TToken&&) noexcept;
  TToken& operator=(TToken&&) noexcept;
  ~TToken();
};

// The shape of a block read at a position: the body (shared by every entry of
// the construct), the position where the body starts in the enclosing text
// and the position after the construct, as offsets into that text.
struct TBlockShape {
  TTextRef body;
  uint32_t resume = 0;
  uint32_t exit = 0;
};

// A condition of もし read at a position: where its text ends and the
// condition rewritten as an expression; valid for one generation of the word
// table (the words ならば and its siblings can be renamed).
struct TConditionShape {
  uint64_t generation = 0;
  uint32_t end = 0;
  bool crossesLine = false;  // the terminator stands on the next line: its row is read
  int row = 0;               // the row then read
  std::string expression;
  std::unique_ptr<TExprForm> form;  // the expression read once
  TConditionShape();
  TConditionShape(TConditionShape&&) noexcept;
  TConditionShape& operator=(TConditionShape&&) noexcept;
  ~TConditionShape();
};

// The blocks of a もし or "?" read at a position (after the condition): the
// then block and the else block as far as they are there, where the
// construct ends, and the row the line breaks in it left; valid for one
// generation of the word table (the keywords can be renamed) and for the
// one way of reading (with or without the then keyword).
struct TBranchShape {
  struct TBlock {
    TTextRef body;
    uint32_t resume = 0;
  };
  uint64_t generation = 0;
  bool checkKeyword = false;
  bool hasThen = false, hasElse = false;
  bool rowRead = false;  // a line break was passed: its row is the current row
  int row = 0;
  uint32_t end = 0;
  TBlock then, other;
};

namespace resolve {

// The branch shape kept for the position p of the text (nullptr when none
// for this generation and way of reading).
const TBranchShape* FindBranch(TTamaBase& t, const TText& text, const char* p, bool checkKeyword);
void KeepBranch(const TText& text, const char* p, TBranchShape shape);

// The block shape kept for the position p of the text (nullptr when none).
const TBlockShape* FindBlock(const TText& text, const char* p);
void KeepBlock(const TText& text, const char* p, TBlockShape shape);

// The condition kept for the position p of the text, for the current
// generation of the word table (nullptr when none).
TConditionShape* FindCondition(TTamaBase& t, const TText& text, const char* p);
TConditionShape& KeepCondition(TTamaBase& t, const TText& text, const char* p, uint32_t end, std::string expression);

// True when the caches are in use (the environment variable
// TAMAKAZU_NO_CACHE turns them off, for comparing runs).
bool CachesWanted();

// Reads the token at p (after blanks) into tok, its positions as offsets from
// base. Reading has no effect on the run; what depends on the run is left to
// the executor.
void ReadToken(const TTamaBase& t, const char* base, const char* p, TToken& tok);

// What the executor does with an item read when it runs.
TItemAct ClassifyItem(std::string_view item, bool isWord, const char* after);

// The token kept for position p of the text, read the first time it is asked
// for. The token stays where it is as long as the text lives.
const TToken& KeptToken(const TTamaBase& t, const TText& text, const char* p);

}  // namespace resolve

}  // namespace tama
