"""A focus session whose end passes while the computer sleeps: the program is frozen as in a
suspend, its wall clock jumps an hour (a fake clock read from a file), and a stand-in logind on a
private system bus announces the sleep and the wake. At the wake the session is finished once:
recorded once in the history, one alert, and one notification saying it ended during the sleep."""
import json
import os
import signal
import tempfile
import time

import qbharness
from qbdesktop import Bus, StandIns, private_bus, wait


def main():
    session, session_pid = private_bus()
    system, system_pid = private_bus()
    notifications = StandIns(session, "--no-watcher")
    logind = StandIns(system, "--logind")
    clock_file = tempfile.NamedTemporaryFile("w", suffix=".faketime", delete=False)
    clock_file.write("+0\n")
    clock_file.close()
    env = dict(qbharness.fake_clock("2026-12-15 10:00:00"),
               DBUS_SESSION_BUS_ADDRESS=session, DBUS_SYSTEM_BUS_ADDRESS=system)
    # The clock follows the file: an offset from the real time, read again at every call.
    del env["FAKETIME"]
    env.update(FAKETIME_TIMESTAMP_FILE=clock_file.name, FAKETIME_NO_CACHE="1")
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
            with open(clock_file.name, "w") as f:
                f.write("+3600\n")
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
        os.unlink(clock_file.name)
        for pid in (session_pid, system_pid):
            os.kill(pid, signal.SIGTERM)


if __name__ == "__main__":
    main()
