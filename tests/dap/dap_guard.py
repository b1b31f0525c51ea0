#!/usr/bin/env python3
"""The debug adapter on a port takes only a debugger of the same user.

usage: dap_guard.py TAMAKAZU PROGRAM streams|other-user
  streams     an HTTP request with a JSON body, a stream without a header end
              and a header announcing a huge body are each refused (the
              connection is closed unanswered), and the editor that comes
              next is served
  other-user  a debugger of another user (nobody, through setpriv) is refused;
              skipped (77) where another user cannot be taken on
Every wait has a time-out: a run-time that does not answer fails the test."""
import json
import os
import re
import shutil
import socket
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dap_session  # noqa: E402  (the framing of the adapter's messages)

TIMEOUT = 30
binary, program, mode = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
proc = None


def fail(why):
    print("FAIL:", why)
    if proc is not None:
        proc.kill()
        try:
            print("standard error:", proc.communicate(timeout=TIMEOUT)[1].decode("utf-8", "replace"))
        except Exception:
            pass
    sys.exit(1)


def message(body):
    data = json.dumps(body).encode()
    return b"Content-Length: %d\r\n\r\n" % len(data) + data


INITIALIZE = {"seq": 1, "type": "request", "command": "initialize", "arguments": {"adapterID": "tamakazu"}}


def refused(sock, what):
    """The adapter closes the connection without a byte of answer."""
    sock.settimeout(TIMEOUT)
    try:
        got = sock.recv(4096)
    except ConnectionResetError:
        got = b""
    except socket.timeout:
        fail(what + ": the connection was neither answered nor closed")
    if got:
        fail(what + ": answered %r" % got[:200])
    sock.close()


def read_message(f):
    message = dap_session.read_message(f)
    if message is None:
        fail("the adapter closed the editor's connection")
    return message


def editor_session(port):
    """The editor that comes after the refused ones is served to the end."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    f = sock.makefile("rwb")
    seq = 1
    for command, arguments in (("initialize", {"adapterID": "tamakazu"}), ("launch", {"program": program}),
                               ("configurationDone", {})):
        f.write(message({"seq": seq, "type": "request", "command": command, "arguments": arguments}))
        f.flush()
        seq += 1
    while True:
        m = read_message(f)
        if m.get("type") == "event" and m.get("event") == "exited":
            break
    f.write(message({"seq": seq, "type": "request", "command": "disconnect", "arguments": {}}))
    f.flush()
    sock.close()


def start():
    global proc
    env = dict(os.environ)
    for var in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(var, None)
    proc = subprocess.Popen([binary, "--headless", "--dap-port", "0", program], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    line = proc.stderr.readline().decode("utf-8", "replace")
    m = re.search(r"127\.0\.0\.1:(\d+)", line)
    if not m:
        fail("no port reported: %r" % line)
    return int(m.group(1))


def finish(want_refusals):
    try:
        out, err = proc.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        fail("the run-time did not end after the session")
    if proc.returncode != 0:
        fail("exit status %d: %s" % (proc.returncode, err.decode("utf-8", "replace")))
    refusals = err.decode("utf-8", "replace").count("debug adapter: refused")
    if refusals != want_refusals:
        fail("%d refusals reported, expected %d: %s" % (refusals, want_refusals, err.decode("utf-8", "replace")))


def streams():
    port = start()
    # a web page's request: an HTTP POST whose body is a debugger's message
    body = json.dumps(INITIALIZE).encode()
    s = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    s.sendall(b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              b"Content-Length: %d\r\n\r\n" % len(body) + body)
    refused(s, "an HTTP request")
    # a stream that never ends its header
    s = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    try:
        s.sendall(b"A" * 200000)
    except OSError:
        pass
    refused(s, "a stream without a header end")
    # a header that announces more than a message may hold
    s = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    s.sendall(b"Content-Length: 200000000\r\n\r\n{")
    refused(s, "a huge body")
    editor_session(port)
    finish(3)


def other_user():
    setpriv = shutil.which("setpriv")
    python = "/usr/bin/python3"
    if os.geteuid() != 0 or not setpriv or not os.path.exists(python):
        print("skipped: taking on another user needs root, setpriv and %s" % python)
        sys.exit(77)
    port = start()
    # another user's debugger connects first and asks for what it may do
    client = ("import socket, sys\n"
              "s = socket.create_connection(('127.0.0.1', %d), timeout=%d)\n"
              "s.sendall(sys.stdin.buffer.read())\n"
              "try:\n"
              "    got = s.recv(4096)\n"
              "except socket.timeout:\n"
              "    got = b'TIMEOUT'\n"
              "except ConnectionResetError:\n"
              "    got = b''\n"
              "sys.stdout.buffer.write(got)\n") % (port, TIMEOUT)
    other = subprocess.run([setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", python, "-c", client],
                           input=message(INITIALIZE), capture_output=True, timeout=TIMEOUT * 2, cwd="/")
    if other.returncode != 0:
        fail("the other user's client failed: %s" % other.stderr.decode("utf-8", "replace"))
    if other.stdout:
        fail("another user's debugger was answered: %r" % other.stdout[:200])
    editor_session(port)
    finish(1)


if mode == "streams":
    streams()
elif mode == "other-user":
    other_user()
else:
    fail("unknown mode " + mode)
print("ok")
