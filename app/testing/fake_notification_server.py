#!/usr/bin/python3
"""A notification server for tests, on the session bus of the environment.

It owns org.freedesktop.Notifications and appends every Notify call to a
file, one JSON object per line with the arrival time (time.monotonic(), the
same clock as CLOCK_MONOTONIC in other processes). What dunst cannot show is
switched on from the command line or driven through a control interface:

  --record FILE   where the calls go (required)
  --markup        announce the "body-markup" capability
  --silent        take Notify calls and never answer them

Control interface com.harkwell.TestNotificationServer at
/org/freedesktop/Notifications:
  Click(u id, s action)   emit ActionInvoked from the server's own connection
  Close(u id)             emit NotificationClosed(id, 3)

Run it with /usr/bin/python3: it needs Debian's python3-dbus and python3-gi.
"""

import argparse
import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
CONTROL = "com.harkwell.TestNotificationServer"


def plain(value):
    """D-Bus values as JSON values (dbus.Boolean is an int underneath)."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, str):
        return str(value)
    if isinstance(value, int):
        return int(value)
    return repr(value)


class Server(dbus.service.Object):
    def __init__(self, bus, record, markup, silent):
        super().__init__(bus, PATH)
        self.record = record
        self.markup = markup
        self.silent = silent
        self.next_id = 1
        self.held = []  # replies a silent server keeps and never sends

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"] + (["body-markup"] if self.markup else [])

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("harkwell-fake", "harkwell tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout,
               reply, error):
        arrived = time.monotonic()
        entry = {
            "time": arrived,
            "app_name": plain(app_name),
            "replaces_id": plain(replaces_id),
            "app_icon": plain(app_icon),
            "summary": plain(summary),
            "body": plain(body),
            "actions": plain(actions),
            "hints": plain(hints),
            "expire_timeout": plain(expire_timeout),
        }
        if self.silent:
            self.held.append(reply)
        else:
            entry["id"] = self.next_id
            self.next_id += 1
            reply(dbus.UInt32(entry["id"]))
        with open(self.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def Click(self, notification_id, action):
        self.ActionInvoked(notification_id, action)

    @dbus.service.method(CONTROL, in_signature="u", out_signature="")
    def Close(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--markup", action="store_true")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, args.record, args.markup, args.silent)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    try:
        loop.run()
    except KeyboardInterrupt:
        pass
    del name, server
    return 0


if __name__ == "__main__":
    sys.exit(main())
