#!/usr/bin/env bash
# Upload benchmark in one run: packing ~200 MB of generated mixed files
# against `zip -6 -r`, and sending 1 GiB to a loopback FTP server against
# `curl -T`. Builds with the release preset; the files go to a temporary
# folder that is removed afterwards.
# Usage: bench/upload/run.sh [runs, default 3] [pack MB, default 200] [upload MiB, default 1024]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-3}
pack_mb=${2:-200}
upload_mb=${3:-1024}
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j4 --target upload_bench >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/upload-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/upload/compare.py --work "$work" --bench build/release/bench/upload_bench \
  --ftp-server tests/support/ftp_server.py --runs "$runs" --pack-mb "$pack_mb" \
  --upload-mb "$upload_mb"
