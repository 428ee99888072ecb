#!/usr/bin/env bash
# Runs a window test on an X display of its own: a virtual X server (Xvfb) that picks a free display
# number itself, so that window tests run side by side without taking the focus or the active window
# from each other. Software OpenGL, with a bounded number of rendering threads per display.
set -u
if [ $# -lt 1 ]; then
  echo "usage: with_display.sh program [arguments...]" >&2
  exit 2
fi
number_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
stop_server() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$number_file"
}
trap stop_server EXIT
# Xvfb writes the display number once it accepts connections.
for _ in $(seq 1 200); do
  if grep -q '^[0-9][0-9]*$' "$number_file" 2>/dev/null; then
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with_display.sh: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
display="$(head -n 1 "$number_file")"
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
  echo "with_display.sh: Xvfb gave no display number within 10 s" >&2
  exit 1
fi
DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-2}" "$@"
