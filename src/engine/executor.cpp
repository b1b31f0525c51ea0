// The sentence executor: reads a sentence token by token, pushes its items on
// the argument stack and executes the command word at the sentence end.
#include <algorithm>

#include "frontend/normalize.h"
#include "frontend/scanner.h"
#include "engine/resolve.h"
#include "engine/runstop.h"
#include "engine/tama.h"
#include "support/number.h"

namespace tama {

using frontend::QuoteValue;
using frontend::ReadWord;
using frontend::SkipBlanks;
using frontend::SkipSpaces;

namespace {

bool IsCallable(const THashNode* n) {
  return n && (n->Kind == wkCommand || n->Kind == wkLabel || n->Kind == wkDllFunction);
}

}  // namespace

void TTamaBase::LineBreakStep(const char*& p, bool executePending) {
  bool continued = p[-1] == ',';  // a sentence ending in a comma goes on on the next line
  int row = frontend::ReadLineNumber(p);
  LineBreakDone(row, continued, executePending);
}

void TTamaBase::LineBreakDone(int row, bool continued, bool executePending) {
  currentRow = row;
  ++rowsRead;
  if (continued || !executePending) return;
  ExecutePending();
  if (lineHook && cur && !stopFlag) lineHook(*this);
  // a line stop: after the sentence that ended at this line break has run
  if (lineStop && debugDialog && cur && !stopFlag && debugDialog(*this)) CloseRun();
}

// The continuation of an item after "&": each further literal (as its value in
// back-quoted form) or word joined with "&", then the particle. A line break
// after "&" only goes on to the next line.
void TTamaBase::AppendContinuation(std::string& item, const char*& p) {
  while (*p == '&') {
    ++p;
    SkipBlanks(p);
    if (*p == '\r' || *p == '\n') {
      LineBreakStep(p, false);
      SkipBlanks(p);
    }
    item += '&';
    if (*p == '"' || *p == '`') {
      std::string next = ReadLiteralChecked(p);
      item += QuoteValue(EvaluateText(next));
      SkipSpaces(p);
      if (*p != '&') item += ReadWord(p);
    } else {
      item += ReadWord(p);
    }
  }
}

void TTamaBase::RunProgram() {
  struct TRunning {
    explicit TRunning(int& n) : n_(n) { ++n_; }
    ~TRunning() { --n_; }
    TRunning(const TRunning&) = delete;
    TRunning& operator=(const TRunning&) = delete;
    int& n_;
  } running(budget.runningPrograms);
  try {
    // where the last step began: a step that does not move the cursor would
    // fail for ever (forgotten where finished frames move it)
    const char* last = nullptr;
    while (cur && !BudgetSpent()) {
      if (*cur == 0) {
        if (!UnwindFinished()) return;
        last = nullptr;
        continue;
      }
      if (!GuardedStep(last) || stopFlag) return;
    }
  } catch (const TRunStopped&) {
    // the run was stopped inside a nested run of one of its steps
  }
}

bool TTamaBase::UnwindFinished() {
  while (frames.FrameCount() > 0) {
    if (BudgetSpent()) return false;
    try {
      CheckRunControl();
    } catch (const TSentenceLeft&) {
      args.Clear();  // a loop condition that moved the cursor
    } catch (const std::exception& e) {
      ErrorStep(e);
    }
    if (!cur) return false;
    if (*cur != 0) return true;
  }
  StopCursor();
  return false;
}

bool TTamaBase::GuardedStep(const char*& last) {
  try {
    // Two guards end the run with the report whether errors are shown,
    // ignored or handled: too many frames (a label that calls itself fails
    // again at every step, and so does an error label, which pops no frame),
    // and a step that did not move the cursor (it would fail forever).
    const char* guard = nullptr;
    if (frames.FrameCount() > 65535)
      guard = "実行が無限ループしている可能性があるので終了します。";
    else if (stopFlag)
      return false;
    else if (cur == last)
      guard = "特定できないシステムエラーです(ToT)";
    if (guard) {
      try {
        Raise(guard);
      } catch (const ETama& e) {
        ErrorMessageWord().SetValue(e.what());
      }
      errorShown = true;
      host.errorPlace = EditorErrorLine(guard);
      host.ShowErrorDialog(errorLog.Text());
      stopFlag = true;
      StopCursor();
      return false;
    }
    ExecuteSentence(cur, last);
  } catch (const TNumError& e) {
    if (e.fault() == NumFault::kInvalidOperation) {
      if (!errorLog.Blank()) errorLog.Append("\r\n");
      errorLog.Append(FormatErrorLine(std::string("プログラムで不正な操作がありました。") + e.what()));
    }
    ErrorStep(e);
  } catch (const TSentenceLeft&) {
    args.Clear();
  } catch (const std::exception& e) {
    ErrorStep(e);
  }
  return true;
}

namespace {

// One step of the sentence executor: takes the token at the cursor and acts
// on it. A token is an item (a literal, an element, a number or expression of
// numbers, a parenthesised text, a word, each with its particle) or a
// sentence end (the end of the text, a line break, ";", "そして", a comment,
// the "?" form). An item is then an assignment ("A は V", "A = V"), the start
// of a chain joined with "&", a step of a construct (N回, もし, the loop words,
// "…の時"), a call written with parentheses, or an argument pushed on the
// argument stack; a sentence end executes the pending command.
//
// The token is the one the general reader finds at the position: kept with
// the text when the caches are on, read afresh each time when they are off.
// Items whose reading depends on the run (an element, a literal that expands
// "{…}" or goes on with "&", a number computed with operators) are read here
// when they run.
class TSentenceStep {
 public:
  TSentenceStep(TTamaBase& t, const char*& p, const char*& last) : t_(t), p_(p), last_(last) {}

