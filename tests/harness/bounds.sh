# Bounds for the test scripts, sourced by them: no run, server or file a test
# waits for is waited for without end, and a wait that its bound ends says
# what it waited for. TEST_BOUND is the bound in seconds (default 30).
: "${TEST_BOUND:=30}"
# the messages go to the script's own standard error, wherever the caller
# sends the command's
exec 9>&2

# bounded STEP CMD...: runs CMD; one still running after the bound is stopped
# (status 124) and named.
bounded() { bounded_for "$TEST_BOUND" "$@"; }

# bounded_for SECONDS STEP CMD...: the same with a bound of its own, for a
# step that runs many bounded runs itself.
bounded_for() {
  local seconds=$1 step=$2; shift 2
  timeout -k 5 "$seconds" "$@" 9>&-
  local code=$?
  if [ $code = 124 ] || [ $code = 137 ]; then
    echo "TIMEOUT: $step: still running after $seconds s" >&9
  fi
  return $code
}

# await FILE STEP: waits until FILE exists; status 1 and a line naming STEP
# when it has not come within the bound.
await() {
  local i
  for ((i = 0; i < TEST_BOUND * 10; i++)); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  echo "TIMEOUT: $2: $1 did not come within $TEST_BOUND s" >&9
  return 1
}

# await_until STEP CMD...: runs CMD every tenth of a second until it succeeds;
# status 1 and a line naming STEP when it has not within the bound.
await_until() {
  local step=$1 i; shift
  for ((i = 0; i < TEST_BOUND * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  echo "TIMEOUT: $step: not within $TEST_BOUND s" >&9
  return 1
}

# free_port: a TCP port below the range the system hands out by itself
# (32768-60999), free on 127.0.0.1 and ::1 at this moment.
free_port() {
  python3 -c '
import random, socket
for _ in range(200):
    port = random.randint(20000, 32767)
    try:
        for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            s = socket.socket(family)
            try:
                s.bind((host, port))
            except OSError as e:
                if family == socket.AF_INET6 and e.errno == 99:  # no IPv6 here
                    continue
                raise
            finally:
                s.close()
    except OSError:
        continue
    print(port)
    break
else:
    raise SystemExit("no free port below 32768")'
}
