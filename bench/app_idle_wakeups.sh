#!/usr/bin/env bash
# How often the app wakes while nothing happens: runs the built `harkwell`
# headless against an empty home folder and counts voluntary context switches
# of every thread over a window (default 60 s), after a settling period.
# Expected: about one wake per 5 s poll (main thread, plus the worker's pass)
# and one per 30 s tick.
# Usage: bench/app_idle_wakeups.sh <path to harkwell> [seconds]
#        bench/app_idle_wakeups.sh --pid <pid> [seconds]   (an app already running and settled)
set -euo pipefail
if [ "${1:-}" = --pid ]; then
  pid=${2:?pid}
  window=${3:-60}
else
  app=${1:?path to harkwell}
  window=${2:-60}
  home=$(mktemp -d)
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$home/run}"; mkdir -p "$XDG_RUNTIME_DIR"; chmod 0700 "$XDG_RUNTIME_DIR"
  HOME="$home" QT_QPA_PLATFORM=offscreen "$app" >/dev/null 2>&1 &
  pid=$!
  sleep 8  # start-up, launch pass, first polls
fi

snapshot() {
  for t in /proc/"$pid"/task/*; do
    printf '%s %s %s\n' "$(basename "$t")" "$(tr ' ' _ <"$t/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")"
  done
}
before=$(snapshot)
cpu_before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep "$window"
after=$(snapshot)
cpu_after=$(awk '{print $14 + $15}' "/proc/$pid/stat")

echo "idle for ${window}s (poll every 5 s, tick every 30 s):"
total=0
while read -r tid name count; do
  old=$(awk -v t="$tid" '$1 == t {print $NF}' <<<"$before")
  delta=$((count - ${old:-0}))
  total=$((total + delta))
  printf '  thread %-8s %-20s %5d wakes\n' "$tid" "$name" "$delta"
done <<<"$after"
echo "  total: $total wakes, $(awk -v t="$total" -v w="$window" 'BEGIN {printf "%.2f", t / w}') per second"
echo "  CPU time: $(( (cpu_after - cpu_before) * 1000 / $(getconf CLK_TCK) )) ms"
