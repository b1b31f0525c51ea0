#!/usr/bin/env python3
"""A small client of `tamakazu --lsp` over standard input and output:
initialize, didOpen, diagnostics, completion, hover, definition, document
symbols, didChange and shutdown, on a Shift-JIS program that includes a
Shift-JIS and a UTF-8 file. Every wait is bounded."""
import json
import os
import select
import subprocess
import sys
import tempfile
import time

BIN = os.path.abspath(sys.argv[1])
WAIT = 10  # seconds for any one answer


class Client:
    def __init__(self, work):
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), TMPDIR=work)
        self.p = subprocess.Popen([BIN, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=work, env=env)
        self.buf = b""
        self.next_id = 1
        self.pending = []  # messages read while waiting for another

    def send(self, message):
        body = json.dumps(message, ensure_ascii=False).encode("utf-8")
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()

    def request(self, method, params):
        i = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": i, "method": method, "params": params})
        m = self.wait(lambda m: m.get("id") == i, "the answer to " + method)
        if "error" in m:
            raise AssertionError("%s failed: %s" % (method, m["error"]))
        return m.get("result")

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def read_one(self, deadline):
        while True:
            head_end = self.buf.find(b"\r\n\r\n")
            if head_end >= 0:
                length = None
                for line in self.buf[:head_end].split(b"\r\n"):
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value)
                if length is None:
                    raise AssertionError("a message without Content-Length: %r" % self.buf[:head_end])
                if len(self.buf) >= head_end + 4 + length:
                    body = self.buf[head_end + 4:head_end + 4 + length]
                    self.buf = self.buf[head_end + 4 + length:]
                    return json.loads(body.decode("utf-8"))
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.p.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError("the server closed its output")
            self.buf += chunk

    def wait(self, predicate, what):
        for i, m in enumerate(self.pending):
            if predicate(m):
                return self.pending.pop(i)
        deadline = time.monotonic() + WAIT
        while True:
            m = self.read_one(deadline)
            if m is None:
                raise AssertionError("no %s within %d seconds" % (what, WAIT))
            if predicate(m):
                return m
            self.pending.append(m)

    def diagnostics(self, uri):
        m = self.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics" and
                      m["params"]["uri"] == uri, "diagnostics for " + uri)
        return m["params"]["diagnostics"]


