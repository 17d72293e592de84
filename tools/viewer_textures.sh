#!/usr/bin/env bash
# tools/viewer_textures.sh [RUN_DIR...]
# The viewer on maps of large textures, each run on a private 1280x1024 Xvfb display: 40 noise
# PNGs of 2048x2048 and 10 of 4096x4096 on the 40 walls around the viewer's start (written by
# build/tools/texturemap, or the program named by TEXTUREMAP). Each map is shown by the viewer of
# each runnable folder given (build/bin by default; give the previous build's folder beside the
# new one to compare them in the same run), ROUNDS times (1 by default), the folders taken in
# turn the other way round each round. Each run prints:
#   first_frame  seconds from the start to the first frame (the bar at the screen's foot
#                shown), polled on screenshots every few hundredths of a second;
#   box          whether a box came up before it (then answered with Enter, and the seconds
#                it was up left out of first_frame);
#   peak_MB      the viewer's peak resident memory (VmHWM) after a whole turn on the spot,
#                which shows every wall, so that OpenGL has made every texture.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
run_dirs=("$@")
[ ${#run_dirs[@]} -gt 0 ] || run_dirs=("$here/build/bin")
texturemap="${TEXTUREMAP:-$here/build/tools/texturemap}"
rounds="${ROUNDS:-1}"
turn_seconds="${TURN_SECONDS:-20}"

for tool in Xvfb xdotool xwd python3 bc; do
  command -v "$tool" >/dev/null || { echo "viewer_textures: $tool is missing" >&2; exit 1; }
done
[ -x "$texturemap" ] || { echo "viewer_textures: no map writer at $texturemap" >&2; exit 1; }
for dir in "${run_dirs[@]}"; do
  [ -x "$dir/viewer" ] || { echo "viewer_textures: no viewer in $dir" >&2; exit 1; }
done

script=viewer_textures
source "$here/tools/display_session.sh"

# What a screenshot shows: "box" while a box is up, "bar" once the first frame is, else "none".
cat >"$work/look.py" <<'PY'
import struct, sys
data = sys.stdin.buffer.read()
header = struct.unpack(">25I", data[:100])
size, width, height, line, colours = header[0], header[4], header[5], header[12], header[19]
pixels = data[size + colours * 12:]
def at(x, y):
    p = pixels[y * line + x * 4: y * line + x * 4 + 4]
    return p[2] << 16 | p[1] << 8 | p[0]
face = sum(1 for y in range(0, height, 4) for x in range(0, width, 4) if at(x, y) == 0xD4D0C8)
if face > 500: print("box")
elif all(at(x, height - 3) == 0x323200 for x in range(0, width, 64)): print("bar")
else: print("none")
PY

look() { xwd -root -silent 2>/dev/null | python3 "$work/look.py"; }
clock() { date +%s.%N; }

# One run: the viewer of folder `dir` on `map`, from a private copy of the folder.
run() {
  local dir="$1" map="$2" label="$3"
  local copy="$work/run"
  rm -rf "$copy"
  mkdir -p "$copy/map"
  cp "$dir/viewer" "$copy/"
  ln "$map" "$copy/map/big.map" 2>/dev/null || cp "$map" "$copy/map/big.map"
  xvfb_start 1280x1024
  local started boxed=no box_up=0 seen first box_at peak
  local deadline=$(($(date +%s) + 300))
  started="$(clock)"
  (cd "$copy" && exec ./viewer big.map) >/dev/null 2>&1 &
  program_pid=$!
  while :; do
    seen="$(look)"
    if [ "$seen" = box ]; then
      box_at="$(clock)"
      boxed=yes
      xdotool key Return
      while [ "$(look)" = box ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.05; done
      box_up="$(echo "$box_up + $(clock) - $box_at" | bc)"
      continue
    fi
    [ "$seen" = bar ] && break
    [ "$(date +%s)" -lt "$deadline" ] || { echo "viewer_textures: no first frame: $label" >&2; exit 1; }
    sleep 0.02
  done
  first="$(echo "$(clock) - $started - $box_up" | bc)"
  sleep 1
  xdotool mousedown 1
  sleep "$turn_seconds"
  xdotool mouseup 1
  sleep 1
  peak="$(awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$program_pid/status")"
  xdotool key Escape
  xvfb_stop
  printf "%-60s first_frame %6.2f s  box %-3s  peak_MB %s\n" "$label" "$first" "$boxed" "$peak"
}

maps=("40 2048" "10 4096")
for sizes in "${maps[@]}"; do
  set -- $sizes
  "$texturemap" "$work/map_$1_$2.map" "$1" "$2"
done
for round in $(seq "$rounds"); do
  order=("${run_dirs[@]}")
  if [ $((round % 2)) = 0 ]; then
    order=()
    for ((i = ${#run_dirs[@]} - 1; i >= 0; i--)); do order+=("${run_dirs[$i]}"); done
  fi
  for sizes in "${maps[@]}"; do
    set -- $sizes
    for dir in "${order[@]}"; do
      run "$dir" "$work/map_$1_$2.map" "$1 textures of $2x$2, $dir"
    done
  done
done
