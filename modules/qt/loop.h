// The run's event loop driven by the toolkit: the loop core (posted
// callbacks, one-shot timers, the registry of watched descriptors) woken by a
// single-shot QTimer; descriptors watched with QSocketNotifier; waiting
// inside the toolkit's event processing, so the windows stay alive while the
// program waits.
#pragma once
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "support/loop_core.h"

namespace tama::qt {

class TQtLoop : public TLoopCore {
 public:
  TQtLoop();

  int64_t Now() override { return SystemNow(); }

  // Something of the program ran from the toolkit (a user's action): a wait
  // that was waiting for anything returns.
  void NoteRan() { ran_ = true; }
  // Called at every wait, before the toolkit's events are taken.
  std::function<void()> beforeWait;

  // Without scripted events the user can always act while 母艦 is open.
  bool interactive = false;
  bool windowOpen = true;

 protected:
  void BeforeTurn() override {
    if (beforeWait) beforeWait();
  }
  void PollNow() override;
  bool Wait(int64_t timeoutMs) override;
  bool KeepsAlive() const override { return interactive && windowOpen; }
  void Watched(TWatchId id, const TWatch& watch) override;
  void Unwatched(TWatchId id) override;

 private:
  struct TNotifiers {
    std::unique_ptr<QSocketNotifier> read, write;
  };
  bool ran_ = false;
  QTimer wake_;
  std::map<TWatchId, std::shared_ptr<TNotifiers>> notifiers_;
};

}  // namespace tama::qt
