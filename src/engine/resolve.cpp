// Reading tokens into their resolved form, and keeping the forms with the
// texts.
#include "engine/resolve.h"

#include <cstring>

#include "engine/flow.h"
#include "engine/forms.h"
#include "engine/resolved_text.h"
#include "engine/tama.h"
#include "engine/ztext.h"
#include "frontend/normalize.h"
#include "frontend/scanner.h"
#include "support/number.h"

namespace tama {

TAssignForm::TAssignForm() = default;
TAssignForm::~TAssignForm() = default;
TToken::TToken() = default;
TToken::TToken(TToken&&) noexcept = default;
TToken& TToken::operator=(TToken&&) noexcept = default;
TToken::~TToken() = default;

TConditionShape::TConditionShape() = default;
TConditionShape::TConditionShape(TConditionShape&&) noexcept = default;
TConditionShape& TConditionShape::operator=(TConditionShape&&) noexcept = default;
TConditionShape::~TConditionShape() = default;

// The four offset tables are made with calloc by TableOf, so they are released with free.
TResolvedText::~TResolvedText() {
  std::free(tokenAt);
  std::free(blockAt);
  std::free(conditionAt);
  std::free(branchAt);
}

// The cache is created on first use. The static_cast relies on the cache of a text being the
// TResolvedText made here.
TResolvedText& ResolvedOf(const TText& text) {
  if (!text.cache) text.cache = std::make_unique<TResolvedText>();
  return static_cast<TResolvedText&>(*text.cache);
}

namespace resolve {

using frontend::EndsWithChar;
using frontend::ReadWord;
using frontend::SkipBlanks;
using frontend::SkipSpaces;

// Caches stay on when TAMAKAZU_NO_CACHE is unset, empty or "0". Any other value turns them off.
bool CachesWanted() {
  const char* v = std::getenv("TAMAKAZU_NO_CACHE");
  return !(v && *v && std::strcmp(v, "0") != 0);
}

namespace {

// もし and the loop words read their block themselves: they run at once.
bool StartsConstruct(std::string_view item) {
  // Items of up to 64 bytes are folded into a stack buffer, and longer ones into a heap string. もし
  // is compared unfolded, while the loop words are compared folded.
  char buf[64];
  std::string big;
  std::string_view folded;
  if (item.size() <= sizeof buf) {
    folded = FoldOkurigana(item, buf, sizeof buf);
  } else {
    big = FoldOkurigana(item);
    folded = big;
  }
  return item == "もし" || folded == "繰返" || folded == "反復" || folded == "ループ";
}

// What the executor does with an item, from the item and the byte after the
// blanks that follow it.
TItemAct Classify(std::string_view item, bool isWord, const char* after) {
  // The order of the checks decides the act. A following "=" or a single "&" beats any particle,
  // so "Aの = 1" is an assignment. "&&" is not a join. kParen applies only to words, so a
  // parenthesised item before "(" is pushed.
  if (*after == '=') return TItemAct::kAssignEq;
  if (*after == '&' && after[1] != '&') return TItemAct::kJoin;
  if (EndsWithChar(item, kw::kNo)) return TItemAct::kNo;
  if (EndsWithChar(item, kw::kHa)) return TItemAct::kAssignHa;
  if (EndsWithChar(item, kw::kKai)) return TItemAct::kTimes;
  if (EndsWithChar(item, kw::kNoToki)) return TItemAct::kCase;
  if (EndsWithChar(item, kw::kTe)) return TItemAct::kTe;
  if (StartsConstruct(item)) return TItemAct::kConstruct;
  if (isWord && *after == '(') return TItemAct::kParen;
  return TItemAct::kPush;
}

// This is declared ahead because ReadElement and ReadToken both call it before its definition.
void ReadAssignment(const TTamaBase& tc, const char* q, TToken& tok);

// The element item that takes the word w pushed before it ("A#i", "A#i#j"
// and its particle), as the executor reads it at q: kept with the word's
// token when it reads without fail.
void ReadElement(const TTamaBase& tc, const char* base, const char* q, std::string_view w, TToken& tok) {
  // Each index is either a parenthesised text or a word after "#". For example, "A#i#jは" read
  // after the word "A" gives the item "A#i#jは".
  auto el = std::make_unique<TToken>();
  el->kind = TToken::kItem;
  std::string item(w);
  try {
    auto index = [&]() -> std::string_view {
      ++q;
      const char* s = q;
      if (*q != '(') return ReadWord(q);
      frontend::ReadParenthesised(q);
      return std::string_view(s, q - s);
    };
    item += '#';
    item += index();
    SkipSpaces(q);
    if (*q == '#') {
      item += '#';
      item += index();
    }
  } catch (const frontend::TScanError&) {
    // On a scan error, tok.element stays null, and the executor reads the element when it runs.
    return;
  }
  if (*q && !sjis::IsDelimiter(*q)) item += ReadWord(q);
  el->item = std::move(item);
  el->end = static_cast<uint32_t>(q - base);
  SkipBlanks(q);
  el->after = static_cast<uint32_t>(q - base);
  // isWord is false here, so an element is never classified as kParen.
  el->act = Classify(el->item, false, q);
  el->construct = StartsConstruct(el->item);
  ReadAssignment(tc, q, *el);
  tok.element = std::move(el);
}

}  // namespace

void ReadToken(const TTamaBase& tc, const char* base, const char* p, TToken& tok) {
  TTamaBase& t = const_cast<TTamaBase&>(tc);  // reading a literal without "{…}" changes nothing
  auto off = [&](const char* q) { return static_cast<uint32_t>(q - base); };
  // Each early return below leaves the token as kDynamicItem, so the executor reads that position
  // itself each time it runs.
  tok.kind = TToken::kDynamicItem;
  tok.end = off(p);
  tok.isWord = false;
  tok.hasInfo = false;
  tok.item.clear();
  const char c = *p;
  const char* q = p;
  switch (c) {
    case 0:
      tok.kind = TToken::kEnd;
      return;
    case '\r':
    case '\n':
      tok.kind = TToken::kLineBreak;
      // A comma directly before the line break marks the sentence as going on to the next line.
      tok.continued = p[-1] == ',';
      tok.row = frontend::ReadLineNumber(q);
      tok.end = off(q);
      return;
    case '*':
      while (*q && *q != '\r') ++q;
      tok.kind = TToken::kLabelLine;
      tok.end = off(q);
      return;
    case ';':
      tok.kind = TToken::kSemicolon;
      tok.end = off(q + 1);
      return;
    case '?':
      // The end stays at the "?" itself.
      tok.kind = TToken::kQuick;
      return;
    case '#':
      return;  // an element: it takes the item pushed before it
    case '"':
    case '`': {
      std::string_view lit;
      try {
        lit = frontend::ReadLiteral(q);
      } catch (const frontend::TScanError&) {
        return;
      }
      // Literals that PlainLiteral rejects, and literals followed by "&", stay dynamic because
      // their value depends on the run.
      if (!PlainLiteral(lit)) return;
      SkipSpaces(q);
      if (*q == '&') return;  // a chain of values joined with "&"
      std::string value = t.ExpandLiteral(lit);
      tok.item = frontend::QuoteValue(value);
      tok.info.kind = TItemInfo::kValue;
      // argLen is the length of the quoted text. That lets the info be trusted only while the
      // item's text still holds the whole literal, before the particle appended below.
      tok.info.argLen = static_cast<uint32_t>(tok.item.size());
      tok.info.value.text = std::move(value);
      tok.info.value.tag = kTagString;
      tok.hasInfo = true;
      tok.item += ReadWord(q);
      break;
    }
    case '$':
    case '+':
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      std::string number = frontend::ReadNumber(q);
      const char* r = q;
      SkipSpaces(r);
      // When an operator follows a number, the whole expression is read at run time, so the token
      // stays dynamic.
      if (sjis::IsOperator(*r)) return;  // numbers computed with operators: read when they run
      q = r;
      tok.item = number;
      // Only a number that passes IsPlainDecimal and has no leading "+" carries its value as info.
      // Other numbers are items with text only.
      if (!number.empty() && number[0] != '+' && IsPlainDecimal(number)) {
        tok.info.kind = TItemInfo::kValue;
        tok.info.argLen = static_cast<uint32_t>(number.size());
        tok.info.value.text = std::move(number);
        tok.info.value.tag = kTagNumber;
        tok.hasInfo = true;
      }
      if (*q != '\r' && *q != '\n' && *q != ',' && *q != ';' && *q != '\xA4') tok.item += ReadWord(q);
      break;
    }
    case '(': {
      // the item is the text between the parentheses, with its particle
      try {
        tok.item.assign(frontend::ReadParenthesised(q));
      } catch (const frontend::TScanError&) {
        return;
      }
      // The parenthesised text is compiled into a value form only when caches are on. Without
      // caches, the item carries just its text.
      if (t.cachesOn) {
        tok.itemForm = forms::ReadValueForm(t, tok.item);
        tok.info.kind = TItemInfo::kForm;
        tok.info.argLen = static_cast<uint32_t>(tok.item.size());
        tok.info.form = tok.itemForm.get();
        tok.hasInfo = true;
      }
      tok.item += ReadWord(q);
      break;
    }
    default: {
      std::string_view w = ReadWord(q);
      if (w.empty()) return;  // no token starts here: the executor reports it
      tok.item.assign(w);
      tok.isWord = true;
      tok.info.kind = TItemInfo::kWord;
      tok.hasInfo = true;
      // The element is read only with caches on. q still points at the "#".
      if (*q == '#' && t.cachesOn) ReadElement(t, base, q, w, tok);
      break;
    }
  }
  // This is the common tail for every fully read item. end falls after the particle, after falls
  // past the blanks, and the act is decided from the byte at after.
  tok.kind = TToken::kItem;
  tok.end = off(q);
  SkipBlanks(q);
  tok.after = off(q);
  tok.act = Classify(tok.item, tok.isWord, q);
  tok.construct = StartsConstruct(tok.item);
  // Without caches, no assignment, count or case form is read ahead of time.
  if (!t.cachesOn) return;
  ReadAssignment(t, q, tok);
}

namespace {

// What the act of an item reads from the text after it (q: after the blanks
// that follow the item), read once.
void ReadAssignment(const TTamaBase& tc, const char* q, TToken& tok) {
  // For "A = 3 + 4;" the target is "A" and the value text is "3 + 4". For "Aは 3" the は is cut from
  // the target instead of skipping "=". If no sentence end is found, no form is kept and the
  // executor reads the assignment when it runs.
  TTamaBase& t = const_cast<TTamaBase&>(tc);  // reading forms changes nothing
  switch (tok.act) {
    case TItemAct::kAssignEq:
    case TItemAct::kAssignHa: {
      std::string_view target = tok.item;
      if (tok.act == TItemAct::kAssignEq) {
        ++q;
      } else {
        target.remove_suffix(kw::kHa.size());
      }
      SkipBlanks(q);
      const char* end;
      if (!ScanSentenceEnd(q, end)) break;
      auto form = std::make_unique<TAssignForm>();
      const std::string_view value(q, end - q);
      form->length = static_cast<uint32_t>(value.size());
      form->value = forms::ReadValueForm(t, value);
      form->trimmed = forms::ReadValueForm(t, TrimControl(value));
      form->key = forms::ReadValueForm(t, target);
      // hash > 0 means a "#" at the very start does not make an element target. For "A#i#jは", the
      // indexes "i" and "j" are read with the final は removed.
      if (const size_t hash = target.find('#'); hash != std::string_view::npos && hash > 0) {
        // the indexes as the assignment cuts them (a parenthesised text or a
        // word, without a final は)
        TZText z(target.substr(hash + 1));
        const char* r = z.begin();
        bool ok = true;
        auto index = [&]() {
          const char* s = r;
          if (*r == '(') {
            try {
              frontend::ReadParenthesised(r);
            } catch (const frontend::TScanError&) {
              ok = false;
            }
          } else {
            ReadWord(r);
          }
          std::string_view text(s, r - s);
          if (EndsWithChar(text, kw::kHa)) text.remove_suffix(kw::kHa.size());
          return forms::ReadValueForm(t, text);
        };
        form->index1 = index();
        SkipSpaces(r);
        if (ok && *r == '#') {
          ++r;
          form->index2 = index();
        }
        // A scan error in a parenthesised index leaves element false, even though index1 has been
        // formed.
        form->element = ok;
      }
      {
        const char* r = q;
        // "A = A & B" sets selfJoin: the value begins with the target's name, then a single "&"
        // before the sentence end.
        form->selfJoin = ReadWord(r) == target;
        SkipBlanks(r);
        form->selfJoin = form->selfJoin && *r == '&' && r[1] != '&' && r < end;
      }
      tok.assign = std::move(form);
      break;
    }
    case TItemAct::kTimes:
      // The count text is the item without 回, so "3回" reads "3".
      tok.valueForm = forms::ReadValueForm(t, std::string_view(tok.item).substr(0, tok.item.size() - kw::kKai.size()));
      break;
    case TItemAct::kCase: {
      // The label is the item without の時, with 以上 or 以下 then cut. For example, "10以上の時" reads
      // "10".
      std::string_view label = std::string_view(tok.item).substr(0, tok.item.size() - kw::kNoToki.size());
      static constexpr std::string_view kIjou = "以上", kIka = "以下";
      if (EndsWithChar(label, kIjou))
        label.remove_suffix(kIjou.size());
      else if (EndsWithChar(label, kIka))
        label.remove_suffix(kIka.size());
      tok.valueForm = forms::ReadValueForm(t, label);
      break;
    }
    default:
      break;
  }
}

}  // namespace

TItemAct ClassifyItem(std::string_view item, bool isWord, const char* after) { return Classify(item, isWord, after); }

// A missing cache or table, or a 0 entry, means nothing was kept. Entries are 1 + the index.
const TBlockShape* FindBlock(const TText& text, const char* p) {
  if (!text.cache) return nullptr;
  TResolvedText& cache = ResolvedOf(text);
  if (!cache.blockAt) return nullptr;
  const uint32_t i = cache.blockAt[OffsetOf(text, p)];
  return i ? &cache.blocks[i - 1] : nullptr;
}

void KeepBlock(const TText& text, const char* p, TBlockShape shape) {
  TResolvedText& cache = ResolvedOf(text);
  uint32_t& i = TableOf(cache.blockAt, text)[OffsetOf(text, p)];
  // The first shape kept for a position stays, and later shapes for that position are dropped.
  if (i) return;  // kept already
  cache.blocks.push_back(std::move(shape));
  i = static_cast<uint32_t>(cache.blocks.size());
}

const TBranchShape* FindBranch(TTamaBase& t, const TText& text, const char* p, bool checkKeyword) {
  if (!text.cache) return nullptr;
  TResolvedText& cache = ResolvedOf(text);
  if (!cache.branchAt) return nullptr;
  const uint32_t i = cache.branchAt[OffsetOf(text, p)];
  if (!i) return nullptr;
  const TBranchShape& b = cache.branches[i - 1];
  // A branch is used only if it was kept in the current word-table generation with the same way of
  // reading. A stale entry stays until KeepBranch overwrites it.
  return b.generation == t.words.Generation() && b.checkKeyword == checkKeyword ? &b : nullptr;
}

void KeepBranch(const TText& text, const char* p, TBranchShape shape) {
  TResolvedText& cache = ResolvedOf(text);
  uint32_t& i = TableOf(cache.branchAt, text)[OffsetOf(text, p)];
  if (i) {
    // A kept branch is replaced in place, so the position's index stays the same.
    cache.branches[i - 1] = std::move(shape);
    return;
  }
  cache.branches.push_back(std::move(shape));
  i = static_cast<uint32_t>(cache.branches.size());
}

TConditionShape* FindCondition(TTamaBase& t, const TText& text, const char* p) {
  if (!text.cache) return nullptr;
  TResolvedText& cache = ResolvedOf(text);
  if (!cache.conditionAt) return nullptr;
  const uint32_t i = cache.conditionAt[OffsetOf(text, p)];
  if (!i || cache.conditions[i - 1].generation != t.words.Generation()) return nullptr;
  return &cache.conditions[i - 1];
}

// The slot for a position is reused. The generation, end and expression are renewed, and form is
// reset so the expression is compiled again. crossesLine and row are not touched here.
TConditionShape& KeepCondition(TTamaBase& t, const TText& text, const char* p, uint32_t end, std::string expression) {
  TResolvedText& cache = ResolvedOf(text);
  uint32_t& i = TableOf(cache.conditionAt, text)[OffsetOf(text, p)];
  if (!i) {
    cache.conditions.emplace_back();
    i = static_cast<uint32_t>(cache.conditions.size());
  }
  TConditionShape& c = cache.conditions[i - 1];
  c.generation = t.words.Generation();
  c.end = end;
  c.expression = std::move(expression);
  c.form.reset();
  return c;
}

// A token is read only the first time its position is asked for. The deque keeps earlier tokens in
// place as new ones are added, so returned references stay valid.
const TToken& KeptToken(const TTamaBase& t, const TText& text, const char* p) {
  TResolvedText& r = ResolvedOf(text);
  uint32_t& at = TableOf(r.tokenAt, text)[OffsetOf(text, p)];
  if (at) return r.tokens[at - 1];
  TToken& tok = r.tokens.emplace_back();
  ReadToken(t, text.begin(), p, tok);
  at = static_cast<uint32_t>(r.tokens.size());
  return tok;
}

}  // namespace resolve

}  // namespace tama
