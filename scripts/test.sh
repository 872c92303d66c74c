#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check: the source format,
# every native test suite (CTest), the stress test under ThreadSanitizer and
# under AddressSanitizer, and the page's unit and browser tests. Each stage's
# time is printed at the end, next to its result. FERRULO_JOBS sets the number
# of build jobs and of tests run at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${FERRULO_BUILD_DIR:-build}"
jobs="${FERRULO_JOBS:-$(nproc)}"

status=0
summary=()
stage_name=""
stage_start=0
# stage NAME: a stage begins (and the one before it ends, passed).
stage() {
  stage_end ok
  stage_name="$1"
  stage_start=$SECONDS
  echo "== $stage_name"
}
# stage_end RESULT: the current stage ends with RESULT (ok or FAILED).
stage_end() {
  [ -n "$stage_name" ] || return 0
  local took=$((SECONDS - stage_start))
  summary+=("$(printf '%-44s %3d:%02d  %s' "$stage_name" $((took / 60)) $((took % 60)) "$1")")
  stage_name=""
}
failed() {
  stage_end FAILED
  status=1
}
report() {
  # A stage still open here ended the script.
  if [ $? -ne 0 ]; then stage_end FAILED; fi
  echo "== stage times ($jobs cores)"
  printf '%s\n' "${summary[@]}"
  printf '%-44s %3d:%02d\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
}
trap report EXIT

stage "setup"
bash scripts/setup.sh

stage "format check (clang-format)"
bash scripts/format.sh --check || failed

stage "build"
if ! bash scripts/build.sh; then
  failed
  exit 1
fi
# The page's browser tests find the native test harness here.
export FERRULO_BUILD_DIR="$(cd "$build_dir" && pwd)"

stage "native tests (CTest)"
# The fuzz loops run their fixed seeds and then one taken from the commit
# being tested (its first 8 hex digits as a number), so that each commit tries
# new inputs; a loop prints the command that replays each seed. Outside a git
# checkout only the fixed seeds run; FERRULO_FUZZ_SEED set beforehand is kept.
if [ -z "${FERRULO_FUZZ_SEED:-}" ] && commit="$(git rev-parse --verify -q HEAD 2>/dev/null)"; then
  export FERRULO_FUZZ_SEED=$((16#${commit:0:8}))
  echo "fuzz loops: the fixed seeds and seed $FERRULO_FUZZ_SEED of commit ${commit:0:8}"
fi
(cd "$build_dir" && ctest --output-on-failure -j"$jobs") || failed

# The stress test again under ThreadSanitizer and AddressSanitizer, each in a
# build of its own next to the main one that makes only what the test needs
# and embeds the page the main build made; there each target's sources are
# compiled as one batch (FERRULO_UNITY_BATCH_SIZE=0), so the instrumented
# inline code is compiled once per target rather than once per batch of 16
# (about a third less compiler time). Under AddressSanitizer also the reading
# of malformed texts from REAPER (the binding suite's ReaperText and
# malformed-name cases), where an overrun shows, and the damaged component-state
# streams restored through JUCE's VST3 hosting (tests/jucehost: its table of
# damaged trailers and 3,000 mutated streams; the whole suite passes there too,
# in about 50 s more), and the fuzz loops of the files a user keeps and
# shares (200,000 mutated contents each) and of every page event's payload.
for sanitizer in thread address; do
  case "$sanitizer" in thread) suffix=tsan ;; address) suffix=asan ;; esac
  targets=(ferrulo_stress_tests)
  [ "$sanitizer" = address ] &&
    targets+=(ferrulo_binding_tests ferrulo_juce_host_tests ferrulo_file_fuzz_loop ferrulo_page_event_fuzz_loop)
  sanitized_dir="${build_dir%/}-$suffix"
  stage "$suffix build ($sanitized_dir)"
  if cmake -S . -B "$sanitized_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DFERRULO_SANITIZE="$sanitizer" -DFERRULO_UNITY_BATCH_SIZE=0 \
      -DFERRULO_PAGE_DIST="$FERRULO_BUILD_DIR/page/dist" >/dev/null &&
    cmake --build "$sanitized_dir" --target "${targets[@]}" -- -j"$jobs"; then
    stage "$suffix stress run"
    (cd "$sanitized_dir" && ctest -L stress --output-on-failure) || failed
    if [ "$sanitizer" = address ]; then
      (cd "$sanitized_dir" && ctest -j"$jobs" \
        -R '^(ReaperText\.|ProjectScanTest\.Malformed|JuceHostDamagedStreams\.|JuceHost\.DamagedComponentStreams|FileFuzzLoop\.|PageEventFuzzLoop\.)' \
        --output-on-failure) || failed
    fi
  else
    failed
  fi
done

if [ -f page/package.json ]; then
  stage "page unit tests"
  (cd page && npm test --silent) || failed
  if grep -q '"test:browser"' page/package.json; then
    # The summary names the browser met, so that a red stage says which.
    browser_version="$(/usr/bin/chromium --version 2>/dev/null | grep -o '[0-9][0-9.]*' | head -n 1 || true)"
    stage "browser tests (Chromium ${browser_version:-unknown})"
    (cd page && npm run --silent test:browser) || failed
  fi
fi
stage_end ok
exit $status
