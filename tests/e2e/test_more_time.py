"""More time from outside: `quibora --extend MINUTES` over the private session bus lengthens the
running session, takes up again the session that has just ended (counted once, its minutes
added to the history), and says plainly why it refuses when there is nothing to extend or the
minutes are no whole number from 1 to 180. The sessions' minutes pass on a moved clock."""
import json
import os
import subprocess

import qbharness
from qbdesktop import private_bus


def main():
    address, bus_pid = private_bus()
    clock = qbharness.MovedClock(monotonic=True)
    env = dict(clock.env, DBUS_SESSION_BUS_ADDRESS=address)
    prefs = {"isFirstLaunch": False, "timerTotalSeconds": 60, "timerRemainingSeconds": 60,
             "timerIsBreak": False}
    try:
        with qbharness.running_app(prefs=prefs, extra_env=env) as (desktop, app):
            app.wait_window()
            app.wait_ready()
            program = app.proc.args[-1]

            def quibora(*args):
                return subprocess.run([program, *args], env=app.env, capture_output=True,
                                      text=True, timeout=30)

            def status():
                return json.loads(quibora("--status").stdout)

            def history():
                days = json.loads(app.prefs().get("focusHistory", "{}"))
                return [(d["pomodoros"], d["focusTimeMs"]) for d in days.values()]

            nothing = "Quibora has no running or just-ended session to extend\n"
            refused = quibora("--extend", "5")
            assert refused.returncode == 1 and refused.stderr == nothing, refused

            assert quibora("--toggle").returncode == 0
            app.wait_prefs(lambda p: "timerEndTime" in p)
            extended = quibora("--extend", "5")
            assert extended.returncode == 0, extended
            app.wait_prefs(lambda p: p.get("timerTotalSeconds") == 360)
            now = status()
            assert now["state"] == "running" and 300 < now["secondsLeft"] <= 360, now

            clock.advance(360)
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True and "focusHistory" in p)
            assert history() == [(1, 360_000)], history()

            # Just ended, the break still waiting: the same focus session again.
            again = quibora("--extend", "2")
            assert again.returncode == 0, again
            app.wait_prefs(lambda p: p.get("timerIsBreak") is False and "timerEndTime" in p)
            now = status()
            assert (now["kind"], now["state"], now["todayCount"]) == ("focus", "running", 1), now
            assert 60 < now["secondsLeft"] <= 120, now

            clock.advance(120)
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True
                           and "timerCountedSeconds" not in p)
            app.wait_prefs(lambda p: history() == [(1, 480_000)])
            done = app.prefs()
            assert done["pomodorosCompleted"] == 1, done
            assert done.get("totalCompletedSessions") == 1, done

            # The break started and paused: nothing has just ended any more.
            assert quibora("--toggle").returncode == 0
            app.wait_prefs(lambda p: "timerEndTime" in p)
            assert quibora("--toggle").returncode == 0
            app.wait_prefs(lambda p: "timerEndTime" not in p)
            late = quibora("--extend", "5")
            assert late.returncode == 1 and late.stderr == nothing, late
            for bad in (["0"], ["181"], ["5.5"], []):
                wrong = quibora("--extend", *bad)
                assert wrong.returncode == 1, wrong
                assert wrong.stderr.startswith("quibora: --extend needs the minutes to add"), wrong

            rc = app.close_window()
            assert rc == 0, f"exit code {rc}: {app.output()}"
            gone = quibora("--extend", "5")
            assert gone.returncode == 1 and gone.stderr == "Quibora is not running\n", gone
    finally:
        clock.close()
        os.kill(bus_pid, 15)


if __name__ == "__main__":
    main()
