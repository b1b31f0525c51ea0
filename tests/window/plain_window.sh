#!/usr/bin/env bash
# On a real X11 display (Xvfb), a plain form's window maps neither the web
# engine nor a software renderer, also as on a desktop whose colours come
# through the other toolkit's theme (XDG_CURRENT_DESKTOP=GNOME; the same as
# the plain run where that theme is not installed); and the settings the
# window's start makes for itself do not reach the processes the program
# starts, while the user's own do. Skipped (status 77) where xvfb-run is not
# installed.
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; prog=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed: skipped"; exit 77; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp "$prog" "$work/plain.tmk"
fail=0
# check CASE EXPECTED-GDK_GL ENV...: one run on its own display
check() {
  local case=$1 gdk=$2 out want; shift 2
  rm -f "$work/env.txt"
  out=$(cd "$work" && bounded "plain_window.tmk on Xvfb ($case)" xvfb-run -a -s "-screen 0 1024x768x24" \
        env -u GDK_GL QT_QPA_PLATFORM=xcb "$@" "$bin" --window plain.tmk 2>&1)
  want=$(printf '名前を入れて、追加を押してください\nウェブエンジン: なし\nソフトウェア描画: なし\nGDK_GL=%s' "$gdk")
  if [ "$out" != "$want" ]; then
    echo "$case: expected:"; echo "$want"; echo "got:"; echo "$out"; fail=1
  fi
}
check "a plain display" unset XDG_CURRENT_DESKTOP=
check "a GNOME desktop" unset XDG_CURRENT_DESKTOP=GNOME
check "the user's own GDK_GL" disable XDG_CURRENT_DESKTOP= GDK_GL=disable
exit $fail
