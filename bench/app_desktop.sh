#!/usr/bin/env bash
# The app's launch and idle figures on a private X server (Xvfb, openbox,
# trayer) with the software Qt Quick backend, against a store of 1,000
# sessions and 1,000,000 events:
#   1. launch to the main window's first frame, and the resident memory at
#      that frame and 3 s later (median of N launches);
#   2. idle with the main window closed: voluntary context switches (wakes) of
#      every thread over a window, against one wake per 5 s poll (plus the
#      worker's pass) and one per 30 s tick.
# Needs a build configured with -DHARKWELL_BUILD_BENCH=ON (for app_seed_store).
# Usage: bench/app_desktop.sh <build dir> [launches=5] [idle seconds=60]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
launches=${2:-5}
window=${3:-60}
app=$build/app/harkwell
seed=$build/app/app_seed_store
[ -x "$app" ] && [ -x "$seed" ] || { echo "build $build with -DHARKWELL_BUILD_BENCH=ON first" >&2; exit 1; }

. "$(dirname "$0")/desktop.sh"
bench_scratch
mkdir -p "$home/.config/Harkwell" "$home/.local/share/Harkwell"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
printf '[General]\nwelcomeSeen=true\n' > "$home/.config/Harkwell/Harkwell.conf"

# The store, seeded once (about half a minute).
store_cache=$(seeded_store "$build" 1000 1000000)

start_desktop
sleep 1

export QT_QUICK_BACKEND=software
export QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true"
export QT_MESSAGE_PATTERN="%{time yyyy-MM-dd HH:mm:ss.zzz} %{message}"

now_ms() { date +%s%3N; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
fresh_store() {
  rm -rf "$home/.local/share/Harkwell"; mkdir -p "$home/.local/share/Harkwell"
  cp "$store_cache/Harkwell.sqlite" "$home/.local/share/Harkwell/"
}

echo "launch to first frame (software backend, 1,000 sessions, 1,000,000 events):"
frames=(); rss_frame=(); rss_settled=()
for ((run = 1; run <= launches; run++)); do
  fresh_store
  sync
  log=$work/launch-$run.log
  start=$(now_ms)
  "$app" >"$log" 2>&1 &
  pid=$!
  first=""
  for ((i = 0; i < 3000; i++)); do
    first=$(grep -m1 "Frame rendered" "$log" || true)
    [ -n "$first" ] && break
    sleep 0.005
  done
  rss1=$(rss_kb "$pid")
  [ -n "$first" ] || { echo "no frame in run $run" >&2; kill "$pid"; exit 1; }
  frame_ms=$(( $(date -d "$(cut -c1-23 <<<"$first")" +%s%3N) - start ))
  sleep 3
  rss2=$(rss_kb "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  printf '  run %d: first frame %4d ms, RSS %6.1f MB at the frame, %6.1f MB 3 s later\n' \
    "$run" "$frame_ms" "$(mb "$rss1")" "$(mb "$rss2")"
  frames+=("$frame_ms"); rss_frame+=("$rss1"); rss_settled+=("$rss2")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '  median: first frame %d ms, RSS %.1f MB at the frame, %.1f MB settled\n' "$(median "${frames[@]}")" \
  "$(mb "$(median "${rss_frame[@]}")")" "$(mb "$(median "${rss_settled[@]}")")"

echo "idle with the main window closed:"
fresh_store
"$app" >"$work/idle.log" 2>&1 &
pid=$!; pids+=($pid)
main=$(main_window)
[ -n "$main" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 2
close_main_window "$main"
sleep 7  # start-up passes, first polls

"$(dirname "$0")/app_idle_wakeups.sh" --pid "$pid" "$window"
