#!/usr/bin/env bash
# Builds and installs Harkwell into build/install (scripts/build-app.sh) and
# starts the installed app.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-app.sh build/install
# Without a display the app still runs its model headless.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
echo "Running build/install/bin/harkwell (Ctrl+C quits)"
exec build/install/bin/harkwell "$@"
