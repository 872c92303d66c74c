#!/usr/bin/env bash
# Installs what building and testing need, on a fresh Debian bookworm machine
# (as root). Quick and quiet when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ lld pkg-config ccache clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  juce-modules-source libboost-dev libcurl4-gnutls-dev
  chromium xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# Node.js (with npm) comes with the machine; Debian's own is older than the
# page's toolchain needs.
if ! command -v npm >/dev/null; then
  echo "setup: npm is missing; install Node.js 20 or newer" >&2
  exit 1
fi

# The editor page's packages, from its lock file.
if [ -f page/package-lock.json ]; then
  if [ ! -d page/node_modules ] || [ page/package-lock.json -nt page/node_modules/.package-lock.json ]; then
    echo "setup: npm ci (page)"
    (cd page && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
