#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir="${FERRULO_BUILD_DIR:-build}"
# The page's browser tests find the native test harness here.
export FERRULO_BUILD_DIR="$(cd "$build_dir" && pwd)"

status=0
echo "== native tests (CTest)"
(cd "$build_dir" && ctest --output-on-failure -j"$(nproc)") || status=1

if [ -f page/package.json ]; then
  echo "== page unit tests"
  (cd page && npm test --silent) || status=1
  if grep -q '"test:browser"' page/package.json; then
    echo "== browser tests"
    (cd page && npm run --silent test:browser) || status=1
  fi
fi
exit $status
