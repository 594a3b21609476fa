#!/usr/bin/python3
"""From the hook's exit to the notification server: how long a permission
request takes to reach the desktop.

Runs the real `harkwell` (headless) on a private session bus with a recording
notification server (app/testing/fake_notification_server.py), then runs the
real `harkwell-hook` once per sample with a Claude Code permission request for
a new session. Each figure is the time from the hook's exit (waitpid) to the
server receiving the Notify call, both read on CLOCK_MONOTONIC. The app is
otherwise idle: samples are 300 ms apart.

Usage: /usr/bin/python3 bench/notification_latency.py <harkwell> <harkwell-hook> [samples]
Goal: median under 100 ms.
"""

import json
import os
import shutil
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


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    app, hook = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    samples = int(sys.argv[3]) if len(sys.argv) > 3 else 100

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
        server = subprocess.Popen(["/usr/bin/python3", SERVER, "--record", record], env=env,
                                  stdout=subprocess.PIPE, text=True)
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

        latencies = []
        for i in range(samples + 3):  # three warm-up runs
            payload = json.dumps({
                "hook_event_name": "Notification",
                "session_id": "bench-%d" % i,
                "cwd": "/tmp/bench",
                "notification_type": "permission_prompt",
                "message": "Claude needs your permission to use Bash",
            }).encode()
            before = count_lines(record)
            run = subprocess.Popen([hook, "claude-code"], env=env, stdin=subprocess.PIPE)
            run.communicate(payload)
            exited = time.monotonic()
            if run.returncode != 0:
                raise SystemExit("harkwell-hook failed")
            wait_for(lambda: count_lines(record) > before, 10, "the Notify call of sample %d" % i)
            if i >= 3:
                latencies.append((last_record(record)["time"] - exited) * 1000.0)
            time.sleep(0.3)

        latencies.sort()
        p90 = latencies[int(0.9 * (len(latencies) - 1))]
        median = statistics.median(latencies)
        print("hook exit -> Notify at the server, %d samples: median %.2f ms, p90 %.2f ms, min %.2f ms, max %.2f ms"
              % (len(latencies), median, p90, latencies[0], latencies[-1]))
        print("goal: median < 100 ms: %s" % ("met" if median < 100 else "MISSED"))
        return 0 if median < 100 else 1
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
