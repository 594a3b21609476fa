#!/usr/bin/env bash
# The Sessions and Activity screens' response times, offscreen with the
# software Qt Quick backend, against a store of 1,000 sessions and 1,000,000
# events: selecting a session until its timeline is drawn, one search
# keystroke until the filtered list is drawn, and a resize of the window with
# a screen's move of the Activity list until both are drawn (200 of each,
# three times: mean, median and spread, with the memory the Activity steps
# took), and the model's own share of a keystroke.
# Needs a build configured with -DHARKWELL_BUILD_BENCH=ON.
# Usage: bench/app_views.sh <build dir>
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
bench=$build/app/app_views_bench
seed=$build/app/app_seed_store
[ -x "$bench" ] && [ -x "$seed" ] || { echo "build $build with -DHARKWELL_BUILD_BENCH=ON first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/data" "$work/home"
chmod 0700 "$work/run"
# Nothing of the user's session: no bus, no display, a scratch home.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
unset DISPLAY WAYLAND_DISPLAY

# The store, seeded once (about half a minute) and shared with app_desktop.sh.
. "$(dirname "$0")/desktop.sh"
store_cache=$(seeded_store "$build" 1000 1000000)
cp "$store_cache/Harkwell.sqlite" "$work/data/"

HARKWELL_BENCH_DATA=$work/data "$bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true "${@:2}"
