#!/usr/bin/env bash
# Builds the benchmarks into ./build (or $FERRULO_BUILD_DIR) and prints every
# figure: the native ones, then the page's and the browser bridge's (page/,
# `npm run bench`, in headless Chromium), among them a soak of
# FERRULO_SOAK_MINUTES minutes (10 by default, 0 leaves it out) against the
# plug-in in the host program. Figures only: nothing here passes or fails on
# time. FERRULO_JOBS sets the number of build jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${FERRULO_BUILD_DIR:-build}"
benches=(audio_block_bench timer_tick_bench project_scan_bench curve_table_bench modulation_bench state_export_bench patch_library_bench paste_bench)
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# The page's soak runs the plug-in in the host program.
cmake --build "$build_dir" --target "${benches[@]}" ferrulo_browser_harness ferrulo_host Ferrulo_VST3 -- -j"${FERRULO_JOBS:-$(nproc)}"

# Settings the plug-in writes go to a scratch home; no display is needed.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# The export benchmark also leaves its document's scripts for the page's benchmark.
scripts_dir="$home/export-scripts"
for bench in "${benches[@]}"; do
  echo "== $bench"
  HOME="$home" DISPLAY=none FERRULO_EXPORT_SCRIPTS="$scripts_dir" \
    "$build_dir/tests/bench/$bench" --benchmark_counters_tabular=true
done

echo "== page and bridge (page/: npm run bench)"
if [ ! -d page/node_modules ]; then
  (cd page && npm ci --no-audit --no-fund)
fi
build_path="$(cd "$build_dir" && pwd)"
(cd page && FERRULO_BUILD_DIR="$build_path" FERRULO_EXPORT_SCRIPTS="$scripts_dir" npm run --silent bench)
