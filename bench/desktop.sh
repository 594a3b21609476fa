# The private desktop the app's whole-process benchmarks run on, sourced by
# them after `set -euo pipefail`: a scratch folder that holds HOME and the
# data folder and goes away on exit with every process started here, the
# seeded stores kept beside the build, an X server with a window manager and
# a tray host, and the main window's arrival and closing.

# A scratch folder in $work, HOME in $home, the runtime folder private; the
# processes listed in $pids are stopped, last started first, on exit.
bench_scratch() {
  work=$(mktemp -d)
  pids=()
  trap bench_cleanup EXIT
  home=$work/home
  mkdir -p "$work/run"
  chmod 0700 "$work/run"
  export HOME=$home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
}

bench_cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; wait "${pids[$i]}" 2>/dev/null || true; done
  rm -rf "$work"
}

# seeded_store <build dir> <sessions> <events>: the folder of a store seeded
# once per build by app_seed_store (seconds for 100,000 events, about half a
# minute for a million) and kept under <build dir>/bench-data.
seeded_store() {
  local cache=$1/bench-data/store-${2}x${3}
  if [ ! -f "$cache/Harkwell.sqlite" ]; then
    mkdir -p "$cache"
    echo "seeding $cache ..." >&2
    "$1/app/app_seed_store" "$cache" "$2" "$3" >/dev/null
  fi
  echo "$cache"
}

# An X server (DISPLAY exported), openbox and trayer, all in $pids.
start_desktop() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>"$work/xvfb.log")
  pids+=($!)
  local number
  read -r -t 15 number <&3 || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$number
  openbox --sm-disable >"$work/openbox.log" 2>&1 & pids+=($!)
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true --expand true \
    >"$work/trayer.log" 2>&1 & pids+=($!)
}

# The main window's id once it is shown (up to 20 s); empty when it never is.
main_window() {
  local main="" i
  for ((i = 0; i < 400; i++)); do
    main=$(xdotool search --onlyvisible --name '^Harkwell$' 2>/dev/null | head -1 || true)
    [ -n "$main" ] && break
    sleep 0.05
  done
  echo "$main"
}

# Closes the main window <id> as a user does, and fails when it is still
# shown 10 s later.
close_main_window() {
  xdotool windowactivate --sync "$1" key alt+F4
  local i
  for ((i = 0; i < 100; i++)); do
    xdotool search --onlyvisible --name '^Harkwell$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "main window still open" >&2
  exit 1
}
