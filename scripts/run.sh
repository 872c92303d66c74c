#!/usr/bin/env bash
# Installs what is missing, builds what the run needs (the host program and
# the plug-in, not the tests), and runs the plug-in in the simulated REAPER
# project. Extra arguments go to the host program. FERRULO_JOBS sets the
# number of build jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh ferrulo_host Ferrulo_VST3
build_dir="${FERRULO_BUILD_DIR:-build}"
bundle="$build_dir/Ferrulo_artefacts/Release/VST3/Ferrulo.vst3"
exec "$build_dir/platform/host/ferrulo_host" --plugin "$bundle" "$@"
