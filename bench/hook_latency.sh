#!/usr/bin/env bash
# Whole-process latency of harkwell-hook, which every agent waits for on every
# hook event. Times `harkwell-hook claude-code --home <tmp>` with a PostToolUse
# payload on standard input against two floors given the same input: /bin/true
# (dynamically linked, as most commands are) and a static no-op compiled and
# linked the way the hook is (the least any program can cost here), for a
# 2 KB, a 64 KB and a 1 MiB payload, and prints the median ratios.
#
# Goals: 2 KB median at most 1.0x /bin/true and at most 1.3x the static
# no-op; 1 MiB median at most 15 ms.
#
# Usage: [ROUNDS=n] bench/hook_latency.sh [path/to/harkwell-hook]
# Without a path the hook is built in build/bench-hook (RelWithDebInfo); the
# static no-op is always built there. ROUNDS (default 5): see below.
#
# The hook looks for its terminal in its own process, then in up to six
# ancestors. Run from a terminal it stops at the first; without one (CI, a
# detached shell) it reads all of them, the slowest case. The script says
# which applies.
#
# hyperfine -N starts commands without a shell and with standard input closed,
# so a tiny static program (feed) opens the payload file as standard input and
# execs the command. Both sides pay for it alike; it is also timed on its own
# and the "net" figures subtract it.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/deps.sh test)" >&2; exit 1; }

cmake -S . -B build/bench-hook -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHARKWELL_BUILD_APP=OFF -DHARKWELL_BUILD_TESTS=OFF >/dev/null
hook="${1:-}"
if [ -z "$hook" ]; then
  cmake --build build/bench-hook --target harkwell-hook static-noop >/dev/null
  hook=build/bench-hook/hook/harkwell-hook
else
  cmake --build build/bench-hook --target static-noop >/dev/null
fi
hook="$(realpath "$hook")"
noop="$(realpath build/bench-hook/bench/static-noop)"

# What the hook links bears on every start: no dynamic loader (the program is
# static), and no iostreams (their static initialiser).
echo "ldd harkwell-hook: $(ldd "$hook" 2>&1 | tr -s ' \t\n' ' ')"
if readelf -l "$hook" | grep -q 'program interpreter'; then
  echo "harkwell-hook is dynamically linked" >&2
  exit 1
fi
if nm -C "$hook" | grep -q 'std::ios_base::Init'; then
  echo "harkwell-hook links iostreams (std::ios_base::Init)" >&2
  exit 1
fi

if (exec </dev/tty) 2>/dev/null; then
  echo "controlling terminal: yes (the hook reads one process)"
else
  echo "controlling terminal: none (the hook reads itself and its ancestors)"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/feed.c" <<'C'
#include <fcntl.h>
#include <unistd.h>
/* feed FILE COMMAND [ARG...]: runs COMMAND with FILE as standard input.
   feed FILE - : opens FILE and exits, to time feed itself. */
int main(int argc, char **argv) {
    if (argc < 3) return 2;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 2;
    if (fd != 0) { dup2(fd, 0); close(fd); }
    if (argv[2][0] == '-' && argv[2][1] == 0) return 0;
    execv(argv[2], argv + 2);
    return 127;
}
C
cc -O2 -static -o "$work/feed" "$work/feed.c" 2>/dev/null || cc -O2 -o "$work/feed" "$work/feed.c"
feed="$work/feed"

# A PostToolUse payload of exactly `size` bytes: the named keys the hook reads
# plus a tool response that pads it out.
make_payload() {
  local size="$1" out="$2"
  local head='{"session_id":"bench-session-0001","cwd":"/home/dev/project","hook_event_name":"PostToolUse","tool_name":"Bash","tool_input":{"command":"ls -la"},"tool_response":{"stdout":"'
  local tail='"}}'
  local pad=$((size - ${#head} - ${#tail}))
  { printf '%s' "$head"; head -c "$pad" /dev/zero | tr '\0' 'x'; printf '%s' "$tail"; } > "$out"
}

make_payload 2048 "$work/p2k.json"
make_payload 65536 "$work/p64k.json"
make_payload 1048576 "$work/p1m.json"

# One sanity run: the hook must spool the 1 MiB payload, not drop it.
mkdir -p "$work/home-check"
"$feed" "$work/p1m.json" "$hook" claude-code --home "$work/home-check"
if [ ! -s "$work/home-check/spool/events.jsonl" ] || [ -e "$work/home-check/logs/helper.log" ]; then
  echo "harkwell-hook did not spool the benchmark payload" >&2
  exit 1
fi

# Each case runs in ROUNDS rounds (default 5), all four commands in every
# round, so a change in the machine's load during the run reaches every
# command alike. A round's figure is each command's median; the report gives
# the median over the rounds and, for the ratios, their range.
rounds="${ROUNDS:-5}"
for case in 2k:p2k:300 64k:p64k:200 1m:p1m:100; do
  IFS=: read -r label file runs <<< "$case"
  home="$work/home-$label"
  mkdir -p "$home"
  echo "== $label payload: $rounds rounds of $runs runs =="
  for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup 20 --runs "$runs" --export-json "$work/$label-$round.json" \
      -n feed "$feed $work/$file.json -" \
      -n true "$feed $work/$file.json /bin/true" \
      -n static-noop "$feed $work/$file.json $noop" \
      -n hook "$feed $work/$file.json $hook claude-code --home $home" >/dev/null 2>"$work/hyperfine.err" ||
      { cat "$work/hyperfine.err" >&2; exit 1; }
  done
done

echo
echo "Medians over $rounds rounds, ratio ranges over the rounds"
echo "(goals: 2k <= 1.0x /bin/true and <= 1.3x static no-op; 1m <= 15 ms)"
python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
for label in ("2k", "64k", "1m"):
    per_round = []
    for r in range(1, rounds + 1):
        results = json.load(open(f"{work}/{label}-{r}.json"))["results"]
        per_round.append({x["command"]: x["median"] for x in results})
    med = {key: statistics.median(p[key] for p in per_round) for key in per_round[0]}
    def ratio(over, base):
        values = [p[over] / p[base] for p in per_round]
        return f"{statistics.median(values):4.2f}x ({min(values):.2f}-{max(values):.2f})"
    def net_ratio(over, base):
        f = med["feed"]
        return f"{(med[over] - f) / (med[base] - f):4.2f}x" if med[base] > f else "n/a"
    print(f"{label:>4}: hook {med['hook']*1e3:6.2f} ms | /bin/true {med['true']*1e3:5.2f} ms: {ratio('hook', 'true')}"
          f" | static no-op {med['static-noop']*1e3:5.2f} ms: {ratio('hook', 'static-noop')}")
    print(f"      net of feed ({med['feed']*1e3:.2f} ms): hook {max(med['hook'] - med['feed'], 0)*1e3:6.2f} ms,"
          f" {net_ratio('hook', 'true')} /bin/true, {net_ratio('hook', 'static-noop')} static no-op;"
          f" static no-op: {ratio('static-noop', 'true')} /bin/true")
PY
