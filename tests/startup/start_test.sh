#!/usr/bin/env bash
# Starting the run-time, case by case: without a program it says how to run
# one (status 2); -h and -help print that as --help does; a display that
# cannot be opened means no window, with one warning line; a packed program
# owns its command line and its error lines name its own file.
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; modules=$(dirname "$bin")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
# the run-time alone in its folder: no default program beside it
cp "$bin" "$work/tamakazu"
cd "$work" || exit 1
export TMPDIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data TAMAKAZU_MODULE_DIR=$modules
printf '%s\r\n' '「ok」を、表示' | iconv -f UTF-8 -t CP932 > p.tmk
printf '%s\r\n' 'コマンドライン引数を、表示' '「packed」を、表示' '1+*2を、表示' | iconv -f UTF-8 -t CP932 > app.tmk
bounded "--pack" ./tamakazu --pack app.tmk -o app || { echo "packing failed"; exit 1; }
./tamakazu --help > usage.txt
usage=$(cat usage.txt)
# a display number nobody serves
display=:1237; while [ -e /tmp/.X11-unix/X${display#:} ]; do display=:$(( ${display#:} + 1 )); done
# what the packed program prints: its command line, one argument a line
args=$(printf '%s\n' "$work/app" --verbose --help -h x packed)
fail=0
subst() {
  local s=$1
  s=${s//@USAGE@/$usage}; s=${s//@ARGS@/$args}; s=${s//@DISPLAY@/$display}
  printf '%s' "$s"
}
# name | command | wanted status | wanted standard output | wanted standard error
# (a wanted text "~TEXT" is found within, any other is the whole output)
while IFS='|' read -r name cmd code out err; do
  [ -z "$name" ] && continue
  # the display cases need the window module (without it a run is headless anyway)
  [[ "$name" == display* ]] && [ ! -e "$modules/libtamakazu-qt.so" ] && continue
  got_out=$(bounded "$name" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash -c "$(subst "$cmd")" 2>"$work/err"); got_code=$?
  got_err=$(cat "$work/err")
  for pair in "status|$code|$got_code" "standard output|$out|$got_out" "standard error|$err|$got_err"; do
    what=${pair%%|*}; rest=${pair#*|}; want=${rest%%|*}; have=${rest#*|}
    want=$(subst "$want")
    case "$want" in
      "~"*) [[ "$have" == *"${want#\~}"* ]] || { echo "FAIL $name: $what lacks [${want#\~}]: [$have]"; fail=1; } ;;
      *) [ "$have" = "$want" ] || { echo "FAIL $name: $what [$have], expected [$want]"; fail=1; } ;;
    esac
  done
done <<'CASES'
no program|./tamakazu|2||@USAGE@
a lone dash|./tamakazu -|2||@USAGE@
-h|./tamakazu -h|0|@USAGE@|
-help|./tamakazu -help|0|@USAGE@|
-h after the program is the program's|./tamakazu p.tmk -h|0|ok|
display not there|DISPLAY=@DISPLAY@ ./tamakazu p.tmk|0|ok|tamakazu: [注　意] 画面を開けないため、窓なしで実行します: cannot open the display "@DISPLAY@"
display not there, --window|DISPLAY=@DISPLAY@ ./tamakazu --window p.tmk|2||tamakazu: no window: cannot open the display "@DISPLAY@"
packed: every argument is the program's|./app --verbose --help -h x|1|@ARGS@|~[エラー] app(3行目): 計算式に誤りがあります。
packed: -run first runs the named file|./app -run p.tmk|0|ok|
CASES
exit $fail
