#!/usr/bin/python3
"""From the hook's exit to the notification server: how long a permission
request takes to reach the desktop.

Runs the real `harkwell` (headless) on a private session bus with a recording
notification server (app/testing/fake_notification_server.py), then runs the
real `harkwell-hook` once per sample with a Claude Code permission request for
a new session. Each figure is the time from the hook's exit (waitpid) to the
server receiving the Notify call, both read on CLOCK_MONOTONIC. The app is
otherwise idle: samples are 300 ms apart (SPACING=<seconds> sets another
gap, say 1.5 to let the app go quiet between them).

With --behind-silent N the server takes Notify calls and never answers
them: N sessions ask for permission, and once they are stored (the first
Notify call out) another session finishes. The figure is the time from that
Stop hook's exit to its row in the store. Each unanswered call waits out the
app's 5 s D-Bus time-out; the finished session must not wait behind them.

Usage: /usr/bin/python3 bench/notification_latency.py <harkwell> <harkwell-hook> [samples | --behind-silent N]
Goal: median under 100 ms; behind silent notifications, under 1 s.
"""

import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "app", "testing", "fake_notification_server.py")


def wait_for(check, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.005)
    raise SystemExit("timed out waiting for " + what)


def count_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return sum(1 for _ in f)
    except FileNotFoundError:
        return 0


def last_record(path):
    with open(path, encoding="utf-8") as f:
        return json.loads(f.read().splitlines()[-1])


def run_hook(hook, env, payload):
    run = subprocess.Popen([hook, "claude-code"], env=env, stdin=subprocess.PIPE)
    run.communicate(json.dumps(payload).encode())
    exited = time.monotonic()
    if run.returncode != 0:
        raise SystemExit("harkwell-hook failed")
    return exited


def permission_request(session):
    return {
        "hook_event_name": "Notification",
        "session_id": session,
        "cwd": "/tmp/bench",
        "notification_type": "permission_prompt",
        "message": "Claude needs your permission to use Bash",
    }


def stored_rows(database, session):
    try:
        with sqlite3.connect("file:%s?mode=ro" % database, uri=True, timeout=5) as db:
            return db.execute("SELECT COUNT(*) FROM events WHERE session_id = ?", (session,)).fetchone()[0]
    except sqlite3.Error:
        return 0


def latency(hook, env, record, samples):
    latencies = []
    for i in range(samples + 3):  # three warm-up runs
        before = count_lines(record)
        exited = run_hook(hook, env, permission_request("bench-%d" % i))
        wait_for(lambda: count_lines(record) > before, 10, "the Notify call of sample %d" % i)
        if i >= 3:
            latencies.append((last_record(record)["time"] - exited) * 1000.0)
        time.sleep(float(os.environ.get("SPACING", "0.3")))

    latencies.sort()
    p90 = latencies[int(0.9 * (len(latencies) - 1))]
    median = statistics.median(latencies)
    print("hook exit -> Notify at the server, %d samples: median %.2f ms, p90 %.2f ms, min %.2f ms, max %.2f ms"
          % (len(latencies), median, p90, latencies[0], latencies[-1]))
    print("goal: median < 100 ms: %s" % ("met" if median < 100 else "MISSED"))
    return 0 if median < 100 else 1


def behind_silent(hook, env, record, database, waiting):
    for i in range(waiting):
        run_hook(hook, env, permission_request("silent-%d" % i))
    # The Stop comes once every request is stored and their notifications are
    # due, the first of them already out at the server.
    wait_for(lambda: all(stored_rows(database, "silent-%d" % i) for i in range(waiting)), 10 + 6 * waiting,
             "the permission requests in the store")
    wait_for(lambda: count_lines(record) >= 1, 30, "the first Notify call")
    exited = run_hook(hook, env, {"hook_event_name": "Stop", "session_id": "later", "cwd": "/tmp/bench"})
    wait_for(lambda: stored_rows(database, "later") > 0, 10 + 6 * waiting, "the Stop event in the store")
    delay = time.monotonic() - exited
    print("Stop hook exit -> stored, behind %d unanswered notifications: %.1f ms (Notify calls sent: %d)"
          % (waiting, delay * 1000.0, count_lines(record)))
    print("goal: < 1 s: %s" % ("met" if delay < 1 else "MISSED"))
    return 0 if delay < 1 else 1


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    app, hook = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    waiting = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--behind-silent" else 0
    samples = int(sys.argv[3]) if len(sys.argv) > 3 and not waiting else 100

    root = tempfile.mkdtemp(prefix="harkwell-notify-bench-")
    children = []
    try:
        home = os.path.join(root, "home")
        runtime = os.path.join(root, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        config = os.path.join(root, "bus.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><type>session</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>\n"
                    '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/></policy>'
                    "</busconfig>\n" % root)
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        children.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise SystemExit("dbus-daemon did not start")

        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "DBUS_SESSION_BUS_ADDRESS": address,
            "QT_QPA_PLATFORM": "offscreen",
            "LANG": "C.UTF-8",
        }
        record = os.path.join(root, "calls.jsonl")
        server = subprocess.Popen(["/usr/bin/python3", SERVER, "--record", record] + (["--silent"] if waiting else []),
                                  env=env, stdout=subprocess.PIPE, text=True)
        children.append(server)
        if server.stdout.readline().strip() != "ready":
            raise SystemExit("the recording server did not start")

        log = os.path.join(root, "harkwell.log")
        with open(log, "w") as out:
            harkwell = subprocess.Popen([app], env=env, stdout=out, stderr=subprocess.STDOUT)
        children.append(harkwell)
        socket = os.path.join(home, ".local", "share", "Harkwell", "spool", "signal.sock")
        wait_for(lambda: os.path.exists(socket), 30, "the app's spool signal socket")
        time.sleep(1.0)  # past the launch pass and detection

        if waiting:
            database = os.path.join(home, ".local", "share", "Harkwell", "Harkwell.sqlite")
            return behind_silent(hook, env, record, database, waiting)
        return latency(hook, env, record, samples)
    finally:
        for child in reversed(children):
            child.terminate()
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
