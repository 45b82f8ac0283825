"""Stand-ins for the desktop's tray host (a StatusNotifierWatcher) and notification server on a
private session bus, for the end-to-end tests. Each call they receive is appended to a log file
as one JSON line; "ready" is printed once both names are owned.

    python3 desktop_standins.py LOG [--no-watcher]
    python3 desktop_standins.py LOG --logind

With --logind it stands in for logind on the bus it is given instead (a private system bus):
org.example.StandIn.Sleep(b) makes it announce PrepareForSleep(b).

The extra interface org.example.StandIn lets a test make the notification server report that
the user chose an action (InvokeAction(id, key)), as a real server does when a button is
clicked: the signal must come from the owner of org.freedesktop.Notifications. With --inhibit the
server also offers Inhibit and UnInhibit (as KDE's does), each call logged with its cookie.

With --idle it also stands in for the desktop's idle time, as GNOME's org.gnome.Mutter.IdleMonitor
(GetIdletime, AddUserActiveWatch, RemoveWatch, WatchFired) and as org.freedesktop.ScreenSaver
(GetSessionIdleTime, in milliseconds as KDE's answers); with --idle=saver only as the latter. The test sets the idle
time it reports (org.example.StandIn.SetIdle(t), in ms) and makes an input (Input()), which
sets it to 0 and fires the watches waiting for one."""
import json
import sys

sys.path.append("/usr/lib/python3/dist-packages")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>"""

NOTIFICATIONS = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    INHIBIT
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
  <interface name="org.example.StandIn">
    <method name="InvokeAction"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>"""


INHIBIT = """<method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="UnInhibit"><arg type="u" direction="in"/></method>"""


LOGIND = """
<node>
  <interface name="org.freedesktop.login1.Manager">
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
  <interface name="org.example.StandIn">
    <method name="Sleep"><arg type="b" direction="in"/></method>
  </interface>
</node>"""


IDLE = """
<node>
  <interface name="org.gnome.Mutter.IdleMonitor">
    <method name="GetIdletime"><arg type="t" direction="out"/></method>
    <method name="AddUserActiveWatch"><arg type="u" direction="out"/></method>
    <method name="RemoveWatch"><arg type="u" direction="in"/></method>
    <signal name="WatchFired"><arg type="u"/></signal>
  </interface>
  <interface name="org.example.StandIn">
    <method name="SetIdle"><arg type="t" direction="in"/></method>
    <method name="Input"/>
  </interface>
</node>"""

SAVER = """
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="GetSessionIdleTime"><arg type="u" direction="out"/></method>
  </interface>
</node>"""


def idle_monitor(bus, record, mutter):
    state = {"idle": 0, "next": 7, "watches": []}
    mutter_path = "/org/gnome/Mutter/IdleMonitor/Core"

    def call(conn, sender, path, iface, method, params, invocation):
        args = params.unpack()
        record(call=method, args=list(args))
        if method == "GetIdletime":
            invocation.return_value(GLib.Variant("(t)", (state["idle"],)))
        elif method == "GetSessionIdleTime":
            invocation.return_value(GLib.Variant("(u)", (state["idle"],)))
        elif method == "AddUserActiveWatch":
            state["next"] += 1
            state["watches"].append(state["next"])
            invocation.return_value(GLib.Variant("(u)", (state["next"],)))
        elif method == "RemoveWatch":
            if args[0] in state["watches"]:
                state["watches"].remove(args[0])
            invocation.return_value(None)
        elif method == "SetIdle":
            state["idle"] = args[0]
            invocation.return_value(None)
        elif method == "Input":
            state["idle"] = 0
            fired, state["watches"] = state["watches"], []
            for watch in fired:
                conn.emit_signal(None, mutter_path, "org.gnome.Mutter.IdleMonitor",
                                 "WatchFired", GLib.Variant("(u)", (watch,)))
            invocation.return_value(None)

    node = Gio.DBusNodeInfo.new_for_xml(IDLE)
    if mutter:
        for iface in node.interfaces:
            bus.register_object(mutter_path, iface, call, None, None)
    else:
        bus.register_object(mutter_path, node.interfaces[1], call, None, None)
    bus.register_object("/org/freedesktop/ScreenSaver",
                        Gio.DBusNodeInfo.new_for_xml(SAVER).interfaces[0], call, None, None)
    return (["org.gnome.Mutter.IdleMonitor"] if mutter else []) + ["org.freedesktop.ScreenSaver"]


