// A bound on every test case of the unit-test programs: a case still running
// after the bound ends the program with a line naming the case and the step
// it was waiting for, so that no test hangs until the test runner's limit.
#pragma once

namespace tama::test {

// The bound in seconds: TAMA_TEST_BOUND from the environment, else 60.
unsigned WatchdogSeconds();

// While it lives, the watchdog names `step` (a text that outlives it, such
// as a literal) as what the running case waits for.
class TWaiting {
 public:
  explicit TWaiting(const char* step);
  ~TWaiting();
  TWaiting(const TWaiting&) = delete;
  TWaiting& operator=(const TWaiting&) = delete;

 private:
  const char* previous_;
};

}  // namespace tama::test
