#!/usr/bin/env python3
"""The editor extension's package manifest: the language with its files and
configuration, the grammar with its scope, the debug type, the language
server and the debug adapter started from the run-time."""
import json
import os
import re
import sys

ext = os.path.join(sys.argv[1], "editors", "vscode")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def load(name):
    path = os.path.join(ext, name)
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        failures.append("%s: %s" % (name, e))
        return {}


pkg = load("package.json")
for field in ("name", "displayName", "description", "version", "publisher", "engines", "main", "contributes"):
    check(field in pkg, "package.json has no %s" % field)
check(re.fullmatch(r"[a-z0-9][a-z0-9.-]*", pkg.get("name", "")), "the name is a package name")
check(re.fullmatch(r"\d+\.\d+\.\d+", pkg.get("version", "")), "the version is x.y.z")
check(re.fullmatch(r"\^?\d+\.\d+\.\d+", pkg.get("engines", {}).get("vscode", "")), "engines.vscode")
check(os.path.isfile(os.path.join(ext, pkg.get("main", "-"))), "the main file exists")
events = pkg.get("activationEvents", [])
check("onLanguage:tamakazu" in events, "activated for the language")
check("onDebugResolve:tamakazu" in events, "activated for the debug type")
contributes = pkg.get("contributes", {})

langs = contributes.get("languages", [])
lang = next((l for l in langs if l.get("id") == "tamakazu"), None)
check(lang is not None, "the language tamakazu")
if lang:
    check(".tmk" in lang.get("extensions", []), "programs (.tmk) are of the language")
    conf = lang.get("configuration", "")
    check(os.path.isfile(os.path.join(ext, conf)), "the language configuration exists")
    c = load(conf) if conf else {}
    check(c.get("comments", {}).get("lineComment"), "a line comment")
    check(c.get("comments", {}).get("blockComment") == ["{", "}"], "the block comment is { }")
    pairs = [(p["open"], p["close"]) for p in c.get("autoClosingPairs", [])]
    check(("「", "」") in pairs and ("『", "』") in pairs, "「」 and 『』 close themselves")
    if "wordPattern" in c:
        try:
            re.compile(c["wordPattern"])
        except re.error as e:
            failures.append("the word pattern: %s" % e)

grammars = contributes.get("grammars", [])
g = next((g for g in grammars if g.get("language") == "tamakazu"), None)
check(g is not None, "a grammar for the language")
if g:
    grammar = load(g.get("path", "-"))
    check(grammar.get("scopeName") == g.get("scopeName") == "source.tamakazu", "the grammar's scope source.tamakazu")
    repo = grammar.get("repository", {})
    for part in ("comments", "strings", "numbers", "particles", "label"):
        check(part in repo, "the grammar has %s" % part)
    # every include names a rule of the repository
    text = json.dumps(grammar)
    for name in re.findall(r'"include": "#([^"]+)"', text):
        check(name in repo, "the include #%s exists" % name)

debuggers = contributes.get("debuggers", [])
d = next((d for d in debuggers if d.get("type") == "tamakazu"), None)
check(d is not None, "the debug type tamakazu")
if d:
    check("program" in d.get("configurationAttributes", {}).get("launch", {}).get("properties", {}),
          "a launch takes the program")
    check(any(c.get("request") == "launch" for c in d.get("initialConfigurations", [])), "an initial launch")

defaults = contributes.get("configurationDefaults", {}).get("[tamakazu]", {})
check(defaults.get("files.encoding") == "shiftjis", "programs open as Shift-JIS")
check("tamakazu.path" in contributes.get("configuration", {}).get("properties", {}), "the setting of the run-time's path")
check("vscode-languageclient" in pkg.get("dependencies", {}), "the language client is a dependency")

try:
    with open(os.path.join(ext, pkg.get("main", "extension.js")), encoding="utf-8") as f:
        js = f.read()
    check("'--lsp'" in js, "the language server is started with --lsp")
    check("'--dap'" in js, "the debug adapter is started with --dap")
    check("registerDebugAdapterDescriptorFactory('tamakazu'" in js, "the adapter is registered for the debug type")
except OSError as e:
    failures.append(str(e))

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
