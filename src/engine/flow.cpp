// Conditions (もし, "?", 条件分岐), loops (繰り返す, 反復, ループ), leaving and
// continuing them, jumps and subroutines, included files and program texts
// run from values, and the end of the run.
#include "engine/flow.h"
#include "engine/source_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/files_state.h"
#include "engine/plan.h"
#include "engine/runstop.h"
#include "engine/tama.h"
#include "engine/ztext.h"
#include "frontend/normalize.h"
#include "frontend/scanner.h"
#include "sjis/convert.h"
#include "sjis/sjis.h"
#include "support/lines.h"
#include "support/number.h"
#include "support/path.h"

namespace tama {

using frontend::EndsWithChar;
using frontend::ReadWord;
using frontend::SkipBlanks;

namespace {

// Selector value meaning that no case is to match: CaseBranch skips every label while it is set,
// and a match puts it back.
constexpr const char kNoCase[] = "~未定義";
// Cap on the program texts kept in sourceTexts; 取り込む beyond it raises a range error.
constexpr size_t kMaxSourceTexts = 50;

inline bool StartsWith(const char* p, std::string_view s) {
  // The first-character test rejects most positions before strncmp; an empty pattern never
  // matches.
  return !s.empty() && *p == s[0] && std::strncmp(p, s.data(), s.size()) == 0;
}
inline bool StartsWith(std::string_view text, std::string_view s) {
  return text.size() >= s.size() && text.substr(0, s.size()) == s;
}

// A number of a condition counts as true when it is not 0 once truncated.
inline bool NonZero(long double x) { return std::trunc(x) != 0; }

[[noreturn]] void RaiseUndefinedLabel(TTamaBase& t, std::string_view name) {
  t.Raise("未定義のラベル\"" + std::string(name) + "\"に、ジャンプしようとしました。");
}

// Pushes the frame of a block and moves the cursor to the start of its body;
// the frame's exit position tells where the construct ends.
void RunBlock(TTamaBase& t, TRunControl&& f) {
  // The body is taken out before f is moved into the frame stack, since f's members may be moved
  // away.
  TTextRef body = f.body;
  t.frames.PushFrame(std::move(f));
  t.Jump({body, body->begin()});
}

// A bound of 繰り返す: a decimal number (blanks around it allowed) that fits
// a signed 32-bit integer once truncated.
bool ReadBound(std::string_view text, int32_t& out) {
  text = TrimControl(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The number must cover the whole trimmed text, so "10回" fails while " +12 " gives 12.
  if (text.empty() || DecimalPrefixLength(text, NumberSyntax::kValue) != text.size()) return false;
  long double v;
  try {
    v = DecimalToNumber(text);
  } catch (const TNumError&) {
    return false;
  }
  // Truncation goes toward zero, so "-3.7" gives -3.
  v = std::trunc(negative ? -v : v);
  // The negated test also rejects NaN; the range is checked after truncation.
  if (!(v >= -2147483648.0L && v <= 2147483647.0L)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The lines of a text (CR LF, CR or LF); a final line break adds no line.
std::shared_ptr<std::vector<std::string>> SplitLines(std::string_view v) {
  auto lines = std::make_shared<std::vector<std::string>>();
  support::ForEachLine(v, [&](std::string_view line) { lines->emplace_back(line); });
  return lines;
}

// ---- files of 取り込む ----

// Normalises a program text for a nested run; an unbalanced literal or brace
// is a run-time error.
TTextRef NormalizedText(TTamaBase& t, std::string text) {
  try {
    // NormalizeSource rewrites the text in place; its error becomes a run-time error through
    // Raise.
    frontend::NormalizeSource(text);
  } catch (const frontend::TNormalizeError& e) {
    t.Raise(e.what());
  }
  return MakeText(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers shared with the executor and the assignment

const char* FindLabelLine(std::string_view text, std::string_view name) {
  // A label line is "*name" with only blanks before it on its line, or after ':' or a tab,
  // followed by the end of the text or a line break. Double-byte characters are stepped over whole
  // so a trail byte is never taken for '*' or a quote, and literals are skipped so a "*name"
  // inside a string never counts.
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end;) {
    const char c = *p;
    if (sjis::IsLead(c) && p + 1 < end) {
      p += 2;
      continue;
    }
    if (c == '"' || c == '`') {
      // literals are passed over whole (the text is zero-terminated)
      const char* q = p;
      try {
        frontend::ReadLiteral(q, end - 1);
      } catch (const frontend::TScanError&) {
        q = p;  // an unclosed quote is passed over as a character
      }
      // If ReadLiteral didn't move q, one byte is skipped so the scan always advances.
      p = q > p ? q : p + 1;
      continue;
    }
    if (c == '*' && static_cast<size_t>(end - p - 1) >= name.size() &&
        std::string_view(p + 1, name.size()) == name) {
      const char* after = p + 1 + name.size();
      bool endOk = after == end || *after == '\r' || *after == '\n';
      // Walks back over spaces and tabs to the character that must open the label's line.
      const char* b = p - 1;
      while (b >= begin && (*b == ' ' || *b == '\t')) --b;
      bool startOk = b < begin || *b == '\t' || *b == '\n' || *b == '\r' || *b == ':';
      // An empty name would match any lone '*' at a line end, so it is refused.
      if (startOk && endOk && !name.empty()) return p;
    }
    ++p;
  }
  return nullptr;
}

std::string RewriteCondition(TTamaBase& t, std::string_view condition) {
  static constexpr std::string_view kKatsu = "かつ", kMataha = "または", kGa = "が", kIjou = "以上",
                                    kIka = "以下", kHitoshii = "と等しい";
  // Rewrites the phrase form of a condition as an expression. For example, "xが 3と等しい かつ yが 2以下"
  // splits into the phrases "xが", "3と等しい", "かつ", "yが" and "2以下", which give "x=3", " && ", "y<=2",
  // so the result is "x=3 && y<=2". "かつ" and "または" only count at the start of a phrase.
  TZText z(condition);
  const char* p = z.begin();
  // a phrase: up to a space, "," or 0xA4, or up to the end of a literal or a
  // parenthesised group met inside it
  auto next = [&]() -> std::string_view {
    SkipBlanks(p);
    const char* s = p;
    while (*p && *p != ' ' && *p != ',' && *p != '\xA4') {
      if (*p == '"' || *p == '`') {
        try {
          frontend::ReadLiteral(p);
        } catch (const frontend::TScanError& e) {
          t.Raise(std::string("条件分岐で文字列の取得に失敗。") + e.what());
        }
        // A literal or parenthesised group ends the phrase right after it, even when no blank
        // follows.
        break;
      }
      if (*p == '(') {
        try {
          frontend::ReadParenthesised(p);
        } catch (const frontend::TScanError& e) {
          t.Raise(std::string("条件分岐で括弧の取得に失敗。") + e.what());
        }
        break;
      }
      p += sjis::CharLenZ(p);
    }
    return std::string_view(s, p - s);
  };
  std::string out;
  out.reserve(condition.size() + 8);
  while (true) {
    std::string_view phrase = next();
    if (phrase.empty()) break;
    if (StartsWith(phrase, kKatsu)) {
      out += " && ";
      out += phrase.substr(kKatsu.size());
    } else if (StartsWith(phrase, kMataha)) {
      out += " || ";
      out += phrase.substr(kMataha.size());
    } else if (EndsWithChar(phrase, kGa)) {
      std::string_view subject = phrase.substr(0, phrase.size() - kGa.size());
      // The phrase after one ending in "が" is its object: "以上" gives >=, "以下" gives <=, and
      // anything else gives =.
      std::string_view object = next();
      out += subject;
      if (EndsWithChar(object, kIjou)) {
        out += ">=";
        out += object.substr(0, object.size() - kIjou.size());
      } else if (EndsWithChar(object, kIka)) {
        out += "<=";
        out += object.substr(0, object.size() - kIka.size());
      } else {
        if (EndsWithChar(object, kHitoshii)) object.remove_suffix(kHitoshii.size());
        out += '=';
        out += object;
      }
    } else {
      // Any other phrase is copied unchanged; phrases are joined with no blank between them, so "a
      // + b" becomes "a+b".
      out += phrase;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Constructs the executor starts itself

void TTamaBase::Branch(bool checkKeyword) {
  // Runs with conditionResult already set (1 for true, 0 for false). It always reads the then-part
  // and an optional else-part, so the cursor ends past the whole construct, and then starts only
  // the chosen block.
  const char*& p = cur;
  SkipBlanks(p);
  if (*p == '\r' || *p == '\n') {
    // The keyword may stand at the start of the next line.
    LineBreakStep(p, false);
    SkipBlanks(p);
  }
  TRunControl thenBlock, elseBlock;
  bool hasThen = false, hasElse = false;
  bool readThen = true;
  if (checkKeyword) {
    // With checkKeyword the then-part is read only after its keyword; without it, the next block
    // is always read as the then-part.
    readThen = StartsWith(p, ControlName(cwNara)) || StartsWith(p, ControlName(cwNaraba));
    if (readThen) {
      ReadWord(p);
      SkipBlanks(p);
    }
  }
  if (readThen) {
    thenBlock.kind = fkIf;
    ReadBlock(thenBlock, p);
    hasThen = true;
    SkipBlanks(p);
    // An optional ';' and any number of line breaks may separate the then-part from the
    // else-keyword.
    if (*p == ';') {
      ++p;
      SkipBlanks(p);
    }
    while (*p == '\r' || *p == '\n') {
      LineBreakStep(p, false);
      SkipBlanks(p);
    }
  }
  if (StartsWith(p, ControlName(cwChigaeba)) || StartsWith(p, ControlName(cwDenakereba))) {
    ReadWord(p);
    SkipBlanks(p);
    // A もし directly after the else-keyword is refused; nesting needs parentheses.
    if (StartsWith(p, ControlName(cwMoshi))) Raise("もしを多重構造にするときは、()で範囲を括ってください。");
    elseBlock.kind = fkElse;
    ReadBlock(elseBlock, p);
    hasElse = true;
  }
  TRunControl* chosen = nullptr;
  // Any other value, such as -1, chooses neither block.
  if (conditionResult == 1 && hasThen) chosen = &thenBlock;
  if (conditionResult == 0 && hasElse) chosen = &elseBlock;
  if (!chosen) return;
  // The exit is the position after both parts, so finishing the then-block also skips the
  // else-part.
  chosen->exit = Here();
  // Reset to -1 so that a Branch without a fresh condition runs nothing.
  conditionResult = -1;
  RunBlock(*this, std::move(*chosen));
}

void TTamaBase::QuickCondition(const std::string& condition, const char*& p) {
  // an item that names a value stands for that value, never for program text
  TValue value;
  std::string text = ResolveValue(condition, value) ? std::move(value).ItemForm() : condition;
  std::string result = EvaluateExpression(text);
  // Unlike もし, which needs a result that reads as 1, any number that is non-zero once truncated
  // counts as true here: "0.5" is false and "-2" is true.
  conditionResult = NonZero(TextToNumber(result)) ? 1 : 0;
  SkipBlanks(p);
  if (*p == '\r' || *p == '\n') {
    LineBreakStep(p, false);
    SkipBlanks(p);
  }
  // Without any of these keywords, Branch reads the next block as the then-part.
  bool keyword = StartsWith(p, ControlName(cwNaraba)) || StartsWith(p, ControlName(cwChigaeba)) ||
                 StartsWith(p, ControlName(cwNara)) || StartsWith(p, ControlName(cwDenakereba));
  Branch(keyword);
}

void TTamaBase::CaseBranch(std::string_view labelIn, const char*& p) {
  static constexpr std::string_view kOther = "その他", kIjou = "以上", kIka = "以下";
  const std::string label(labelIn);
  TRunControl f;
  f.kind = fkCase;
  // The block is always read and the cursor moved past it first, so a label that doesn't match
  // just carries on after its block.
  ReadBlock(f, p);
  Jump(f.exit);
  if (caseSelector == kNoCase) return;
  bool match;
  if (label == kOther) {
    match = true;
  } else if (EndsWithChar(label, kIjou)) {
    // A label "10以上" matches when 10 <= selector, for example with a selector of 12; "以下" compares
    // the other way.
    match = TextToNumber(EvaluateText(std::string_view(label).substr(0, label.size() - kIjou.size()))) <=
            TextToNumber(caseSelector);
  } else if (EndsWithChar(label, kIka)) {
    match = TextToNumber(EvaluateText(std::string_view(label).substr(0, label.size() - kIka.size()))) >=
            TextToNumber(caseSelector);
  } else {
    // Other labels are compared with the selector as text, not as numbers.
    match = EvaluateText(label) == caseSelector;
  }
  if (!match) return;
  // Clearing the selector makes every later label fail, so only the first match runs, even ahead
  // of その他.
  caseSelector = kNoCase;
  RunBlock(*this, std::move(f));
}

void TTamaBase::JumpToLabel(std::string_view name) {
  THashNode* label = words.Find(name, false);
  if (!label || label->Kind != wkLabel || !label->Link) RaiseUndefinedLabel(*this, name);
  // programFileName is switched to the label's Tag before the jump.
  programFileName = label->Tag;
  Jump(label->Link);
}

// ---------------------------------------------------------------------------
// The commands

namespace flow {

void Moshi(TTamaBase& t, int) {
  const char*& p = t.cur;
  // A null cursor means nothing is running, and the command does nothing.
  if (!p) return;
  const std::string& naraba = t.ControlName(TTamaBase::cwNaraba);
  const std::string& nara = t.ControlName(TTamaBase::cwNara);
  const std::string& denakereba = t.ControlName(TTamaBase::cwDenakereba);
  auto atTerminator = [&](const char* q) {
    return StartsWith(q, naraba) || StartsWith(q, nara) || StartsWith(q, "違えば") || StartsWith(q, denakereba);
  };
  SkipBlanks(p);
  // a condition read before at this position ends at the same place
  const TText* text = t.cachesOn && t.curText && t.curText->contains(p) ? t.curText.get() : nullptr;
  if (text) {
    if (TConditionShape* shape = plan::FindCondition(t, *text, p)) {
      // The cached shape gives the end of the condition and, for one that crossed a line, the row
      // reached after it.
      p = text->begin() + shape->end;
      if (shape->crossesLine) t.currentRow = shape->row;
      std::string result;
      // When EvaluateCondition can't produce the result, the rewritten expression is evaluated
      // instead.
      if (!plan::EvaluateCondition(t, *text, *shape, result)) result = t.EvaluateExpression(shape->expression);
      // Only a result that reads as the integer 1 is true; "2" counts as false.
      t.conditionResult = ReadInteger(result, 0) == 1 ? 1 : 0;
      t.Branch(true);
      return;
    }
  }
  const char* start = p;
  const char* end = nullptr;  // the end of the condition text
  const char* q = p;
  bool crossesLine = false;
  while (true) {
    // Reaching the end of the text without a terminator is an error.
    if (*q == 0) t.Raise("条件分岐の終端文字を認識できませんでした。");
    if (atTerminator(q)) {
      if (!end) end = q;
      break;
    }
    if (*q == '"' || *q == '`') {
      // Literals are skipped whole, so a terminator word inside quotes doesn't end the condition.
      t.ReadLiteralChecked(q);
      continue;
    }
    if (*q == '\r' || *q == '\n') {
      // the terminator may stand at the start of the next line; the
      // condition itself ends with its line
      end = q;
      t.LineBreakStep(q, false);
      crossesLine = true;
      SkipBlanks(q);
      if (!atTerminator(q)) t.Raise("条件分岐の終端文字を認識できませんでした。");
      break;
    }
    q += sjis::CharLenZ(q);
  }
  const std::string condition(start, end);
  // The cursor stops at the terminator itself, which Branch then reads as its keyword.
  p = q;
  std::string expression = RewriteCondition(t, condition);
  if (text) {
    // The shape keeps the end offset and the row now reached, so a later visit skips both the scan
    // and the line break.
    TConditionShape& shape =
        plan::KeepCondition(t, *text, start, static_cast<uint32_t>(q - text->begin()), expression);
    shape.crossesLine = crossesLine;
    shape.row = t.currentRow;
  }
  std::string result = t.EvaluateExpression(expression);
  t.conditionResult = ReadInteger(result, 0) == 1 ? 1 : 0;
  t.Branch(true);
}

void Naraba(TTamaBase&, int) {}

void Nara(TTamaBase& t, int) { t.Raise("条件文は、「もし～ならば」と対で使わなければなりません。"); }

// Stores the selector that the labelled blocks after it compare against.
void JoukenBunki(TTamaBase& t, int) { t.caseSelector = t.PopArgValue(); }

void Kurikaesu(TTamaBase& t, int) {
  static constexpr const char* kFiled = "繰返";
  // Arguments are popped in reverse order: the upper bound, then the lower bound, then the
  // counter's name.
  const std::string toText = t.PopArgValue();
  const std::string fromText = t.PopArgValue();
  int32_t to = 0, from = 0;
  if (!ReadBound(toText, to) || !ReadBound(fromText, from))
    t.Raise(std::string("\"") + kFiled + "\"には、数値を指定してください。");
  const std::string name = t.PopArgText();
  THashNodeRef var = t.words.FindRef(name, false);
  if (!var) {
    // An unknown counter name is created as a numeric variable.
    var = std::make_shared<THashNode>(name, false, t.Here(), wkVariable, 0, kTagNumber, "", "");
    t.AddWord(var);
  } else if (var->Kind != wkVariable) {
    t.Raise(std::string("\"") + kFiled + "\"の実行回数カウンターには、変数を指定してください。");
  }
  SkipBlanks(t.cur);
  TRunControl f;
  f.kind = fkRepeat;
  t.ReadBlock(f, t.cur);
  // An empty range such as 5 to 3 skips the block; equal bounds still run it.
  if (to < from) return;
  // reading the block may have run a pending sentence that changed the word
  if (var->Kind != wkVariable)
    t.Raise(std::string("\"") + kFiled + "\"の実行回数カウンターには、変数を指定してください。");
  // The counter variable starts at the lower bound, and the frame keeps the counter and the limit
  // for later passes.
  var->SetValue(FormatInteger(from));
  f.counter = from;
  f.limit = to;
  f.var = std::move(var);
  RunBlock(t, std::move(f));
}

void Hanpuku(TTamaBase& t, int) {
  const std::string arg = t.PopArgText();
  std::string text;
  // The lines come from a hash's keys, from a known word's value, or else from the evaluated
  // argument.
  if (const THashNode* w = t.words.Find(arg, false))
    text = w->Kind == wkHash ? (w->Dict ? w->Dict->KeysText() : std::string()) : w->Value();
  else
    text = t.EvaluateText(arg);
  TRunControl f;
  f.kind = fkIterate;
  t.ReadBlock(f, t.cur);
  auto lines = SplitLines(text);
  // An empty text gives no lines, and the block is skipped.
  if (lines->empty()) return;
  f.counter = 1;
  // Before the block runs, the first line becomes the result and the Kaisu word is set to "1".
  t.SetResult((*lines)[0], kTagString);
  f.list = std::move(lines);
  THashNode& kaisu = t.Kaisu();
  kaisu.SetValue("1");
  kaisu.Tag = kTagNumber;
  RunBlock(t, std::move(f));
}

void Loop(TTamaBase& t, int) {
  const std::string text = frontend::FoldText(t.PopArgText());
  TRunControl f;
  f.kind = fkLoop;
  t.ReadBlock(f, t.cur);
  // An empty argument or an empty backquoted literal gives no loop.
  if (text.empty() || text == "``") return;
  std::string condition = frontend::UnquoteValue(text);
  // The condition is tested before the first pass, so a false one skips the block.
  if (!NonZero(TextToNumber(t.EvaluateExpression(condition)))) return;
  f.limit = -1;
  f.counter = 1;
  f.condition = std::move(condition);
  t.Kaisu().SetValue("1");
  RunBlock(t, std::move(f));
}

namespace {
bool IsConditionFrame(uint8_t kind) { return kind == fkIf || kind == fkElse || kind == fkCase; }
}  // namespace

void Nukeru(TTamaBase& t, int) {
  // Condition frames between the command and its construct are dropped first, so 抜ける inside a もし
  // leaves the loop around it.
  while (const TRunControl* top = t.frames.Top()) {
    if (!IsConditionFrame(top->kind)) break;
    t.frames.PopFrame();
  }
  TRunControl f;
  // With no frame left, the command does nothing.
  if (!t.frames.PopFrame(f)) return;
  switch (f.kind) {
    case fkRepeat:
    case fkTimes:
    case fkIterate:
    case fkLoop:
      t.Jump(f.exit);
      return;
    case fkCall:
    case fkEventCall:
      // Leaving a subroutine returns to its caller as 戻る does, restoring the file name and the
      // saved resume state.
      t.Jump(f.resume);
      t.programFileName = f.savedFileName;
      if (f.resumes) f.resumes->Install();
      return;
    default:
      return;
  }
}

void Tsuzukeru(TTamaBase& t, int) {
  TRunControl f;
  // Outside any construct, 続ける stops the cursor.
  if (!t.frames.PopFrame(f)) {
    t.StopCursor();
    return;
  }
  while (IsConditionFrame(f.kind) && t.frames.FrameCount() > 0) t.frames.PopFrame(f);
  t.programFileName = f.savedFileName;
  t.frames.PushFrame(std::move(f));
  t.CheckRunControl();
}

void Tobu(TTamaBase& t, int) {
  const std::string name = t.PopArgText();
  TRunControl f;
  // Frames are searched outward; those passed over are discarded, and the frame whose body holds
  // the label stays, with the jump landing inside it.
  while (t.frames.PopFrame(f)) {
    // A call frame or a frame with no body ends the search.
    if (f.kind == fkCall || f.kind == fkEventCall || !f.body) {
      // a jump never leaves a subroutine: its frame stays
      t.frames.PushFrame(std::move(f));
      t.JumpToLabel(name);
      return;
    }
    if (const char* at = FindLabelLine(f.body->view(), name)) {
      TTextRef body = f.body;
      t.frames.PushFrame(std::move(f));
      t.Jump({body, at});
      return;
    }
  }
  // Once every frame is gone, the label is looked up among the collected labels.
  t.JumpToLabel(name);
}

void Yobu(TTamaBase& t, int) {
  THashNodeRef label = t.PopWordArgRef(false);
  if (label->Kind != wkLabel || !label->Link) RaiseUndefinedLabel(t, label->Name);
  t.CallLabel(*label);
}

void Modoru(TTamaBase& t, int) {
  // At the top level, 戻る stops the run and clears the file name.
  if (t.frames.FrameCount() == 0) {
    t.StopCursor();
    t.programFileName.clear();
    return;
  }
  TRunControl f;
  // Frames down to the nearest call frame are discarded; if there is none, it is an error.
  while (t.frames.PopFrame(f)) {
    if (f.kind == fkCall || f.kind == fkEventCall) {
      t.Jump(f.resume);
      t.programFileName = f.savedFileName;
      if (f.resumes) f.resumes->Install();
      return;
    }
  }
  t.Raise("「戻る」べき場所がありません。");
}

void KansuuTeigi(TTamaBase& t, int) {
  // The pattern is popped first, then the label word.
  std::string pattern = frontend::FoldText(t.PopArgValue());
  THashNodeRef label = t.PopWordArgRef(false);
  label->SetPattern(std::move(pattern));
  std::string folded = FoldOkurigana(label->Name);
  if (folded != label->Name) {
    // the subroutine can be called with or without its okurigana
    auto copy = std::make_shared<THashNode>(folded, false, -1, "");
    copy->CopyFrom(*label);
    t.AddWord(std::move(copy));
  }
}

void HikisuuShutoku(TTamaBase& t, int) {
  std::string joined = t.callArgs.Text();
  // The stored arguments are cleared once read.
  t.callArgs.Clear();
  t.SetResultTagged(std::string(TrimControl(joined)), kTagString);
}

void Torikomu(TTamaBase& t, int) {
  // The name is resolved both before and after the packed lookup, so a name with no packed entry
  // resolves the same way both times.
  std::string name = ResolveFileName(t, TrimControl(t.PopArgValue()));
  if (std::string packed = ExtractPackedFile(t, name); !packed.empty()) name = std::move(packed);
  name = ResolveFileName(t, name);
  std::string text;
  switch (ReadSourceFile(support::NativePath(name), text)) {
    case TSourceRead::kOk:
      text = JoinLinesCrLf(text);
      break;
    case TSourceRead::kMissing:
      // Raise doesn't return, so the cases don't fall through.
      t.Raise("ファイル\"" + name + "\"が、ありません。");
    case TSourceRead::kNotSjis:
      t.Raise("Shift-JISで表せない文字があります。");
  }
  // The limit is checked before the new text is added, so at most 50 are kept.
  if (t.sourceTexts.size() >= kMaxSourceTexts) throw TNumError(NumFault::kRange);
  TTextRef source = NormalizedText(t, std::move(text));
  t.sourceTexts.push_back(source);
  // The file's labels are collected under its name before it runs.
  t.CollectLabels(source, name);
  {
    TTamaBase::TNested nested(t);
    t.programFileName = name;
    t.Jump({source, source->begin()});
    // The file runs to its end in a nested RunProgram while TNested is alive; UnwindIfStopped runs
    // after that scope closes.
    t.RunProgram();
  }
  UnwindIfStopped(t);
}

void Tamakazusuru(TTamaBase& t, int) {
  std::string text = t.PopArgValue();
  // the text runs as a file's lines would: each line ends with a line break
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
  // The file name given to the text says where it came from, for example "a.tmkの12行目のたまかず" for row
  // 12. Unlike 取り込む, the text is not kept in sourceTexts and its labels are not collected.
  std::string fileName = t.programFileName + "の" + std::to_string(t.currentRow) + "行目のたまかず";
  TTextRef source = NormalizedText(t, std::move(text));
  {
    TTamaBase::TNested nested(t);
    t.programFileName = std::move(fileName);
    t.Jump({source, source->begin()});
    t.RunProgram();
  }
  UnwindIfStopped(t);
}

void Owari(TTamaBase& t, int) {
  // Clears the frames, stops the cursor and closes the run.
  t.frames.ClearLevel();
  t.StopCursor();
  t.CloseRun();
}

void ShuuryouShoriSettei(TTamaBase& t, int) {
  const std::string name = t.PopArgText();
  // A known word becomes the termination handler and 終了不可能 is set to "1"; a name that evaluates to
  // empty clears the handler and sets it to "0"; any other unknown name is an error.
  if (THashNodeRef word = t.words.FindRef(name, false)) {
    t.terminationHandler = std::move(word);
    t.QuickWord("終了不可能").SetValue("1");
    return;
  }
  if (!t.EvaluateText(name).empty()) RaiseUndefinedLabel(t, name);
  t.QuickWord("終了不可能").SetValue("0");
  t.terminationHandler.reset();
}

void KaigyouDeTomeru(TTamaBase& t, int) { t.lineStop = true; }

void Taiki(TTamaBase& t, int) {
  // As 終わり, but without CloseRun: the frames are cleared and the cursor stopped, and the run stays
  // open.
  t.frames.ClearLevel();
  t.StopCursor();
}

}  // namespace flow

}  // namespace tama
