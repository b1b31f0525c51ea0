// The interpreter state: the program texts, the cursor, the word table, the
// stacks and flags, and the operations of the executor and the value readers.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command.h"
#include "engine/host.h"
#include "engine/run.h"
#include "support/random.h"
#include "support/regex_command.h"
#include "words/hash.h"
#include "words/runcontrol.h"
#include "words/stack.h"
#include "words/tags.h"
#include "words/text.h"

namespace tama {

struct TValueForm;     // engine/forms.h
struct TExprForm;      // engine/forms.h
struct TTermForm;      // engine/forms.h
struct TCallArgsForm;  // engine/forms.h
struct TAssignForm;    // engine/resolve.h

// A run-time error: its message is the formatted error line.
class ETama : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A reference to a system word that commands use without a lookup. It follows
// the word table: when the word is replaced or renamed it finds the new entry.
class TQuickRef {
 public:
  TQuickRef() = default;
  THashNode& Get() { return *node_; }
  void Bind(std::string name, THashNodeRef node);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  THashNodeRef node_;
};

// The interpreter: the word table, the command handlers and the host, and
// the run it is running (made anew by NewRun).
class TTamaBase : public TRun {
 public:
  explicit TTamaBase(THost& host);
  ~TTamaBase();
  TTamaBase(const TTamaBase&) = delete;
  TTamaBase& operator=(const TTamaBase&) = delete;

  THost& host;

  // ---- start-up state ----
  std::string programFileName;  // the file named in error lines
  std::string sourceText;       // the program text as loaded
  std::vector<TTextRef> sourceTexts;  // normalised texts: main program first, then included files
  // The names of the files whose labels were collected (the program, then
  // each included file): the names an editor can open.
  std::vector<std::string> sourceFileNames;
  std::vector<std::string> commandLine;  // argument 0 is the run-time itself
  std::string programFolder, programPath, runtimePath;
  bool runtimeMode = false, packedSource = false, defaultFile = false;
  bool debugFlag = false, lineStop = false;
  // The resolved forms of sentences kept with the program texts (speed only;
  // without them every position is read again each time it runs).
  bool cachesOn = true;
  int securityLevel = -1;
  TRandom random;                // 乱数, RND, 配列シャッフル
  regex::TPatternCache patterns;  // compiled patterns of the 正規表現 commands

  // A new run in place of the current one: everything the run changed
  // starts afresh (the word table is the interpreter's: RegisterWords fills
  // it for the run).
  void NewRun() { static_cast<TRun&>(*this) = TRun(); }

  // ---- words ----
  THash words;

  // ---- commands ----
  std::vector<TCommandHandler> handlers;  // by command id
  void SetHandlers(const std::vector<const TCommandFamily*>& families);

  // ---- quick references ----
  THashNode& Sore() { return sore_.Get(); }
  THashNode& Kaisu() { return kaisu_.Get(); }
  THashNode& Soshite() { return soshite_.Get(); }
  THashNode& ErrorMessageWord() { return errorMessage_.Get(); }
  THashNode& QuickWord(std::string_view name);  // any other system word by name
  void BindQuickRefs();

  // Adds a word; a replacement of an existing name is noted for the quick references.
  void AddWord(THashNodeRef node);
  void RemoveWord(std::string_view name, bool fold);
  // A system word, changeable or not: no command may remove it or file
  // another word under its name, since the run-time reads and writes it.
  static bool IsSystemWord(const THashNode& word);

  // ---- results ----
  // Stores the result in それ and sets the current tag (それ's Tag stays).
  void SetResult(std::string value, std::string_view tag);
  // The same for a text copied into the room それ's text has (a loop that
  // sets それ on every pass allocates nothing for it).
  void SetResult(std::string_view value, std::string_view tag);
  void SetResult(const char* value, std::string_view tag) { SetResult(std::string_view(value), tag); }
  // Stores the result in それ and sets its Tag too.
  void SetResultTagged(std::string value, std::string_view tag);

  // ---- the editor's error line ----
  // The line for editors that names the failing sentence (errors.cpp):
  // "FILE:LINE: エラー: message" (警告 for a warning) with the file and the line
  // where the sentence begins; with -debug also the source line and a caret
  // under the item. Shift-JIS, lines joined by CR LF.
  std::string EditorErrorLine(std::string_view errorLine, bool warning = false);

  // ---- errors (errors.cpp) ----
  int LineNumberOf();
  std::string FormatErrorLine(std::string_view message);
  // Raises ETama with the formatted line of the message (added to the log).
  [[noreturn]] void Raise(std::string_view message);
  void Warn(std::string_view message);
  void ErrorStep(const std::exception& e);

