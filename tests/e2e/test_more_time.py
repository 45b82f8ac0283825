"""More time: `quibora --extend MINUTES` over the private session bus and the E key (real input)
lengthen the running session; --extend takes up again the session that has just ended (counted
once, its minutes added to the history, which the export and the statistics sheet's screen-reader
names then tell), and says plainly why it refuses when there is nothing to extend or the minutes
are no whole number from 1 to 180. The sessions' minutes pass on a moved clock."""
import json
import os
import subprocess

import qba11y
import qbharness
from qbdesktop import private_bus


def main():
    address, bus_pid = private_bus()
    clock = qbharness.MovedClock(monotonic=True)
    env = dict(clock.env, DBUS_SESSION_BUS_ADDRESS=address)
    prefs = {"isFirstLaunch": False, "timerTotalSeconds": 60, "timerRemainingSeconds": 60,
             "timerIsBreak": False}
    try:
        with qbharness.running_app(prefs=prefs, extra_env=env, a11y=True) as (desktop, app):
            app.wait_window()
            app.wait_ready()
            program = app.proc.args[-1]

            def quibora(*args):
                return subprocess.run([program, *args], env=app.command_env(),
                                      capture_output=True, text=True, timeout=30)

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
            app.key("e")
            app.wait_prefs(lambda p: p.get("timerTotalSeconds") == 660)

            clock.advance(660)
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True and "focusHistory" in p)
            assert history() == [(1, 660_000)], history()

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
            app.wait_prefs(lambda p: history() == [(1, 780_000)])
            done = app.prefs()
            assert done["pomodorosCompleted"] == 1, done
            assert done.get("totalCompletedSessions") == 1, done
            export = quibora("--export-history", "csv")
            assert export.stdout.splitlines()[1].split(",")[1:3] == ["1", "13"], export.stdout

            # The statistics: one session today, of the 13 minutes that ran.
            reader = qba11y.Reader()
            qba11y.click(desktop, reader.centre(
                reader.find_all(lambda n: n.name == "1 day streak")[0]))
            today = [n.description for n in reader.find_all(lambda n: n.name == "Today")
                     if n.description]
            assert today and today[0].split()[0] == "1", today
            focus = sorted(n.description for n in reader.find_all(
                lambda n: n.name == "Focus Time") if n.description)
            assert focus == ["13m all time", "13m today"], focus
            app.key("Escape")
            assert reader.absent("Focus Time"), "the statistics stayed open"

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
