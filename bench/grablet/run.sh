#!/usr/bin/env bash
# Grablet against curl: one 1 GB download from a loopback server with each,
# in the same run. Builds grablet_fetch (and libGrablet.so) in the build
# folder, creates the file in a temporary folder and removes it afterwards.
# Needs root (port 80).
# Usage: bench/grablet/run.sh [--build DIR] [size in MiB, default 1024] [runs, default 3]
#   --build  an existing build folder with the benchmarks (default build/release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/build.sh"
bench_build grablet_fetch -- "$@"
size_mb=${args[0]:-1024}
runs=${args[1]:-3}
cd "$root"

work=$(mktemp -d "${TMPDIR:-/tmp}/grablet-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 bench/grablet/compare.py --work "$work" --size-mb "$size_mb" --runs "$runs" \
  --fetch "$build/bench/grablet_fetch" --service tests/service/mirel_service.py
