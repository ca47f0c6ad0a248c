#!/usr/bin/env bash
# Sets the machine up (packages, configure, build) and runs the whole test
# suite. Usage: tools/test.sh [preset]   (debug by default; asan, release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-debug}
"$root/tools/setup.sh" "$preset"
cd "$root"
# Code that differs from .clang-format fails the run (setup installed the
# formatter).
tools/check_format.sh
# The fuzz targets are built by hand (README); their configuration is checked
# here, so a folder that only configures with the tests on is caught.
cmake --preset fuzz -S "$root" >/dev/null
# Window and browser tests need a display: one virtual display for the run,
# its pointer parked where no window opens (tools/park_pointer.py says why)
# and kept there: without -noreset the server starts afresh, pointer in the
# middle, whenever no test happens to be connected.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
  bash -c 'python3 tools/park_pointer.py && exec ctest --preset "$1" -j"$(nproc)" --timeout 300' \
  _ "$preset"
