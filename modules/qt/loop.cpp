/*
 * Drives the loop core through the toolkit: each watched descriptor gets a read and/or write
 * QSocketNotifier whose activation runs the watch and marks `ran_`. Wait arms the single-shot
 * `wake_` timer for the timeout, then blocks in the toolkit's event processing until some event
 * arrives.
 */
#include "loop.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace tama::qt {

TQtLoop::TQtLoop() {
  wake_.setSingleShot(true);
  // the timer only wakes the toolkit's wait; the work is done by WaitUntil
  QObject::connect(&wake_, &QTimer::timeout, [] {});
}

void TQtLoop::Watched(TWatchId id, const TWatch& watch) {
  auto n = std::make_shared<TNotifiers>();
  auto hook = [this, id](unsigned events) {
    auto it = notifiers_.find(id);
    if (it == notifiers_.end()) return;
    std::shared_ptr<TNotifiers> keep = it->second;  // the callback may remove its watch
    ran_ = true;
    RunWatch(id, events);
  };
  if (watch.events & kReadable) {
    n->read = std::make_unique<QSocketNotifier>(watch.fd, QSocketNotifier::Read);
    QObject::connect(n->read.get(), &QSocketNotifier::activated, [hook] { hook(kReadable); });
  }
  if (watch.events & kWritable) {
    n->write = std::make_unique<QSocketNotifier>(watch.fd, QSocketNotifier::Write);
    QObject::connect(n->write.get(), &QSocketNotifier::activated, [hook] { hook(kWritable); });
  }
  notifiers_[id] = std::move(n);
}

void TQtLoop::Unwatched(TWatchId id) {
  auto it = notifiers_.find(id);
  if (it == notifiers_.end()) return;
  if (it->second->read) it->second->read->setEnabled(false);
  if (it->second->write) it->second->write->setEnabled(false);
  notifiers_.erase(it);
}

void TQtLoop::PollNow() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool TQtLoop::Wait(int64_t wait) {
  // QTimer takes an int, so a wait is capped at 2^30 ms; a negative wait arms no timer and waits
  // for any event.
  if (wait >= 0) wake_.start(static_cast<int>(std::min<int64_t>(wait, 1 << 30)));
  ran_ = false;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // True only if a watch or NoteRan fired during this wait; the timer's wake alone returns false.
  return ran_;
}

}  // namespace tama::qt