  // ---- the executor (executor.cpp) ----
  void RunProgram();
  // The frames whose bodies have ended (the cursor at a zero byte): false
  // when the run has nothing more to run.
  bool UnwindFinished();
  // One step of the run loop with its guards and the error step; false when
  // the run ends here. `last`: where the last step began (updated).
  bool GuardedStep(const char*& last);
  void ExecuteSentence(const char*& p);
  void ExecuteSentence(const char*& p, const char*& last);
  void ExecutePending();
  void ExecuteWord(THashNode& word);
  void CallLabel(THashNode& label);
  void CollectLabels(const TTextRef& text, const std::string& fileName);
  void DefineLabel(const char*& p, const TTextRef& text, const std::string& fileName);
  // The line-break step on a cursor: reads the row prefix of the next line.
  void LineBreakStep(const char*& p, bool executePending);
  // The same with the row prefix already read (-1 for none) and whether a
  // comma before the line break continues the sentence.
  void LineBreakDone(int row, bool continued, bool executePending);
  uint64_t rowsRead = 0;  // line breaks passed (a reader that passed none left the current row alone)
  void AppendContinuation(std::string& item, const char*& p);
  // Runs the cursor until the current level has nothing more to run.
  void RunNestedLabel(THashNode& label);

  // ---- binding and dispatch (binding.cpp) ----
  void BindArguments(THashNode& word);
  // A command word, or an imported function word (through CallImported).
  void CallCommand(THashNode& word);
  // An imported function word: its arguments bound by its pattern, then the
  // call through `callImported` (set by the commands that declare such words).
  void CallImported(THashNode& word);
  void (*callImported)(TTamaBase& t, THashNode& word) = nullptr;
  std::string PopArgText();
  std::string PopArgValue();
  // The value of an argument item as the executor knew it when it pushed
  // the item (false when it must be read from the item's text).
  bool KnownValue(std::string_view text, const TItemInfo& info, TValue& out);
  // The value of an argument item (its text and what the executor knew of it).
  std::string ArgValue(std::string_view text, const TItemInfo* info);
  long double PopArgNumber();
  THashNode& PopWordArg(bool create);
  THashNodeRef PopWordArgRef(bool create);

  // ---- value readers (values.cpp) ----
  // The readers leave the tag of what they read in curTag; the *Value forms
  // give it with the text.
  std::string ReadTerm(const char*& p, const char* limit = nullptr);
  std::string EvaluateText(std::string_view text);
  TValue ReadTermValue(const char*& p);
  // The value of a text; with its form (the text read once), read by it.
  TValue EvaluateValue(std::string_view text, const TValueForm* form = nullptr);
  TValue EvaluateExpressionValue(std::string_view text, const TExprForm* form = nullptr);
  // One operand by its form, the cursor (in the text the form was read
  // from, counted from base) at its start; the cursor ends where the
  // operand's reader stops.
  TValue ReadTermForm(const TTermForm& term, const char*& p, const char* base);
  // The value of a word read as an operand (its kind decides), the cursor
  // after the word.
  std::string WordValue(const THashNodeRef& slot, const char*& p);
  bool ResolveValue(std::string_view text, TValue& value);
  std::string ExpandLiteral(std::string_view text);
  bool ResolveValue(std::string_view text, std::string& value);
  std::string CallWithParens(THashNode& word, const char*& p, bool push, const TCallArgsForm* args = nullptr);
  void ParseArgumentList(std::string_view inner);
  std::string ReadLiteralChecked(const char*& p, const char* limit = nullptr);
  std::string ReadParenthesisedChecked(const char*& p);
  std::string ItemAccess(THashNodeRef base, const char*& p);
  std::string ElementAccess(THashNodeRef var, const char*& p);

  // ---- the expression evaluator (evaluate.cpp) ----
  std::string Evaluate(const char*& p);
  std::string EvaluateExpression(std::string_view text);
  std::string EvaluateBracketed(std::string_view inner);
  // The expression at p, by its form when given.
  TValue EvaluateAt(const char*& p, const TExprForm* form);
  // The expression made of the value first and the rest of a text after
  // it (an operator first), by the rest's form when given.
  TValue EvaluateSpliced(TValue first, const char* rest, const TExprForm* form);
  // A value text whose form is arithmetic (first operand, expression),
  // computed as one; false, having changed nothing, when it cannot be.
  // textDue: a whole number's text is left empty (isInt holds the number).
  bool EvaluateArithValue(const TValueForm& form, TValue& out, bool textDue = false);

  // ---- registration (registry.cpp) ----
  void RegisterWords(const std::vector<const TCommandFamily*>& families);
  // The start of a run of the loaded program (sourceText, named
  // programFileName): the words registered afresh, the text normalised and
  // its labels collected, the cursor at its start. A normalisation or label
  // error is raised with its line.
  TTextRef PrepareRun(const std::vector<const TCommandFamily*>& families);
  // The value of コマンドライン引数; also sets the program folder and path.
  std::string BuildCommandLineValue();
  std::vector<std::string> foldedProperties;  // property names of objects, folded

