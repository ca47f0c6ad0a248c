#!/usr/bin/env bash
# Fails when a C or C++ file of the project differs from what clang-format
# makes of it (.clang-format), naming each such file. Usage:
# tools/check_format.sh   (from anywhere inside the project)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h')
if ! report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 200 -P "$(nproc)" \
  clang-format --dry-run --Werror 2>&1); then
  echo "check_format: these files differ from .clang-format (run clang-format -i on them):" >&2
  grep -oE '^[^:]+:[0-9]+:[0-9]+: (error|warning):' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
