#!/usr/bin/env bash
# tools/viewer_textures.sh [RUN_DIR] [OLD_RUN_DIR]
# The viewer on maps of large textures, each run on a private 1280x1024 Xvfb display: 40 noise
# PNGs of 2048x2048 and 10 of 4096x4096 on the 40 walls around the viewer's start (written by
# build/tools/texturemap, or the program named by TEXTUREMAP). For each viewer (RUN_DIR's, by
# default build/bin, and OLD_RUN_DIR's when given) and each map, prints:
#   first_frame  seconds from the start to the first frame (the bar at the screen's foot
#                shown), polled on screenshots every few hundredths of a second;
#   box          whether a box came up before it (then answered with Enter, and the seconds
#                it was up left out of first_frame);
#   peak_MB      the viewer's peak resident memory (VmHWM) after a whole turn on the spot,
#                which shows every wall, so that OpenGL has made every texture.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
new_dir="${1:-$here/build/bin}"
old_dir="${2:-}"
texturemap="${TEXTUREMAP:-$here/build/tools/texturemap}"
turn_seconds="${TURN_SECONDS:-20}"

for tool in Xvfb xdotool xwd python3; do
  command -v "$tool" >/dev/null || { echo "viewer_textures: $tool is missing" >&2; exit 1; }
done
[ -x "$texturemap" ] || { echo "viewer_textures: no map writer at $texturemap" >&2; exit 1; }

work="$(mktemp -d /tmp/viewer_textures_XXXXXX)"
xvfb_pid=""
viewer_pid=""
finish() {
  local status=$?
  for pid in "$viewer_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
  done
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

# What a screenshot shows: "bar" once the first frame is up, "box" while a box is, else "none".
cat >"$work/look.py" <<'PY'
import struct, sys
data = sys.stdin.buffer.read()
header = struct.unpack(">25I", data[:100])
size, width, height, colours, line = header[0], header[4], header[5], header[19], header[12]
pixels = data[size + colours * 12:]
def at(x, y):
    p = pixels[y * line + x * 4: y * line + x * 4 + 4]
    return p[2] << 16 | p[1] << 8 | p[0]
face = sum(1 for y in range(0, height, 4) for x in range(0, width, 4) if at(x, y) == 0xD4D0C8)
if face > 500: print("box")
elif all(at(x, height - 3) == 0x323200 for x in range(0, width, 64)): print("bar")
else: print("none")
PY

look() { DISPLAY=":$display" xwd -root -silent 2>/dev/null | python3 "$work/look.py"; }
clock() { date +%s.%N; }

display=""
# The server picks a free display number itself and writes it once it takes connections.
start_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.05
  done
  display="$(head -n 1 "$work/display")"
  [ -n "$display" ] || { echo "viewer_textures: Xvfb did not start" >&2; exit 1; }
}

# One run: the viewer of `dir` on map/big.map of a private copy of it.
run() {
  local label="$1" dir="$2" map="$3"
  local copy="$work/run"
  rm -rf "$copy"
  mkdir -p "$copy/map"
  cp "$dir/viewer" "$copy/"
  ln "$map" "$copy/map/big.map" 2>/dev/null || cp "$map" "$copy/map/big.map"
  start_display
  local started boxed=0 box_up=0 seen first
  started="$(clock)"
  (cd "$copy" && DISPLAY=":$display" exec ./viewer big.map >/dev/null 2>&1) &
  viewer_pid=$!
  local deadline=$(( $(date +%s) + 300 ))
  while :; do
    seen="$(look)"
    if [ "$seen" = box ]; then
      local box_at
      box_at="$(clock)"
      boxed=1
      DISPLAY=":$display" xdotool key Return
      while [ "$(look)" = box ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.05; done
      box_up="$(echo "$box_up + $(clock) - $box_at" | bc)"
      continue
    fi
    [ "$seen" = bar ] && break
    [ "$(date +%s)" -lt "$deadline" ] || { echo "$label: no first frame" >&2; return 1; }
    sleep 0.02
  done
  first="$(echo "$(clock) - $started - $box_up" | bc)"
  sleep 1
  DISPLAY=":$display" xdotool mousedown 1
  sleep "$turn_seconds"
  DISPLAY=":$display" xdotool mouseup 1
  sleep 1
  local peak
  peak="$(awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$viewer_pid/status")"
  DISPLAY=":$display" xdotool key Escape
  wait "$viewer_pid" 2>/dev/null || true
  viewer_pid=""
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  printf "%-34s first_frame %6.2f s  box %s  peak_MB %s\n" "$label" "$first" \
    "$([ $boxed = 1 ] && echo yes || echo no)" "$peak"
}

for spec in "40 2048" "10 4096"; do
  set -- $spec
  "$texturemap" "$work/map_$1_$2.map" "$1" "$2"
done
for spec in "40 2048" "10 4096"; do
  set -- $spec
  run "new: $1 textures of $2x$2" "$new_dir" "$work/map_$1_$2.map"
  [ -n "$old_dir" ] && run "old: $1 textures of $2x$2" "$old_dir" "$work/map_$1_$2.map"
done