  void Run() {
    // an item ending in の is pushed and the next token read at once (a loop,
    // so that a long chain of such items needs no deeper C++ stack); after a
    // pushed argument the next token is taken as the next step of the run
    // loop would take it (it counts as a step, and the step that did not
    // move the cursor is the one noted)
    last_ = p_;
    for (;;) {
      SkipBlanks(p_);
      if (*p_ && *p_ != '\r' && *p_ != '\n' && *p_ != ';') t_.MarkItem(p_);
      const TToken* tok;
      const TText* text = t_.curText.get();
      if (t_.cachesOn && &p_ == &t_.cur && text && text->contains(p_)) {
        base_ = text->begin();
        tok = &resolve::KeptToken(t_, *text, p_);
        cached_ = true;
      } else {
        base_ = p_;
        if (!scratch_) scratch_ = std::make_unique<TToken>();
        resolve::ReadToken(t_, base_, p_, *scratch_);
        tok = scratch_.get();
        cached_ = false;
      }
      switch (Act(*tok)) {
        case kOver:
          return;
        case kSameStep:
          continue;
        case kNextStep:
          // what the run loop checks before a step: pushing changed no frame
          // and stopped nothing
          if (*p_ == 0 || t_.BudgetSpent()) return;
          last_ = p_;
          continue;
      }
    }
  }

 private:
  // What follows an act: the step is over; the next token belongs to the
  // same step (the item ended in の); or an argument was pushed and nothing
  // ran, so that the next token may be taken as the next step at once.
  enum TAfter { kOver, kSameStep, kNextStep };

  // Acts on the token at the cursor.
  TAfter Act(const TToken& tok) {
    switch (tok.kind) {
      case TToken::kEnd:
        t_.ExecutePending();
        return kOver;
      case TToken::kLineBreak:
        p_ = base_ + tok.end;
        t_.LineBreakDone(tok.row, tok.continued, true);
        return kOver;
      case TToken::kLabelLine:
        // a label line: nothing to run
        p_ = base_ + tok.end;
        return kOver;
      case TToken::kSemicolon:
        p_ = base_ + tok.end;
        t_.ExecutePending();
        return kOver;
      case TToken::kQuick:
        ++p_;
        QuickForm();
        return kOver;
      case TToken::kItem: {
        const char* afterToken = base_ + tok.end;
        if (tok.isWord && IsSoshite(tok)) {
          p_ = afterToken;
          t_.ExecutePending();
          return kOver;
        }
        p_ = base_ + tok.after;
        if (cached_ && tok.act == TItemAct::kPush && *p_ != 0) {
          // an argument of the sentence: pushed, nothing runs
          t_.args.Push(tok.item, tok.hasInfo ? &tok.info : nullptr);
          if (tok.element) return ActOnElement(*tok.element);
          return kNextStep;
        }
        return ActOnItem(tok.item, tok.act, tok.construct, tok.isWord, afterToken, cached_ ? &tok : nullptr) ? kSameStep
                                                                                                              : kOver;
      }
      case TToken::kDynamicItem:
        break;
    }
    if (!ReadDynamicItem()) return kOver;
    const char* afterToken = p_;
    SkipBlanks(p_);
    const TItemAct act = resolve::ClassifyItem(item_, isWord_, p_);
    return ActOnItem(item_, act, act == TItemAct::kTe && StartsConstruct(item_), isWord_, afterToken, nullptr) ? kSameStep
                                                                                                               : kOver;
  }

