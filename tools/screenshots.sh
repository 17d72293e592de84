#!/usr/bin/env bash
# Makes the README's pictures again: docs/editor.png, the editor with a painted map and the
# hover comment of one wall, and docs/viewer.png, the viewer walking that map. The programs
# of a build's runnable folder run from a copy of it on a private X server (Xvfb), driven by
# xdotool with the mouse and keys alone, and the pictures are taken with ImageMagick's import.
#
# Usage: tools/screenshots.sh [build folder, default "build"]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$here/${1:-build}/bin"
docs="$here/docs"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
for program in editor viewer; do
  [ -x "$bin/$program" ] || { echo "screenshots: no $bin/$program: build first" >&2; exit 1; }
done

work="$(mktemp -d /tmp/screenshots_XXXXXX)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The programs beside their assets, and an empty map folder: nothing of the build is changed.
cp "$bin/editor" "$bin/viewer" "$bin/arial.ttf" "$work/"
cp -r "$bin/ico" "$bin/textures" "$work/"
mkdir "$work/map"

# The server picks a free display itself and writes its number once it answers.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
grep -q . "$work/display" || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# ---------------------------------------------------------------- driving the editor

# A click where a hand would make it: pressed and released at once.
click() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.2
}
# A toolbar button by its top-left corner.
button() { click $(($1 + 26)) $(($2 + 16)); sleep 0.3; }
add_texture() { button 945 680; }
draw_floor() { button 645 680; }
draw_ceiling() { button 645 720; }
draw_wall() { button 585 680; }
save_map() { button 765 720; }
quit() { button 585 720; }

# The centre of canvas cell (column, row) while the view starts at column 1 and row 1.
cell_x() { echo $((25 * $1 + 11)); }
cell_y() { echo $((25 * $1 + 6)); }

# Entry k (from 0) of the file picker's list: chosen, and the picker closes.
pick() {
  sleep 0.5
  click 300 $((214 + 16 * $1))
  sleep 0.5
}

# Holds the left button from one cell to another along a row or a column; the editor paints
# the cell under the pointer in every frame.
drag() {
  local c1=$1 r1=$2 c2=$3 r2=$4
  local dc=$(( c2 > c1 ? 1 : (c2 < c1 ? -1 : 0) )) dr=$(( r2 > r1 ? 1 : (r2 < r1 ? -1 : 0) ))
  xdotool mousemove "$(cell_x "$c1")" "$(cell_y "$r1")"
  sleep 0.15
  xdotool mousedown 1
  local c=$c1 r=$r1
  while :; do
    xdotool mousemove "$(cell_x "$c")" "$(cell_y "$r")"
    sleep 0.15
    [ "$c" -eq "$c2" ] && [ "$r" -eq "$r2" ] && break
    c=$((c + dc))
    r=$((r + dr))
  done
  xdotool mouseup 1
  sleep 0.2
}

wait_for_file() {
  for _ in $(seq 150); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  echo "screenshots: $1 was not written" >&2
  exit 1
}

"$work/editor" 2>"$work/editor.log" &
program_pid=$!
xdotool search --sync --name '^editor$' >/dev/null
sleep 2

# Floors first (a wall painted later replaces the floor of its cell), then a few ceilings,
# then the walls of two rooms with a door between them.
add_texture; pick 2
draw_floor
for row in 3 4 5 6 7 8 9; do drag 3 "$row" 17 "$row"; done
add_texture; pick 4
draw_ceiling
for row in 4 5; do drag 11 "$row" 13 "$row"; done
add_texture; pick 3
draw_wall
drag 2 2 18 2
drag 18 10 2 10
drag 2 3 2 9
drag 18 3 18 9
drag 10 3 10 5
drag 10 7 10 9

# The hover comment of one wall: the pointer rests on it for longer than the comment delay.
xdotool mousemove "$(cell_x 10)" "$(cell_y 4)"
sleep 3.5
mkdir -p "$docs"
import -window root "$docs/editor.png"

save_map
sleep 0.5
click 500 378
xdotool type --delay 60 "tour"
xdotool key Return
wait_for_file "$work/map/tour.MAP"
sleep 1
quit
sleep 0.5
button 480 380  # "No": end without the question's save
wait "$program_pid" || true
program_pid=""

# ---------------------------------------------------------------- walking it in the viewer

"$work/viewer" tour 2>"$work/viewer.log" &
program_pid=$!
sleep 3
# A few steps back from the starting cell: the room with its floor comes into view.
for _ in 1 2 3 4; do
  xdotool key Down
  sleep 0.3
done
sleep 1
import -window root "$docs/viewer.png"
xdotool key Escape
wait "$program_pid" || true
program_pid=""

echo "screenshots: wrote $docs/editor.png and $docs/viewer.png"
