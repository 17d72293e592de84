# Sourced by the measuring scripts: a scratch folder, a private Xvfb display, one program on
# it and one job that uses the program (`in_use_pid`: a pointer dragged along, say), all ended
# and removed however the script ends. The script names itself in `script` first.
work="$(mktemp -d "/tmp/${script}_XXXXXX")"
xvfb_pid=""
program_pid=""
in_use_pid=""
in_use_stop() {
  if [ -n "$in_use_pid" ]; then
    kill "$in_use_pid" 2>/dev/null || true
    wait "$in_use_pid" 2>/dev/null || true
  fi
  in_use_pid=""
}
program_stop() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  program_pid=""
}
xvfb_stop() {
  in_use_stop
  program_stop
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=""
}
finish() {
  local status=$?
  xvfb_stop
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

# xvfb_start [WIDTHxHEIGHT]: a display of that size (1024x768 by default) made DISPLAY. The
# server picks a free display number itself and writes it once it takes connections.
xvfb_start() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  local number
  number="$(head -n 1 "$work/display" 2>/dev/null || true)"
  [ -n "$number" ] || { echo "$script: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
}