  // The element after a word that was just pushed (read once with the
  // word's token): the next step takes the word again as the element's
  // variable, made when no word has its name.
  TAfter ActOnElement(const TToken& el) {
    if (t_.BudgetSpent()) return kOver;
    last_ = p_;
    t_.MarkItem(p_);
    const std::string name = t_.args.Pop();
    if (!t_.words.Find(name, false) && !name.empty()) {
      auto node = std::make_shared<THashNode>(name, false, -1, "");
      node->Link = t_.Here();
      t_.AddWord(std::move(node));
    }
    p_ = base_ + el.after;
    return ActOnItem(el.item, el.act, el.construct, false, base_ + el.end, &el) ? kSameStep : kOver;
  }

  // The word is the word "そして" (its name as it stands now).
  bool IsSoshite(const TToken& tok) {
    const uint64_t gen = t_.words.Generation();
    if (cached_ && tok.soshiteGeneration == gen) return false;
    if (tok.item == t_.Soshite().Name) return true;
    if (cached_) tok.soshiteGeneration = gen;
    return false;
  }

  static bool StartsConstruct(std::string_view item) {
    return resolve::ClassifyItem(item, false, "") == TItemAct::kConstruct;
  }

  // Reads an item whose reading depends on the run into item_: true when it
  // is an item, false when the step is over.
  bool ReadDynamicItem() {
    item_.clear();
    isWord_ = false;
    const char c = *p_;
    switch (c) {
      case '"':
      case '`':
        ReadLiteralItem();
        return true;
      case '#':
        ReadElementItem();
        return true;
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
      case '9':
        ReadNumberItem();
        return true;
      case '(': {
        // the item is the text between the parentheses, with its particle
        item_ = t_.ReadParenthesisedChecked(p_);
        item_ += ReadWord(p_);
        return true;
      }
      default:
        return ReadWordItem();
    }
  }

  // A literal as its value in back-quoted form, then its particle or a chain
  // joined with "&".
  void ReadLiteralItem() {
    std::string lit = t_.ReadLiteralChecked(p_);
    item_ = QuoteValue(t_.EvaluateText(lit));
    SkipSpaces(p_);
    if (*p_ != '&')
      item_ += ReadWord(p_);
    else
      t_.AppendContinuation(item_, p_);
  }

  // "A#i" or "A#i#j": the element of the word pushed last (made a variable
  // when no word has its name), kept as written with its particle; the
  // element is read when the argument is evaluated.
  void ReadElementItem() {
    std::string name = t_.args.Pop();
    if (!t_.words.Find(name, false) && !name.empty()) {
      auto node = std::make_shared<THashNode>(name, false, -1, "");
      node->Link = t_.Here();
      t_.AddWord(std::move(node));
    }
    ++p_;
    item_ = name + "#" + ReadIndex();
    SkipSpaces(p_);
    if (*p_ == '#') {
      ++p_;
      item_ += "#" + ReadIndex();
    }
    if (*p_ && !sjis::IsDelimiter(*p_)) item_ += ReadWord(p_);
  }

  // An index as written: a parenthesised text or a word.
  std::string ReadIndex() {
    if (*p_ != '(') return std::string(ReadWord(p_));
    const char* s = p_;
    t_.ReadParenthesisedChecked(p_);
    return std::string(s, p_);
  }

