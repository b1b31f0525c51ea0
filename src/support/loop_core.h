// The part of an event loop that does not depend on how it waits: callbacks
// posted to it, one-shot timers on a monotonic clock, the registry of watched
// descriptors, and whether anything can still happen. Both hosts build their
// loop on it (the headless one waits in poll(2), the window's in its
// toolkit), so that timers, posted work and the end of a run follow one set
// of rules whatever shows the program. A loop supplies its clock and its wait,
// and, where it has them, what it does with watches and before each turn.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "support/event_loop.h"

namespace tama {

class TLoopCore : public TEventLoop {
 public:
  void Post(TCallback callback) override;
  TTimerId AddTimer(int64_t delayMs, TCallback callback) override;
  TTimerId AddBackgroundTimer(int64_t delayMs, TCallback callback) override;
  bool CancelTimer(TTimerId id) override;
  TWatchId Watch(int fd, unsigned events, TWatchCallback callback) override;
  TWatchId WatchBackground(int fd, unsigned events, TWatchCallback callback) override;
  bool Unwatch(TWatchId id) override;
  void ProcessPending() override;
  bool WaitUntil(int64_t deadline) override;
  void Run() override;
  void Quit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }
  bool CanHappen() const override;

  // The system's monotonic clock in milliseconds.
  static int64_t SystemNow();

 protected:
  struct TWatch {
    int fd = -1;
    unsigned events = 0;
    TWatchCallback callback;
    bool background = false;
  };

  // Called at the start of every turn, before the posted work runs.
  virtual void BeforeTurn() {}
  // Runs what is ready now without waiting (ready descriptors, a toolkit's
  // pending events).
  virtual void PollNow() = 0;
  // Waits at most `timeoutMs` (-1: without a bound; the next timer or the
  // deadline of the wait otherwise) for something to run; true when
  // something ran. A loop with a virtual clock may move its clock instead.
  virtual bool Wait(int64_t timeoutMs) = 0;
  // Something besides the loop's own sources keeps the run going (a window
  // the user can still act on).
  virtual bool KeepsAlive() const { return false; }
  // A watch was added or removed (a toolkit's loop makes its notifiers).
  virtual void Watched(TWatchId id, const TWatch& watch) {
    (void)id;
    (void)watch;
  }
  virtual void Unwatched(TWatchId id) { (void)id; }

  // Runs the callback of a watch with the events that are ready; false when
  // the watch is gone. The callback may remove its own watch.
  bool RunWatch(TWatchId id, unsigned events);
  const std::map<TWatchId, TWatch>& Watches() const { return watches_; }
  // A watch that is not in the background exists.
  bool ForegroundWatches() const { return watches_.size() > backgroundWatches_; }

 private:
  // Runs the callbacks posted before this turn; those they post wait for the next.
  bool RunPosted();
  // Runs the timers due now that were added before this turn, oldest due first.
  bool RunDueTimers();

  bool quit_ = false;
  uint64_t nextId_ = 1;
  std::deque<TCallback> posted_;
  std::map<std::pair<int64_t, TTimerId>, TCallback> timers_;  // by due time, then by age
  std::unordered_map<TTimerId, int64_t> timerDue_;
  std::unordered_set<TTimerId> background_;  // the armed background timers
  std::map<TWatchId, TWatch> watches_;
  size_t backgroundWatches_ = 0;
};

}  // namespace tama
