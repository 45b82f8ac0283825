"""The real program beside a desktop with a tray host and a notification server (stand-ins on a
private session bus): the tray icon registers and shows the time left, a click hides and shows
the window, its menu steers the timer, closing can keep the program in the tray, the end of a
session is announced while the user is away, and the notification's action starts the break."""
import json
import os
import subprocess
import time

import qbharness
from qbdesktop import Bus, GLib, StandIns, private_bus, wait


def menu_entries(bus, dest, path):
    """Label -> (id, enabled) of the tray menu's entries, as a panel reads them
    (com.canonical.dbusmenu)."""
    _, layout = bus.call(dest, path, "com.canonical.dbusmenu", "GetLayout", "(iias)",
                         (0, -1, []))
    found = {}

    def walk(node):
        ident, props, children = node
        if "label" in props:
            found[props["label"].replace("&", "")] = (ident, props.get("enabled", True))
        for child in children:
            walk(child)
    walk(layout)
    return found


def menu_items(bus, dest, path):
    """Label -> id of the tray menu's entries."""
    return {label: ident for label, (ident, _) in menu_entries(bus, dest, path).items()}


def click(bus, dest, path, ident):
    bus.call(dest, path, "com.canonical.dbusmenu", "Event", "(isvu)",
             (ident, "clicked", GLib.Variant("i", 0), 0))


def main():
    address, bus_pid = private_bus()
    standins = StandIns(address)
    bus = Bus(address)
    # A paused one-minute focus session with five seconds left: it ends soon after Start.
    prefs = {"isFirstLaunch": False, "timerTotalSeconds": 60, "timerRemainingSeconds": 5,
             "timerIsBreak": False}
    try:
        with qbharness.running_app(prefs=prefs,
                                   extra_env={"DBUS_SESSION_BUS_ADDRESS": address}) as (desktop,
                                                                                         app):
            app.wait_window()
            item = wait("the tray icon to register",
                        lambda: [c["args"][0] for c in standins.calls(
                            "RegisterStatusNotifierItem")])[0]
            sni = "org.kde.StatusNotifierItem"
            tip = bus.get(item, "/StatusNotifierItem", sni, "ToolTip")
            assert "00:05" in json.dumps(tip), tip
            menu = bus.get(item, "/StatusNotifierItem", sni, "Menu")
            items = menu_items(bus, item, menu)
            for label in ("Start", "Reset", "Keep running in the tray",
                          "Notify when a session ends", "Show Quibora", "Quit"):
                assert label in items, items

            def visible():
                return desktop.xdotool("search", "--onlyvisible", "--pid", str(app.proc.pid))

            # A click on the icon hides the window; the program runs on.
            bus.call(item, "/StatusNotifierItem", sni, "Activate", "(ii)", (0, 0))
            wait("the window to hide", lambda: not visible())
            assert app.proc.poll() is None

            # Start from the menu; nobody looks at the window, so the end is announced.
            click(bus, item, menu, items["Start"])
            app.wait_prefs(lambda p: "timerEndTime" in p)
            note = wait("a notification", lambda: standins.calls("Notify"))[0]
            assert note["app"] == "Quibora", note
            assert note["title"] == "Focus session complete", note
            assert note["body"] == "Next: a 5-minute break", note
            assert note["actions"] == ["default", "Start break", "start", "Start break"], note
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True)

            # The notification's action starts the break.
            bus.call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                     "org.example.StandIn", "InvokeAction", "(us)", (note["id"], "start"))
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True and "timerEndTime" in p)
            items = menu_items(bus, item, menu)
            assert "Pause" in items and "Skip break" in items, items
            click(bus, item, menu, items["Skip break"])
            app.wait_prefs(lambda p: p.get("timerIsBreak") is False and "timerEndTime" not in p)

            # Keep running in the tray: closing the window hides it, Quit ends the program.
            click(bus, item, menu, items["Keep running in the tray"])
            app.wait_prefs(lambda p: p.get("keepRunningInTray") is True)
            click(bus, item, menu, items["Show Quibora"])
            wait("the window to come back", visible)
            # Closed through the window manager, as its close button or Alt+F4 does, without
            # depending on where the keyboard's focus is at that moment.
            subprocess.run(["wmctrl", "-i", "-c", visible().splitlines()[0]], env=desktop.env,
                           check=True)
            wait("the window to hide on close", lambda: not visible())
            time.sleep(0.5)
            assert app.proc.poll() is None, "closing ended the program: " + app.output()
            click(bus, item, menu, menu_items(bus, item, menu)["Quit"])
            assert app.proc.wait(15) == 0, app.output()
    finally:
        standins.close()
        os.kill(bus_pid, 15)


if __name__ == "__main__":
    main()