  // A number, and operators with further numbers computed at once; then the
  // particle.
  void ReadNumberItem() {
    item_ = frontend::ReadNumber(p_);
    SkipSpaces(p_);
    while (sjis::IsOperator(*p_)) {
      while (sjis::IsOperator(*p_)) item_ += *p_++;
      SkipSpaces(p_);
      item_ += frontend::ReadNumber(p_);
      SkipSpaces(p_);
      item_ = t_.EvaluateExpression(item_);
    }
    if (*p_ != '\r' && *p_ != '\n' && *p_ != ',' && *p_ != ';' && *p_ != '\xA4') item_ += ReadWord(p_);
  }

  // "?" with a literal shows it; otherwise the item pushed last is the
  // condition of the short condition form.
  void QuickForm() {
    SkipBlanks(p_);
    if (*p_ == '"' || *p_ == '`') {
      std::string lit = t_.ReadLiteralChecked(p_);
      t_.host.Message(t_.EvaluateText(lit), "");
      return;
    }
    if (t_.args.Empty()) t_.Raise("\"?\"は、文法が正しくないため、実行できません。");
    std::string condition = t_.args.Pop();
    t_.QuickCondition(condition, p_);
  }

  // A word with its particle; "そして" ends the sentence; a byte that starts
  // no word is a syntax error.
  bool ReadWordItem() {
    std::string_view w = ReadWord(p_);
    if (w.empty()) {
      std::string b(1, *p_);
      std::string msg = "\"" + b + "\"は、文法が正しくないため、実行できません。";
      if (*p_ == '&')
        msg += "\"&\"は、文字列との連結に使います。";
      else if (sjis::IsOperator(*p_))
        msg += "\"" + b + "\"は、計算式で使います。";
      t_.Raise(msg);
    }
    if (w == t_.Soshite().Name) {
      t_.ExecutePending();
      return false;
    }
    item_ = w;
    isWord_ = true;
    return true;
  }

  // Acts on an item, the cursor after the blanks that follow it: true when
  // the next token belongs to the same step (the item ended in の).
  // tok: the token kept with the text (what it read once), or nullptr.
  bool ActOnItem(const std::string& item, TItemAct act, bool construct, bool isWord, const char* afterToken,
                 const TToken* tok) {
    const TItemInfo* info = tok && tok->hasInfo ? &tok->info : nullptr;
    TWordCache* call = tok ? &tok->call : nullptr;
    switch (act) {
      case TItemAct::kAssignEq:
        ++p_;
        t_.AssignVariable(item, p_, tok ? tok->assign.get() : nullptr);
        return false;
      case TItemAct::kJoin: {
        std::string value;
        std::string out = t_.ResolveValue(item, value) ? QuoteValue(value) : item;
        t_.AppendContinuation(out, p_);
        t_.args.Push(std::move(out));
        return false;
      }
      case TItemAct::kNo:
        t_.args.Push(item, info);
        return true;
      case TItemAct::kAssignHa:
        t_.AssignVariable(std::string_view(item).substr(0, item.size() - kw::kHa.size()), p_,
                          tok ? tok->assign.get() : nullptr);
        return false;
      case TItemAct::kTimes: {
        std::string count = t_.EvaluateValue(std::string_view(item).substr(0, item.size() - kw::kKai.size()),
                                             tok ? tok->valueForm.get() : nullptr)
                                .text;
        t_.StartTimes(ReadInteger(count, -1), p_);
        return false;
      }
      case TItemAct::kCase:
        t_.CaseBranch(std::string_view(item).substr(0, item.size() - kw::kNoToki.size()), p_,
                      tok ? tok->valueForm.get() : nullptr);
        return false;
      case TItemAct::kTe:
        if (CallTeForm(item, afterToken, call)) return false;
        if (construct) {
          PushAndRun(item, info);
          return false;
        }
        if (isWord && *p_ == '(' && CallWithParens(item, afterToken, call)) return false;
        Push(item, info);
        return false;
      case TItemAct::kConstruct:
        PushAndRun(item, info);
        return false;
      case TItemAct::kParen:
        if (CallWithParens(item, afterToken, call)) return false;
        Push(item, info);
        return false;
      case TItemAct::kPush:
        Push(item, info);
        return false;
    }
    return false;
  }

