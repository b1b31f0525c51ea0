#!/usr/bin/env bash
# The TextMate grammar of the editor extension on its annotated files, with
# the grammar-test tool from the npm registry, installed into the build tree
# (never globally, never into the user's home). Skipped (77) where npm or the
# registry cannot be reached.
set -u
source "$(dirname "$0")/../harness/bounds.sh"
root=$1; tools=$2
tool=$tools/node_modules/.bin/vscode-tmgrammar-test
if [ ! -x "$tool" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    echo "npm is not installed: the grammar test is skipped"; exit 77
  fi
  mkdir -p "$tools"
  # the registry's certificates as the system trusts them (Node keeps a list
  # of its own otherwise, and a proxy's authority is only in the system's)
  if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r /etc/ssl/certs/ca-certificates.crt ]; then
    export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
  fi
  if ! HOME="$tools/home" npm_config_cache="$tools/cache" bounded_for $((TEST_BOUND * 6)) "npm install of the grammar-test tool" \
       npm install --prefix "$tools" --no-audit --no-fund --loglevel=error vscode-tmgrammar-test@0.1.3 >"$tools/install.log" 2>&1; then
    cat "$tools/install.log"
    echo "the npm registry cannot be reached: the grammar test is skipped"; exit 77
  fi
fi
cd "$root/editors/vscode" || exit 1
HOME="$tools/home" bounded_for $((TEST_BOUND * 4)) "the grammar test" "$tool" -g syntaxes/tamakazu.tmLanguage.json 'test/*.test.tmk'
