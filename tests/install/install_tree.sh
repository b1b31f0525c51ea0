#!/usr/bin/env bash
# `make install DESTDIR=… PREFIX=/usr` into a folder of the build tree; then
# the installed run-time, with no variable naming its modules, runs a
# drawing program headless (its picture code is in the window module) and
# the example form with the window (offscreen), both with the modules of the
# installed lib/tamakazu; the desktop entry passes desktop-file-validate, the
# MIME type is well-formed and known by its extension, and the manual pages
# describe every option of --help.
#   install_tree.sh SOURCE_DIR BUILD_DIR
set -u
source "$(dirname "$0")/../harness/bounds.sh"
src=$1; build=$2
work=$(mktemp -d "$build/install-tree-XXXXXX"); trap 'rm -rf "$work"' EXIT
dest=$work/dest
mkdir -p "$work/home" "$work/tmp" && mkdir -m 0700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
unset TAMAKAZU_MODULE_DIR
# the build is made already (this runs from its tests): only the install
if ! bounded_for $((TEST_BOUND * 4)) "make install" make -s -C "$src" -o build install BUILD="$build" DESTDIR="$dest" PREFIX=/usr >"$work/log" 2>&1; then
  echo "make install failed:"; cat "$work/log"; exit 1
fi
fail=0
usr=$dest/usr
for f in bin/tamakazu lib/tamakazu/libtamakazu-qt.so share/applications/tamakazu.desktop \
         share/mime/packages/tamakazu.xml share/icons/hicolor/scalable/apps/tamakazu.svg \
         share/icons/hicolor/scalable/mimetypes/text-x-tamakazu.svg share/man/man1/tamakazu.1.gz \
         share/man/ja/man1/tamakazu.1.gz share/doc/tamakazu/README.md share/doc/tamakazu/docs/form.png \
         share/doc/tamakazu/examples/form.tmk; do
  [ -f "$usr/$f" ] || { echo "not installed: /usr/$f"; fail=1; }
done
for m in "$build"/libtamakazu-*.so; do
  [ -f "$usr/lib/tamakazu/$(basename "$m")" ] || { echo "module not installed: $(basename "$m")"; fail=1; }
