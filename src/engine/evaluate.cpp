// The expression evaluator: precedence climbing over operands read with
// ReadTerm. Levels, lowest first: && || ; comparisons ; + - & ; * / % ^.
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>

#include "frontend/scanner.h"
#include "engine/forms.h"
#include "engine/table_value.h"
#include "engine/tama.h"
#include "engine/ztext.h"
#include "support/number.h"

namespace tama {

namespace {

enum TokKind : uint8_t { tkString = 0, tkNumber = 1, tkStart = 2, tkOperator = 3 };

// An operand: its text as read (for a computed value the text of its leftmost
// operand) and its number, read from the text only when an operator needs it,
// so that a text that is no number ("." for one) fails only in arithmetic.
struct TStrNum {
  std::string text;
  long double number = 0;
  bool hasNumber = false;
  std::exception_ptr numberError;  // reading the number of the original text failed
  uint8_t kind = tkString;
  long double Num() {
    if (!hasNumber) ReadNumberNow();
    if (numberError) std::rethrow_exception(numberError);
    return number;
  }
  // Fixes the number before the text changes ("&" keeps the number of the
  // left operand as it was); a failure is kept for the operator that needs it.
  void ReadNumberNow() {
    if (hasNumber) return;
    hasNumber = true;
    try {
      number = TextToNumber(text);
    } catch (const std::exception&) {
      numberError = std::current_exception();
    }
  }
  void SetNum(long double v) {
    number = v;
    hasNumber = true;
    numberError = nullptr;
    kind = tkNumber;
  }
};

inline bool InPairSet(char c) { return c == '&' || c == '<' || c == '=' || c == '>' || c == '|'; }

// A plain error of the evaluator: logged without the error-line prefix, then
// reported by Evaluate with the expression.
[[noreturn]] void Fail(TTamaBase& t, const std::string& msg) {
  t.errorLog.AddLine(msg);
  throw std::runtime_error(msg);
}

// The evaluator. It reads its tokens from the text, or, while the cursor
// stands where the form's next token starts, from the form (which gives the
// same tokens without reading them again).
class TEvaluator {
 public:
  TEvaluator(TTamaBase& t, const char*& p, const TExprForm* form) : t_(t), p_(p), base_(p), form_(form) {}

  // The value of the expression; with a seed, the seed is its first operand
  // and the text goes on after it.
  TStrNum Run(const TValue* seed) {
    tok_.kind = tkStart;
    if (seed) {
      tok_.text = seed->text;
      tok_.kind = seed->IsNumber() ? tkNumber : tkString;
      tok_.op = TOpCode::kNone;
      tok_.numberKnown = seed->numberKnown;
      tok_.number = seed->number;
    } else {
      frontend::SkipBlanks(p_);
      Next();
    }
    TStrNum v = Logic();
    if (tok_.kind == tkStart || tok_.kind == tkOperator) Fail(t_, "計算結果が不正");
    return v;
  }

 private:
  struct TToken {
    std::string text;
    uint8_t kind = tkStart;
    TOpCode op = TOpCode::kNone;
    bool numberKnown = false;  // an operand whose number is known
    long double number = 0;
  };

  void Next() {
    const uint8_t prev = tok_.kind;
    tok_.kind = tkStart;
    tok_.numberKnown = false;
    frontend::SkipBlanks(p_);
    if (form_) {
      if (fi_ < form_->tokens.size() && base_ + form_->tokens[fi_].start == p_) {
        const TExprToken& ft = form_->tokens[fi_++];
        if (ft.isOperator) {
          tok_.kind = tkOperator;
          tok_.op = ft.op;
          tok_.text.assign(p_, ft.opLen);
          p_ += ft.opLen;
          return;
        }
        TValue v = t_.ReadTermForm(ft.term, p_, base_);
        tok_.text = std::move(v.text);
        tok_.kind = v.IsNumber() ? tkNumber : tkString;
        tok_.op = TOpCode::kNone;
        tok_.numberKnown = v.numberKnown;
        tok_.number = v.number;
        return;
      }
      form_ = nullptr;  // from here on the text is read
    }
    const char c = *p_;
    if (c == '(') {
      std::string inner = t_.ReadParenthesisedChecked(p_);
      TValue v = t_.EvaluateExpressionValue(inner);
      tok_.text = std::move(v.text);
      tok_.kind = v.tag == kTagString ? tkString : tkNumber;
      tok_.op = TOpCode::kNone;
      tok_.numberKnown = v.numberKnown;
      tok_.number = v.number;
      return;
    }
    if (sjis::IsOperator(c)) {
      tok_.kind = tkOperator;
      tok_.text.assign(1, c);
      ++p_;
      if (InPairSet(c) && InPairSet(*p_)) tok_.text += *p_++;
      tok_.op = OpCodeOf(tok_.text);
      if (prev == tkStart || prev == tkOperator) {
        if (tok_.text == "-") {
          std::string v = t_.ReadTerm(p_);
          tok_.text = "-" + v;
          tok_.kind = tkNumber;
          tok_.op = TOpCode::kNone;
        } else if (tok_.text == "+" && (*p_ == '$' || sjis::IsDigit(*p_))) {
          tok_.text = t_.ReadTerm(p_);
          tok_.kind = tkNumber;
          tok_.op = TOpCode::kNone;
        }
      }
      return;
    }
    TValue v = t_.ReadTermValue(p_);
    tok_.text = std::move(v.text);
    tok_.kind = v.IsNumber() ? tkNumber : tkString;
    tok_.op = TOpCode::kNone;
  }

