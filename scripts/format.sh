#!/usr/bin/env bash
# Formats our own C++ sources with clang-format (.clang-format at the top);
# with --check, changes nothing and lists the files that differ from their
# formatted form instead (failing when there are any). The platform
# stand-ins (platform/) and the page (page/) are not ours to format here.
set -euo pipefail
cd "$(dirname "$0")/.."
# The layers' folders (cmake/Layers.cmake, one a line inside its set()) and the tests.
mapfile -t folders < <(sed -n '/^set(FERRULO_LAYERS/,/)/{/^set(/d;s/^ *\([a-z]*\).*/\1/p}' cmake/Layers.cmake)
folders+=(tests)

mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
if [ "${1:-}" = "--check" ]; then
  # One clang-format for all files: it names each file that differs.
  mapfile -t unformatted < <(clang-format --dry-run -Werror "${files[@]}" 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
  if ((${#unformatted[@]})); then
    echo "Not formatted (bash scripts/format.sh formats them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
  fi
  echo "${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
