#!/usr/bin/env bash
# The spoken-answer encoder in one run: 10 minutes of 22050 Hz mono sound
# through liblame_enc.so (dlopen, as the recorder) and through libmp3lame
# directly with the same settings. Builds voice_bench and liblame_enc.so in
# the build folder.
# Usage: bench/voice/run.sh [--build DIR] [minutes, default 10] [runs, default 3]
#   --build  an existing build folder with the benchmarks (default build/release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/build.sh"
bench_build voice_bench lame_enc -- "$@"
"$build/bench/voice_bench" "${args[0]:-10}" "${args[1]:-3}"
