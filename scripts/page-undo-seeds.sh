#!/usr/bin/env bash
# Runs the page-side undo checker (page/tests/browser/hostUndoWalk.test.ts)
# on many seeds: each seed a fresh host program and Chromium, a run of
# gestures through the page, then each undone and redone with the keys.
#
#   bash scripts/page-undo-seeds.sh [FIRST [LAST [GESTURES]]]
#
# Seeds FIRST to LAST (100 to 299 unless given), GESTURES gestures each (40
# unless given), FERRULO_PAGE_JOBS seeds at a time (3 unless given). A
# failure prints its seed, its gestures, the press that failed and the first
# difference of the two states; it runs again alone with
#   (cd page && FERRULO_PAGE_SEED=SEED FERRULO_PAGE_GESTURES=N npm run test:browser -- hostUndoWalk)
# FERRULO_PAGE_ALL=1 draws from every gesture, those held back for known
# faults too; FERRULO_PAGE_ONLY=name,name from those named.
set -euo pipefail
cd "$(dirname "$0")/.."
first="${1:-100}"
last="${2:-299}"
gestures="${3:-40}"
export FERRULO_BUILD_DIR="${FERRULO_BUILD_DIR:-$PWD/build}"
export FERRULO_PAGE_SEED="$first-$last"
export FERRULO_PAGE_GESTURES="$gestures"
cd page
exec npx vitest run --config vitest.browser.config.ts --maxConcurrency "${FERRULO_PAGE_JOBS:-3}" hostUndoWalk
