#!/usr/bin/env bash
# Installs what is missing, builds, and runs the plug-in in the simulated
# REAPER project. Extra arguments go to the host program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir="${FERRULO_BUILD_DIR:-build}"
bundle="$build_dir/Ferrulo_artefacts/Release/VST3/Ferrulo.vst3"
host="$build_dir/platform/host/ferrulo_host"
if [ -x "$host" ]; then
  exec "$host" --plugin "$bundle" "$@"
fi
echo "Built the plug-in: $bundle"
