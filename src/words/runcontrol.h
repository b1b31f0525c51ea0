// Run-control frames: which loop, branch or subroutine the cursor is in, and
// what happens when the cursor reaches the end of a block body.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/lines.h"
#include "words/hash.h"
#include "words/text.h"

namespace tama {

enum TFrameKind : uint8_t {
  fkIf = 0,        // the then-block of もし
  fkElse = 1,      // the else-block
  fkRepeat = 2,    // 繰り返す from .. to
  fkTimes = 3,     // N回
  fkCall = 4,      // a label called as a subroutine
  fkEventCall = 5, // an event handler run while the program was busy
  fkIterate = 6,   // 反復 over the lines of a list
  fkCase = 8,      // the branch taken by 条件分岐
  fkLoop = 9,      // ループ while a condition holds
};

// The values an event gives its handler (TCP文字列, マウスX …), kept with a
// handler queued while the program was busy: they are put in place when it
// is queued (the handler queued last runs first) and again when a handler
// queued after it returns to it, so that every handler sees its own event's.
class TQueuedEvent {
 public:
  virtual ~TQueuedEvent() = default;
  virtual void Install() = 0;
};

// The lines 反復 walks (CR LF, CR or LF; a final line break adds no line):
// the text as it was when the loop began, and where the next line starts.
// Each line is read when its pass begins, so no list of lines is made.
struct TLineWalk {
  std::string text;
  size_t next = 0;
  bool Next(std::string_view& line) { return support::NextLine(text, next, line); }
};

struct TRunControl {
  TPos resume;  // call frames: where to continue; blocks: start of the block in the enclosing text
  TPos exit;    // blocks: where to continue after the construct
  int32_t counter = 0;
  int32_t limit = 0;
  uint8_t kind = 0;
  TTextRef body;  // the block text that the cursor runs through (shared, never copied)
  std::string savedFileName;
  std::string condition;
  THashNodeRef var;                               // 繰り返す: the loop variable
  std::shared_ptr<TLineWalk> list;  // 反復: the lines being iterated
  // an event call queued before the handler it interrupted had started: that
  // handler's event, put back in place when this one returns
  std::shared_ptr<TQueuedEvent> resumes;
};

// The frames of the current level and the levels saved below it (each nested
// run opens a level). All levels share one array whose popped places are
// reused, so that a frame pushed anew writes its texts into room that is
// already there.
class TRunControlStack {
 public:
  void PushFrame(const TRunControl& f) { Slot() = f; }
  void PushFrame(TRunControl&& f) { Slot() = std::move(f); }
  // A new frame on top, every field as a new frame has it (its texts keep
  // their room); the caller fills it.
  TRunControl& PushNew() {
    TRunControl& f = Slot();
    f.resume = {};
    f.exit = {};
    f.counter = 0;
    f.limit = 0;
    f.kind = 0;
    f.body.reset();
    f.savedFileName.clear();
    f.condition.clear();
    f.var.reset();
    f.list.reset();
    f.resumes.reset();
    return f;
  }
  bool PopFrame(TRunControl& out) {
    if (size_ == start_) return false;
    out = std::move(slots_[size_ - 1]);
    Release(slots_[--size_]);
    return true;
  }
  bool PopFrame() {
    if (size_ == start_) return false;
    Release(slots_[--size_]);
    return true;
  }
  bool PeekFrame(size_t i, TRunControl& out) const {
    if (i >= Count()) return false;
    out = slots_[start_ + i];
    return true;
  }
  const TRunControl* Top() const { return size_ == start_ ? nullptr : &slots_[size_ - 1]; }
  TRunControl* Top() { return size_ == start_ ? nullptr : &slots_[size_ - 1]; }
  const TRunControl& At(size_t i) const { return slots_[start_ + i]; }
  int32_t FrameCount() const { return static_cast<int32_t>(Count()); }
  void ClearLevel() {
    while (size_ > start_) Release(slots_[--size_]);
  }
  void PushLevel() {
    starts_.push_back(start_);
    start_ = size_;
  }
  void PopLevel() {
    if (starts_.empty()) return;
    ClearLevel();
    start_ = starts_.back();
    starts_.pop_back();
  }
  size_t LevelCount() const { return starts_.size(); }
  void ClearAll() {
    start_ = 0;
    starts_.clear();
    ClearLevel();
  }
  // The frames of the saved levels, oldest first (for the debug view).
  std::vector<std::vector<TRunControl>> SavedLevels() const {
    std::vector<std::vector<TRunControl>> levels;
    for (size_t k = 0; k < starts_.size(); ++k) {
      const size_t end = k + 1 < starts_.size() ? starts_[k + 1] : start_;
      levels.emplace_back(slots_.begin() + static_cast<std::ptrdiff_t>(starts_[k]),
                          slots_.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return levels;
  }

 private:
  size_t Count() const { return size_ - start_; }
  TRunControl& Slot() {
    if (size_ == slots_.size()) slots_.emplace_back();
    return slots_[size_++];
  }
  // A popped frame lets go of what it kept alive; its texts keep their room.
  static void Release(TRunControl& f) {
    f.resume.text.reset();
    f.exit.text.reset();
    f.body.reset();
    f.var.reset();
    f.list.reset();
    f.resumes.reset();
  }

  std::vector<TRunControl> slots_;  // the places at and after size_ are free
  size_t size_ = 0;
  size_t start_ = 0;            // the first frame of the current level
  std::vector<size_t> starts_;  // the first frames of the saved levels
};

}  // namespace tama
