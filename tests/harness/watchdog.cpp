// The watchdog of the unit-test programs: a listener arms an alarm when a
// case starts and disarms it when the case ends; the alarm writes which case
// and which step were still running and ends the program with status 1.
#include "watchdog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tama::test {
namespace {

// What the alarm writes is kept in plain buffers: the handler may only write
// and leave.
char g_case[512];
std::atomic<const char*> g_step{nullptr};
unsigned g_seconds = 60;

void Put(const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    const ssize_t w = ::write(2, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

void OnAlarm(int) {
  char seconds[16];
  int i = sizeof seconds - 1;
  seconds[i] = 0;
  unsigned v = g_seconds;
  do seconds[--i] = static_cast<char>('0' + v % 10);
  while ((v /= 10) && i > 0);
  Put("\n[ WATCHDOG ] ");
  Put(g_case);
  Put(" still running after ");
  Put(seconds + i);
  Put(" s");
  if (const char* step = g_step.load()) {
    Put(", waiting for: ");
    Put(step);
  }
  Put("\n");
  ::_exit(1);
}

class TListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    name.resize(std::min(name.size(), sizeof g_case - 1));
    std::memcpy(g_case, name.c_str(), name.size() + 1);
    g_step = nullptr;
    ::alarm(g_seconds);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ::alarm(0);
    g_step = nullptr;
  }
};

// Installed before main runs: every test program links this file.
const bool g_installed = [] {
  g_seconds = WatchdogSeconds();
  struct sigaction sa {};
  sa.sa_handler = OnAlarm;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGALRM, &sa, nullptr);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TListener);
  return true;
}();

}  // namespace

unsigned WatchdogSeconds() {
  const char* v = std::getenv("TAMA_TEST_BOUND");
  const long n = v ? std::strtol(v, nullptr, 10) : 0;
  return n > 0 && n < 3600 ? static_cast<unsigned>(n) : 60;
}

TWaiting::TWaiting(const char* step) : previous_(g_step.exchange(step)) {}
TWaiting::~TWaiting() { g_step = previous_; }

}  // namespace tama::test
