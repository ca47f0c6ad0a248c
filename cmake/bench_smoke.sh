#!/usr/bin/env bash
# Runs one benchmark once on its smallest input, as CTest's smoke test of it:
# it passes when the benchmark ends well and has printed its figures (a line
# matching the pattern). No timing is judged here; the figures are the
# benchmark's own business.
# Usage: bench_smoke.sh SCRATCH PATTERN COMMAND [ARG...]
# SCRATCH becomes the run's home: HOME, the XDG folders, the runtime folder
# (the programs' locks and window lookups) and TMPDIR inside it, so a smoke
# run writes nothing outside the build folder.
set -uo pipefail
scratch=$1
pattern=$2
shift 2
rm -rf "$scratch"
mkdir -p "$scratch"/{home,data,config,cache,tmp}
mkdir -m 0700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp"
# The script-driven benchmarks build their own programs first; here the
# build has just made them.
export MIREL_BENCH_NO_BUILD=1
output="$scratch/output.txt"
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if ((status != 0)); then
  echo "bench_smoke: the benchmark exited with status $status" >&2
  exit 1
fi
if ! grep -Eq -- "$pattern" "$output"; then
  echo "bench_smoke: the benchmark printed no figures (nothing matched '$pattern')" >&2
  exit 1
fi
rm -rf "$scratch"
