#!/usr/bin/env bash
# The memory of a plain form window, side by side in one run: examples/form.tmk
# in the run-time's window, the same form in Python's Tk (bench/form_tk.py)
# and in wish (bench/form.tcl), each shown in turn on one Xvfb display; the
# run-time's form once more as on a desktop whose colours come through the
# other toolkit's theme (XDG_CURRENT_DESKTOP=GNOME: the same as the plain run
# where that theme is not installed), and on the offscreen platform. For
# each: the resident set (Rss) and the proportional set size (Pss) of
# /proc/PID/smaps_rollup once the window is up and the process has settled
# (its resident set unchanged for a second), the median of BENCH_RUNS runs
# (default 3), and whether the run-time's window loaded the web engine or a
# software renderer. Figures only: nothing here passes or fails on them.
#
#   bench/window_memory.sh [build/tamakazu]
set -u
bin=$(realpath "${1:-build/tamakazu}")
here=$(cd "$(dirname "$0")" && pwd)
form=$(realpath "$here/../examples/form.tmk")
runs=${BENCH_RUNS:-3}

# the whole comparison on one display of its own, the virtual screen's size
if [ -z "${WINDOW_MEMORY_ON_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "window memory: xvfb-run is not installed (make deps)" >&2; exit 1; }
  exec timeout -k 5 $((runs * 5 * 40 + 60)) env WINDOW_MEMORY_ON_XVFB=1 \
    xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$bin"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/run"
# the programs read no one's settings and leave nothing behind
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config \
       XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share

# shown TITLE: the display has a window of that title (always true without
# xwininfo: the settling alone then says when the window is up)
shown() {
  command -v xwininfo >/dev/null || return 0
  xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\": ("
}

# measure NAME CMD...: starts CMD, waits at most 30 s for the window and for
# its resident set to settle, records "RSS PSS" (kB) in $work/NAME and the
# maps in $work/NAME.maps, and stops it.
measure() {
  local name=$1 pid i rss last="" same=0; shift
  "$@" >/dev/null 2>&1 </dev/null &
  pid=$!
  for ((i = 0; i < 300; i++)); do
    sleep 0.1
    kill -0 "$pid" 2>/dev/null || break
    [ "$name" = offscreen ] || shown "名簿" || continue
    rss=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null)
    if [ -n "$rss" ] && [ "$rss" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 10 ] && break
    else
      same=0; last=$rss
    fi
  done
  if [ $same -ge 10 ]; then
    awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {print r, p}' "/proc/$pid/smaps_rollup" >> "$work/$name"
    cat "/proc/$pid/maps" > "$work/$name.maps" 2>/dev/null
  else
    echo "window memory: $name did not settle within 30 s" >&2
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # the next window comes only once this one is gone from the display
  for ((i = 0; i < 50; i++)); do shown "名簿" && [ "$name" != offscreen ] || break; sleep 0.1; done
}

# median COLUMN NAME: the median of a column of $work/NAME, in MB
median() {
  [ -s "$work/$2" ] || { echo "-"; return; }
  sort -n -k"$1" "$work/$2" | awk -v c="$1" '{v[NR] = $c} END {printf "%.1f", v[int((NR + 1) / 2)] / 1024}'
}

for ((r = 0; r < runs; r++)); do
  measure tamakazu env QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP= "$bin" --window "$form"
  measure gnome env QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP=GNOME "$bin" --window "$form"
  measure python3 /usr/bin/python3 "$here/form_tk.py"
  command -v wish >/dev/null && measure wish wish "$here/form.tcl"
  measure offscreen env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bin" --window "$form"
done

py=$(median 1 python3)
ratio() { if [ "$1" = - ] || [ "$py" = - ]; then echo "-"; else printf '%.2f' "$(echo "$1 / $py" | bc -l)"; fi; }
echo "a plain form window (examples/form.tmk and its equals), median of $runs runs, MB"
printf '%-36s %8s %8s %16s\n' program rss pss "rss/python+tk"
for row in "tamakazu --window (Xvfb)|tamakazu" "python3 + tkinter (Xvfb)|python3" "wish (Xvfb)|wish" \
           "tamakazu --window (Xvfb, GNOME)|gnome" "tamakazu --window (offscreen)|offscreen"; do
  label=${row%|*}; name=${row#*|}
  rss=$(median 1 "$name"); pss=$(median 2 "$name")
  printf '%-36s %8s %8s %16s\n' "$label" "$rss" "$pss" "$(ratio "$rss")"
done
for name in tamakazu gnome offscreen; do
  [ -f "$work/$name.maps" ] || continue
  web=no; gl=no
  grep -q 'libQt6WebEngine' "$work/$name.maps" && web=yes
  grep -qE 'libLLVM|_dri\.so|swrast' "$work/$name.maps" && gl=yes
  libs=$(awk '$6 ~ /\.so/ {print $6}' "$work/$name.maps" | sort -u | wc -l)
  echo "$name: $libs libraries mapped; web engine loaded: $web; software renderer loaded: $gl"
done
