#!/usr/bin/env bash
# Configures and builds everything (plug-in, platform stand-ins, tests) into
# ./build (or $FERRULO_BUILD_DIR). Arguments are CMake options (for example
# -DFERRULO_SANITIZE=address): given any, the build is configured again with
# them, otherwise only when it has not been configured yet.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${FERRULO_BUILD_DIR:-build}"
if [ ! -f "$build_dir/build.ninja" ] || (($#)); then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
fi
cmake --build "$build_dir" -- -j"$(nproc)"