  bool IsLevel(int level) const { return tok_.kind == tkOperator && OpLevel(tok_.op) == level; }

  TStrNum Primary() {
    if (tok_.kind == tkOperator) Fail(t_, "演算子「" + tok_.text + "」の位置が不正。");
    TStrNum v;
    v.text = std::move(tok_.text);
    v.kind = tok_.kind == tkNumber ? tkNumber : tkString;
    if (tok_.numberKnown) {
      v.number = tok_.number;
      v.hasNumber = true;
    }
    Next();
    return v;
  }

  TStrNum Mul() {
    TStrNum l = Primary();
    while (IsLevel(4)) {
      const TOpCode op = tok_.op;
      Next();
      TStrNum r = Primary();
      long double a = l.Num(), b = r.Num(), v = 0;
      switch (op) {
        case TOpCode::kMul:
          v = CheckResult(a * b);
          break;
        case TOpCode::kDiv:
          v = b == 0 ? 0 : CheckResult(a / b);
          break;
        case TOpCode::kMod: {
          int64_t x = TruncToInt64(a), y = TruncToInt64(b);
          v = (y == 0) ? 0 : (y == -1 ? 0 : static_cast<long double>(x % y));
          break;
        }
        default:
          v = b == 0 ? 1 : CheckResult(std::pow(a, b));
          break;
      }
      l.SetNum(v);
    }
    return l;
  }

  TStrNum Add() {
    TStrNum l = Mul();
    while (IsLevel(3)) {
      const TOpCode op = tok_.op;
      Next();
      TStrNum r = Mul();
      if (op == TOpCode::kJoin) {
        l.ReadNumberNow();
        l.text += r.text;
        l.kind = tkString;
      } else {
        long double a = l.Num(), b = r.Num();
        l.SetNum(CheckResult(op == TOpCode::kAdd ? a + b : a - b));
      }
    }
    return l;
  }

  static int CompareBytes(std::string_view a, std::string_view b) {
    int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }

  TStrNum Compare() {
    TStrNum l = Add();
    while (IsLevel(2)) {
      const TOpCode op = tok_.op;
      Next();
      TStrNum r = Add();
      int c;
      if (r.kind == tkNumber) {
        long double a = l.Num(), b = r.Num();
        c = a < b ? -1 : (a > b ? 1 : 0);
      } else {
        c = CompareBytes(l.text, r.text);
      }
      bool res = false;
      switch (op) {
        case TOpCode::kEq: res = c == 0; break;
        case TOpCode::kNe: res = c != 0; break;
        case TOpCode::kLt: res = c < 0; break;
        case TOpCode::kGt: res = c > 0; break;
        case TOpCode::kGe: res = c >= 0; break;
        default: res = c <= 0; break;
      }
      l.SetNum(res ? 1 : 0);
    }
    return l;
  }

  TStrNum Logic() {
    TStrNum l = Compare();
    while (IsLevel(1)) {
      const bool isAnd = tok_.op == TOpCode::kAnd;
      Next();
      TStrNum r = Compare();
      long double a = l.Num(), b = r.Num();
      l.SetNum(isAnd ? (a > 0 && b > 0) : (a > 0 || b > 0));
    }
    return l;
  }

