// Reading value texts into forms (see forms.h). Reading a form changes
// nothing: it only notes where the operands and operators of a text start
// and end and what the text itself says of them.
#include "engine/forms.h"

#include <algorithm>

#include "engine/tama.h"
#include "engine/ztext.h"
#include "frontend/scanner.h"
#include "support/number.h"

namespace tama {

TTermForm::TTermForm() = default;
TTermForm::TTermForm(TTermForm&&) noexcept = default;
TTermForm& TTermForm::operator=(TTermForm&&) noexcept = default;
TTermForm::~TTermForm() = default;

// A literal without "{…}" in a double-quoted part: its value does not depend
// on the run.
bool PlainLiteral(std::string_view lit) {
  if (lit.empty() || lit[0] != '"') return true;
  static constexpr std::string_view kBrace = "｛";
  for (size_t i = 0; i < lit.size(); i += sjis::CharLen(lit, i)) {
    if (lit[i] == '{') return false;
    if (lit.compare(i, kBrace.size(), kBrace) == 0) return false;
  }
  return true;
}

TOpCode OpCodeOf(std::string_view op) {
  static constexpr struct {
    std::string_view text;
    TOpCode op;
  } kOps[] = {{"*", TOpCode::kMul},  {"/", TOpCode::kDiv},  {"%", TOpCode::kMod},  {"^", TOpCode::kPow},
              {"+", TOpCode::kAdd},  {"-", TOpCode::kSub},  {"&", TOpCode::kJoin}, {"=", TOpCode::kEq},
              {"==", TOpCode::kEq},  {"<>", TOpCode::kNe},  {"><", TOpCode::kNe},  {"<", TOpCode::kLt},
              {">", TOpCode::kGt},   {">=", TOpCode::kGe},  {"=>", TOpCode::kGe},  {"<=", TOpCode::kLe},
              {"=<", TOpCode::kLe},  {"&&", TOpCode::kAnd}, {"||", TOpCode::kOr}};
  for (const auto& k : kOps)
    if (k.text == op) return k.op;
  return TOpCode::kNone;
}

namespace forms {

using frontend::ReadWord;
using frontend::SkipBlanks;
using frontend::SkipSpaces;

namespace {

// A byte after which ReadTerm takes the word path.
bool StartsWord(char c) {
  return c != '"' && c != '`' && c != '$' && c != '(' && c != '-' && !sjis::IsDigit(c) && c != 0;
}

// The arguments of a call as the argument list reads them, when every one
// is a word or a literal, each followed by a comma or the end.
std::unique_ptr<TCallArgsForm> ReadCallArgs(TTamaBase& t, std::string_view inner) {
  auto out = std::make_unique<TCallArgsForm>();
  TZText z(inner);
  const char* p = z.begin();
  auto pushWord = [&](std::string_view w, bool evenEmpty) {
    if (w.empty() && !evenEmpty) return;
    out->items.emplace_back(w);
    TItemInfo info;
    if (IsPlainDecimal(w)) {
      info.kind = TItemInfo::kValue;
      info.argLen = static_cast<uint32_t>(w.size());
      info.value.text.assign(w);
      info.value.tag = kTagNumber;
    } else {
      info.kind = TItemInfo::kWord;
      if (w.empty() || !StartsWord(w[0])) info.kind = TItemInfo::kValue, info.argLen = UINT32_MAX;
    }
    out->infos.push_back(std::move(info));
  };
  while (*p) {
    std::string_view w = ReadWord(p);
    const char c = *p == '\xA4' ? ',' : *p;
    if (c == 0) {
      pushWord(w, false);
      break;
    }
    if (c == ',') {
      pushWord(w, true);
      ++p;
      continue;
    }
    if (c == '"' || c == '`') {
      pushWord(w, false);
      std::string_view lit;
      try {
        lit = frontend::ReadLiteral(p);
      } catch (const frontend::TScanError&) {
        return nullptr;
      }
      out->items.emplace_back(lit);
      TItemInfo info;
      info.kind = TItemInfo::kValue;
      info.argLen = UINT32_MAX;  // read when it is taken
      if (PlainLiteral(lit)) {
        info.argLen = static_cast<uint32_t>(lit.size());
        info.value.text = t.ExpandLiteral(lit);
        info.value.tag = kTagString;
      }
      out->infos.push_back(std::move(info));
      SkipBlanks(p);
      continue;
    }
    return nullptr;
  }
  return out;
}

std::unique_ptr<TExprForm> ReadExpr(TTamaBase& t, std::string_view text, bool seeded);

// An operand the arithmetic program reads: a number, or a word that is read
// as nothing but itself (no call, item or element can follow it).
bool ArithOperand(const TTermForm& term) {
  if (term.kind == TTermForm::kNumber) return true;
  return term.kind == TTermForm::kWord && !term.parenAfter && !term.endsWithNo &&
         (!term.hashAfter || term.digitIndexes);
}

// The arithmetic program joins no texts: & is no operator of it.
inline int LevelOf(TOpCode op) { return op == TOpCode::kJoin ? 0 : OpLevel(op); }

// The program of an expression whose tokens were all read once and that is
// arithmetic only (see TArithForm); none for any other.
void MakeArith(TExprForm& form, bool seeded) {
  const auto& toks = form.tokens;
  // operand, operator, operand ... and the end of the text (an empty operand)
  if (toks.empty() || toks.back().isOperator || toks.back().term.kind != TTermForm::kLiteral ||
      !toks.back().term.text.empty())
    return;
  const size_t n = toks.size() - 1;
  auto arith = std::make_unique<TArithForm>();
  if (seeded) {
    arith->operands.push_back(nullptr);
    arith->code.push_back({TOpCode::kNone, 0});
  }
  TOpCode ops[8];
  size_t depth = 0;
  bool wantOperand = !seeded;
  for (size_t i = 0; i < n; ++i) {
    const TExprToken& tok = toks[i];
    if (wantOperand) {
      if (tok.isOperator || !ArithOperand(tok.term) || arith->operands.size() >= 0xFFFF) return;
      arith->code.push_back({TOpCode::kNone, static_cast<uint16_t>(arith->operands.size())});
      arith->operands.push_back(&tok.term);
      wantOperand = false;
      continue;
    }
    if (!tok.isOperator || LevelOf(tok.op) == 0) return;
    // every operator binds to the left: those waiting at its level or above go first
    while (depth > 0 && LevelOf(ops[depth - 1]) >= LevelOf(tok.op)) arith->code.push_back({ops[--depth], 0});
    if (depth == std::size(ops)) return;
    ops[depth++] = tok.op;
    wantOperand = true;
  }
  if (wantOperand) return;
  while (depth > 0) arith->code.push_back({ops[--depth], 0});
  form.arith = std::move(arith);
}

// One operand at p (blanks passed over) as ReadTerm reads it; false for an
// operand the form leaves to the text.
bool ReadTerm(TTamaBase& t, const char* base, const char*& p, TTermForm& out) {
  const char c = *p;
  const char* q = p;
  out.start = static_cast<uint32_t>(p - base);
  if (c == '"' || c == '`') {
    std::string_view lit;
    try {
      lit = frontend::ReadLiteral(q);
    } catch (const frontend::TScanError&) {
      return false;
    }
    if (!PlainLiteral(lit)) return false;
    out.kind = TTermForm::kLiteral;
    out.text = t.ExpandLiteral(lit);
  } else if (c == '$' || sjis::IsDigit(c)) {
    out.kind = TTermForm::kNumber;
    out.text = frontend::ReadNumber(q);
    try {
      out.number = TextToNumber(out.text);
      out.numberKnown = true;
      out.isInt = SmallWholeNumber(out.number, out.integer);
    } catch (const std::exception&) {
      out.numberKnown = false;
    }
    out.plain = IsPlainDecimal(out.text);
  } else if (c == '(') {
    std::string_view inner;
    try {
      inner = frontend::ReadParenthesised(q);
    } catch (const frontend::TScanError&) {
      return false;
    }
    out.kind = TTermForm::kParen;
    out.inner = ReadExpr(t, inner, false);
  } else if (StartsWord(c)) {
    std::string_view w = ReadWord(q);
    if (w.empty()) return false;
    out.kind = TTermForm::kWord;
    out.text.assign(w);
    out.parenAfter = *q == '(';
    out.endsWithNo = frontend::EndsWithChar(w, kw::kNo);
    out.hashAfter = *q == '#';
    // where the reading most likely stops: after the arguments of a call,
    // the key of an item, the indexes of an element (when it stops
    // elsewhere, the rest is read from the text)
    try {
      const char* r = q;
      if (out.parenAfter) {
        std::string_view inner = frontend::ReadParenthesised(r);
        out.args = ReadCallArgs(t, inner);
        if (out.args) out.args->parenLen = static_cast<uint32_t>(r - q);
      } else if (out.endsWithNo) {
        SkipBlanks(r);
        if (*r == '(')
          frontend::ReadParenthesised(r);
        else
          ReadWord(r);
      } else if (out.hashAfter) {
        bool simple = true;
        auto index = [&](int32_t& value, std::string& word) {
          ++r;
          if (*r == '(') {
            frontend::ReadParenthesised(r);
            simple = false;
            return;
          }
          std::string_view ix = ReadWord(r);
          if (!ix.empty() && std::all_of(ix.begin(), ix.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            value = ReadInteger(ix, -1);
          else if (!ix.empty() && StartsWord(ix[0]) && !frontend::EndsWithChar(ix, kw::kNo) && *r != '(' && *r != '#')
            word.assign(ix);
          else
            simple = false;
        };
        index(out.index1, out.indexWord1);
        SkipSpaces(r);
        if (*r == '#') {
          out.twoIndexes = true;
          index(out.index2, out.indexWord2);
        }
        out.digitIndexes = simple;
      }
      q = r;
    } catch (const frontend::TScanError&) {
      return false;
    }
  } else {
    return false;
  }
  out.end = static_cast<uint32_t>(q - base);
  p = q;
  return true;
}

// The tokens of an expression (text from base, reading at p) as the
// evaluator reads them, up to the first one the form leaves to the text.
// `seeded`: the first operand is given, the text starts with an operator.
void ReadTokens(TTamaBase& t, const char* base, const char* p, bool seeded, TExprForm& out) {
  bool afterOperand = seeded;  // the evaluator's previous token was an operand
  for (;;) {
    SkipBlanks(p);
    const char c = *p;
    TExprToken tok;
    if (c == 0) {
      // the end: the evaluator reads an empty operand there
      tok.start = static_cast<uint32_t>(p - base);
      tok.term.kind = TTermForm::kLiteral;
      tok.term.start = tok.term.end = tok.start;
      out.tokens.push_back(std::move(tok));
      return;
    }
    tok.start = static_cast<uint32_t>(p - base);
    if (sjis::IsOperator(c)) {
      auto inPair = [](char x) { return x == '&' || x == '<' || x == '=' || x == '>' || x == '|'; };
      const size_t len = inPair(c) && inPair(p[1]) ? 2 : 1;
      // a sign where an operand is wanted reads the operand with it: left to the text
      if (!afterOperand && (c == '-' || (c == '+' && len == 1 && (p[1] == '$' || sjis::IsDigit(p[1]))))) return;
      tok.isOperator = true;
      tok.op = OpCodeOf(std::string_view(p, len));
      tok.opLen = static_cast<uint8_t>(len);
      p += len;
      afterOperand = false;
    } else {
      if (!ReadTerm(t, base, p, tok.term)) return;
      out.tokens.push_back(std::move(tok));
      afterOperand = true;
      continue;
    }
    out.tokens.push_back(std::move(tok));
  }
}

std::unique_ptr<TExprForm> ReadExpr(TTamaBase& t, std::string_view text, bool seeded) {
  auto form = std::make_unique<TExprForm>();
  TZText z(text);
  ReadTokens(t, z.begin(), z.begin(), seeded, *form);
  MakeArith(*form, seeded);
  return form;
}

}  // namespace

std::unique_ptr<TValueForm> ReadValueForm(TTamaBase& t, std::string_view text) {
  auto form = std::make_unique<TValueForm>();
  TZText z(text);
  const char* base = z.begin();
  const char* p = base;
  SkipBlanks(p);
  for (;;) {
    TTermForm term;
    if (!ReadTerm(t, base, p, term)) return form;
    const bool plainWord =
        term.kind == TTermForm::kWord && !term.parenAfter && !term.endsWithNo && !term.hashAfter;
    form->terms.push_back(std::move(term));
    SkipBlanks(p);
    if (form->terms.size() == 1 && plainWord && !(*p == '&' && p[1] != '&') && !sjis::IsOperator(*p))
      form->singleWord = true;
    if (*p == '&' && p[1] != '&') {
      ++p;
      SkipBlanks(p);
      if (*p == '\r' || *p == '\n') return form;  // a line break: its row is read when it runs
      continue;
    }
    if (sjis::IsOperator(*p)) {
      form->restAt = static_cast<uint32_t>(p - base);
      ReadTokens(t, p, p, true, form->rest);
      MakeArith(form->rest, true);
      form->arith = form->terms.size() == 1 && ArithOperand(form->terms[0]) && form->rest.arith;
    }
    return form;
  }
}

std::unique_ptr<TExprForm> ReadExprForm(TTamaBase& t, std::string_view text) { return ReadExpr(t, text, false); }

}  // namespace forms

}  // namespace tama
