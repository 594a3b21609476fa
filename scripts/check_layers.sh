#!/usr/bin/env bash
# Fails when an include points up the house. Every folder sits on a floor, and
# a file may include its own folder or a folder on a lower floor. Upward
# includes are how a small change at the top came to rebuild everything, how
# the OS layer came to depend on the screens and how two core folders came to
# need each other, so the gate keeps them out rather than a review.
# Usage: scripts/check_layers.sh [source root]   (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# Floors, lowest first. Folders on one floor don't include each other. The
# core's folders all stand on capture; the store and the two small programs
# on the core (only the app opens the store); the app's folders above them.
declare -A floor=(
  [core/capture]=1
  [core/terminal]=2 [core/sessions]=2 [core/integration]=2
  [core/diagnostics]=3
  [core/testing]=4
  [store]=5 [hook]=5 [ctl]=5
  [app/state]=6
  [app/views]=7 [app/style]=7 [app/platform]=7 [app/testing]=7
  [app/model]=8
  [app/qml]=9
  [app/shell]=10
  [app/roads]=11 [app/bench]=11 [app/install]=11 [app]=11
)
# Folders whose rules are plain C++: no Qt header.
qt_free="app/state app/views"

# The folder a file or include belongs to: core/capture/platform/X.h ->
# core/capture, store/testing/X.h -> store, app/main.cpp -> app. Nothing for a
# path outside the house (a generated or system header).
folder_of() {
  local path=$1 first rest second
  first=${path%%/*}
  [ "$first" != "$path" ] || return 0
  rest=${path#*/}
  case $first in
    core | app)
      second=${rest%%/*}
      if [ "$second" = "$rest" ]; then echo "$first"; else echo "$first/$second"; fi ;;
    store | hook | ctl) echo "$first" ;;
  esac
}

# The tracked sources; a copy without git (an unpacked archive, a test's
# fixture) gives them all.
sources() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files -- '*.h' '*.cpp' | grep -E '^(app|core|store|hook|ctl)/' || true
  else
    find app core store hook ctl \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort
  fi
}

failures=0
fail() { echo "layers: $1"; failures=$((failures + 1)); }

while IFS= read -r file; do
  dir=$(folder_of "$file")
  if [ -z "${floor[$dir]:-}" ]; then
    fail "$file is in a folder without a floor (add $dir to ${0##*/})"
    continue
  fi
  while IFS= read -r target; do
    tdir=$(folder_of "$target")
    [ -n "$tdir" ] || continue
    [ "$tdir" = "$dir" ] && continue
    if [ -z "${floor[$tdir]:-}" ]; then
      fail "$file includes $target (a folder without a floor: add $tdir to ${0##*/})"
    elif [ "${floor[$tdir]}" -ge "${floor[$dir]}" ]; then
      fail "$file includes $target ($dir is not above $tdir)"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  case $dir in app/platform)
    grep -q '#[[:space:]]*include[[:space:]]*"core/integration/' "$file" &&
      fail "$file includes core/integration (the OS layer sits below the integrations)" ;;
  esac
  for q in $qt_free; do
    [ "$dir" = "$q" ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" &&
      fail "$file includes Qt ($dir holds plain C++ rules)"
  done
done < <(sources)

if [ "$failures" -gt 0 ]; then
  echo "layers: $failures include(s) point up"
  exit 1
fi
echo "layers: every include points down"
