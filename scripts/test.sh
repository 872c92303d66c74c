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

# The stress test again under ThreadSanitizer and AddressSanitizer, each in a
# build of its own next to the main one that makes only what the test needs.
for sanitizer in thread address; do
  case "$sanitizer" in thread) suffix=tsan ;; address) suffix=asan ;; esac
  sanitized_dir="${build_dir%/}-$suffix"
  echo "== stress test under the $sanitizer sanitizer ($sanitized_dir)"
  if [ ! -f "$sanitized_dir/build.ninja" ]; then
    cmake -S . -B "$sanitized_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DFERRULO_SANITIZE="$sanitizer" >/dev/null
  fi
  if cmake --build "$sanitized_dir" --target ferrulo_stress_tests -- -j"$(nproc)"; then
    (cd "$sanitized_dir" && ctest -L stress --output-on-failure) || status=1
  else
    status=1
  fi
done

if [ -f page/package.json ]; then
  echo "== page unit tests"
  (cd page && npm test --silent) || status=1
  if grep -q '"test:browser"' page/package.json; then
    echo "== browser tests"
    (cd page && npm run --silent test:browser) || status=1
  fi
fi
exit $status
