#!/usr/bin/env bash
# tools/rest_table.sh [--seconds N] [--only REGEX] [RUN_DIR...]
# What each screen of the editor, and the viewer standing still, costs while nobody uses it.
# For every runnable folder given (build/bin by default; give the previous build's folder
# beside the new one to compare them in the same run), each program runs from a private copy
# of the folder on a private Xvfb display. The editor is started afresh for each state, put in
# it with xdotool, left to settle, then left alone for N seconds (10 by default). Printed: the
# CPU time the program used (all its threads) as a share of one core, the display server's
# share beside it, and how often a second the program's threads woke (voluntary and
# involuntary context switches), one row per state and one column per folder.
# --only REGEX measures only the states whose names match. With REST_TABLE_SHOTS set to a
# folder, a screenshot of each state as it was measured is kept there.
# Beside the states at rest, a few in use are measured the same way, the use going on through
# the N seconds: an arrow key held over a 999 by 999 map (written by build/tools/largemap, or
# the program named by LARGEMAP; the cell also gives how many steps the view scrolled), the
# left button dragged to and fro over the canvas (painting), and the viewer walking and turning
# with a key held.
# A state that could not be reached (its screen did not show in time) is marked so.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=10
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) break ;;
  esac
done
run_dirs=("$@")
[ ${#run_dirs[@]} -gt 0 ] || run_dirs=("$here/build/bin")
settle=3
largemap="${LARGEMAP:-$here/build/tools/largemap}"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "rest_table: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
for dir in "${run_dirs[@]}"; do
  for program in editor viewer; do
    [ -x "$dir/$program" ] || { echo "rest_table: no $program in $dir (build it first)" >&2; exit 1; }
  done
done

script=rest_table
source "$here/tools/display_session.sh"

# ---------------------------------------------------------------- looking at the screen

# The colour (RRGGBB) of one pixel of the screen.
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'a-f' 'A-F'
}

# Whether every "X Y RRGGBB" given holds, each channel within 4.
pixels_are() {
  while [ $# -ge 3 ]; do
    local got
    got="$(pixel "$1" "$2")"
    [ -n "$got" ] || return 1
    local i d
    for i in 0 2 4; do
      d=$((16#${got:i:2} - 16#${3:i:2}))
      [ "$d" -le 4 ] && [ "$d" -ge -4 ] || return 1
    done
    shift 3
  done
}

# Waits (30 s at most) until the screen shows all the pixels given; false when it does not.
wait_for() {
  for _ in $(seq 60); do
    pixels_are "$@" && return 0
    sleep 0.5
  done
  return 1
}

toolbar_shown() { wait_for 592 687 E3E37F 592 727 898989 965 727 898989; }
map_screen_shown() { toolbar_shown && wait_for 310 305 5F5F5F 510 405 5F5F5F; }
question_shown() { wait_for 410 350 9B7F7F; }
name_entry_shown() { wait_for 410 350 9B7F7F 600 370 FFFFFF 600 390 FFFFFF; }
picker_shown() { wait_for 230 175 464646 600 175 464646 305 533 FFFFFF; }
grid_setup_shown() { wait_for 210 550 464646 810 210 464646 360 500 FFFFFF; }

# ---------------------------------------------------------------- acting on it

# Held a moment, so that a loop which looks at the button once a pass sees it down.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
}
# A toolbar button by its top-left corner.
button() { click $(($1 + 26)) $(($2 + 16)); }
key() { xdotool mousemove 990 400 key "$@"; }
# A right-button drag over the canvas from one point to another: the area menu opens at its end.
right_drag() {
  xdotool mousemove "$1" "$2" mousedown 3
  sleep 0.7
  xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2))
  sleep 0.7
  xdotool mousemove "$3" "$4"
  sleep 0.7
  xdotool mouseup 3
}
area_menu_open() {
  right_drag 60 55 110 80
  wait_for 122 92 9B9B9B
}
# The n-th item of the open pop-up list (from 1), by its keys.
list_choose() {
  local n
  for ((n = 1; n < $1; ++n)); do xdotool key Down; sleep 0.2; done
  xdotool key Return
}
# "Add Texture", then the second row of the picker's list.
texture_add() {
  button 945 680
  picker_shown || return 1
  click 300 230
}

# Each state: what puts a freshly started editor in it, false when it did not get there.
state_map_screen() { xdotool mousemove 300 300; map_screen_shown; }
state_name_entry_before_click() {
  button 765 720
  name_entry_shown || return 1
  xdotool mousemove 500 378  # over the strip, not clicked
}
state_name_entry_typing() {
  button 765 720
  name_entry_shown || return 1
  click 500 378
}
state_save_this_map() {
  texture_add || return 1
  map_screen_shown || return 1
  click 60 55  # one cell painted: the map is no longer empty
  sleep 1
  button 765 680
  wait_for 410 350 FF0000  # its red box
}
state_grid_setup() { button 705 720; grid_setup_shown; }
state_height_setup() { button 825 720; sleep 2; }
state_area_menu() { area_menu_open; }
state_flip_chooser() { area_menu_open || return 1; list_choose 6; sleep 2; }
state_block_height_setup() { area_menu_open || return 1; list_choose 5; sleep 2; }
state_file_picker() { button 945 680; picker_shown; }
state_save_work_and_exit() { button 585 720; question_shown; }
# Started without its caption font, the editor stops at start-up on an error box ("File not
# found"), drawn in its window.
state_error_box() { wait_for 512 312 0A246A; }

# The large map through "Load Map": its row (the only one in the picker's list), "Ok"; the
# canvas is then painted where it was the empty grey.
large_map_load() {
  button 765 680
  picker_shown || return 1
  click 280 222
  sleep 1
  click 290 550
  for _ in $(seq 120); do
    sleep 0.5
    pixels_are 310 305 5F5F5F || { sleep 1; return 0; }
  done
  return 1
}

# What the canvas shows at the view's place, as a sum (a strip far from the pointer, whose
# hover draws beside it). The large map repeats itself every 15 columns: fewer places apart,
# two places never show alike.
canvas_sum() { import -window root -crop 880x40+30+610 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
state_large_map() {
  map_screen_shown || return 1
  large_map_load || return 1
  xdotool mousemove 300 300
  sleep 1
}
# How many steps right of the map's left edge the view is: it is taken back ten places at a
# time until ten steps change nothing, then forward one at a time to the place it was at before
# the last ten that moved it.
view_steps() {
  local moved=0 before now last="" k
  before="$(canvas_sum)"
  while [ "$moved" -le 1000 ]; do
    xdotool key --delay 150 Left Left Left Left Left Left Left Left Left Left
    sleep 0.5
    now="$(canvas_sum)"
    if [ "$now" = "$before" ]; then
      [ -n "$last" ] || { echo 0; return; }
      for k in $(seq 1 10); do
        xdotool key Right
        sleep 0.4
        [ "$(canvas_sum)" != "$last" ] || { echo $((moved - 10 + k)); return; }
      done
      break
    fi
    last="$before"
    before="$now"
    moved=$((moved + 10))
  done
  echo "?"
}
# Uses kept up through the measured seconds; each is begun, then ended with the figure it
# gives beside the shares (none or a word).
scroll_begin() { xdotool mousemove 300 300 keydown Right; }
scroll_end() {
  xdotool keyup Right
  sleep 1
  echo " $(view_steps) steps"
}
# The button held from cell to cell along the canvas's rows, twenty cells a second: every cell
# reached is painted anew.
paint_begin() {
  texture_add || return 1
  map_screen_shown || return 1
  sleep 1
  xdotool mousemove 36 31
  sleep 0.3
  xdotool mousedown 1
  (for row in $(seq 1 25); do
    for column in $(seq 1 35); do
      xdotool mousemove $((25 * column + 11)) $((25 * row + 6))
      sleep 0.05
    done
  done) >/dev/null 2>&1 &
  in_use_pid=$!
}
paint_end() {
  in_use_stop
  xdotool mouseup 1
}
walk_begin() { xdotool mousemove 512 384 keydown Up; }
walk_end() { xdotool keyup Up; }
turn_begin() { xdotool mousemove 512 384 keydown Left; }
turn_end() { xdotool keyup Left; }

states=(
  "map screen, area menu closed|editor|state_map_screen"
  "\"Save MAP as:\", strip not clicked|editor|state_name_entry_before_click"
  "\"Save MAP as:\", cursor turning|editor|state_name_entry_typing"
  "\"Save this MAP?\" question|editor|state_save_this_map"
  "Grid Setup|editor|state_grid_setup"
  "Height Setup|editor|state_height_setup"
  "area menu (pop-up list)|editor|state_area_menu"
  "flip chooser (pop-up list)|editor|state_flip_chooser"
  "BLOCK Height Setup|editor|state_block_height_setup"
  "file picker (Add Texture)|editor|state_file_picker"
  "\"Save work and exit?\" question|editor|state_save_work_and_exit"
  "an error box|editor|state_error_box"
  "viewer, nobody touching it|viewer|"
  "scrolling: Right held over a 999x999 map|editor|state_large_map|scroll"
  "painting: left button dragged over the canvas|editor|state_map_screen|paint"
  "viewer walking: Up held|viewer||walk"
  "viewer turning: Left held|viewer||turn"
)

# ---------------------------------------------------------------- measuring

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() {
  cat "/proc/$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
hz="$(getconf CLK_TCK)"

# A private copy of the runnable folder for one program run.
folder_make() {
  local dir="$1" program="$2" state="$3" folder
  folder="$(mktemp -d "$work/run_XXXXXX")"
  if [ "$program" = viewer ]; then
    cp "$dir/viewer" "$folder/"
    cp -r "$dir/map" "$folder/"
  else
    cp "$dir/editor" "$dir/arial.ttf" "$folder/"
    cp -r "$dir/ico" "$folder/"
    cp -r "$dir/textures" "$folder/"
    mkdir "$folder/map"
    [ "$state" != state_error_box ] || rm "$folder/arial.ttf"
    [ "$state" != state_large_map ] || cp "$work/large/map/large.map" "$folder/map/"
  fi
  echo "$folder"
}

shot() {
  [ -n "${REST_TABLE_SHOTS:-}" ] || return 0
  mkdir -p "$REST_TABLE_SHOTS"
  import -window root "$REST_TABLE_SHOTS/$(basename "$1")-$2.png" 2>/dev/null || true
}

# Prints "program% x% wakeups" for one state (and what its use gives), or "-" when it could
# not be reached.
measure() {
  local dir="$1" program="$2" state="$3" use="$4" folder
  folder="$(folder_make "$dir" "$program" "$state")"
  (cd "$folder" && exec "./$program") >"$folder/out.txt" 2>&1 &
  program_pid=$!
  if ! timeout 30 xdotool search --sync --name "^$program\$" >/dev/null; then
    program_stop
    echo "-"
    return
  fi
  if [ "$program" = editor ]; then
    if { [ "$state" != state_error_box ] && ! toolbar_shown; } || ! "$state"; then
      shot "$dir" "$state-not-reached"
      program_stop
      echo "-"
      return
    fi
  fi
  sleep "$settle"
  if [ -n "$use" ] && ! "${use}_begin"; then
    shot "$dir" "$use-not-reached"
    program_stop
    echo "-"
    return
  fi
  [ -z "$use" ] || sleep 1  # under way
  shot "$dir" "${use:-${state:-viewer}}"
  local p0 w0 x0 t0 p1 w1 x1 t1 figure=""
  p0="$(ticks "$program_pid")"; w0="$(switches "$program_pid")"; x0="$(ticks "$xvfb_pid")"
  t0="$(date +%s.%N)"
  sleep "$seconds"
  p1="$(ticks "$program_pid")"; w1="$(switches "$program_pid")"; x1="$(ticks "$xvfb_pid")"
  t1="$(date +%s.%N)"
  [ -z "$use" ] || figure="$("${use}_end")"
  program_stop
  awk -v p="$((p1 - p0))" -v x="$((x1 - x0))" -v w="$((w1 - w0))" -v hz="$hz" \
      -v t0="$t0" -v t1="$t1" -v figure="$figure" 'BEGIN {
    wall = t1 - t0
    printf "%.2f%% %.2f%% %.0f/s%s\n", 100 * p / hz / wall, 100 * x / hz / wall, w / wall, figure
  }'
}

# The large map, written once for every folder measured.
large_map_write() {
  [ ! -f "$work/large/map/large.map" ] || return 0
  [ -x "$largemap" ] || { echo "rest_table: no map generator at $largemap (build the largemap target first)" >&2; return 1; }
  mkdir -p "$work/large"
  cp -r "${run_dirs[0]}/textures" "$work/large/"
  "$largemap" "$work/large" >/dev/null || { echo "rest_table: the large map could not be written" >&2; return 1; }
}

declare -A result
for dir in "${run_dirs[@]}"; do
  xvfb_start
  for entry in "${states[@]}"; do
    IFS='|' read -r name program state use <<<"$entry"
    [ -z "$only" ] || [[ "$name" =~ $only ]] || continue
    [ "$state" != state_large_map ] || large_map_write || exit 1
    result["$dir|$name"]="$(measure "$dir" "$program" "$state" "$use")"
    echo "rest_table: $dir: $name: ${result["$dir|$name"]}" >&2
  done
  xvfb_stop
done

echo "Left alone (or kept in use) $seconds s after $settle s to settle; each cell: the program's share" \
     "of one core, the display server's share, the program's wake-ups a second, and for the" \
     "scrolling the steps the view went (\"-\": the state was not reached)."
echo
header="| state left open |"
rule="| --- |"
for dir in "${run_dirs[@]}"; do
  header+=" $dir |"
  rule+=" --- |"
done
echo "$header"
echo "$rule"
for entry in "${states[@]}"; do
  IFS='|' read -r name program state use <<<"$entry"
  [ -z "$only" ] || [[ "$name" =~ $only ]] || continue
  row="| $name |"
  for dir in "${run_dirs[@]}"; do
    cell="${result["$dir|$name"]}"
    row+=" ${cell//\% /\%, } |"
  done
  echo "$row"
done
