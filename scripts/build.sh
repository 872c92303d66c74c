#!/usr/bin/env bash
# Configures and builds into ./build (or $FERRULO_BUILD_DIR): everything
# (plug-in, platform stand-ins, tests), or only the targets named. Arguments
# that start with "-" are CMake options (for example
# -DFERRULO_SANITIZE=address): given any, the build is configured again with
# them, otherwise only when it has not been configured yet; the others name
# targets (for example ferrulo_host Ferrulo_VST3). FERRULO_JOBS sets the
# number of build jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${FERRULO_BUILD_DIR:-build}"
jobs="${FERRULO_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "build: FERRULO_JOBS must be a whole number of jobs, not \"$jobs\"" >&2
  exit 1
fi
options=()
targets=()
for argument in "$@"; do
  case "$argument" in
    -*) options+=("$argument") ;;
    *) targets+=(--target "$argument") ;;
  esac
done
if [ ! -f "$build_dir/build.ninja" ] || ((${#options[@]})); then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
fi
cmake --build "$build_dir" "${targets[@]}" -- -j"$jobs"
