# Sourced by the benchmarks' run.sh scripts (with `root` set to the source
# folder): takes the option "--build DIR" off the script's arguments and
# builds only the benchmark's own targets in that folder.
#   bench_build TARGET... -- "$@"
# sets `build` (the folder, absolute) and `args` (the other arguments). DIR is
# an existing build folder configured with MIREL_BENCH=ON (the release
# preset is); without the option it is build/release, configured with the
# release preset when it is not yet. With MIREL_BENCH_NO_BUILD=1 (the test
# suite's smoke runs, whose build has just made them) nothing is built.
bench_build() {
  local targets=()
  while (($#)) && [[ $1 != -- ]]; do
    targets+=("$1")
    shift
  done
  (($#)) && shift
  build="$root/build/release"
  args=()
  while (($#)); do
    case "$1" in
      --build)
        [[ $# -ge 2 ]] || { echo "bench: --build needs a build folder" >&2; exit 2; }
        build=$(realpath -m "$2")
        shift 2
        ;;
      *) args+=("$1"); shift ;;
    esac
  done
  if [[ $build == "$root/build/release" && ! -f $build/build.ninja ]]; then
    (cd "$root" && cmake --preset release >/dev/null)
  fi
  if [[ ! -f $build/CMakeCache.txt ]]; then
    echo "bench: $build is no configured build folder" >&2
    exit 2
  fi
  if ! grep -qiE '^MIREL_BENCH:[A-Z]+=(on|1|true|yes|y)$' "$build/CMakeCache.txt"; then
    echo "bench: $build is configured without the benchmarks (MIREL_BENCH=ON)" >&2
    exit 2
  fi
  [[ ${MIREL_BENCH_NO_BUILD:-} == 1 ]] && return 0
  local output
  if ! output=$(cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" 2>&1); then
    echo "$output" >&2
    exit 1
  fi
}
