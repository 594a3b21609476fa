#!/usr/bin/env bash
# Builds the three programs and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARKWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
cmake --install build/release --prefix build/install >/dev/null
echo "Installed into build/install:"
(cd build/install && find . -type f | sort)
if [ -x build/install/bin/harkwell ]; then
  # Without a display the app still runs its model headless.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
  fi
  echo "Running build/install/bin/harkwell (Ctrl+C quits)"
  exec build/install/bin/harkwell "$@"
fi
