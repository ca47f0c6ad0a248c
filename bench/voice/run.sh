#!/usr/bin/env bash
# The spoken-answer encoder in one run: 10 minutes of 22050 Hz mono sound
# through liblame_enc.so (dlopen, as the recorder) and through libmp3lame
# directly with the same settings. Builds with the release preset.
# Usage: bench/voice/run.sh [minutes, default 10] [runs, default 3]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
minutes=${1:-10}
runs=${2:-3}
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j4 --target voice_bench lame_enc >/dev/null
build/release/bench/voice_bench "$minutes" "$runs"
