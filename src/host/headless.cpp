/*
 * Turns the interpreter's Shift-JIS text into UTF-8 on the terminal. Displays and messages go to
 * standard output. Errors, warnings and the security question go to standard error, after standard
 * output is flushed so the two streams appear in order. The loop half maps watched descriptors
 * onto poll(2) and back into the loop core's event flags. With the virtual clock, a wait moves the
 * clock forward at once unless a descriptor answers first.
 */
#include "host/headless.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "sjis/convert.h"
#include "sjis/sjis.h"

namespace tama::host {

// Line ends are fixed before conversion: "a\r\nb\rc" becomes "a\nb\nc". A lead byte takes its
// trail byte along unexamined, so a trail byte is never read as CR.
void WriteText(std::FILE* f, std::string_view sjis) {
  std::string lines;
  lines.reserve(sjis.size());
  for (size_t i = 0; i < sjis.size(); ++i) {
    char c = sjis[i];
    if (c == '\r') {
      lines += '\n';
      if (i + 1 < sjis.size() && sjis[i + 1] == '\n') ++i;
    } else {
      lines += c;
      if (sjis::IsLead(c) && i + 1 < sjis.size()) lines += sjis[++i];
    }
  }
  // A lead byte at the very end is copied alone and left to the converter.
  std::string utf8 = sjis::SjisToUtf8(lines);
  std::fwrite(utf8.data(), 1, utf8.size(), f);
}

void THeadlessHost::Display(std::string_view text) {
  WriteText(stdout, text);
  std::fputc('\n', stdout);
  // The callback receives the Shift-JIS text as given, not the UTF-8 written.
  if (written) written(text);
}

// The caption is dropped, so a message prints exactly like Display.
void THeadlessHost::Message(std::string_view text, std::string_view caption) {
  (void)caption;
  WriteText(stdout, text);
  std::fputc('\n', stdout);
  if (written) written(text);
}

THost::TErrorAnswer THeadlessHost::ShowErrorDialog(const std::string& log) {
  // Flushing standard output first keeps earlier output ahead of the report when both streams
  // share a terminal.
  std::fflush(stdout);
  WriteText(stderr, log);
  // A line feed is added only when the log lacks a line end; an empty log gets none.
  if (!log.empty() && log.back() != '\n' && log.back() != '\r') std::fputc('\n', stderr);
  // the line for editors, after the log
  if (!errorPlace.empty()) {
    WriteText(stderr, errorPlace);
    std::fputc('\n', stderr);
    // Cleared so the place line is written only once per report.
    errorPlace.clear();
  }
  std::fflush(stderr);
  errorReported = true;
  // The answer is always to stop; errorReported lets the run's exit status become 1.
  return TErrorAnswer::kStop;
}

namespace {
const char* Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
}  // namespace

THost::TSecurityAnswer THeadlessHost::AskSecurity(std::string_view message, std::string_view unanswered) {
  std::fflush(stdout);
  // A scripted answer comes first; when the callback returns false, the question goes to the
  // terminal.
  if (TSecurityAnswer scripted; scriptedSecurity && scriptedSecurity(scripted)) return scripted;
  if (!isatty(STDIN_FILENO)) {
    WriteText(stderr, unanswered);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return TSecurityAnswer::kClosed;
  }
  WriteText(stderr, message);
  std::fputc('\n', stderr);
  WriteText(stderr, "[1] はい  [2] いいえ  [3] 全てはい  [4] 全ていいえ > ");
  std::fflush(stderr);
  char line[256];
  // End of input or a read error counts as closing the question; input beyond 255 bytes stays
  // unread in stdin.
  if (!std::fgets(line, sizeof line, stdin)) return TSecurityAnswer::kClosed;
  std::string answer = line;
  // Trailing CR, LF and spaces are stripped, so "y \r\n" becomes "y".
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' '))
    answer.pop_back();
  // the answer is typed in the terminal's UTF-8
  if (answer == "1" || answer == "y" || answer == "Y" || answer == Utf8(u8"はい")) return TSecurityAnswer::kYes;
  if (answer == "2" || answer == "n" || answer == "N" || answer == Utf8(u8"いいえ")) return TSecurityAnswer::kNo;
  if (answer == "3" || answer == Utf8(u8"全てはい")) return TSecurityAnswer::kAllYes;
  if (answer == "4" || answer == Utf8(u8"全ていいえ")) return TSecurityAnswer::kAllNo;
  // Any other answer, such as an empty line, counts as closed.
  return TSecurityAnswer::kClosed;
}

