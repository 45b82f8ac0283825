"""More time beside a desktop with a tray host and a notification server (stand-ins on a private
session bus): the tray menu's "+5 min" is offered only while a session runs or has just ended,
and gives the running one five more minutes; where chosen ("notificationMoreTime"), the end's
notification offers "+5 min" as its second action, which takes the ended focus session up again
instead of the break (counted once)."""
import os

import qbharness
from qbdesktop import Bus, StandIns, private_bus, wait
from test_tray_notifications import click, menu_entries as entries


def main():
    address, bus_pid = private_bus()
    standins = StandIns(address)
    bus = Bus(address)
    # A paused one-minute focus session with three seconds left: it ends soon after Start.
    prefs = {"isFirstLaunch": False, "timerTotalSeconds": 60, "timerRemainingSeconds": 3,
             "timerIsBreak": False, "notificationMoreTime": True}
    try:
        with qbharness.running_app(prefs=prefs,
                                   extra_env={"DBUS_SESSION_BUS_ADDRESS": address}) as (desktop,
                                                                                         app):
            app.wait_window()
            item = wait("the tray icon to register",
                        lambda: [c["args"][0] for c in standins.calls(
                            "RegisterStatusNotifierItem")])[0]
            menu = bus.get(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu")
            found = entries(bus, item, menu)
            assert found["+5 min"][1] is False, found  # paused: nothing to give minutes to

            # Nobody looks at the window, so the end is announced.
            bus.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                     "(ii)", (0, 0))
            wait("the window to hide", lambda: not desktop.xdotool(
                "search", "--onlyvisible", "--pid", str(app.proc.pid)))
            click(bus, item, menu, found["Start"][0])
            app.wait_prefs(lambda p: "timerEndTime" in p)
            note = wait("a notification", lambda: standins.calls("Notify"))[0]
            assert note["actions"] == ["default", "Start break", "start", "Start break",
                                       "more", "+5 min"], note
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True)
            assert entries(bus, item, menu)["+5 min"][1] is True

            # The notification's second action: the same focus session, five minutes more.
            bus.call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                     "org.example.StandIn", "InvokeAction", "(us)", (note["id"], "more"))
            again = app.wait_prefs(lambda p: p.get("timerIsBreak") is False
                                   and "timerEndTime" in p)
            assert again["timerTotalSeconds"] == 360, again
            assert again["pomodorosCompleted"] == 1, again

            # The menu's entry while it runs: five minutes more again.
            wait("the entry to be offered", lambda: entries(bus, item, menu)["+5 min"][1])
            click(bus, item, menu, entries(bus, item, menu)["+5 min"][0])
            app.wait_prefs(lambda p: p.get("timerTotalSeconds") == 660)

            # Paused, there is nothing to give minutes to.
            click(bus, item, menu, entries(bus, item, menu)["Pause"][0])
            app.wait_prefs(lambda p: "timerEndTime" not in p)
            wait("the entry to be withdrawn",
                 lambda: entries(bus, item, menu)["+5 min"][1] is False)
            assert app.prefs()["timerRemainingSeconds"] > 590, app.prefs()
    finally:
        standins.close()
        os.kill(bus_pid, 15)


if __name__ == "__main__":
    main()
