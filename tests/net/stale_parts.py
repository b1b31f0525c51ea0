#!/usr/bin/python3
"""HTTPダウンロード's temporary files: a run killed while it downloads leaves
its part file behind; the next download of the same target removes it, but
neither a part file that another download holds (locked) nor one of another
target.

usage: stale_parts.py TAMAKAZU SERVERS.PY
Every wait is bounded; the server lives for a minute at most."""
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import time

binary, servers = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def fail(why):
    print("FAIL:", why)
    sys.exit(1)


def prefix(name):
    h = 14695981039346656037
    for c in name.encode():
        h ^= c
        h = (h * 1099511628211) % (1 << 64)
    return ".tamakazu-part-%016x-" % h


def parts(folder, name):
    return sorted(n for n in os.listdir(folder) if n.startswith(prefix(name)))


def wait_for(what, test, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return
        time.sleep(0.05)
    fail("waited in vain for " + what)


with tempfile.TemporaryDirectory() as work:
    run = os.path.join(work, "run")
    os.mkdir(run)
    env = dict(os.environ, TMPDIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    server = subprocess.Popen([sys.executable, servers, "http", run], env=dict(env, SERVER_LIFETIME="60"))
    try:
        wait_for("the server's port", lambda: os.path.exists(os.path.join(run, "port.txt")))
        for name, path in (("slow", "/trickle"), ("fast", "/small.txt")):
            with open(os.path.join(run, name + ".tmk"), "w", encoding="utf-8") as f:
                f.write("Pに、『port.txt』を、読む\n"
                        "(「http://127.0.0.1:」&P&「%s」)を、『t.txt』へ、HTTPダウンロード\n" % path)

        # a run killed in the middle of its download
        slow = subprocess.Popen([binary, "--headless", "slow.tmk"], cwd=run, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for("the part file of the download", lambda: parts(run, "t.txt"))
        finally:
            slow.send_signal(signal.SIGKILL)
            slow.wait(timeout=10)
        stale = parts(run, "t.txt")
        if len(stale) != 1:
            fail("part files after the kill: %r" % stale)

        # one that a download in progress holds, and one of another target
        live = os.path.join(run, prefix("t.txt") + "LIVE01")
        other = os.path.join(run, prefix("u.txt") + "OTHER1")
        for p in (live, other):
            open(p, "wb").close()
        held = open(live, "rb")
        fcntl.flock(held, fcntl.LOCK_EX)

        fast = subprocess.run([binary, "--headless", "fast.tmk"], cwd=run, env=env, capture_output=True, timeout=60)
        if fast.returncode != 0 or fast.stderr:
            fail("the second download: status %d, %r" % (fast.returncode, fast.stderr))
        with open(os.path.join(run, "t.txt"), "rb") as f:
            if f.read() != b"hello\r\n":
                fail("the target's content")
        left = parts(run, "t.txt")
        if left != [os.path.basename(live)]:
            fail("part files of the target after the next download: %r (the stale one was %r)" % (left, stale))
        if not os.path.exists(other):
            fail("the part file of another target was removed")
        held.close()
    finally:
        server.kill()
        server.wait(timeout=10)
print("ok")