void THeadlessHost::Unanswered(std::string_view line) {
  std::fflush(stdout);
  WriteText(stderr, line);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void THeadlessHost::Warning(std::string_view text, std::string_view caption) {
  std::fflush(stdout);
  std::string line(caption);
  line += ": ";
  line += text;
  WriteText(stderr, line);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// ---- the event loop ----

int64_t THeadlessLoop::Now() { return virtual_ ? virtualNow_ : SystemNow(); }

void THeadlessLoop::PollNow() {
  // This only checks for ready descriptors with a zero time-out and never sleeps.
  if (!Watches().empty()) PollWatches(0);
}

// fds and ids are parallel vectors, so ids[i] still names the watch after poll even when callbacks
// change Watches().
bool THeadlessLoop::PollWatches(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<TWatchId> ids;
  fds.reserve(Watches().size());
  for (const auto& [id, w] : Watches()) {
    short ev = 0;
    if (w.events & kReadable) ev |= POLLIN;
    if (w.events & kWritable) ev |= POLLOUT;
    fds.push_back({w.fd, ev, 0});
    ids.push_back(id);
  }
  if (fds.empty()) {
    // With nothing to poll, the thread sleeps out the time-out instead; 1500 ms becomes {1 s,
    // 500000000 ns}. After a signal, nanosleep resumes with the time that remains. A negative
    // time-out returns at once.
    if (timeoutMs > 0) {
      timespec ts{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
      while (nanosleep(&ts, &ts) != 0) {
      }
    }
    return false;
  }
  const int n = poll(fds.data(), fds.size(), timeoutMs);
  // A time-out or a poll error, including an interrupted call, counts as nothing run.
  if (n <= 0) return false;
  bool ran = false;
  for (size_t i = 0; i < fds.size() && !QuitRequested(); ++i) {
    if (fds[i].revents == 0) continue;
    unsigned events = 0;
    if (fds[i].revents & POLLIN) events |= kReadable;
    if (fds[i].revents & POLLOUT) events |= kWritable;
    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) events |= kHangUp;
    // a watch removed by an earlier callback is skipped
    if (RunWatch(ids[i], events)) ran = true;
  }
  // True only when RunWatch reports that a callback ran.
  return ran;
}

bool THeadlessLoop::Wait(int64_t wait) {
  // This keeps the later cast to int in range: a wait of 3000000000 ms becomes INT_MAX.
  if (wait > INT_MAX) wait = INT_MAX;
  if (virtual_) {
    // time passes at once unless a descriptor is ready; but descriptors are
    // real: while one is watched (not only in the background), the wait
    // sleeps in poll(2) as long as it would on the real clock, so that a
    // wait for the network or a child process never spins
    const bool real = ForegroundWatches();
    // -1 blocks until a descriptor is ready. Foreground watches wait the real time-out; otherwise
    // the check is instant. When a callback ran, the clock does not move.
    if (!Watches().empty() && PollWatches(wait < 0 ? -1 : real ? static_cast<int>(wait) : 0)) return true;
    // A negative wait leaves the virtual clock unchanged.
    if (wait > 0) virtualNow_ += wait;
    return false;
  }
  return PollWatches(static_cast<int>(wait));
}

}  // namespace tama::host
