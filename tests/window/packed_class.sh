#!/usr/bin/env bash
# On a real X11 display (Xvfb), the main window of a packed program carries
# the program's name as its class (WM_CLASS: instance and class), not the
# run-time's. Skipped (status 77) where xvfb-run is not installed.
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed: skipped"; exit 77; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf '%s\r\n' '母艦の、タイトルは、「名簿」' '「ready」を、「ready.txt」へ、保存' '3秒、待つ' 'おわり' | iconv -f UTF-8 -t CP932 > meibo.tmk
bounded "--pack" "$bin" --pack meibo.tmk -o meibo || { echo "packing failed"; exit 1; }
cat > classes.py <<'PY'
# WM_CLASS of the windows under the root, as "instance/class" lines
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
class Hint(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("cls", ctypes.c_char_p)]
d = x.XOpenDisplay(None)
if not d: sys.exit("no display")
root, parent = ctypes.c_ulong(), ctypes.c_ulong()
children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Hint)]
x.XQueryTree(d, x.XDefaultRootWindow(d), ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(n))
for i in range(n.value):
    h = Hint()
    if x.XGetClassHint(d, children[i], ctypes.byref(h)):
        print("%s/%s" % (h.name.decode(), h.cls.decode()))
PY
cat > run.sh <<'SH'
QT_QPA_PLATFORM=xcb TAMAKAZU_MODULE_DIR=$1 ./meibo &
for _ in $(seq 100); do [ -e ready.txt ] && break; sleep 0.1; done
[ -e ready.txt ] || echo "the packed program did not start within 10 s"
sleep 0.3
python3 classes.py
wait
SH
out=$(bounded "the packed program on Xvfb" xvfb-run -a -s "-screen 0 1024x768x24" bash run.sh "$(dirname "$bin")" 2>&1)
case "$out" in
  *"meibo/meibo"*) exit 0 ;;
  *) echo "no window of class meibo/meibo among: $out"; exit 1 ;;
esac