MAIN = "\n".join([
    "「lib.tmk」を、取り込む",                     # 0
    "「utf.tmk」を、取り込む",                     # 1
    "OKボタンを、作る",                            # 2
    "OKボタンの、クリックした時は、押した",        # 3
    "名前は、「😀」",                              # 4
    "表事",                                        # 5
    "全データは、全データの、番号行目を、行削除",  # 6
    "外のラベルへ、飛ぶ",                          # 7
    "押したを、呼ぶ",                              # 8
    "ユーティーエフを、呼ぶ",                      # 9
    "OKボタンの ",                                 # 10
    "*押した",                                     # 11
    "  「押した」と、表示",                        # 12
    "  戻る",                                      # 13
    "",
])
LIB = "\r\n".join(["※ Shift-JIS の部品", "*外のラベル", "  戻る", ""])
UTF = "\n".join(["※ UTF-8 の部品", "", "*ユーティーエフ", "  戻る", ""])


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def main():
    work = tempfile.mkdtemp()
    # the program is a Shift-JIS file (the editor hands its text over as
    # UTF-8); so is one included file, the other is UTF-8
    with open(os.path.join(work, "main.tmk"), "wb") as f:
        f.write(MAIN.replace("😀", "?").encode("cp932"))
    with open(os.path.join(work, "lib.tmk"), "wb") as f:
        f.write(LIB.encode("cp932"))
    with open(os.path.join(work, "utf.tmk"), "wb") as f:
        f.write(UTF.encode("utf-8"))
    uri = "file://" + os.path.join(work, "main.tmk")
    c = Client(work)
    try:
        r = c.request("initialize", {"processId": None, "rootUri": "file://" + work, "capabilities": {}})
        caps = r["capabilities"]
        for cap in ("hoverProvider", "definitionProvider", "documentSymbolProvider", "completionProvider"):
            check(caps.get(cap), "capability %s" % cap)
        c.notify("initialized", {})
        c.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "tamakazu", "version": 1,
                                                            "text": MAIN}})
        diags = c.diagnostics(uri)
        by_line = {}
        for d in diags:
            by_line.setdefault(d["range"]["start"]["line"], []).append(d)
        # the character Shift-JIS does not have: an error at its UTF-16 place
        d = by_line.get(4, [None])[0]
        check(d and d["code"] == "not-shift-jis" and d["severity"] == 1 and d["range"]["start"]["character"] == 5,
              "the emoji on line 5: %s" % d)
        d = by_line.get(5, [None])[0]
        check(d and d["code"] == "unknown-word" and "表示" in d["message"], "表事 on line 6: %s" % d)
        d = by_line.get(6, [None])[0]
        check(d and d["code"] == "ignored-rest" and d["range"]["start"]["character"] == 18, "line 7: %s" % d)
        # (and the sentence being written on line 11, which has no command yet)
        check(sorted(by_line) == [4, 5, 6, 10], "diagnostics only where expected: %s" % diags)

        # completion: after 「OKボタンの 」 the properties of a button
        items = c.request("textDocument/completion", {"textDocument": {"uri": uri},
                                                      "position": {"line": 10, "character": 7}})
        labels = {i["label"] for i in items}
        check("テキスト" in labels and "クリックした時" in labels, "button properties: %s" % sorted(labels)[:20])
        check("変更した時" not in labels, "a button raises no change event")
        check("表示" not in labels, "only properties after の")
        # elsewhere: commands with their patterns, and the document's words
        items = c.request("textDocument/completion", {"textDocument": {"uri": uri},
                                                      "position": {"line": 5, "character": 0}})
        by_label = {i["label"]: i for i in items}
        check(by_label.get("表示", {}).get("detail", "").startswith("?と"), "表示 with its pattern")
        check(by_label.get("繰り返す", {}).get("detail", "").startswith("?を,?から,?まで"), "繰り返す with its pattern")
        check(by_label.get("押した", {}).get("kind") == 2, "the label 押した")
        check(by_label.get("OKボタン", {}).get("kind") == 7, "the object OKボタン")
        check(by_label.get("名前", {}).get("kind") == 6, "the variable 名前")
        check("回数" in by_label, "system words")

        # hover: the reference entry of a command
        h = c.request("textDocument/hover", {"textDocument": {"uri": uri}, "position": {"line": 12, "character": 10}})
        check(h and "**表示**" in h["contents"]["value"] and "?と" in h["contents"]["value"], "hover on 表示: %s" % h)
        # ... with what the reference says of it
        check(h and "母艦に文字を書く" in h["contents"]["value"] and "書き方: `Aと、表示`" in h["contents"]["value"],
              "the reference entry in the hover on 表示: %s" % h)
        check(h["range"]["start"]["character"] == 9, "the hovered word's range: %s" % h["range"])
        h = c.request("textDocument/hover", {"textDocument": {"uri": uri}, "position": {"line": 6, "character": 22}})
        check(h and "行削除" in h["contents"]["value"], "hover on 行削除: %s" % h)
        h = c.request("textDocument/hover", {"textDocument": {"uri": uri}, "position": {"line": 8, "character": 1}})
        check(h and "ラベル" in h["contents"]["value"], "hover on a label: %s" % h)

        # definition of labels: in the program, in the Shift-JIS and the UTF-8 file
        loc = c.request("textDocument/definition", {"textDocument": {"uri": uri}, "position": {"line": 8, "character": 1}})
        check(loc and loc["uri"] == uri and loc["range"]["start"]["line"] == 11, "押した: %s" % loc)
        loc = c.request("textDocument/definition", {"textDocument": {"uri": uri}, "position": {"line": 7, "character": 2}})
        check(loc and loc["uri"].endswith("/lib.tmk") and loc["range"]["start"]["line"] == 1, "外のラベル: %s" % loc)
        loc = c.request("textDocument/definition", {"textDocument": {"uri": uri}, "position": {"line": 9, "character": 3}})
        check(loc and loc["uri"].endswith("/utf.tmk") and loc["range"]["start"]["line"] == 2, "ユーティーエフ: %s" % loc)
        loc = c.request("textDocument/definition", {"textDocument": {"uri": uri}, "position": {"line": 5, "character": 0}})
        check(loc is None, "no definition for a word that is no label: %s" % loc)

        # the document's symbols: its labels and objects
        syms = c.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
        names = {(s["name"], s["kind"]) for s in syms}
        check(("押した", 12) in names and ("OKボタン", 19) in names, "symbols: %s" % names)

        # a change: the diagnostics follow it
        fixed = MAIN.replace("表事", "「あ」と、表示").replace("名前は、「😀」", "名前は、「顔」")
        c.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                            "contentChanges": [{"text": fixed}]})
        diags = c.diagnostics(uri)
        check([d["range"]["start"]["line"] for d in diags] == [6, 10], "after the change: %s" % diags)

        # an unknown request is answered with an error, the server goes on
        i = c.next_id
        c.next_id += 1
        c.send({"jsonrpc": "2.0", "id": i, "method": "textDocument/unknownThing", "params": {}})
        m = c.wait(lambda m: m.get("id") == i, "the answer to an unknown request")
        check(m.get("error", {}).get("code") == -32601, "unknown method: %s" % m)

        # a body that is no JSON: a parse error, and the server goes on
        body = b"{not json"
        c.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        c.p.stdin.flush()
        m = c.wait(lambda m: m.get("error", {}).get("code") == -32700, "the parse error")

        check(c.request("shutdown", None) is None, "shutdown")
        c.notify("exit", None)
        try:
            code = c.p.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the server did not exit within %d seconds" % WAIT)
        check(code == 0, "exit status %d after shutdown" % code)
    except AssertionError as e:
        print("FAIL:", e)
        if c.p.poll() is None:
            c.p.kill()
        c.p.wait(timeout=WAIT)
        print(c.p.stderr.read().decode("utf-8", "replace"))
        return 1
    finally:
        subprocess.run(["rm", "-rf", work])
    print("ok")
    return 0


sys.exit(main())
