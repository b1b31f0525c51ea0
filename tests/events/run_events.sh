#!/usr/bin/env bash
# An events file that tests a program, run headless or with the window
# (offscreen), in a folder of its own: what the program prints, its standard
# error and its exit status must be EXPECTED.out, EXPECTED.err (optional;
# otherwise nothing) and EXPECTED.code (optional; otherwise 0).
#   run_events.sh TAMAKAZU PROGRAM EVENTS EXPECTED headless|window
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; prog=$2; events=$3; want=$4; mode=$5
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cp "$prog" "$events" "$work/run/"
( cd "$work/run" && QT_QPA_PLATFORM=offscreen TMPDIR="$work" \
    bounded "the $mode run of $(basename "$prog")" "$bin" "--$mode" --events "$(basename "$events")" "$(basename "$prog")" \
    </dev/null >"$work/stdout" 2>"$work/stderr" )
code=$?
fail=0
want_code=0; [ -f "$want.code" ] && want_code=$(tr -d ' \n' < "$want.code")
if [ "$code" != "$want_code" ]; then echo "exit status $code, expected $want_code"; fail=1; fi
if ! diff -u "$want.out" "$work/stdout"; then echo "standard output differs"; fail=1; fi
if [ -f "$want.err" ]; then
  if ! diff -u "$want.err" "$work/stderr"; then echo "standard error differs"; fail=1; fi
elif [ -s "$work/stderr" ]; then
  echo "unexpected standard error:"; cat "$work/stderr"; fail=1
fi
exit $fail
