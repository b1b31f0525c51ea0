#!/usr/bin/env bash
# The expectations of an events file, as a table: each script runs against
# tests/events/expect.tmk, headless or with the window (offscreen), and
# must end with its status and, when it fails, the line of the step that
# found something else on standard error.
#   expect_cases.sh TAMAKAZU headless|window
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; mode=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp "$here/expect.tmk" "$work/"
fail=0
# script | status | the first line on standard error (empty: none)
cases=(
  'expect 押すボタン テキスト 押す\nexpect 押すボタン クリックした時 押した\nclick 押すボタン\nexpect-output 押されました\nexpect-output 二行目\nclick 終わるボタン\nexpect-output さようなら|0|'
  'expect-output 始め\nexpect 押すボタン 可視 1\nclick 押すボタン\nexpect-output 押されました|0|'
  'expect 押すボタン テキスト 押さない|1|tamakazu: t.ev:1: expected 押すボタン テキスト "押さない", got "押す"'
  'expect 押すボタン テキスト "a\\nb"|1|tamakazu: t.ev:1: expected 押すボタン テキスト "a\nb", got "押す"'
  'expect 押すボタン クリックした時 押された|1|tamakazu: t.ev:1: expected 押すボタン クリックした時 "押された", got "押した"'
  'click 押すボタン\nexpect-output 押されました\nexpect-output 三行目|1|tamakazu: t.ev:3: expected output "三行目", got "二行目"'
  'click 押すボタン\nexpect-output 押されました\nexpect-output 二行目\nexpect-output もう一行|1|tamakazu: t.ev:4: expected output "もう一行", got nothing'
  'expect-output 始め\nexpect-output 次|1|tamakazu: t.ev:2: expected output "次", got nothing'
  'click 押すボタン\nclick 押すボタン\nexpect-output 押されました\nexpect-output 二行目\nexpect-output 押されました|1|tamakazu: t.ev:5: expected output "押されました", got nothing'
  'click 終わるボタン\nexpect-output またね|1|tamakazu: t.ev:2: expected output "またね", got "さようなら"'
  'expect 押すボタン 色 1|1|tamakazu: t.ev:1: no property "色" to expect'
  'expect 押すボタン スクロールバー 縦|1|tamakazu: t.ev:1: the ボタン "押すボタン" has no property "スクロールバー"'
  'expect 無いボタン テキスト x|1|tamakazu: t.ev:1: no object "無いボタン"'
  'expect 押すボタン テキスト|1|tamakazu: t.ev:1: wrong number of arguments for "expect"'
)
for row in "${cases[@]}"; do
  IFS='|' read -r script want_code want_err <<<"$row"
  printf '%b\n' "$script" > "$work/t.ev"
  ( cd "$work" && QT_QPA_PLATFORM=offscreen bounded "the $mode run of $script" "$bin" "--$mode" --events t.ev expect.tmk \
      </dev/null >"$work/stdout" 2>"$work/stderr" )
  code=$?
  got_err=$(head -n 1 "$work/stderr")
  if [ "$code" != "$want_code" ] || [ "$got_err" != "$want_err" ]; then
    echo "--- $script"
    echo "status $code, expected $want_code"
    echo "standard error: $(cat "$work/stderr")"
    echo "expected:       $want_err"
    fail=1
  fi
done
exit $fail
