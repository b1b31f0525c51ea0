// One run of a program: what it starts with and what it changes while it goes
// (the cursor, the stacks and frames, the error log and the guards, the state
// of the command families), apart from the interpreter that runs it (the word
// table, the command handlers, the host). A new run is made by constructing
// one; nothing is reset by hand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/error_log.h"
#include "engine/stack_budget.h"
#include "words/hash.h"
#include "words/runcontrol.h"
#include "words/stack.h"
#include "words/tags.h"
#include "words/text.h"

namespace tama {

// A value as a reader gives it: its text and its type tag.
struct TValue {
  std::string text;
  std::string tag;
  // the number the text reads as, when the reader knew it (it is then
  // exactly what reading the text gives)
  long double number = 0;
  bool numberKnown = false;
  bool isInt = false;  // the number is a whole number below 10^15 in magnitude, in integer
  int64_t integer = 0;
  bool IsNumber() const { return tag == kTagNumber; }
  // The form in which a value goes on as an item of a sentence or an
  // expression: a number as it is, anything else quoted, so that it is never
  // read as program text.
  std::string ItemForm() &&;
};

// The states that command families keep for a run, one typed slot each, made
// on first use and released with the run (the last made first). A family
// defines its own type; the run never names it.
class TRunSlots {
 public:
  TRunSlots() = default;
  TRunSlots(TRunSlots&&) noexcept = default;
  TRunSlots& operator=(TRunSlots&& other) noexcept {
    if (this != &other) {
      Release();
      slots_ = std::move(other.slots_);
      made_ = std::move(other.made_);
    }
    return *this;
  }
  ~TRunSlots() { Release(); }

  // The state of type T, or nullptr while none was made.
  template <class T>
  T* Find() const {
    const size_t id = IdOf<T>();
    return id < slots_.size() && slots_[id] ? &static_cast<THolder<T>*>(slots_[id].get())->value : nullptr;
  }
  // The state of type T, made with these constructor arguments the first time.
  template <class T, class... A>
  T& Get(A&&... a) {
    if (T* s = Find<T>()) return *s;
    const size_t id = IdOf<T>();
    if (id >= slots_.size()) slots_.resize(id + 1);
    slots_[id] = std::make_unique<THolder<T>>(std::forward<A>(a)...);
    made_.push_back(id);
    return static_cast<THolder<T>*>(slots_[id].get())->value;
  }
  // Releases the state of type T (the family starts afresh at its next use).
  template <class T>
  void Drop() {
    const size_t id = IdOf<T>();
    if (id < slots_.size()) slots_[id].reset();
  }

 private:
  struct TSlot {
    virtual ~TSlot() = default;
  };
  template <class T>
  struct THolder final : TSlot {
    template <class... A>
    explicit THolder(A&&... a) : value(std::forward<A>(a)...) {}
    T value;
  };
  // Each type's place in the slots, numbered when it is first asked for (a
  // numbering of types, the same for every run).
  static size_t NewSlotId();
  template <class T>
  static size_t IdOf() {
    static const size_t id = NewSlotId();
    return id;
  }
  void Release() {
    for (size_t i = made_.size(); i-- > 0;)
      if (made_[i] < slots_.size()) slots_[made_[i]].reset();
    slots_.clear();
    made_.clear();
  }

  std::vector<std::unique_ptr<TSlot>> slots_;
  std::vector<size_t> made_;  // in the order they were made
};

class TRun {
 public:
  TRun() = default;
  TRun(TRun&&) = default;
  TRun& operator=(TRun&&) = default;

  // ---- the cursor ----
  // `cur` walks the text `curText` keeps alive; nullptr is the nil cursor.
  const char* cur = nullptr;
  TTextRef curText;
  TPos Here() const { return {curText, cur}; }
  void Jump(const TPos& p) {
    curText = p.text;
    cur = p.p;
  }
  void StopCursor() {
    cur = nullptr;
    curText.reset();
  }
  int currentRow = 0;
  bool stopFlag = false;

  // ---- where the running sentence began, for the editor's error line ----
  // Set when a step starts with no items pending (a sentence begins) and as
  // each item is read; a nested run keeps the mark of the sentence that ran
  // it. The text is held only while it is the mark's text.
  struct TSentenceMark {
    TTextRef text;
    const char* sentence = nullptr;
    const char* item = nullptr;
  };
  TSentenceMark sentenceMark;
  void MarkSentence(const char* p) {
    if (sentenceMark.text.get() != curText.get()) sentenceMark.text = curText;
    sentenceMark.sentence = sentenceMark.item = p;
  }
  void MarkItem(const char* p) { sentenceMark.item = p; }

  // ---- stacks and frames ----
  TStack args;      // the items of the sentence being read
  // the values of the arguments of calls to labels with parameters, until
  // 引数取得 takes them
  std::vector<TValue> callArgs;
  TRunControlStack frames;
  std::string curTag;  // the current type tag
  // the binding of the command being called: by position (a call written
  // with parentheses), and whether its first argument was left out
  bool positional = false;
  bool omitted = false;
  // the levels of nested runs, parenthesised calls and brackets
  TStackBudget budget;

  // ---- errors ----
  TErrorLog errorLog;  // the error and warning lines of the run
  bool warnFlag = true;
  THashNodeRef errorHandler;
  TPos errorPos;
  uint64_t sentencesDone = 0;  // commands run to their end
  uint64_t handlerMark = 0;    // sentencesDone when the error handler was entered last
  bool handlerEntered = false;
  bool errorShown = false;  // the error dialog was shown in this run
  // A limit on the steps of the run loop (0: none); a run that reaches it
  // stops as one whose stop flag is set. The fuzz driver ends loops with it.
  uint64_t stepBudget = 0;
  uint64_t stepsRun = 0;
  bool BudgetSpent() {
    if (!stepBudget || ++stepsRun <= stepBudget) return false;
    stopFlag = true;
    StopCursor();
    return true;
  }
  THashNodeRef terminationHandler;

  // ---- conditions and cases ----
  int32_t conditionResult = -1;           // 1 true, 0 false, -1 none (a block was chosen)
  std::string caseSelector = "~未定義";  // the value given to 条件分岐; the marker while none is pending

  // ---- output ----
  int textX = 10, textY = 10;  // the pen of the text output

  // ---- the families' state ----
  TRunSlots slots;
  template <class T, class... A>
  T& State(A&&... a) {
    return slots.Get<T>(std::forward<A>(a)...);
  }
};

}  // namespace tama