done
# nothing of the tests, nothing outside the prefix
[ ! -e "$usr/lib/tamakazu/libtamatest.so" ] && [ ! -e "$usr/bin/libtamatest.so" ] || { echo "the test library was installed"; fail=1; }
outside=$(cd "$dest" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || { echo "installed outside /usr: $outside"; fail=1; }

# a drawing program headless: the picture code is taken from the installed modules
mkdir "$work/prog"
cp "$src/examples/drawing.tmk" "$work/prog/"
out=$(cd "$work/prog" && LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" bounded "the installed run-time, headless" "$usr/bin/tamakazu" --headless drawing.tmk 2>&1)
code=$?
[ $code = 0 ] && [ -s "$work/prog/drawing.png" ] || { echo "headless drawing: status $code, output: $out"; fail=1; }
grep -hq "file=$usr/bin/../lib/tamakazu/libtamakazu-qt.so" "$work"/ld.* 2>/dev/null || {
  echo "the window module did not come from the installed lib/tamakazu:"; grep -h "libtamakazu-" "$work"/ld.* | head -3; fail=1; }
rm -f "$work"/ld.*
# the example form with the window, from the installed examples
out=$(cd "$work" && QT_QPA_PLATFORM=offscreen LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" bounded "the installed run-time, windowed" "$usr/bin/tamakazu" \
      --window --events "$usr/share/doc/tamakazu/examples/form.ev" "$usr/share/doc/tamakazu/examples/form.tmk" 2>"$work/stderr")
code=$?
if [ $code != 0 ] || [ "$out" != "$(cat "$src/tests/window/example_form.out")" ]; then
  echo "the form with the window: status $code, output:"; echo "$out"; cat "$work/stderr"; fail=1
fi
grep -hq "file=$usr/bin/../lib/tamakazu/libtamakazu-qt.so" "$work"/ld.* 2>/dev/null || {
  echo "the window came from elsewhere:"; grep -h "libtamakazu-" "$work"/ld.* | head -3; fail=1; }

# the desktop entry
if command -v desktop-file-validate >/dev/null; then
  v=$(desktop-file-validate "$usr/share/applications/tamakazu.desktop" 2>&1); code=$?
  [ $code = 0 ] && [ -z "$v" ] || { echo "desktop-file-validate (status $code): $v"; fail=1; }
else
  echo "desktop-file-validate is not installed (make deps)"; fail=1
fi
grep -q '^Exec=tamakazu --window %f$' "$usr/share/applications/tamakazu.desktop" || { echo "the entry does not run the file in a window"; fail=1; }
grep -q '^MimeType=text/x-tamakazu;$' "$usr/share/applications/tamakazu.desktop" || { echo "the entry does not open text/x-tamakazu"; fail=1; }

# the MIME type: well-formed, one type with its glob, and the database built from it knows *.tmk
python3 - "$usr/share/mime/packages/tamakazu.xml" <<'PY' || fail=1
import sys, xml.dom.minidom
ns = "http://www.freedesktop.org/standards/shared-mime-info"
doc = xml.dom.minidom.parse(sys.argv[1])
root = doc.documentElement
assert root.namespaceURI == ns and root.localName == "mime-info", "not a mime-info document"
types = root.getElementsByTagNameNS(ns, "mime-type")
assert [t.getAttribute("type") for t in types] == ["text/x-tamakazu"], "the type is not text/x-tamakazu"
globs = [g.getAttribute("pattern") for g in types[0].getElementsByTagNameNS(ns, "glob")]
assert globs == ["*.tmk"], "globs: %r" % globs
PY
# the icon is a well-formed picture of its own
python3 - "$usr/share/icons/hicolor/scalable/apps/tamakazu.svg" <<'PY' || fail=1
import sys, xml.dom.minidom
root = xml.dom.minidom.parse(sys.argv[1]).documentElement
assert root.localName == "svg" and root.namespaceURI == "http://www.w3.org/2000/svg", "not an SVG picture"
PY
if command -v update-mime-database >/dev/null; then
  msg=$(XDG_DATA_DIRS="$usr/share" update-mime-database "$usr/share/mime" 2>&1); code=$?
  [ $code = 0 ] && [ -z "$msg" ] || { echo "update-mime-database (status $code): $msg"; fail=1; }
  grep -q '^50:text/x-tamakazu:\*\.tmk$' "$usr/share/mime/globs2" || { echo "the database has no *.tmk"; fail=1; }
  [ -f "$usr/share/mime/text/x-tamakazu.xml" ] || { echo "the database has no text/x-tamakazu"; fail=1; }
else
  echo "update-mime-database is not installed (make deps)"; fail=1
fi

# the manual pages: every option --help lists is described in both
options=$("$usr/bin/tamakazu" --help | sed -n 's/^  \(-[^ ,]*\)\(, \(-[^ ,]*\)\)\{0,1\}.*/\1 \3/p')
[ -n "$options" ] || { echo "no options in --help"; fail=1; }
for page in man1/tamakazu.1.gz ja/man1/tamakazu.1.gz; do
  text=$(gzip -dc "$usr/share/man/$page" | sed 's/\\-/-/g')
  for o in $options; do
    grep -Eq -- "(^|[^a-z-])$o([^a-z-]|$)" <<<"$text" || { echo "$page does not describe $o"; fail=1; }
  done
done
if command -v groff >/dev/null; then
  w=$(gzip -dc "$usr/share/man/man1/tamakazu.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$w" ] || { echo "man1/tamakazu.1: $w"; fail=1; }
  w=$(gzip -dc "$usr/share/man/ja/man1/tamakazu.1.gz" | preconv -e UTF-8 | groff -mja -man -Tutf8 -ww -z 2>&1 | grep -v "cannot adjust line")
  [ -z "$w" ] || { echo "ja/man1/tamakazu.1: $w"; fail=1; }
fi
exit $fail