def own(bus, name):
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "RequestName", GLib.Variant("(su)", (name, 4)), None, 0, -1, None)
    assert reply.unpack()[0] == 1, name


def logind(bus):
    def call(conn, sender, path, iface, method, params, invocation):
        conn.emit_signal(None, path, "org.freedesktop.login1.Manager", "PrepareForSleep",
                         params)
        invocation.return_value(None)
    for iface in Gio.DBusNodeInfo.new_for_xml(LOGIND).interfaces:
        bus.register_object("/org/freedesktop/login1", iface, call, None, None)
    own(bus, "org.freedesktop.login1")


def main():
    log = open(sys.argv[1], "a", buffering=1)
    if "--logind" in sys.argv:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        logind(bus)
        print("ready", flush=True)
        GLib.MainLoop().run()
        return
    with_watcher = "--no-watcher" not in sys.argv
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = []
    next_id = [40]
    next_cookie = [100]

    def record(**entry):
        log.write(json.dumps(entry) + "\n")

    def watcher_call(conn, sender, path, iface, method, params, invocation):
        args = params.unpack()
        record(call=method, sender=sender, args=list(args))
        if method == "RegisterStatusNotifierItem":
            service = args[0] if args[0].startswith(":") or "." in args[0] else sender
            items.append(service)
            conn.emit_signal(None, path, iface, "StatusNotifierItemRegistered",
                             GLib.Variant("(s)", (service,)))
        invocation.return_value(None)

    def watcher_property(conn, sender, path, iface, name):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[name]

    def notifications_call(conn, sender, path, iface, method, params, invocation):
        args = params.unpack()
        if method == "Notify":
            app, replaces, icon, title, body, actions, hints, timeout = args
            nid = replaces or next_id[0] + 1
            next_id[0] = max(next_id[0], nid)
            record(call="Notify", id=nid, app=app, replaces=replaces, title=title, body=body,
                   actions=list(actions), hints={k: str(v) for k, v in hints.items()})
            invocation.return_value(GLib.Variant("(u)", (nid,)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "test", "1", "1.2")))
        elif method == "Inhibit":
            app, reason, hints = args
            next_cookie[0] += 1
            record(call="Inhibit", app=app, reason=reason, cookie=next_cookie[0], sender=sender)
            invocation.return_value(GLib.Variant("(u)", (next_cookie[0],)))
        elif method == "UnInhibit":
            record(call="UnInhibit", cookie=args[0], sender=sender)
            invocation.return_value(None)
        elif method == "InvokeAction":
            conn.emit_signal(None, "/org/freedesktop/Notifications",
                             "org.freedesktop.Notifications", "ActionInvoked",
                             GLib.Variant("(us)", tuple(args)))
            invocation.return_value(None)
        else:
            invocation.return_value(None)

    inhibit = INHIBIT if "--inhibit" in sys.argv else ""
    node = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS.replace("INHIBIT", inhibit))
    for iface in node.interfaces:
        bus.register_object("/org/freedesktop/Notifications", iface, notifications_call,
                            None, None)
    names = ["org.freedesktop.Notifications"]
    if with_watcher:
        bus.register_object("/StatusNotifierWatcher",
                            Gio.DBusNodeInfo.new_for_xml(WATCHER).interfaces[0],
                            watcher_call, watcher_property, None)
        names.append("org.kde.StatusNotifierWatcher")
    idle = [a for a in sys.argv if a.startswith("--idle")]
    if idle:
        names += idle_monitor(bus, record, mutter=idle[0] != "--idle=saver")
    for name in names:
        own(bus, name)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
