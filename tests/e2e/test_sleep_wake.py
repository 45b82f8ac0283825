"""A focus session whose end passes while the computer sleeps: the program is frozen as in a
suspend, its clocks jump an hour (a fake clock read from a file), and a stand-in logind on a
private system bus announces the sleep and the wake. At the wake the session is finished once:
recorded once in the history, one alert, and one notification saying it ended during the sleep."""
import json
import os
import signal
import time

import qbharness
from qbdesktop import Bus, StandIns, private_bus, wait


def main():
    session, session_pid = private_bus()
    system, system_pid = private_bus()
    notifications = StandIns(session, "--no-watcher")
    logind = StandIns(system, "--logind")
    # The hour of sleep passes for the wall clock and the boot clock alike (the monotonic one
    # moves with them under the fake clock; in a real suspend it stands still).
    clock = qbharness.MovedClock(monotonic=True)
    env = dict(clock.env, DBUS_SESSION_BUS_ADDRESS=session, DBUS_SYSTEM_BUS_ADDRESS=system)
    prefs = {"isFirstLaunch": False, "timerTotalSeconds": 60, "timerRemainingSeconds": 60,
             "timerIsBreak": False}
    try:
        with qbharness.running_app(prefs=prefs, extra_env=env) as (desktop, app):
            app.wait_window()
            app.key("space")
            app.wait_prefs(lambda p: "timerEndTime" in p)
            # Nobody is at the window while the computer sleeps.
            desktop.xdotool("windowminimize", "--sync", app.window)
            app.wait_output("Loaded")  # the first frame's work is done
            # The window system has minimised the window; give the program a moment to hear of
            # it before it is frozen, or it would wake up still thinking itself in sight.
            time.sleep(1.0)
            bus = Bus(system)

            def announce(sleeping):
                bus.call("org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.example.StandIn", "Sleep", "(b)", (sleeping,))

            announce(True)
            os.kill(app.proc.pid, signal.SIGSTOP)
            clock.advance(3600)
            time.sleep(0.5)
            os.kill(app.proc.pid, signal.SIGCONT)
            announce(False)

            note = wait("the notification", lambda: notifications.calls("Notify"))[0]
            assert note["title"] == "Focus session complete", note
            assert note["body"] == ("It ended while the computer was asleep. "
                                    "Next: a 5-minute break"), note
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True)
            time.sleep(1.0)
            prefs = app.prefs()
            assert prefs.get("totalCompletedSessions") == 1, prefs
            history = json.loads(prefs["focusHistory"])
            assert [d["pomodoros"] for d in history.values()] == [1], history
            assert len(notifications.calls("Notify")) == 1
            # One end: one fade of the ambient sound (and with it one alert).
            assert app.output().count("Starting fade out") <= 1, app.output()
    finally:
        notifications.close()
        logind.close()
        clock.close()
        for pid in (session_pid, system_pid):
            os.kill(pid, signal.SIGTERM)


if __name__ == "__main__":
    main()
