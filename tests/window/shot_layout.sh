#!/usr/bin/env bash
# The `shot` step without a window (the model drawn with the fixed metrics)
# and with one (offscreen) pictures the same layout: every object's
# rectangle in the same place in both (tests/window/shot_layout.py).
#   shot_layout.sh TAMAKAZU PROGRAM
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; prog=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(dirname "$prog"); name=$(basename "$prog" .tmk)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail=0
for mode in headless window; do
  mkdir "$work/$mode"
  cp "$prog" "$dir/$name.ev" "$work/$mode/"
  ( cd "$work/$mode" && QT_QPA_PLATFORM=offscreen TMPDIR="$work" \
      bounded "the $mode run of $name.tmk" "$bin" "--$mode" --events "$name.ev" "$name.tmk" </dev/null >out 2>err )
  code=$?
  if [ $code != 0 ] || [ -s "$work/$mode/err" ]; then
    echo "the $mode run: status $code"; cat "$work/$mode/err"; fail=1
  fi
done
[ $fail = 0 ] || exit 1
# model and view agree, so one model serves both pictures
if ! diff -u "$work/headless/model.json" "$work/window/model.json"; then
  echo "the objects differ between the runs"; exit 1
fi
python3 "$here/shot_layout.py" "$work/headless/shot.png" "$work/window/shot.png" "$work/headless/model.json"
