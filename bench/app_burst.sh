#!/usr/bin/env bash
# The app under a burst of hook events, on a private X server (Xvfb, openbox,
# trayer) with a private session bus and dunst, HOME and the data folder in a
# scratch folder:
#   1. 16 concurrent writers run the real harkwell-hook at 250 events/s in
#      total for 60 s into a store of 1,000 sessions and 100,000 events, with
#      the main window open. Each writer plays an agent (11 Claude Code, 5
#      Codex CLI) going through session after session of turns: a prompt, tool
#      uses with realistic payloads, now and then a permission request, a
#      stop. Printed: the app's CPU time over the burst as a share of one core
#      (goal: at most 20 %), per thread, the passes it ran, and how long after
#      the last hook every event was stored.
#   2. The model update of a pass against the sessions it changed and against
#      all sessions: shorter bursts of the same 16 writers at the same rate
#      with the main window closed, over stores of 100, 1,000 and 10,000
#      sessions (100,000 events each) with 16 agents, and over 1,000 sessions
#      with the writers taking turns at 1 and at 4 agents (fewer sessions
#      changed per pass). Printed: the main thread's CPU time per pass (the
#      model update, with nothing drawn) and the whole app's, beside the
#      sessions a pass changed (those with an event whose hook ended since the
#      previous pass), and the growth per 1,000 stored sessions and per
#      changed session.
# Passes are the app log's "app: ingest" lines (one per pass that stored
# something); CPU times are /proc/<pid>/stat's utime + stime. The machine's
# load average and busy cores are printed beside every burst: the figures are
# only as steady as the machine.
# Needs a build configured with -DHARKWELL_BUILD_BENCH=ON (for app_seed_store).
# Usage: bench/app_burst.sh <build dir> [seconds=60]
#   WRITERS=16 RATE=250        the first burst's writers and events per second
#   WINDOW=open|closed         the main window during the first burst (open)
#   SWEEP_SECONDS=20           each burst of the second figure; 0 leaves it out
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
seconds=${2:-60}
writers=${WRITERS:-16}
rate=${RATE:-250}
window=${WINDOW:-open}
sweep_seconds=${SWEEP_SECONDS:-20}
app=$build/app/harkwell
hook=$build/hook/harkwell-hook
seed=$build/app/app_seed_store
[ -x "$app" ] && [ -x "$hook" ] && [ -x "$seed" ] ||
  { echo "build $build with -DHARKWELL_BUILD_BENCH=ON first (harkwell, harkwell-hook, app_seed_store)" >&2; exit 1; }
python=/usr/bin/python3
. "$(dirname "$0")/desktop.sh"
bench_scratch

