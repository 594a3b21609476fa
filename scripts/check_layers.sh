#!/usr/bin/env bash
# Fails when an include points up the house. The app's folders sit on floors,
# and a file may include its own folder or a folder on a lower floor; the core
# and the store never include the app. Upward includes are how a small change
# at the top came to rebuild everything and how the OS layer came to depend on
# the screens, so the gate keeps them out rather than a review.
set -euo pipefail
cd "$(dirname "$0")/.."

# Floors of the app's folders, lowest first. Folders on one floor don't
# include each other.
declare -A floor=(
  [app/state]=1
  [app/views]=2 [app/style]=2 [app/platform]=2 [app/testing]=2
  [app/model]=3
  [app/qml]=4
  [app/shell]=5
  [app/roads]=6 [app/bench]=6 [app/install]=6 [app]=6
)
# Folders whose rules are plain C++: no Qt header.
qt_free="app/state app/views"

folder_of() {  # app/model/X.h -> app/model ; app/main.cpp -> app
  local d=${1%/*}
  case $d in app/*/*) d=${d%/*} ;; esac
  echo "$d"
}

# The tracked sources; a copy without git (an unpacked archive) gives them all.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files 'app/*.h' 'app/*.cpp' 'core/*.h' 'core/*.cpp' 'store/*.h' 'store/*.cpp'
  else
    find app core store -name '*.h' -o -name '*.cpp' | sort
  fi
}

failures=0
fail() { echo "layers: $1"; failures=$((failures + 1)); }

while IFS= read -r file; do
  dir=$(folder_of "$file")
  while IFS= read -r target; do
    case $file in
      core/* | store/*)
        case $target in app/*) fail "$file includes $target (the core never includes the app)" ;; esac
        case $file:$target in
          core/terminal/*:core/integration/* | core/capture/*:core/integration/*)
            fail "$file includes $target (terminal and capture sit below the integrations)" ;;
        esac
        ;;
      app/*)
        case $target in app/*) ;; *) continue ;; esac
        tdir=$(folder_of "$target")
        [ "$tdir" = "$dir" ] && continue
        if [ -z "${floor[$tdir]:-}" ] || [ -z "${floor[$dir]:-}" ]; then
          fail "$file includes $target (a folder without a floor: add it to ${0##*/})"
        elif [ "${floor[$tdir]}" -ge "${floor[$dir]}" ]; then
          fail "$file includes $target ($dir is not above $tdir)"
        fi
        ;;
    esac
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