  // An argument: pushed, and the sentence run when the text ends here.
  void Push(const std::string& item, const TItemInfo* info) {
    t_.args.Push(item, info);
    if (*p_ == 0) t_.ExecutePending();
  }

  void PushAndRun(const std::string& item, const TItemInfo* info) {
    t_.args.Push(item, info);
    t_.ExecutePending();
  }

  // The word of a call (folded), from the token's cache when it has one.
  const THashNodeRef* CallWord(const std::string& item, TWordCache* call) {
    return call ? call->Find(t_.words, item, true) : t_.words.FindSlot(item, true);
  }

  // A command or label in its て form runs at once (with its parenthesised
  // arguments when they follow the name directly). False when the word is
  // none.
  bool CallTeForm(const std::string& item, const char* afterToken, TWordCache* call) {
    const THashNodeRef* slot = CallWord(item, call);
    if (!slot || !IsCallable(slot->get())) return false;
    THashNodeRef word = *slot;
    if (*afterToken == '(') {
      p_ = afterToken;
      t_.CallWithParens(*word, p_, false);
    } else {
      t_.ExecuteWord(*word);
    }
    return true;
  }

  // A call written with parentheses right after the name: at the sentence
  // end its result goes into それ (true: the step is over); before a
  // particle it becomes the item. False when the word is no command or label.
  bool CallWithParens(const std::string& item, const char* afterToken, TWordCache* call) {
    const THashNodeRef* slot = CallWord(item, call);
    if (!slot || !IsCallable(slot->get())) return false;
    THashNodeRef word = *slot;
    p_ = afterToken;
    TValue result;
    result.text = t_.CallWithParens(*word, p_, false);
    result.tag = t_.curTag;
    SkipSpaces(p_);
    if (*p_ == 0 || *p_ == '\r' || *p_ == ';') {
      THashNode& sore = t_.Sore();
      sore.SetValue(std::move(result.text));
      sore.Tag = std::move(result.tag);
      return true;
    }
    std::string particle(ReadWord(p_));
    // a result that is no number goes on as a value, never as program text
    item_ = std::move(result).ItemForm() + particle;
    t_.args.Push(std::move(item_));
    if (*p_ == 0) t_.ExecutePending();
    return true;
  }

