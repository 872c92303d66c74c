#!/usr/bin/env bash
# Builds the benchmarks into ./build (or $FERRULO_BUILD_DIR) and prints every
# figure. Figures only: nothing here passes or fails on time.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${FERRULO_BUILD_DIR:-build}"
benches=(audio_block_bench timer_tick_bench project_scan_bench curve_table_bench modulation_bench state_export_bench)
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target "${benches[@]}" -- -j"$(nproc)"

# Settings the plug-in writes go to a scratch home; no display is needed.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
for bench in "${benches[@]}"; do
  echo "== $bench"
  HOME="$home" DISPLAY=none "$build_dir/tests/bench/$bench" --benchmark_counters_tabular=true
done
