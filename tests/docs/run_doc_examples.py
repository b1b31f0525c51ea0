#!/usr/bin/env python3
"""Runs every example of the given Markdown files through the headless run-time
and compares what it prints with the document.

Usage: run_doc_examples.py TAMAKAZU FILE.md... [--show]

An example is a fenced block whose info string is "tmk". The blocks after it,
up to the next "tmk" block, belong to it:
  ```events   the scripted user (an --events file, passed as prog.ev), optional
  ```input    standard input (answers to the example's dialogs), optional
  ```output   the expected standard output, required
  ```stderr   the expected standard error, optional: what is printed there
              begins with it, and may go on only with lines for editors
              (FILE:LINE: ...); without it the run must end with status 0
              and print nothing on standard error
A "tmk norun" block is shown only (the document says why) and is not run.

Each example runs in a fresh folder of its own, as prog.tmk (UTF-8), with HOME,
the XDG folders and TMPDIR inside that folder, headless and with the security
level low (nobody is there to answer the questions before writes). --show prints what each failing
example printed, for writing the document.
"""
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)\s*(.*)$")


def blocks(path):
    """(line, info, rest, text) of every fenced block."""
    out = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if m and lines[i] != "```":
            start = i + 1
            j = start
            while j < len(lines) and lines[j] != "```":
                j += 1
            out.append((start, m.group(1), m.group(2), "\n".join(lines[start:j])))
            i = j + 1
        else:
            i += 1
    return out


def examples(path):
    result = []
    current = None
    for line, info, rest, text in blocks(path):
        if info == "tmk":
            current = {"line": line, "program": text, "norun": rest.strip() == "norun"}
            result.append(current)
        elif current is not None and info in ("events", "input", "output", "stderr"):
            current[info] = text
    return result


# seconds an example may run (the test scripts' bound)
BOUND = int(os.environ.get("TEST_BOUND", "30"))


def run(binary, ex):
    with tempfile.TemporaryDirectory(prefix="tmkdoc") as work:
        with open(os.path.join(work, "prog.tmk"), "w", encoding="utf-8") as f:
            f.write(ex["program"] + "\n")
        events = []
        if "events" in ex:
            with open(os.path.join(work, "prog.ev"), "w", encoding="utf-8") as f:
                f.write(ex["events"] + "\n")
            events = ["--events", "prog.ev"]
        env = dict(os.environ)
        for key, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("TMPDIR", "tmp")):
            os.makedirs(os.path.join(work, sub), exist_ok=True)
            env[key] = os.path.join(work, sub)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        stdin = ex.get("input")
        try:
            p = subprocess.run([binary, "--headless", "-security", "low"] + events + ["prog.tmk"], cwd=work, env=env,
                               input=(stdin + "\n").encode() if stdin is not None else b"",
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=BOUND)
        except subprocess.TimeoutExpired:
            return None, "", "the example did not end within %d seconds" % BOUND
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


EDITOR_LINE = re.compile(r"^[^\s:]+:\d+(:\d+)?: ")


def stderr_matches(printed, expected):
    want = expected.rstrip("\n").split("\n")
    got = printed.rstrip("\n").split("\n")
    return got[:len(want)] == want and all(EDITOR_LINE.match(line) for line in got[len(want):])


def main():
    args = sys.argv[1:]
    show = "--show" in args
    args = [a for a in args if a != "--show"]
    binary, files = os.path.abspath(args[0]), args[1:]
    passed = failed = 0
    for path in files:
        for ex in examples(path):
            if ex["norun"]:
                continue
            where = "%s:%d" % (path, ex["line"])
            if "output" not in ex:
                print("%s: the example has no output block" % where)
                failed += 1
                continue
            code, out, err = run(binary, ex)
            faults = []
            if code is None:
                faults.append(err)
            else:
                if out.rstrip("\n") != ex["output"].rstrip("\n"):
                    faults.append("standard output differs:\n--- expected\n%s\n--- printed\n%s" %
                                  (ex["output"], out.rstrip("\n")))
                if "stderr" in ex:
                    if not stderr_matches(err, ex["stderr"]):
                        faults.append("standard error differs:\n--- expected\n%s\n--- printed\n%s" %
                                      (ex["stderr"], err.rstrip("\n")))
                elif code != 0 or err:
                    faults.append("exit status %d, standard error:\n%s" % (code, err.rstrip("\n")))
            if faults:
                failed += 1
                print("%s: %s" % (where, "\n".join(faults)))
                if show:
                    print("=== printed by %s\n%s=== stderr\n%s===" % (where, out, err))
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
