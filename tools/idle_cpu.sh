#!/usr/bin/env bash
# tools/idle_cpu.sh [RUN_DIR] [SECONDS]
# What the editor costs while nobody uses it: started from a private copy of its runnable
# folder (build/bin by default) on a private Xvfb display, with the pointer resting over the
# empty canvas, it is left alone for SECONDS (10 by default) after it has settled. Prints the
# CPU time it used (all its threads) as a percentage of one core, from /proc/<pid>/stat, and
# the display server's share beside it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
run_dir="${1:-$here/build/bin}"
seconds="${2:-10}"
settle=3

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$run_dir/editor" ] || { echo "idle_cpu: no editor in $run_dir (build it first)" >&2; exit 1; }

work="$(mktemp -d /tmp/idle_cpu_XXXXXX)"
xvfb_pid=""
editor_pid=""
finish() {
  local status=$?
  for pid in "$editor_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
  done
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

# The editor writes its settings and maps beside itself: it runs from a copy.
cp "$run_dir/editor" "$run_dir/arial.ttf" "$work/"
cp -r "$run_dir/ico" "$run_dir/textures" "$work/"
mkdir "$work/map"

# The server picks a free display number itself and writes it once it takes connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
display=":$(head -n 1 "$work/display")"
[ "$display" != ":" ] || { echo "idle_cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY="$display"

(cd "$work" && exec ./editor) >"$work/out.txt" 2>&1 &
editor_pid=$!
timeout 20 xdotool search --sync --name '^editor$' >/dev/null ||
  { echo "idle_cpu: the editor's window did not appear" >&2; cat "$work/out.txt" >&2; exit 1; }
xdotool mousemove 300 300  # over the empty canvas
sleep "$settle"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"
editor_start="$(ticks "$editor_pid")"
xvfb_start="$(ticks "$xvfb_pid")"
wall_start="$(date +%s.%N)"
sleep "$seconds"
editor_end="$(ticks "$editor_pid")"
xvfb_end="$(ticks "$xvfb_pid")"
wall_end="$(date +%s.%N)"
awk -v e="$((editor_end - editor_start))" -v x="$((xvfb_end - xvfb_start))" -v hz="$hz" \
    -v t0="$wall_start" -v t1="$wall_end" 'BEGIN {
  wall = t1 - t0
  printf "editor at rest: %.1f %% of one core (%d ticks in %.1f s); Xvfb: %.1f %%\n", \
         100 * e / hz / wall, e, wall, 100 * x / hz / wall
}'
