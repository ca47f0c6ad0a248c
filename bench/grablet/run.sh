#!/usr/bin/env bash
# Grablet against curl: one 1 GB download from a loopback server with each,
# in the same run. Builds libGrablet.so with the release preset, creates the
# file in a temporary folder and removes it afterwards. Needs root (port 80).
# Usage: bench/grablet/run.sh [size in MiB, default 1024] [runs, default 3]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
size_mb=${1:-1024}
runs=${2:-3}
cd "$root"

cmake --preset release >/dev/null
cmake --build --preset release --target Grablet >/dev/null
mkdir -p build/release/bench
c++ -O2 -std=c++17 -Wall -Wextra -I"$root" bench/grablet/grablet_fetch.cpp \
  -L"$root/build/release/bin" -lGrablet -Wl,-rpath,"$root/build/release/bin" -pthread \
  -o build/release/bench/grablet_fetch

work=$(mktemp -d "${TMPDIR:-/tmp}/grablet-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 bench/grablet/compare.py --work "$work" --size-mb "$size_mb" --runs "$runs" \
  --fetch build/release/bench/grablet_fetch --service tests/service/mirel_service.py
