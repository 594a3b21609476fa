#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots/*.png): the rendered
# screen tests (the set-up screens' and the session screens') draw them
# offscreen, at three quarters of the window's size, when
# HARKWELL_SCREENSHOTS_DIR names a folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DHARKWELL_BUILD_TESTS=ON >/dev/null
cmake --build build/test -j "$(nproc)" --target setup_screens_render_tests views_render_tests
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"
mkdir -p docs/screenshots
for tests in setup_screens_render_tests views_render_tests; do
  HARKWELL_SCREENSHOTS_DIR="$PWD/docs/screenshots" "build/test/app/shell/$tests" >/dev/null
done
# Kept small in the repository: at most 128 colours (ImageMagick, a test package).
for picture in docs/screenshots/*.png; do
  convert "$picture" -dither None -colors 128 "PNG8:$picture"
done
ls -l docs/screenshots
