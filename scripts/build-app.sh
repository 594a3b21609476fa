#!/usr/bin/env bash
# Builds Harkwell and installs it under a prefix (default: build/install):
#   bin/harkwell                 the app
#   bin/harkwellctl              the command-line tool
#   libexec/harkwell/harkwell-hook   the hook program the agents run
#   share/applications/com.harkwell.Harkwell.desktop and the icon in
#   share/icons/hicolor, so the desktop's launcher lists Harkwell.
# With ~/.local as the prefix the app shows up in the desktop's own menus.
# Usage: scripts/build-app.sh [prefix]
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-build/install}
scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARKWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
cmake --install build/release --prefix "$prefix" >/dev/null
echo "Installed into $prefix:"
(cd "$prefix" && find bin libexec/harkwell share/applications share/icons/hicolor -type f -iname '*harkwell*' | sort)
