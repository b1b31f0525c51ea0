#!/usr/bin/env bash
# `make package` into a folder of the build tree: tamakazu_VERSION_ARCH.deb
# holds the run-time, the window module, the desktop entry, the MIME type,
# the icon, the manual pages and the documentation, and depends on the
# libraries they link (dpkg-shlibdeps: real packages, never those of the other
# modules); each other module comes as tamakazu-NAME_…deb depending on the
# run-time of the same version. The files of the packages, unpacked together,
# run a program.
#   package.sh SOURCE_DIR BUILD_DIR
set -u
source "$(dirname "$0")/../harness/bounds.sh"
src=$1; build=$2
work=$(mktemp -d "$build/package-XXXXXX"); trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
unset TAMAKAZU_MODULE_DIR
# the build is made already (this runs from its tests): only the packages
if ! bounded_for $((TEST_BOUND * 8)) "make package" make -s -C "$src" -o build package BUILD="$build" PACKAGE_DIR="$work/out" >"$work/log" 2>&1; then
  echo "make package failed:"; cat "$work/log"; exit 1
fi
fail=0
shopt -s nullglob
debs=("$work"/out/tamakazu_*.deb)
[ ${#debs[@]} = 1 ] || { echo "expected one tamakazu_*.deb, found: ${debs[*]}"; ls "$work/out"; exit 1; }
deb=${debs[0]}
field() { dpkg-deb -f "$1" "$2"; }
# the package names of a dependency field, alternatives and versions dropped
names() { tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | grep -v '^$'; }

[ "$(field "$deb" Package)" = tamakazu ] || { echo "Package: $(field "$deb" Package)"; fail=1; }
version=$(field "$deb" Version)
depends=$(field "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libonig5 libffi8 libqt6widgets6; do
  names <<<"$depends" | grep -qx "$lib" || { echo "the run-time's package does not depend on $lib"; fail=1; }
done
for lib in libcurl4 libgstreamer1.0-0 libqt6webenginecore6 libsqlite3-0 libarchive13 libxlsxwriter1 libodbc2; do
  if names <<<"$depends" | grep -qx "$lib"; then echo "the run-time's package depends on $lib"; fail=1; fi
done
# every package named is one dpkg knows (it is installed here: it built the run-time)
for p in $(names <<<"$depends"); do
  dpkg-query -W "$p" >/dev/null 2>&1 || dpkg-query -W "${p}:$(dpkg --print-architecture)" >/dev/null 2>&1 ||
    { echo "unknown package in Depends: $p"; fail=1; }
done
field "$deb" Recommends | names | grep -qx tamakazu-net || { echo "the net module is not recommended"; fail=1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tamakazu ./usr/lib/tamakazu/libtamakazu-qt.so ./usr/share/applications/tamakazu.desktop \
         ./usr/share/mime/packages/tamakazu.xml ./usr/share/icons/hicolor/scalable/apps/tamakazu.svg \
         ./usr/share/man/man1/tamakazu.1.gz ./usr/share/man/ja/man1/tamakazu.1.gz ./usr/share/doc/tamakazu/README.md; do
  grep -qx -- "$f" <<<"$files" || { echo "not in the package: $f"; fail=1; }
done
if grep -q 'libtamakazu-\(web\|net\|media\|archive\|db\)\.so\|libtamatest' <<<"$files"; then
  echo "the run-time's package holds another module:"; grep 'libtamakazu-\|libtamatest' <<<"$files"; fail=1
fi

# one package per other module, each with its module and the run-time as dependency
for m in "$build"/libtamakazu-*.so; do
  name=$(basename "$m" .so); name=${name#lib}
  [ "$name" = tamakazu-qt ] && continue
  mdebs=("$work"/out/"${name}"_*.deb)
  [ ${#mdebs[@]} = 1 ] || { echo "no package $name"; fail=1; continue; }
  mdeps=$(field "${mdebs[0]}" Depends)
  grep -q "tamakazu (= $version)" <<<"$mdeps" || { echo "$name does not depend on tamakazu (= $version): $mdeps"; fail=1; }
  dpkg-deb -c "${mdebs[0]}" | awk '{print $6}' | grep -qx "./usr/lib/tamakazu/lib$name.so" ||
    { echo "$name does not hold its module"; fail=1; }
done
web=("$work"/out/tamakazu-web_*.deb)
if [ ${#web[@]} = 1 ]; then
  field "${web[0]}" Depends | names | grep -qx libqt6webenginecore6 || { echo "tamakazu-web does not depend on the web engine"; fail=1; }
fi

# the packages' files together run a program, with the modules of their lib/tamakazu
mkdir "$work/root"
for d in "$work"/out/*.deb; do dpkg-deb -x "$d" "$work/root"; done
mkdir "$work/prog"
cp "$src/examples/drawing.tmk" "$work/prog/"
out=$(cd "$work/prog" && bounded "the unpacked package" "$work/root/usr/bin/tamakazu" --headless drawing.tmk 2>&1); code=$?
[ $code = 0 ] && [ -s "$work/prog/drawing.png" ] || { echo "the packaged run-time: status $code, output: $out"; fail=1; }
exit $fail
