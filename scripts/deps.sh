#!/usr/bin/env bash
# Installs the Debian packages Harkwell needs, skipping those already present.
# Usage: scripts/deps.sh [build|test]
set -euo pipefail

build_pkgs=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libsqlite3-dev
  qt6-base-dev qt6-declarative-dev libxcb1-dev libxcb-keysyms1-dev libx11-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-templates
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  fonts-dejavu-core
)
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  hyperfine sqlite3 python3 procps
  nodejs
  # The desktop tests run their own X server, window manager, session bus,
  # notification daemon and tray host.
  xvfb xauth openbox xterm xdotool x11-utils imagemagick
  dbus-daemon dbus-bin dunst trayer python3-dbus
  # The scripted notification server runs its bus loop on GLib.
  python3-gi
)

want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
  want+=("${test_pkgs[@]}")
  # The real-agent tests install the agents with npm. Node builds from
  # NodeSource ship npm inside "nodejs" and conflict with Debian's "npm".
  command -v npm >/dev/null || want+=(npm)
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
