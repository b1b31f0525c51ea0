// Value texts read once: the operands and operators of a value text (the
// value of an assignment, a condition, the count of a loop, a case label)
// as the value readers find them, kept with the text they were read from.
//
// A form holds only what the text itself decides: where each operand and
// operator starts and ends, a literal's value, a number's text. Whatever
// depends on the run is decided when the form is read: the words, kept with
// the generation of the word table, are looked up again after any change of
// the table, and a word that calls a command or label, names an element or
// an item, or reads as an object is read by the same readers a text is.
// Reading follows the form only while the cursor stands where the form says
// the next token starts; from the first place where it does not (a reader
// that stopped elsewhere, a token the form does not hold), the rest is read
// from the text. So reading by a form gives what reading the text gives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resolve.h"

namespace tama {

class TTamaBase;
struct TExprForm;

// The arguments of a call written with parentheses, when each is a word, a
// literal or a number followed by a comma or the end: the items as the
// argument list pushes them, with what is known of them.
struct TCallArgsForm {
  uint32_t parenLen = 0;  // the bytes from "(" to after ")"
  std::vector<std::string> items;
  std::vector<TItemInfo> infos;
};

// One operand as ReadTerm reads it.
struct TTermForm {
  enum TKind : uint8_t {
    kLiteral,  // a literal without "{…}": its value, tag "s"
    kNumber,   // a number: its text as read, tag "e"
    kParen,    // "(…)": the value of the inner expression
    kWord,     // a word, looked up when it is read
  };
  TKind kind = kLiteral;
  uint32_t start = 0;  // where the operand starts
  uint32_t end = 0;    // where its reading stops (a word: most likely; it may stop elsewhere)
  std::string text;    // kLiteral: the value; kNumber: the number; kWord: the word
  long double number = 0;
  bool numberKnown = false;  // kNumber: its number reads without failure
  bool isInt = false;        // kNumber: a whole number below 10^15 in magnitude, in integer
  bool plain = false;        // kNumber: written in plain digits
  int64_t integer = 0;
  // kWord: what stands right after the word
  bool parenAfter = false;  // "(": a call when the word is a command or label
  bool endsWithNo = false;  // the word ends with の: an item of the word before it
  bool hashAfter = false;   // "#": an element when the word is a variable
  // hashAfter: each index is written in digits (read as itself) or is a
  // plain word (its value read)
  bool digitIndexes = false;
  bool twoIndexes = false;
  int32_t index1 = -1, index2 = -1;
  std::string indexWord1, indexWord2;  // empty for digits
  mutable TWordCache indexCache1, indexCache2;
  mutable TWordCache folded, base, exact;
  std::unique_ptr<TCallArgsForm> args;  // parenAfter: its arguments, when they are plain
  std::unique_ptr<TExprForm> inner;     // kParen
  TTermForm();
  TTermForm(TTermForm&&) noexcept;
  TTermForm& operator=(TTermForm&&) noexcept;
  ~TTermForm();
};

// The evaluator's operators.
enum class TOpCode : uint8_t {
  kNone,
  kMul, kDiv, kMod, kPow,  // level 4
  kAdd, kSub, kJoin,       // level 3
  kEq, kNe, kLt, kGt, kGe, kLe,  // level 2
  kAnd, kOr,               // level 1
};

// The level an operator binds at (4 the tightest, 1 the loosest, 0 none), by
// the order of the codes above: one table for the evaluator and the
// arithmetic programs.
constexpr int OpLevel(TOpCode op) {
  constexpr int kLevels[] = {0, 4, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1};
  static_assert(sizeof kLevels / sizeof kLevels[0] == static_cast<size_t>(TOpCode::kOr) + 1);
  return kLevels[static_cast<int>(op)];
}

// A literal without "{…}" in a double-quoted part: its value does not depend
// on the run.
bool PlainLiteral(std::string_view lit);

// An operator's code from its text (one or two characters); kNone for a
// text that is no operator of any level.
TOpCode OpCodeOf(std::string_view op);

// One token of an expression as the evaluator reads it.
struct TExprToken {
  bool isOperator = false;
  TOpCode op = TOpCode::kNone;
  uint8_t opLen = 0;  // the operator's characters
  TTermForm term;     // an operand
  uint32_t start = 0;
};

// An expression made of numbers and words joined by the operators of
// arithmetic, comparison and logic only (no "&", no parentheses, no sign
// before an operand), in the evaluator's order as a program over a stack.
// Such an expression runs no program code while every word in it is a
// variable or no word: it is then computed from the values as they are,
// which gives what the evaluator gives. Whenever a word is another kind, a
// number cannot be read or the arithmetic fails, nothing has been done and
// the evaluator reads the expression.
struct TArithForm {
  struct TStep {
    TOpCode op = TOpCode::kNone;  // kNone: push an operand
    uint16_t operand = 0;
  };
  std::vector<const TTermForm*> operands;  // nullptr: the first operand given to it
  std::vector<TStep> code;
};

// The tokens of an expression, read once, up to the first token that is
// left to be read when it runs.
struct TExprForm {
  std::vector<TExprToken> tokens;
  std::unique_ptr<TArithForm> arith;  // when the whole expression is arithmetic
};

// A value text as EvaluateText reads it: the first operand and the operands
// joined to it with "&", then the expression that an operator after them
// starts.
struct TValueForm {
  std::vector<TTermForm> terms;
  uint32_t restAt = UINT32_MAX;  // the operator that starts the expression
  TExprForm rest;                // its tokens, from restAt
  // the first operand is a number or a plain word and the expression after
  // it is arithmetic: the whole value may be computed as one
  bool arith = false;
  // the value is one word alone (nothing joined to it, no expression after it)
  bool singleWord = false;
};

namespace forms {

// Reads the value text (offsets count from its start) into a form.
std::unique_ptr<TValueForm> ReadValueForm(TTamaBase& t, std::string_view text);
// Reads an expression text into a form.
std::unique_ptr<TExprForm> ReadExprForm(TTamaBase& t, std::string_view text);

}  // namespace forms

}  // namespace tama
