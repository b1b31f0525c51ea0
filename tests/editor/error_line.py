#!/usr/bin/env python3
"""The line for editors after a headless error: FILE:LINE: エラー: message,
with the line where the failing sentence begins, on a table of sentences
(ended by a line break, by 。, by ;, in a label, in an included file, in
たまかずする ...), and under -debug the source line with a caret under the
item. The error log before it stays as it was."""
import os
import subprocess
import sys
import tempfile

BIN = os.path.abspath(sys.argv[1])

# the message of the unknown word ない命令 that most cases fail with
UNDEFINED = "エラー: \"ない命令\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！"

# name, files {path: text} (the program is p.tmk), the program as named on the
# command line, the expected editor line, the expected log line number
CASES = [
    ("line break", {"p.tmk": "「一」と、表示\nない命令\n「三」と、表示\n"}, "p.tmk",
     "p.tmk:2: " + UNDEFINED, 3),
    ("full stop", {"p.tmk": "「一」と、表示\nない命令。「三」と、表示\n"}, "p.tmk",
     "p.tmk:2: " + UNDEFINED, 2),
    ("semicolon", {"p.tmk": "「a」と、表示;ない命令;「b」と、表示\n"}, "p.tmk",
     "p.tmk:1: " + UNDEFINED, 1),
    ("after a full stop on its line", {"p.tmk": "「a」と、表示。ない命令\n「b」と、表示\n"}, "p.tmk",
     "p.tmk:1: " + UNDEFINED, 2),
    ("continued with a comma", {"p.tmk": "「a」と、\n「b」と、\n表示\n"}, "p.tmk",
     # (a message with lines of its own is one line here)
     "p.tmk:1: エラー: \"表示\"命令の引数に誤りがあります。引数が多いです。\"`a`と \"", None),
    ("in a label", {"p.tmk": "サブを、呼ぶ\n「後」と、表示\n*サブ\n  「x」と、表示\n  ない命令\n  戻る\n"}, "p.tmk",
     "p.tmk:5: " + UNDEFINED, 6),
    ("in a block body", {"p.tmk": "2回\n(\n  「a」と、表示\n  ない命令\n)\n"}, "p.tmk",
     "p.tmk:4: " + UNDEFINED, None),
    ("in a one-line body", {"p.tmk": "「a」と、表示\n2回 ない命令\n「b」と、表示\n"}, "p.tmk",
     "p.tmk:2: " + UNDEFINED, None),
    ("in a condition's block", {"p.tmk": "もし 1=1 ならば\n  ない命令\n「b」と、表示\n"}, "p.tmk",
     "p.tmk:2: " + UNDEFINED, None),
    ("in an included file", {"p.tmk": "「a」と、表示\n「inc.tmk」を、取り込む\n",
                             "inc.tmk": "「i」と、表示\n\nない命令\n"}, "p.tmk",
     "inc.tmk:3: " + UNDEFINED, 3),
    ("in たまかずする", {"p.tmk": "「a」と、表示\nSは、『「x」と、表示\nない命令』\nSを、たまかずする\n"}, "p.tmk",
     "p.tmk:4: " + UNDEFINED, None),
    ("a label called from たまかずする", {"p.tmk": "「サブ」を、たまかずする\n*サブ\n  ない命令\n  戻る\n"}, "p.tmk",
     "p.tmk:3: " + UNDEFINED, 4),
    ("a command's own error", {"p.tmk": "「a」と、表示\niを、1から、「x」まで、繰り返す\n"}, "p.tmk",
     "p.tmk:2: エラー: \"繰返\"には、数値を指定してください。", 2),
    ("an assignment", {"p.tmk": "「a」と、表示\n回数は、3\n「b」と、表示\n"}, "p.tmk",
     "p.tmk:2: エラー: \"回数\"は、読取専用です。", 2),
    ("a label defined twice (before the run)", {"p.tmk": "「a」と、表示\n*A\n*A\n"}, "p.tmk",
     "p.tmk:3: エラー: ラベル\"A\"の定義に失敗しました。既に単語として使われています。", None),
    ("an unclosed quote (before the run)", {"p.tmk": "「a」と、表示\n\n「b と、表示\n"}, "p.tmk",
     "p.tmk:3: エラー: 「」または\"\"が対応していません。『b と、表示 』の近く", 3),
    ("a program in a folder and its include", {"d/p.tmk": "「sub/inc.tmk」を、取り込む\n",
                                               "d/sub/inc.tmk": "\nない命令\n"}, "d/p.tmk",
     "d/sub/inc.tmk:2: " + UNDEFINED, 2),
]

# -debug: the source line as written and a caret under the item
DEBUG_CASES = [
    ("command word", {"p.tmk": "「一」と、表示\n　　「二」と、ない命令 ※注釈\n"},
     ["p.tmk:2: エラー: \"`二`と,ない命令\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！",
      "　　「二」と、ない命令 ※注釈", "              ^"]),
    ("tab before the item", {"p.tmk": "\t表事\n"},
     ["p.tmk:1: エラー: \"表事\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！", "\t表事", "\t^"]),
    ("in a block body", {"p.tmk": "2回 (「a」と、表示。ない命令)\n"},
     ["p.tmk:1: " + UNDEFINED,
      "2回 (「a」と、表示。ない命令)", "                    ^"]),
]


def run(files, program, extra):
    with tempfile.TemporaryDirectory() as work:
        for path, text in files.items():
            full = os.path.join(work, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(text.encode("cp932"))
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), TMPDIR=work)
        try:
            r = subprocess.run([BIN, "--headless"] + extra + [program], cwd=work, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return None, "the run of %s did not end within 30 seconds" % program
        return r, None


def main():
    failures = 0
    for name, files, program, want, logLine in CASES:
        r, error = run(files, program, [])
        if error:
            print("%s: %s" % (name, error))
            failures += 1
            continue
        err = r.stderr.decode("utf-8", "replace")
        lines = err.rstrip("\n").split("\n")
        got = lines[-1]
        if r.returncode != 1 or got != want:
            print("%s: status %d, editor line\n  %r\nexpected\n  %r\nstderr:\n%s" % (name, r.returncode, got, want, err))
            failures += 1
            continue
        if logLine is not None:
            log = "\n".join(lines[:-1])
            mark = "(%d行目)" % logLine
            if mark not in log:
                print("%s: the error log does not name line %d:\n%s" % (name, logLine, log))
                failures += 1
    for name, files, want in DEBUG_CASES:
        r, error = run(files, "p.tmk", ["-debug"])
        if error:
            print("%s: %s" % (name, error))
            failures += 1
            continue
        err = r.stderr.decode("utf-8", "replace")
        lines = err.rstrip("\n").split("\n")
        if lines[-3:] != want:
            print("-debug %s: got\n%s\nexpected\n%s" % (name, "\n".join(lines[-3:]), "\n".join(want)))
            failures += 1
    if failures:
        print("%d case(s) failed" % failures)
        return 1
    return 0


sys.exit(main())