  TTamaBase& t_;
  const char*& p_;
  const char* base_;  // where the form's offsets count from
  const TExprForm* form_;
  size_t fi_ = 0;
  TToken tok_;
};

}  // namespace

namespace {

// ---- arithmetic forms ----

// A value on the stack of an arithmetic program: the text of its leftmost
// operand (as the evaluator keeps it) and its number, read when an operator
// needs it; a whole number below 10^15 in magnitude is held as an integer
// too (exactly what the extended arithmetic gives for it).
// (No member is set when a value is made: whoever puts one on the stack sets
// them all.)
struct TArithValue {
  const std::string* text;  // a text of the form or of the seed
  const THashNode* node;    // a variable (its text is written only when wanted)
  long double num;
  int64_t i;
  bool isNum;  // the value counts as a number (comparisons follow the right one)
  bool numOk;  // the number is known
  bool isInt;  // i holds the number
};

inline const std::string& TextOf(const TArithValue& v) { return v.text ? *v.text : v.node->Value(); }

// The number of the value (read from its text the first time); false when
// the text reads as no number (the evaluator would fail there).
bool GetNum(TArithValue& v) {
  if (v.numOk) return true;
  try {
    v.num = TextToNumber(TextOf(v));
  } catch (const std::exception&) {
    return false;
  }
  v.numOk = true;
  v.isInt = SmallWholeNumber(v.num, v.i);
  return true;
}

inline long double NumOf(const TArithValue& v) { return v.isInt ? static_cast<long double>(v.i) : v.num; }

constexpr int64_t kIntLimit = 999999999999999;  // below 10^15
inline bool SmallInt(int64_t v) { return v >= -kIntLimit && v <= kIntLimit; }

// The index an element's word index reads as (the integer-reading rule on
// the word's value, or on the word when it names none); false for a word
// that is no variable.
bool IndexValue(TTamaBase& t, const std::string& word, TWordCache& cache, int32_t& out) {
  const THashNodeRef* slot = cache.Find(t.words, word, false);
  if (!slot) {
    out = ReadInteger(word, -1);
    return true;
  }
  const THashNode& n = **slot;
  if (n.Kind != wkVariable) return false;
  int64_t i;
  if (n.TextDue() && n.IntOf(i)) {
    // the digits of a whole number
    out = i >= INT32_MIN && i <= INT32_MAX ? static_cast<int32_t>(i) : -1;
    return true;
  }
  out = ReadInteger(n.Value(), -1);
  return true;
}

// One operand of the program: false for a word that is no variable (reading
// it might run program code).
bool ArithOperandValue(TTamaBase& t, const TTermForm& term, TArithValue& v) {
  if (term.kind == TTermForm::kNumber) {
    v.text = &term.text;
    v.node = nullptr;
    v.isNum = true;
    v.numOk = term.numberKnown;
    v.num = term.number;
    v.isInt = term.isInt;
    v.i = term.integer;
    return true;
  }
  const THashNodeRef* slot = term.exact.Find(t.words, term.text, false);
  if (!slot) {
    if (term.hashAfter) return false;  // (an element of no word: made by the reader)
    v.text = &term.text;
    v.node = nullptr;
    v.isNum = false;
    v.numOk = false;
    v.isInt = false;
    return true;
  }
  THashNode& n = **slot;
  if (n.Kind != wkVariable) return false;
  v.isNum = IsTag(n.Tag, kTagNumber);
  if (term.hashAfter) {
    // an element whose indexes are digits or variables: the cell as it
    // stands (a row of more than one cell is made anew: read by the
    // evaluator)
    int32_t i1 = term.index1, i2 = term.index2;
    if (!term.indexWord1.empty() && !IndexValue(t, term.indexWord1, term.indexCache1, i1)) return false;
    if (term.twoIndexes && !term.indexWord2.empty() && !IndexValue(t, term.indexWord2, term.indexCache2, i2))
      return false;
    std::string room;
    const std::string& cell = ElementOf(n, i1, i2, term.twoIndexes, room);
    if (&cell == &room) return false;
    v.text = &cell;
    v.node = nullptr;
    v.numOk = false;
    v.isInt = false;
    return true;
  }
  v.text = nullptr;
  v.node = &n;
  v.isInt = n.IntOf(v.i);
  v.numOk = v.isInt;
  return true;
}

// Runs an arithmetic program (the first operand given as `first` when the
// program has one). False, having changed nothing, when it cannot tell what
// the evaluator gives.
bool RunArith(TTamaBase& t, const TArithForm& a, const TArithValue* first, TValue& out, bool textDue = false) {
  TArithValue stack[16];
  size_t sp = 0;
  for (const TArithForm::TStep& s : a.code) {
    if (s.op == TOpCode::kNone) {
      if (sp == std::size(stack)) return false;
      const TTermForm* term = a.operands[s.operand];
      if (!term) {
        stack[sp++] = *first;
      } else if (!ArithOperandValue(t, *term, stack[sp++])) {
        return false;
      }
      continue;
    }
    if (sp < 2) return false;
    TArithValue& l = stack[sp - 2];
    TArithValue& r = stack[sp - 1];
    --sp;
    switch (s.op) {
      case TOpCode::kEq:
      case TOpCode::kNe:
      case TOpCode::kLt:
      case TOpCode::kGt:
      case TOpCode::kGe:
      case TOpCode::kLe: {
        int c;
        if (r.isNum) {
          if (!GetNum(l) || !GetNum(r)) return false;
          if (l.isInt && r.isInt)
            c = l.i < r.i ? -1 : (l.i > r.i ? 1 : 0);
          else
            c = NumOf(l) < NumOf(r) ? -1 : (NumOf(l) > NumOf(r) ? 1 : 0);
        } else {
          const int k = TextOf(l).compare(TextOf(r));
          c = k < 0 ? -1 : (k > 0 ? 1 : 0);
        }
        bool res;
        switch (s.op) {
          case TOpCode::kEq: res = c == 0; break;
          case TOpCode::kNe: res = c != 0; break;
          case TOpCode::kLt: res = c < 0; break;
          case TOpCode::kGt: res = c > 0; break;
          case TOpCode::kGe: res = c >= 0; break;
          default: res = c <= 0; break;
        }
        l.i = res ? 1 : 0;
        l.isInt = true;
        l.isNum = true;
        l.numOk = true;
        continue;
      }
      default:
        break;
    }
    if (!GetNum(l) || !GetNum(r)) return false;
    if (l.isInt && r.isInt && s.op != TOpCode::kDiv && s.op != TOpCode::kPow) {
      const int64_t x = l.i, y = r.i;
      int64_t z = 0;
      bool exact = true;
      switch (s.op) {
        case TOpCode::kMul:
          // exact in both ways while both factors are below 2^31
          exact = x > -(int64_t{1} << 31) && x < (int64_t{1} << 31) && y > -(int64_t{1} << 31) &&
                  y < (int64_t{1} << 31);
          z = exact ? x * y : 0;
          break;
        case TOpCode::kMod: z = (y == 0 || y == -1) ? 0 : x % y; break;
        case TOpCode::kAdd: z = x + y; break;
        case TOpCode::kSub: z = x - y; break;
        case TOpCode::kAnd: z = (x > 0 && y > 0) ? 1 : 0; break;
        default: z = (x > 0 || y > 0) ? 1 : 0; break;
      }
      if (exact) {
        l.i = z;
        l.isInt = SmallInt(z);
        if (!l.isInt) l.num = static_cast<long double>(z);
        l.isNum = true;
        l.numOk = true;
        continue;
      }
    }
    const long double x = NumOf(l), y = NumOf(r);
    long double v;
    switch (s.op) {
      case TOpCode::kMul: v = x * y; break;
      case TOpCode::kDiv: v = y == 0 ? 0 : x / y; break;
      case TOpCode::kMod: {
        if (!(std::fabs(x) < 9.2e18L) || !(std::fabs(y) < 9.2e18L)) return false;
        const int64_t a1 = static_cast<int64_t>(x), b1 = static_cast<int64_t>(y);
        v = (b1 == 0 || b1 == -1) ? 0 : static_cast<long double>(a1 % b1);
        break;
      }
      case TOpCode::kPow: v = y == 0 ? 1 : std::pow(x, y); break;
      case TOpCode::kAdd: v = x + y; break;
      case TOpCode::kSub: v = x - y; break;
      case TOpCode::kAnd: v = (x > 0 && y > 0) ? 1 : 0; break;
      default: v = (x > 0 || y > 0) ? 1 : 0; break;
    }
    if (!std::isfinite(v)) return false;  // the evaluator reports it
    l.num = v;
    l.isInt = false;
    l.isNum = true;
    l.numOk = true;
  }
  if (sp != 1) return false;
  TArithValue& v = stack[0];
  if (!v.isNum) {
    out.text = TextOf(v);
    SetTag(out.tag, kTagString);
    out.numberKnown = false;
    SetTag(t.curTag, kTagString);
    return true;
  }
  if (!GetNum(v)) return false;
  char buf[kNumberTextMax];
  int64_t whole;
  if (v.isInt || SmallWholeNumber(v.num, whole)) {
    if (v.isInt) whole = v.i;
    // (a whole number's text may be left for its taker to write)
    if (textDue)
      out.text.clear();
    else
      out.text.assign(buf, std::to_chars(buf, buf + sizeof buf, whole).ptr - buf);
    out.number = static_cast<long double>(whole);
    out.numberKnown = true;
    out.isInt = true;
    out.integer = whole;
  } else {
    out.text.assign(buf, FormatNumberTo(v.num, buf));
    out.numberKnown = false;
  }
  SetTag(out.tag, kTagNumber);
  SetTag(t.curTag, kTagNumber);
  return true;
}

// The first operand of an expression that a value goes into: false when it
// does not read back as itself (a number not written in plain digits, a
// text with a zero byte), or when the value's number is needed and cannot
// be read.
bool SeedOf(const TValue& first, TArithValue& v) {
  v.text = &first.text;
  v.node = nullptr;
  v.isNum = first.IsNumber();
  if (first.text.find('\0') != std::string::npos) return false;
  v.numOk = first.numberKnown;
  v.num = first.number;
  v.isInt = first.isInt;
  v.i = first.integer;
  return true;
}

// The evaluator's result: a text, or a number written by the number
// formatting; the current tag tells which. The number goes with a whole
// number's text only (the formatting rounds any other to 15 digits, and the
// text is what stands).
TValue ResultOf(TTamaBase& t, TStrNum& v) {
  TValue out;
  if (v.kind == tkString) {
    SetTag(t.curTag, kTagString);
    out.text = std::move(v.text);
    SetTag(out.tag, kTagString);
    return out;
  }
  const long double n = v.Num();
  char buf[kNumberTextMax];
  out.text.assign(buf, FormatNumberTo(n, buf));
  if (int64_t i; SmallWholeNumber(n, i)) {
    out.number = n;
    out.numberKnown = true;
    out.isInt = true;
    out.integer = i;
  }
  SetTag(out.tag, kTagNumber);
  SetTag(t.curTag, kTagNumber);
  return out;
}

// A level of nested expressions (parentheses, operands that evaluate texts of
// their own).

// The stack-full error passes the enclosing expressions unwrapped.
class EStackFull : public ETama {
 public:
  using ETama::ETama;
};

class TDepthGuard {
 public:
  explicit TDepthGuard(TTamaBase& t) : t_(t) {
    if (!t.budget.Enter(TStackBudget::kBracket)) {
      std::string line = t.FormatErrorLine("スタックが一杯になりました。ラベルなどに再帰呼び出しがないか確認！");
      t.errorLog.AddLine(line);
      throw EStackFull(line);
    }
  }
  ~TDepthGuard() { t_.budget.Leave(TStackBudget::kBracket); }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  TTamaBase& t_;
};
}  // namespace

// The value of the expression at p (to the end of its text); the form, when
// given, holds its tokens read once.
TValue TTamaBase::EvaluateAt(const char*& p, const TExprForm* form) {
  const char* start = p;
  TDepthGuard depth(*this);
  try {
    if (form && form->arith) {
      TValue r;
      if (RunArith(*this, *form->arith, nullptr, r)) {
        while (*p) ++p;
        return r;
      }
    }
    TEvaluator ev(*this, p, form);
    TStrNum v = ev.Run(nullptr);
    return ResultOf(*this, v);
  } catch (const EStackFull&) {
    throw;
  } catch (const std::exception& e) {
    const char* end = start;
    while (*end) ++end;
    Raise(std::string("計算式に誤りがあります。") + e.what() + std::string(start, end));
  }
}

std::string TTamaBase::Evaluate(const char*& p) { return EvaluateAt(p, nullptr).text; }

std::string TTamaBase::EvaluateExpression(std::string_view text) {
  TZText z(text);
  const char* p = z.begin();
  return EvaluateAt(p, nullptr).text;
}

TValue TTamaBase::EvaluateExpressionValue(std::string_view text, const TExprForm* form) {
  TZText z(text);
  const char* p = z.begin();
  return EvaluateAt(p, form);
}

// "(" + inner + ")" as one expression: the value of the inner expression
// (formatted, so read back whole), and on failure the error that the
// enclosing level would add, with the brackets in its text.
std::string TTamaBase::EvaluateBracketed(std::string_view inner) {
  TZText z(inner);
  const char* p = z.begin();
  TDepthGuard depth(*this);
  try {
    return Evaluate(p);
  } catch (const EStackFull&) {
    throw;
  } catch (const std::exception& e) {
    std::string text = "(";
    text += inner;
    text += ')';
    Raise(std::string("計算式に誤りがあります。") + e.what() + text);
  }
}

bool TTamaBase::EvaluateArithValue(const TValueForm& form, TValue& out, bool textDue) {
  // the first operand as the value reader takes it and as it goes into the
  // expression: a number only when written in plain digits, a text without
  // a zero byte
  const TTermForm& t0 = form.terms[0];
  TArithValue seed{nullptr, nullptr, 0, 0, false, false, false};
  if (t0.kind == TTermForm::kNumber) {
    if (!t0.plain) return false;
    seed.text = &t0.text;
    seed.isNum = true;
    seed.numOk = t0.numberKnown;
    seed.num = t0.number;
    seed.isInt = t0.isInt;
    seed.i = t0.integer;
    SetTag(curTag, kTagNumber);
  } else if (t0.hashAfter) {
    if (!ArithOperandValue(*this, t0, seed)) return false;
    if (seed.isNum ? !IsPlainDecimal(*seed.text) : seed.text->find('\0') != std::string::npos) return false;
    curTag = (*t0.exact.slot)->Tag;
  } else if (const THashNodeRef* slot = t0.exact.Find(words, t0.text, false)) {
    const THashNode& n = **slot;
    if (n.Kind != wkVariable) return false;
    seed.node = &n;
    seed.isNum = n.Tag.size() == 1 && n.Tag[0] == kTagNumber[0];
    if (seed.isNum) {
      bool plain;
      if (!n.NumberOf(seed.num, plain) || !plain) return false;
      seed.numOk = true;
      seed.isInt = n.IntOf(seed.i);
    } else {
      // a text goes in quoted; one with a zero byte would end the expression
      if (!n.TextDue() && n.Value().find('\0') != std::string::npos) return false;
      seed.isInt = n.IntOf(seed.i);
      seed.numOk = seed.isInt;
    }
    curTag = n.Tag;
  } else {
    seed.text = &t0.text;
    SetTag(curTag, kTagString);
  }
  TDepthGuard outer(*this);
  TDepthGuard depth(*this);
  return RunArith(*this, *form.rest.arith, &seed, out, textDue);
}

TValue TTamaBase::EvaluateSpliced(TValue first, const char* rest, const TExprForm* form) {
  // the first operand goes into the expression text: a number as it is, any
  // other value quoted; only a number written in plain digits reads back as
  // itself, so any other number is read from the text so made
  if (first.IsNumber() && !IsPlainDecimal(first.text)) {
    std::string expr = std::move(first.text);
    expr += rest;
    std::string v = EvaluateBracketed(expr);
    return {std::move(v), curTag};
  }
  auto exprText = [&] {
    std::string e = std::move(TValue(first)).ItemForm();
    e += rest;
    return e;
  };
  TDepthGuard outer(*this);
  try {
    TDepthGuard depth(*this);
    try {
      if (form && form->arith) {
        TArithValue seed{nullptr, nullptr, 0, 0, false, false, false};
        TValue r;
        if (SeedOf(first, seed) && RunArith(*this, *form->arith, &seed, r)) return r;
      }
      const char* p = rest;
      TEvaluator ev(*this, p, form);
      TStrNum v = ev.Run(&first);
      return ResultOf(*this, v);
    } catch (const EStackFull&) {
      throw;
    } catch (const std::exception& e) {
      Raise(std::string("計算式に誤りがあります。") + e.what() + exprText());
    }
  } catch (const EStackFull&) {
    throw;
  } catch (const std::exception& e) {
    Raise(std::string("計算式に誤りがあります。") + e.what() + "(" + exprText() + ")");
  }
}

}  // namespace tama