  // ---- control flow (control.cpp) ----
  // The end-of-body step: pops the top frame and acts by its kind.
  void CheckRunControl();
  // N回: runs the block that follows N times.
  void StartTimes(int32_t n, const char*& p);
  // A branch label of 条件分岐 ("…の時").
  // With its form, the label (without 以上 or 以下) is read by it.
  void CaseBranch(std::string_view label, const char*& p, const TValueForm* form = nullptr);
  // "?": the short condition form with the popped condition text.
  void QuickCondition(const std::string& condition, const char*& p);
  // Reads a block (a parenthesised group or the rest of the sentence) into a frame.
  void ReadBlock(TRunControl& frame, const char*& p);
  // Pushes the frame of a block read (the program file name saved with it)
  // and moves the cursor to the start of its body.
  void PushBlock(TRunControl&& frame);

  // Closes the run as closing the main window does: the termination handler
  // runs once; unless 終了不可能 is then "1" (closing refused: false), the
  // cursor is nil, the run stops and the event loop is asked to end.
  bool CloseRun();

  // ---- conditions, cases and jumps (flow.cpp) ----
  // Reads the then and else blocks at the cursor and runs the one the
  // condition result selects; checkKeyword: the then block needs ならば/なら.
  void Branch(bool checkKeyword);
  // Moves the cursor to the entry of the label of exactly that name.
  void JumpToLabel(std::string_view name);
  // The stored (folded) names of the words of conditions, following renames.
  enum TControlWord { cwMoshi, cwNaraba, cwNara, cwChigaeba, cwDenakereba, cwCount };
  const std::string& ControlName(TControlWord w) { return controlRefs_[w].Get().Name; }

  // ---- assignment (assign.cpp) ----
  // A は V / A = V; with items before the target on the stack, AssignItem.
  // With its form, the value text is the one read once at the act's position.
  void AssignVariable(std::string_view target, const char*& p, const TAssignForm* form = nullptr);
  // Aの、Bは、V: the item B of the word A popped from the stack.
  void AssignItem(std::string_view target, const char*& p, const TAssignForm* form = nullptr);
  // Makes the word a dictionary (the value's tag is "hs") or a plain variable.
  void TransferDictionary(THashNode& word, std::string value, const std::string& tag);
  // The object model sets these: an object word's value, and one of its
  // properties from the unevaluated value text. Without them an object keeps
  // the value as its text and has no properties to set.
  void (*setObjectValue)(TTamaBase& t, THashNode& object, const std::string& value) = nullptr;
  void (*setObjectProperty)(TTamaBase& t, THashNode& object, std::string_view property, std::string_view valueText) =
      nullptr;
  // ... and these: a property read (『AのB』), the value of an object word
  // used alone, an event named after an object in a sentence (false when the
  // word is not one of the event names), and the reset of the objects at
  // every registration of the words.
  TValue (*readObjectProperty)(TTamaBase& t, THashNode& object, std::string_view property) = nullptr;
  TValue (*readObjectValue)(TTamaBase& t, THashNode& object) = nullptr;
  bool (*invokeObjectEvent)(TTamaBase& t, std::string_view object, std::string_view event) = nullptr;
  void (*resetObjects)(TTamaBase& t) = nullptr;
  // The debug dialog (gui/debug.h): shown at a line stop and from the error
  // dialog's debug button; true when it was left with its stop button, and
  // the run is then closed. Without it nothing is shown.
  bool (*debugDialog)(TTamaBase& t) = nullptr;
  // A debugger attached to the run: called at every line break after the
  // sentence that ended there has run (before the line stop), while the run
  // goes on.
  void (*lineHook)(TTamaBase& t) = nullptr;

  // A nested run: saves what a run inside the current step would disturb.
  class TNested {
   public:
    // keepItems: the top items of the argument stack that the nested run
    // starts with (a call's arguments); the others wait until it is over.
    explicit TNested(TTamaBase& t, size_t keepItems = 0);
    ~TNested();
    TNested(const TNested&) = delete;
    TNested& operator=(const TNested&) = delete;

    // The file and the sentence mark of the run that started this one, and
    // the nested run around that.
    const std::string& OuterFileName() const { return fileName_; }
    const TSentenceMark& OuterMark() const { return mark_; }
    const TNested* Outer() const { return outer_; }

   private:
    TTamaBase& t_;
    TPos cursor_;
    std::string fileName_;
    size_t floor_;
    bool positional_;
    TSentenceMark mark_;
    const TNested* outer_;
  };
  const TNested* innermostNested = nullptr;

 private:
  TQuickRef sore_, kaisu_, soshite_, errorMessage_;
  TQuickRef controlRefs_[cwCount];
  std::vector<std::pair<std::string, TQuickRef>> otherRefs_;
};

// Texts that the interpreter compares often.
namespace kw {
inline constexpr std::string_view kSore = "それ";
inline constexpr std::string_view kNo = "の";
inline constexpr std::string_view kHa = "は";
inline constexpr std::string_view kKai = "回";
inline constexpr std::string_view kNoToki = "の時";
inline constexpr std::string_view kTe = "て";
}  // namespace kw

}  // namespace tama
