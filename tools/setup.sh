#!/usr/bin/env bash
# Installs the project's Debian packages (only those missing), configures the
# CMake preset when its build folder is not configured yet, then builds the
# given targets, or everything when none is named.
# Usage: tools/setup.sh [preset [target...]]   (preset: debug by default)
# A configured folder is left as it is: the build itself runs CMake again
# when a CMakeLists.txt changed. Delete build/<preset> after changing
# CMakePresets.json.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-debug}
shift || true

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$root/tools/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

cd "$root"
build="build/$preset"
if [[ ! -f "$build/CMakeCache.txt" || ! -f "$build/build.ninja" ]]; then
  echo "setup: configuring $build"
  cmake --preset "$preset" >/dev/null
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
