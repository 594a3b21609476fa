#!/usr/bin/env bash
# The layer check against small source trees: a tree whose includes all point
# down passes, and each kind of upward include fails with a line naming it.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A tree in which every folder includes only what lies below it.
make_tree() {
  local t=$1
  mkdir -p "$t"/core/{capture,terminal,sessions,integration} "$t"/store "$t"/hook "$t"/ctl \
           "$t"/app/{state,views,platform,model,qml,shell}
  echo '#pragma once' >"$t/core/capture/Date.h"
  printf '#include "core/capture/Date.h"\n' >"$t/core/terminal/ControllingTerminal.h"
  printf '#include "core/capture/Date.h"\n' >"$t/core/sessions/SessionReducer.h"
  printf '#include "core/capture/Date.h"\n' >"$t/core/integration/HookConfigMerger.h"
  printf '#include "core/sessions/SessionReducer.h"\n#include <sqlite3.h>\n' >"$t/store/EventStore.h"
  printf '#include "core/capture/Date.h"\n#include "core/terminal/ControllingTerminal.h"\n' >"$t/hook/main.cpp"
  printf '#include "core/integration/HookConfigMerger.h"\n' >"$t/ctl/main.cpp"
  printf '#include "core/capture/Date.h"\n' >"$t/app/state/Enums.h"
  printf '#include "app/state/Enums.h"\n' >"$t/app/views/Rows.h"
  printf '#include <QObject>\n#include "app/state/Enums.h"\n' >"$t/app/platform/Tray.h"
  printf '#include "store/EventStore.h"\n#include "app/views/Rows.h"\n#include "app/platform/Tray.h"\n' >"$t/app/model/AppModel.h"
  printf '#include "app/model/AppModel.h"\n' >"$t/app/qml/Types.h"
  printf '#include "app/qml/Types.h"\n' >"$t/app/shell/Shell.h"
  printf '#include "app/shell/Shell.h"\n#include "moc_main.cpp"\n' >"$t/app/main.cpp"
}

failures=0
# expect NAME FILE INCLUDE MESSAGE: FILE gains INCLUDE and the check must
# refuse the tree with MESSAGE; an empty FILE means the clean tree must pass.
expect() {
  local name=$1 file=$2 include=$3 message=$4 t="$tmp/$1" out status=0
  make_tree "$t"
  [ -z "$file" ] || printf '#include %s\n' "$include" >>"$t/$file"
  out=$("$check" "$t" 2>&1) || status=$?
  if [ -z "$file" ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL $name: a clean tree was refused:"; echo "$out"; failures=$((failures + 1))
    else
      echo "ok   $name"
    fi
  elif [ "$status" -eq 0 ] || ! grep -qF "$message" <<<"$out"; then
    echo "FAIL $name: expected a refusal naming '$message', got (status $status):"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect clean-tree "" "" ""
expect hook-includes-app hook/main.cpp '"app/model/AppModel.h"' \
  "hook/main.cpp includes app/model/AppModel.h (hook is not above app/model)"
expect ctl-includes-store ctl/main.cpp '"store/EventStore.h"' \
  "ctl/main.cpp includes store/EventStore.h (ctl is not above store)"
expect ctl-includes-hook ctl/main.cpp '"hook/PayloadMemory.h"' \
  "ctl/main.cpp includes hook/PayloadMemory.h (ctl is not above hook)"
expect core-includes-store core/capture/Date.h '"store/EventStore.h"' \
  "core/capture/Date.h includes store/EventStore.h (core/capture is not above store)"
expect capture-includes-terminal core/capture/Date.h '"core/terminal/ControllingTerminal.h"' \
  "core/capture/Date.h includes core/terminal/ControllingTerminal.h (core/capture is not above core/terminal)"
expect terminal-includes-sessions core/terminal/ControllingTerminal.h '"core/sessions/SessionReducer.h"' \
  "(core/terminal is not above core/sessions)"
expect store-includes-app store/EventStore.h '"app/state/Enums.h"' \
  "store/EventStore.h includes app/state/Enums.h (store is not above app/state)"
expect model-includes-shell app/model/AppModel.h '"app/shell/Shell.h"' \
  "app/model/AppModel.h includes app/shell/Shell.h (app/model is not above app/shell)"
expect views-include-qt app/views/Rows.h '<QString>' \
  "app/views/Rows.h includes Qt (app/views holds plain C++ rules)"
expect platform-includes-integration app/platform/Tray.h '"core/integration/HookConfigMerger.h"' \
  "app/platform/Tray.h includes core/integration"
make_tree "$tmp/unknown-folder"
mkdir -p "$tmp/unknown-folder/app/extras"
printf '#include "app/state/Enums.h"\n' >"$tmp/unknown-folder/app/extras/X.h"
if out=$("$check" "$tmp/unknown-folder" 2>&1) || ! grep -qF "app/extras/X.h is in a folder without a floor" <<<"$out"; then
  echo "FAIL unknown-folder: a folder without a floor was not refused:"; echo "$out"; failures=$((failures + 1))
else
  echo "ok   unknown-folder"
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "every case passed"
