// The headless host: output to standard output, the error dialog to standard
// error, no windows. Text leaves the process as UTF-8.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/host.h"
#include "support/loop_core.h"

namespace tama::host {

// Writes Shift-JIS text as UTF-8 with every CR LF and lone CR as a line feed.
void WriteText(std::FILE* f, std::string_view sjis);

// The event loop without a window: the loop core waiting in poll(2) on the
// watched descriptors, with the time-out of the next timer, on the monotonic
// clock. With the virtual clock (for tests and the fuzz driver), waiting for
// a timer moves the clock to it at once, unless a descriptor is watched: then
// the wait is real.
class THeadlessLoop : public TLoopCore {
 public:
  enum class TClock { kReal, kVirtual };
  explicit THeadlessLoop(TClock clock = TClock::kReal) : virtual_(clock == TClock::kVirtual) {}

  int64_t Now() override;

 protected:
  void PollNow() override;
  bool Wait(int64_t timeoutMs) override;

 private:
  // Polls the watched descriptors (timeout in ms, -1 for none) and runs the
  // callbacks of those that are ready.
  bool PollWatches(int timeoutMs);

  bool virtual_;
  int64_t virtualNow_ = 0;
};

class THeadlessHost : public THost {
 public:
  void Display(std::string_view text) override;
  void Message(std::string_view text, std::string_view caption) override;
  TErrorAnswer ShowErrorDialog(const std::string& log) override;
  bool Headless() const override { return true; }
  // The security question on the terminal when standard input is one;
  // otherwise the `unanswered` line goes to standard error and the question
  // counts as closed.
  TSecurityAnswer AskSecurity(std::string_view message, std::string_view unanswered) override;
  // Asked before the terminal: the scripted events' answer (true when the
  // next step answered the question).
  std::function<bool(TSecurityAnswer&)> scriptedSecurity;
  // Told every text 表示 and 言う write (the scripted events read them).
  std::function<void(std::string_view)> written;
  // The line of a dialog no one can answer goes to standard error.
  void Unanswered(std::string_view line) override;
  // Warnings go to standard error, after their caption.
  void Warning(std::string_view text, std::string_view caption) override;

  TEventLoop* Loop() override { return &loop_; }

  bool errorReported = false;  // the run ended with the error report

 private:
  THeadlessLoop loop_;
};

}  // namespace tama::host
