/*
 * The shared core of an event loop: posted callbacks in a FIFO queue, one-shot timers ordered by
 * due time and id, and descriptor watches kept by id. A turn calls BeforeTurn, runs the posted
 * callbacks, then the due timers. ProcessPending ends the turn with PollNow; when nothing ran,
 * WaitUntil calls Wait with the milliseconds to the next timer or the deadline. Timer and watch
 * ids share the one counter nextId_.
 */
#include "support/loop_core.h"

#include <time.h>

namespace tama {

// Milliseconds of the monotonic clock: 5 s and 250,000,000 ns give 5250.
int64_t TLoopCore::SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void TLoopCore::Post(TCallback callback) { posted_.push_back(std::move(callback)); }

// A negative delay counts as 0. timerDue_ maps an id back to its due time, which CancelTimer needs
// to find the timers_ entry keyed by (due, id).
TEventLoop::TTimerId TLoopCore::AddTimer(int64_t delayMs, TCallback callback) {
  const TTimerId id = nextId_++;
  const int64_t due = Now() + (delayMs > 0 ? delayMs : 0);
  timers_.emplace(std::make_pair(due, id), std::move(callback));
  timerDue_.emplace(id, due);
  return id;
}

TEventLoop::TTimerId TLoopCore::AddBackgroundTimer(int64_t delayMs, TCallback callback) {
  const TTimerId id = AddTimer(delayMs, std::move(callback));
  background_.insert(id);
  return id;
}

bool TLoopCore::CancelTimer(TTimerId id) {
  auto it = timerDue_.find(id);
  if (it == timerDue_.end()) return false;
  timers_.erase({it->second, id});
  timerDue_.erase(it);
  background_.erase(id);
  return true;
}

TEventLoop::TWatchId TLoopCore::Watch(int fd, unsigned events, TWatchCallback callback) {
  const TWatchId id = nextId_++;
  TWatch& w = watches_[id];
  w.fd = fd;
  w.events = events;
  w.callback = std::move(callback);
  Watched(id, w);
  return id;
}

TEventLoop::TWatchId TLoopCore::WatchBackground(int fd, unsigned events, TWatchCallback callback) {
  const TWatchId id = Watch(fd, events, std::move(callback));
  watches_[id].background = true;
  ++backgroundWatches_;
  return id;
}

bool TLoopCore::Unwatch(TWatchId id) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return false;
  if (it->second.background) --backgroundWatches_;
  watches_.erase(it);
  Unwatched(id);
  return true;
}

bool TLoopCore::RunWatch(TWatchId id, unsigned events) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return false;
  TWatchCallback cb = it->second.callback;  // the callback may remove its watch
  cb(events);
  return true;
}

// Every background timer is also in timers_, so more timers than background ids means at least one
// foreground timer is pending.
bool TLoopCore::CanHappen() const {
  return !posted_.empty() || timers_.size() > background_.size() || ForegroundWatches() || KeepsAlive();
}

// Only the callbacks queued at entry run. Those they post wait for the next turn, so a callback
// that reposts itself cannot keep timers from running.
bool TLoopCore::RunPosted() {
  bool ran = false;
  for (size_t n = posted_.size(); n > 0 && !posted_.empty() && !quit_; --n) {
    TCallback cb = std::move(posted_.front());
    posted_.pop_front();
    ran = true;
    if (cb) cb();
  }
  return ran;
}

// Timers with ids from limit upward were added during this pass and are skipped even when due, so
// a zero-delay timer re-added by its own callback runs on a later turn. The search restarts from
// begin after each callback, because callbacks may add or cancel timers.
bool TLoopCore::RunDueTimers() {
  const int64_t now = Now();
  const TTimerId limit = nextId_;
  bool ran = false;
  while (!quit_) {
    auto it = timers_.begin();
    while (it != timers_.end() && it->first.first <= now && it->first.second >= limit) ++it;
    if (it == timers_.end() || it->first.first > now) break;
    TCallback cb = std::move(it->second);
    timerDue_.erase(it->first.second);
    background_.erase(it->first.second);
    timers_.erase(it);
    ran = true;
    if (cb) cb();
  }
  return ran;
}

void TLoopCore::ProcessPending() {
  if (quit_) return;
  BeforeTurn();
  RunPosted();
  RunDueTimers();
  PollNow();
}

// The wait is -1 when there is no timer and no deadline. Returns true as soon as anything has run.
bool TLoopCore::WaitUntil(int64_t deadline) {
  for (;;) {
    if (quit_) return false;
    BeforeTurn();
    bool ran = RunPosted();
    ran = RunDueTimers() || ran;
    if (ran) return true;
    const int64_t now = Now();
    if (deadline >= 0 && now >= deadline) return false;
    // how long until the next timer or the deadline
    int64_t wait = -1;
    if (!timers_.empty()) wait = timers_.begin()->first.first - now;
    if (deadline >= 0 && (wait < 0 || deadline - now < wait)) wait = deadline - now;
    // nothing can happen any more (background sources alone never make the run wait)
    if (wait < 0 && !CanHappen()) return false;
    if (Wait(wait)) return true;
  }
}

void TLoopCore::Run() {
  // background timers alone keep nothing running
  while (!quit_ && CanHappen() && WaitUntil(-1)) {
  }
}

}  // namespace tama
