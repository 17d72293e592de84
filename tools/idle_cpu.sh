#!/usr/bin/env bash
# tools/idle_cpu.sh [--large-map] [RUN_DIR] [SECONDS]
# What the editor costs while nobody uses it: started from a private copy of its runnable
# folder (build/bin by default) on a private Xvfb display, with the pointer resting over the
# canvas, it is left alone for SECONDS (10 by default) after it has settled. Prints the CPU
# time it used (all its threads) as a percentage of one core, from /proc/<pid>/stat, the
# display server's share beside it, and how often a second its threads woke (voluntary and
# involuntary context switches, from /proc/<pid>/task/*/status).
# --large-map: a 999 by 999 map with every layer painted (written by build/tools/largemap,
# or the program named by LARGEMAP) is loaded through "Load Map" first.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
large_map=0
if [ "${1:-}" = "--large-map" ]; then
  large_map=1
  shift
fi
run_dir="${1:-$here/build/bin}"
seconds="${2:-10}"
settle=3
largemap="${LARGEMAP:-$run_dir/../tools/largemap}"

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$run_dir/editor" ] || { echo "idle_cpu: no editor in $run_dir (build it first)" >&2; exit 1; }
if [ "$large_map" = 1 ] && [ ! -x "$largemap" ]; then
  echo "idle_cpu: no map generator at $largemap (build the largemap target first)" >&2
  exit 1
fi

script=idle_cpu
source "$here/tools/display_session.sh"

# The editor writes its settings and maps beside itself: it runs from a copy.
cp "$run_dir/editor" "$run_dir/arial.ttf" "$work/"
cp -r "$run_dir/ico" "$run_dir/textures" "$work/"
mkdir "$work/map"
if [ "$large_map" = 1 ]; then
  "$largemap" "$work" || { echo "idle_cpu: the large map could not be written" >&2; exit 1; }
fi

xvfb_start

(cd "$work" && exec ./editor) >"$work/out.txt" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --name '^editor$' >/dev/null ||
  { echo "idle_cpu: the editor's window did not appear" >&2; cat "$work/out.txt" >&2; exit 1; }
if [ "$large_map" = 1 ]; then
  # "Load Map", the map's row (the only one in the picker's list), "Ok"; the canvas is then
  # painted where it was the empty grey.
  sleep 1
  xdotool mousemove 791 696 click 1
  sleep 2
  xdotool mousemove 280 222 click 1
  sleep 1
  xdotool mousemove 290 550 click 1
  loaded=0
  for _ in $(seq 120); do
    sleep 0.5
    if command -v import >/dev/null; then
      pixel="$(import -window root -crop 1x1+310+305 txt:- 2>/dev/null | tail -n 1)"
      case "$pixel" in *"#5F5F5F"*|"") ;; *) loaded=1; break ;; esac
    fi
  done
  [ "$loaded" = 1 ] || command -v import >/dev/null ||
    { echo "idle_cpu: ImageMagick's import is missing: cannot see the map load" >&2; exit 1; }
  [ "$loaded" = 1 ] || { echo "idle_cpu: the large map did not load" >&2; exit 1; }
fi
xdotool mousemove 300 300  # over the canvas
sleep "$settle"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() {
  cat "/proc/$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
hz="$(getconf CLK_TCK)"
editor_start="$(ticks "$program_pid")"
woken_start="$(switches "$program_pid")"
xvfb_start="$(ticks "$xvfb_pid")"
wall_start="$(date +%s.%N)"
sleep "$seconds"
editor_end="$(ticks "$program_pid")"
woken_end="$(switches "$program_pid")"
xvfb_end="$(ticks "$xvfb_pid")"
wall_end="$(date +%s.%N)"
map="empty start map"
[ "$large_map" = 1 ] && map="999x999 map loaded"
awk -v e="$((editor_end - editor_start))" -v x="$((xvfb_end - xvfb_start))" -v hz="$hz" \
    -v w="$((woken_end - woken_start))" -v t0="$wall_start" -v t1="$wall_end" -v map="$map" 'BEGIN {
  wall = t1 - t0
  printf "editor at rest, %s: %.2f %% of one core (%d ticks in %.1f s), %.1f wake-ups a second; Xvfb: %.2f %%\n", \
         map, 100 * e / hz / wall, e, wall, w / wall, 100 * x / hz / wall
}'
