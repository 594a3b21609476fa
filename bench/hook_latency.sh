#!/usr/bin/env bash
# Whole-process latency of harkwell-hook, which every agent waits for on every
# hook event. Times `harkwell-hook claude-code --home <tmp>` with a PostToolUse
# payload on standard input against /bin/true given the same input, for a
# 2 KB, a 64 KB and a 1 MiB payload, and prints the median ratio.
#
# Goals: 2 KB median at most 1.5x /bin/true; 1 MiB median at most 15 ms.
#
# Usage: bench/hook_latency.sh [path/to/harkwell-hook]
# Without a path the hook is built in build/bench-hook (RelWithDebInfo).
#
# hyperfine -N starts commands without a shell and with standard input closed,
# so a tiny static program (feed) opens the payload file as standard input and
# execs the command. Both sides pay for it alike; it is also timed on its own
# and the "net" figures subtract it.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/deps.sh test)" >&2; exit 1; }

hook="${1:-}"
if [ -z "$hook" ]; then
  cmake -S . -B build/bench-hook -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHARKWELL_BUILD_APP=OFF -DHARKWELL_BUILD_TESTS=OFF >/dev/null
  cmake --build build/bench-hook --target harkwell-hook >/dev/null
  hook=build/bench-hook/hook/harkwell-hook
fi
hook="$(realpath "$hook")"

# What the hook links bears on every start: libc must be the only shared
# library, and no iostreams (their static initialiser) may be linked in.
libs=$(ldd "$hook" | awk '$1 !~ /^(linux-vdso|\/lib64\/ld-linux)/ {print $1}' | tr '\n' ' ')
echo "shared libraries: $libs"
if nm -C "$hook" | grep -q 'std::ios_base::Init'; then
  echo "harkwell-hook links iostreams (std::ios_base::Init)" >&2
  exit 1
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

median() {  # median() <json file> <index>: seconds
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$1" "$2"
}

report=()
for case in 2k:p2k:400 64k:p64k:300 1m:p1m:150; do
  IFS=: read -r label file runs <<< "$case"
  home="$work/home-$label"
  mkdir -p "$home"
  json="$work/$label.json"
  echo "== $label payload =="
  hyperfine -N --warmup 30 --runs "$runs" --export-json "$json" \
    -n feed "$feed $work/$file.json -" \
    -n true "$feed $work/$file.json /bin/true" \
    -n hook "$feed $work/$file.json $hook claude-code --home $home"
  f=$(median "$json" 0); t=$(median "$json" 1); h=$(median "$json" 2)
  report+=("$(python3 - "$label" "$f" "$t" "$h" <<'PY'
import sys
label, f, t, h = sys.argv[1], *map(float, sys.argv[2:])
net_t, net_h = max(t - f, 1e-9), max(h - f, 0.0)
print(f"{label:>4}: hook {h*1e3:6.2f} ms, /bin/true {t*1e3:6.2f} ms, ratio {h/t:4.2f}x"
      f" (net of feed {f*1e3:.2f} ms: {net_h*1e3:6.2f} / {net_t*1e3:6.2f} ms = {net_h/net_t:4.2f}x)")
PY
)")
done

echo
echo "Median latency (goals: 2k ratio <= 1.5x; 1m <= 15 ms)"
printf '%s\n' "${report[@]}"
