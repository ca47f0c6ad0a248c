#!/usr/bin/env bash
# Runs a command on a virtual display of its own, its pointer parked in a
# corner as on the suite's shared display. For tests whose windows depend on
# the keyboard focus or the pointer, which are a whole display's: alone on
# their display they need not wait for every other test to end.
# Usage: own_display.sh COMMAND [ARGS...]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/own_display.XXXXXX") || exit 1
# -displayfd: the server takes a free display number itself and writes it
# once it accepts clients, so tests started together never pick the same.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 200); do
  [[ -s "$dir/display" ]] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n 1 "$dir/display")
if [[ -z "$number" ]]; then
  echo "own_display: the virtual display did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
python3 "$root/tools/park_pointer.py" || exit 1
"$@"