  TTamaBase& t_;
  const char*& p_;
  const char*& last_;           // where the run loop's last step began
  const char* base_ = nullptr;  // what the token's offsets count from
  bool cached_ = false;
  std::unique_ptr<TToken> scratch_;  // the token read afresh (no caches)
  std::string item_;
  bool isWord_ = false;
};

}  // namespace

void TTamaBase::ExecuteSentence(const char*& p, const char*& last) {
  if (!p) return;
  if (args.Empty()) MarkSentence(p);
  TSentenceStep(*this, p, last).Run();
}

void TTamaBase::ExecuteSentence(const char*& p) {
  const char* last = nullptr;
  ExecuteSentence(p, last);
}

void TTamaBase::ExecutePending() {
  if (args.Empty()) return;
  const TItemInfo* info;
  std::string w = args.Pop(info);
  const THashNodeRef* slot = info ? info->command.Find(words, w, true) : words.FindSlot(w, true);
  if (slot) {
    THashNodeRef word = *slot;  // kept alive while it runs
    ExecuteWord(*word);
    if (!args.Empty()) {
      std::string msg = "\"" + word->Name + "\"命令の引数に誤りがあります。引数が多いです。\"";
      for (const auto& it : args.View()) {
        msg += it;
        msg += "\r\n";
      }
      msg += '"';
      Raise(msg);
    }
    ++sentencesDone;
    return;
  }
  std::string obj = args.Pop();
  // an event name after an object: the event is invoked on it
  if (invokeObjectEvent) {
    std::string_view name = obj;
    if (frontend::EndsWithChar(name, kw::kNo)) name.remove_suffix(kw::kNo.size());
    if (invokeObjectEvent(*this, name, w)) {
      ++sentencesDone;
      return;
    }
  }
  if (!obj.empty()) args.Push(obj);
  std::string msg;
  for (const auto& it : args.View()) {
    msg += it;
    msg += ',';
  }
  msg += w;
  args.Clear();
  Raise("\"" + std::string(TrimControl(msg)) + "\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！");
}

void TTamaBase::ExecuteWord(THashNode& word) {
  switch (word.Kind) {
    case wkCommand:
    case wkDllFunction:
      CallCommand(word);
      return;
    case wkLabel:
      CallLabel(word);
      return;
    case wkVariable:
    case wkObject:
      Raise("\"" + word.Name + "\"は、文法が正しくないため、実行できません。変数を実行することは出来ません。");
    case wkHash:
      return;
  }
}

void TTamaBase::CallLabel(THashNode& label) {
  // an argument may run program code (a label used as a value) that changes
  // the label or reads call arguments itself: all are read before any is
  // handed over, and the label must still be one afterwards
  // Arguments whose values the executor knows (literals, numbers,
  // variables) run nothing and go on at once; from the first that may run
  // code, the values read so far wait aside until all are read.
  const size_t before = callArgs.size();
  std::vector<TValue> aside;
  bool waiting = false;
  if (!label.Pattern().empty()) {
    BindArguments(label);
    size_t slots = 0;
    for (char ch : label.Pattern())
      if (ch == '?') ++slots;
    for (size_t i = 0; i < slots; ++i) {
      const TItemInfo* info;
      std::string text = args.TakeFirst(info);
      TValue v;
      if (!waiting && info && KnownValue(text, *info, v)) {
        curTag = v.tag;
        callArgs.push_back(std::move(v));
        continue;
      }
      if (!waiting) {
        aside.assign(std::make_move_iterator(callArgs.begin() + static_cast<std::ptrdiff_t>(before)),
                     std::make_move_iterator(callArgs.end()));
        callArgs.resize(before);
        waiting = true;
      }
      v.text = ArgValue(text, info);
      v.tag = curTag;
      aside.push_back(std::move(v));
    }
  }
  if (label.Kind != wkLabel || !label.Link) {
    callArgs.resize(before);
    Raise("未定義のラベル\"" + label.Name + "\"に、ジャンプしようとしました。");
  }
  for (TValue& v : aside) callArgs.push_back(std::move(v));
  TRunControl& f = frames.PushNew();
  f.kind = fkCall;
  f.savedFileName.assign(programFileName);
  f.resume = Here();
  f.exit = label.Link;
  programFileName.assign(label.Tag);
  Jump(label.Link);
}

void TTamaBase::RunNestedLabel(THashNode& label) {
  {
    TNested nested(*this);
    programFileName = label.Tag;
    Jump(label.Link);
    RunProgram();
  }
  UnwindIfStopped(*this);
}

void TTamaBase::CollectLabels(const TTextRef& text, const std::string& fileName) {
  if (std::find(sourceFileNames.begin(), sourceFileNames.end(), fileName) == sourceFileNames.end())
    sourceFileNames.push_back(fileName);
  const char* p = text->begin();
  while (*p) {
    if (sjis::IsLead(*p) && p[1]) {
      p += 2;
    } else if (*p == '"' || *p == '`') {
      try {
        frontend::ReadLiteral(p);
      } catch (const frontend::TScanError& e) {
        Jump({text, p});
        Raise(e.what());
      }
    } else if (*p == '*') {
      DefineLabel(p, text, fileName);
    } else {
      ++p;
    }
  }
}

void TTamaBase::DefineLabel(const char*& p, const TTextRef& text, const std::string& fileName) {
  const std::string_view name = frontend::ReadLabelDefinition(text->begin(), p);
  if (name.empty()) return;
  if (words.Find(name, false)) {
    Jump({text, p});
    Raise("ラベル\"" + std::string(name) + "\"の定義に失敗しました。既に単語として使われています。");
  }
  auto node = std::make_shared<THashNode>(std::string(name), true, TPos{text, p}, wkLabel, 0, fileName, "", "");
  AddWord(std::move(node));
}

}  // namespace tama
