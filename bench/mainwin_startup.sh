#!/usr/bin/env bash
# The built program's start-up on a private X display: the time from starting
# it with no arguments to its main window showing, against the same program
# started with a dropped text file, which it looks at and ends (nothing to
# do). Prints the median of each in milliseconds. Target: the main window
# under 300 ms.
#
#   bench/mainwin_startup.sh [build folder] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-10}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: install xvfb and xdotool" >&2; exit 1; }
done

work="$(mktemp -d)"
display=221
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
while [ ! -e "/tmp/.X11-unix/X$display" ]; do sleep 0.05; done
export DISPLAY=":$display" XDG_CONFIG_HOME="$work/config"
cp "$build/bin/BrineFarrow" "$work/BrineFarrow"
printf 'nothing to do\n' >"$work/note.txt"

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

window_times=()
drop_times=()
for _ in $(seq "$runs"); do
  start=$(now_ms)
  # A session of its own: what ends the program never reaches this script.
  setsid "$work/BrineFarrow" &
  pid=$!
  # Looked for every 10 ms: xdotool's own --sync looks only twice a second.
  until xdotool search --onlyvisible --name '^BrineFarrow v0[.]03 - ' >/dev/null 2>&1; do sleep 0.01; done
  window_times+=($(( $(now_ms) - start )))
  kill -KILL "$pid"; wait "$pid" 2>/dev/null || true

  start=$(now_ms)
  "$work/BrineFarrow" "$work/note.txt" >/dev/null 2>&1 || true
  drop_times+=($(( $(now_ms) - start )))
done
echo "main window shown:        $(printf '%s\n' "${window_times[@]}" | median) ms (median of $runs)"
echo "drop with nothing to do:  $(printf '%s\n' "${drop_times[@]}" | median) ms (median of $runs)"