# The test desktop, and a session bus with only the notification server on
# it (nothing is activated on demand).
start_desktop
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=$work/run</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
exec 4< <(dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 2>"$work/dbus.log")
pids+=($!)
read -r -t 10 DBUS_SESSION_BUS_ADDRESS <&4 || { echo "dbus-daemon did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS
dunst >"$work/dunst.log" 2>&1 & pids+=($!)
for ((i = 0; i < 100; i++)); do
  dbus-send --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
export QT_QUICK_BACKEND=software

# burst <label> <stored sessions> <writers> <agents> <events/s> <seconds> <open|closed>:
# a fresh home with a copy of the store, the app started and settled, one
# burst, the app stopped; the figures go to $work/<label>.json.
burst() {
  local label=$1 sessions=$2 n=$3 k=$4 r=$5 s=$6 win=$7 store
  store=$(seeded_store "$build" "$sessions" 100000)
  rm -rf "$home"
  mkdir -p "$home/.config/Harkwell" "$home/.local/share/Harkwell/logs"
  printf '[General]\nwelcomeSeen=true\n' >"$home/.config/Harkwell/Harkwell.conf"
  cp "$store/Harkwell.sqlite" "$home/.local/share/Harkwell/"
  "$app" >"$work/$label.app.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  local main
  main=$(main_window)
  [ -n "$main" ] || { echo "$label: the main window did not appear" >&2; exit 1; }
  sleep 2
  if [ "$win" = closed ]; then close_main_window "$main"; fi
  sleep 3  # start-up passes, first poll
  # The log is moved aside at 256 KB; following it by name keeps every line.
  tail -n 0 -F "$home/.local/share/Harkwell/logs/app.log" >"$work/$label.passes" 2>/dev/null &
  local follower=$!
  pids+=($follower)
  "$python" "$work/burst.py" drive "$pid" "$hook" "$n" "$k" "$r" "$s" "$work/$label.events" "$work/$label.cpu.json" \
    "$home/.local/share/Harkwell/Harkwell.sqlite"
  sleep 1
  kill "$pid" "$follower"
  wait "$pid" 2>/dev/null || true
  wait "$follower" 2>/dev/null || true
  unset 'pids[-1]' 'pids[-1]'
  "$python" "$work/burst.py" summarize "$label" "$sessions" "$n" "$k" "$r" "$s" "$win" "$work/$label.events" \
    "$work/$label.cpu.json" "$work/$label.passes" "$home/.local/share/Harkwell/logs" >"$work/$label.json"
}

cat >"$work/burst.py" <<'PY'
import json, os, random, sqlite3, subprocess, sys, threading, time, uuid, datetime

TICK = os.sysconf("SC_CLK_TCK")

def cpu(pid):
    """Ticks of the process (dead threads included) and of each live thread."""
    def ticks(path):
        text = open(path).read()
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        return name, int(fields[11]) + int(fields[12])
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            threads[tid] = ticks(f"/proc/{pid}/task/{tid}/stat")
        except OSError:
            pass
    return {"process": ticks(f"/proc/{pid}/stat")[1], "threads": threads}

def machine():
    fields = [int(x) for x in open("/proc/stat").readline().split()[1:]]
    return {"busy": sum(fields) - fields[3] - fields[4], "all": sum(fields),
            "load": open("/proc/loadavg").read().split()[:3]}

WORDS = ("the of and to in is that for it as with was on be by this are from or at an not have which but one all "
         "fn let mut const return struct impl self match some none ok err async await use mod pub type trait").split()

def text(rng, size):
    out, n = [], 0
    while n < size:
        w = rng.choice(WORDS)
        out.append(w)
        n += len(w) + 1
    return " ".join(out)

class Agent:
    """An agent going through sessions of turns, as its hooks see them."""
    TOOLS = ("Bash", "Edit", "Read", "Grep", "Write", "Glob")

    def __init__(self, index):
        self.rng = random.Random(index)
        self.codex = index % 16 >= 11
        self.project = f"/home/dev/projects/{('harkwell', 'atlas', 'ledger', 'quay')[index % 4]}-{index}"
        self.queue = []

    def session(self):
        sid, events = str(uuid.UUID(int=self.rng.getrandbits(128))), []
        events.append(("SessionStart", {"source": "startup"}))
        for _ in range(self.rng.randint(2, 5)):
            events.append(("UserPromptSubmit", {"prompt": text(self.rng, self.rng.randint(40, 600))}))
            tools = self.rng.randint(4, 24)
            ask = self.rng.randrange(tools) if self.rng.random() < 0.25 else -1
            for t in range(tools):
                tool = self.rng.choice(self.TOOLS)
                if t == ask:
                    events.append(("PermissionRequest", {"tool_name": tool, "tool_input": {"command": "cargo test"}}))
                events.append(("PostToolUse", {
                    "tool_name": tool, "tool_use_id": "toolu_" + uuid.UUID(int=self.rng.getrandbits(128)).hex,
                    "tool_input": {"file_path": self.project + "/src/main.rs", "command": "cargo build"},
                    "tool_response": {"stdout": text(self.rng, self.rng.choice((200, 800, 2000, 6000))),
                                      "stderr": "", "interrupted": False}}))
            events.append(("Stop", {"stop_hook_active": False}))
        events.append(("SessionEnd", {"reason": "prompt_input_exit"}))
        turn = None
        for name, fields in events:
            transcript = (f"/home/dev/.codex/sessions/rollout-{sid}.jsonl" if self.codex
                          else f"/home/dev/.claude/projects/{sid}.jsonl")
            payload = {"session_id": sid, "transcript_path": transcript, "cwd": self.project, "hook_event_name": name}
            if self.codex:
                if name == "UserPromptSubmit":
                    turn = str(uuid.UUID(int=self.rng.getrandbits(128)))
                payload.update({"turn_id": turn, "model": "gpt-5-codex"} if turn else {"model": "gpt-5-codex"})
            else:
                payload["permission_mode"] = "default"
            payload.update(fields)
            self.queue.append((("codex" if self.codex else "claude-code"), json.dumps(payload).encode(),
                               ("codex:" if self.codex else "claude:") + sid))

    def next(self):
        if not self.queue:
            self.session()
        return self.queue.pop(0)

def drive(pid, hook, writers, agents, rate, seconds, events_out, cpu_out, database):
    writers, rate, seconds = int(writers), float(rate), float(seconds)
    # Fewer agents than writers: several writers take turns at one agent's
    # session, so a pass changes fewer sessions at the same rate.
    playing = [Agent(i) for i in range(int(agents))]
    turns = [threading.Lock() for _ in playing]
    period = writers / rate
    sent, late = [], [0]
    lock = threading.Lock()
    start = time.monotonic() + 0.5
    end = start + seconds

    def run(index):
        due = start + index / rate
        while due < end:
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            elif wait < -1:
                with lock:
                    late[0] += 1
            with turns[index % len(playing)]:
                source, payload, key = playing[index % len(playing)].next()
            subprocess.run([hook, source], input=payload, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with lock:
                sent.append((time.time(), key))
            due += period

    db = sqlite3.connect(f"file:{database}?mode=ro", uri=True, timeout=5)
    seeded = db.execute("SELECT count(*) FROM events").fetchone()[0]
    threads = [threading.Thread(target=run, args=(i,)) for i in range(writers)]
    time.sleep(max(0, start - time.monotonic()))
    before, machine_before, wall_before = cpu(pid), machine(), time.time()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    after, machine_after, wall_after = cpu(pid), machine(), time.time()
    # Every event stored: the seeded ones plus those sent.
    caught_up = None
    while time.time() < wall_after + 60:
        try:
            stored = db.execute("SELECT count(*) FROM events").fetchone()[0]
        except sqlite3.OperationalError:
            stored = -1
        if stored >= seeded + len(sent):
            caught_up = time.time() - max(t for t, _ in sent)
            break
        time.sleep(0.1)
    with open(events_out, "w") as out:
        for t, key in sent:
            out.write(f"{t:.3f}\t{key}\n")
    json.dump({"pid": pid, "before": before, "after": after, "wall": [wall_before, wall_after], "late": late[0],
               "machine": [machine_before, machine_after], "caughtUp": caught_up}, open(cpu_out, "w"))

def stamp(line):
    # "<ISO 8601 with milliseconds>Z <message>"
    return datetime.datetime.strptime(line[:23], "%Y-%m-%dT%H:%M:%S.%f").replace(
        tzinfo=datetime.timezone.utc).timestamp()

def summarize(label, sessions, writers, agents, rate, seconds, window, events_in, cpu_in, passes_in, logs):
    data = json.load(open(cpu_in))
    w0, w1 = data["wall"]
    wall = w1 - w0
    sent = [(float(t), key) for t, key in (line.rstrip("\n").split("\t") for line in open(events_in))]
    passes = []
    for line in open(passes_in, errors="replace"):
        if " app: ingest reason=" in line:
            try:
                passes.append(stamp(line))
            except ValueError:
                pass
    in_burst = [p for p in passes if w0 <= p <= w1]
    # The sessions a pass changed: those with an event whose hook ended after
    # the previous pass and before this one.
    changed, previous, i = [], None, 0
    sent.sort()
    for p in passes:
        keys = set()
        while i < len(sent) and sent[i][0] <= p:
            if previous is None or sent[i][0] > previous:
                keys.add(sent[i][1])
            i += 1
        if w0 <= p <= w1:
            changed.append(len(keys))
        previous = p
    before, after = data["before"], data["after"]
    def share(ticks):
        return 100.0 * ticks / TICK / wall
    threads = {}
    for tid, (name, ticks) in after["threads"].items():
        old = before["threads"].get(tid, (name, 0))[1]
        kind = "main" if tid == str(data["pid"]) else name
        threads[kind] = threads.get(kind, 0) + ticks - old
    main_ticks = threads.get("main", 0)
    total_ticks = after["process"] - before["process"]
    m0, m1 = data["machine"]
    cores = os.cpu_count()
    helper = os.path.join(logs, "helper.log")
    failures = sum(1 for _ in open(helper)) if os.path.exists(helper) else 0
    json.dump({
        "label": label, "sessions": int(sessions), "writers": int(writers), "agents": int(agents),
        "rate": float(rate), "seconds": wall, "window": window, "sent": len(sent), "late": data["late"],
        "hookFailures": failures, "cpuPercent": share(total_ticks), "mainPercent": share(main_ticks),
        "threads": {k: share(v) for k, v in sorted(threads.items(), key=lambda kv: -kv[1])},
        "passes": len(in_burst), "changedPerPass": sum(changed) / len(changed) if changed else 0,
        "eventsPerPass": len([t for t, _ in sent if w0 <= t <= w1]) / len(in_burst) if in_burst else 0,
        "mainMsPerPass": 1000.0 * main_ticks / TICK / len(in_burst) if in_burst else 0,
        "appMsPerPass": 1000.0 * total_ticks / TICK / len(in_burst) if in_burst else 0,
        "caughtUp": data["caughtUp"], "load": [m0["load"], m1["load"]],
        "busyCores": cores * (m1["busy"] - m0["busy"]) / max(1, m1["all"] - m0["all"]), "cores": cores,
    }, sys.stdout)

def report(first, *sweep):
    f = json.load(open(first))
    print(f"burst: {f['writers']} writers at {f['rate']:.0f} events/s for {f['seconds']:.0f} s, "
          f"{f['sessions']:,} sessions / 100,000 events stored, main window {f['window']}")
    print(f"  machine: load average {' '.join(f['load'][0])} before, {' '.join(f['load'][1])} after; "
          f"{f['busyCores']:.1f} of {f['cores']} cores busy during the burst")
    print(f"  sent {f['sent']} events ({f['sent'] / f['seconds']:.1f}/s, {f['late']} more than 1 s late), "
          f"{f['hookFailures']} hook log lines")
    caught = f"{f['caughtUp']:.1f} s" if f["caughtUp"] is not None else "not within 60 s"
    print(f"  all events stored {caught} after the last hook ended")
    threads = ", ".join(f"{name} {pct:.1f} %" for name, pct in f["threads"].items() if pct >= 0.05)
    print(f"  app CPU: {f['cpuPercent']:.1f} % of one core (goal <= 20 %); by thread: {threads}")
    print(f"  passes: {f['passes']} ({f['passes'] / f['seconds']:.1f}/s), {f['eventsPerPass']:.1f} events and "
          f"{f['changedPerPass']:.1f} sessions changed per pass; per pass {f['mainMsPerPass']:.1f} ms main thread, "
          f"{f['appMsPerPass']:.1f} ms whole app")
    if not sweep:
        return
    rows = [json.load(open(path)) for path in sweep]
    print(f"model update of a pass (main window closed, {rows[0]['seconds']:.0f} s bursts "
          f"at {rows[0]['rate']:.0f} events/s):")
    print("  stored sessions  agents  passes  changed/pass  main ms/pass  app ms/pass  app CPU  busy cores")
    for r in rows:
        print(f"  {r['sessions']:>15,}  {r['agents']:>6}  {r['passes']:>6}  {r['changedPerPass']:>12.1f}  "
              f"{r['mainMsPerPass']:>12.2f}  {r['appMsPerPass']:>11.2f}  {r['cpuPercent']:>5.1f} %  "
              f"{r['busyCores']:>10.1f}")
    most = max(r["agents"] for r in rows)
    by_sessions = sorted((r for r in rows if r["agents"] == most), key=lambda r: r["sessions"])
    by_changed = sorted((r for r in rows if r["sessions"] == 1000), key=lambda r: r["changedPerPass"])
    if len(by_sessions) >= 2:
        a, b = by_sessions[0], by_sessions[-1]
        slope = 1000 * (b["mainMsPerPass"] - a["mainMsPerPass"]) / (b["sessions"] - a["sessions"])
        print(f"  against all sessions: {slope:.2f} ms "
              f"per pass for every 1,000 stored sessions ({a['sessions']:,} -> {b['sessions']:,}: "
              f"{a['mainMsPerPass']:.2f} -> {b['mainMsPerPass']:.2f} ms)")
    if len(by_changed) >= 2 and by_changed[-1]["changedPerPass"] > by_changed[0]["changedPerPass"]:
        a, b = by_changed[0], by_changed[-1]
        slope = (b["mainMsPerPass"] - a["mainMsPerPass"]) / (b["changedPerPass"] - a["changedPerPass"])
        print(f"  against changed sessions: {slope:.2f} ms "
              f"per pass for every changed session ({a['changedPerPass']:.1f} -> {b['changedPerPass']:.1f}: "
              f"{a['mainMsPerPass']:.2f} -> {b['mainMsPerPass']:.2f} ms)")

if __name__ == "__main__":
    {"drive": drive, "summarize": summarize, "report": report}[sys.argv[1]](*sys.argv[2:])
PY

burst first 1000 "$writers" "$writers" "$rate" "$seconds" "$window"
sweep=()
if [ "$sweep_seconds" != 0 ]; then
  for sessions in 100 1000 10000; do
    burst "sweep-$sessions-16" "$sessions" 16 16 "$rate" "$sweep_seconds" closed
    sweep+=("$work/sweep-$sessions-16.json")
  done
  for k in 1 4; do
    burst "sweep-1000-$k" 1000 16 "$k" "$rate" "$sweep_seconds" closed
    sweep+=("$work/sweep-1000-$k.json")
  done
fi
"$python" "$work/burst.py" report "$work/first.json" "${sweep[@]}"
