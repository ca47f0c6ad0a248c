#!/usr/bin/env bash
# Upload benchmark in one run: packing ~200 MB of generated mixed files
# against `zip -6 -r`, and sending 1 GiB to a loopback FTP server against
# `curl -T`. Builds upload_bench in the build folder; the files go to a
# temporary folder that is removed afterwards.
# Usage: bench/upload/run.sh [--build DIR] [runs, default 3] [pack MB, default 200] [upload MiB, default 1024]
#   --build  an existing build folder with the benchmarks (default build/release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/build.sh"
bench_build upload_bench -- "$@"
runs=${args[0]:-3}
pack_mb=${args[1]:-200}
upload_mb=${args[2]:-1024}
cd "$root"

work=$(mktemp -d "${TMPDIR:-/tmp}/upload-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/upload/compare.py --work "$work" --bench "$build/bench/upload_bench" \
  --ftp-server tests/support/ftp_server.py --runs "$runs" --pack-mb "$pack_mb" \
  --upload-mb "$upload_mb"
