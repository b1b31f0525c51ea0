#!/usr/bin/env bash
# A drawing program packed with --pack and copied alone into an empty folder
# runs with the window (offscreen; --window: no headless fallback) and saves the picture its unpacked run
# saves: the modules it needs come out of its own container (into a private
# folder of TMPDIR, which is gone when it ends), with no variable set.
#   packed_anywhere.sh RUNTIME PROGRAM BUILD_DIR
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; prog=$2; build=$3
work=$(mktemp -d "$build/packed-anywhere-XXXXXX"); trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/empty" "$work/tmp" "$work/home"
cp "$prog" "$work/src/draw.tmk"
mkdir -m 0700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
unset TAMAKAZU_MODULE_DIR
fail=0
# the program unpacked, beside the run-time's own modules
out=$(cd "$work/src" && TMPDIR="$work/tmp" bounded "the unpacked drawing program" "$bin" --window draw.tmk 2>&1); code=$?
[ $code = 0 ] && [ "$out" = "picture.png を書きました" ] || { echo "unpacked run: status $code, output: $out"; exit 1; }
# packed, then alone in an empty folder
(cd "$work/src" && bounded_for $((TEST_BOUND * 4)) "--pack" "$bin" --pack draw.tmk -o draw) || { echo "--pack failed"; exit 1; }
cp "$work/src/draw" "$work/empty/draw"
out=$(cd "$work/empty" && TMPDIR="$work/tmp" LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" bounded "the packed program alone" ./draw --window 2>"$work/stderr")
code=$?
[ $code = 0 ] && [ "$out" = "picture.png を書きました" ] || {
  echo "packed run: status $code, output: $out"; cat "$work/stderr"; fail=1; }
cmp "$work/src/picture.png" "$work/empty/picture.png" || { echo "the pictures differ"; fail=1; }
# the window module and the picture code came from the container's folder
if ! cat "$work"/ld.* 2>/dev/null | grep -q "file=$work/tmp/tamakazu-modules-[^/]*/libtamakazu-qt.so"; then
  echo "the window module was not loaded from the packed file's own modules:"
  cat "$work"/ld.* 2>/dev/null | grep "libtamakazu-" | head; fail=1
fi
# nothing is left in TMPDIR
left=$(ls -A "$work/tmp")
[ -z "$left" ] || { echo "left in TMPDIR: $left"; fail=1; }
exit $fail
