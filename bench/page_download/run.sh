#!/usr/bin/env bash
# A 1 GiB page download through MirelDesk's manager path (page -> engine ->
# WebClient's route -> Grablet -> file) against curl on the same file, in
# the same run. Builds page_fetch in the build folder, makes the file in a
# temporary folder and removes it afterwards. Needs root (port 80) and a
# display (runs itself under xvfb-run when there is none).
# Usage: bench/page_download/run.sh [--build DIR] [size in MiB, default 1024] [runs, default 3]
#   --build  an existing build folder with the benchmarks (default build/release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
source "$root/bench/build.sh"
bench_build page_fetch -- "$@"
size_mb=${args[0]:-1024}
runs=${args[1]:-3}
cd "$root"

work=$(mktemp -d "${TMPDIR:-/tmp}/page-download-bench.XXXXXX")
# The engine's last processes may still write their caches as the run ends.
trap 'rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; } || true' EXIT
# The engine's and the program's files stay in the scratch folder.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
python3 bench/page_download/compare.py --work "$work" --size-mb "$size_mb" --runs "$runs" \
  --fetch "$build/bench/page_fetch" --service tests/service/mirel_service.py \
  --fixtures tests/service/fixtures
