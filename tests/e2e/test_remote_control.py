"""The running program steered from outside, as a keyboard shortcut or a script does it: the same
program with --status, --toggle, --skip and --reset talks to the running instance over a private
session bus, listeners hear the timer's changes, --export-history reads the history while the
program runs, and every command says plainly when no instance runs or it refuses (--skip in a
focus session)."""
import json
import os
import subprocess

import qbharness
from qbdesktop import private_bus

HISTORY = {"2026-12-14": {"date": "2026-12-14", "focusTimeMs": 3000000, "pomodoros": 2,
                          "categories": ["Work, \"deep\"", "Études"]}}


def main():
    address, bus_pid = private_bus()
    monitor = None
    prefs = {"isFirstLaunch": False, "focusHistory": json.dumps(HISTORY)}
    try:
        with qbharness.running_app(prefs=prefs,
                                   extra_env={"DBUS_SESSION_BUS_ADDRESS": address}) as (desktop,
                                                                                         app):
            app.wait_window()
            program = app.proc.args[-1]

            def quibora(*args):
                return subprocess.run([program, *args], env=app.env, capture_output=True,
                                      text=True, timeout=30)

            monitor = subprocess.Popen(
                ["dbus-monitor", "--address", address,
                 "type='signal',interface='org.freedesktop.DBus.Properties',"
                 "member='PropertiesChanged'"], stdout=subprocess.PIPE, text=True)
            status = quibora("--status")
            assert status.returncode == 0, status.stderr
            assert json.loads(status.stdout) == {"state": "ready", "kind": "focus",
                                                 "secondsLeft": 1500, "todayCount": 0}, status

            assert quibora("--toggle").returncode == 0
            app.wait_prefs(lambda p: "timerEndTime" in p)
            state = json.loads(quibora("--status").stdout)
            assert state["state"] == "running" and state["secondsLeft"] <= 1500, state
            skip = quibora("--skip")
            assert skip.returncode == 1, skip
            assert skip.stderr == "Quibora cannot skip a focus session, only a break\n", skip
            assert json.loads(quibora("--status").stdout)["kind"] == "focus"

            # The history, read while the program runs and writes.
            export = subprocess.run([program, "--export-history", "csv"], env=app.env,
                                    capture_output=True, timeout=30)
            assert export.returncode == 0, export.stderr
            assert export.stdout == ("date,sessions,focus_minutes,categories\r\n"
                                     "2026-12-14,2,50,\"Work, \"\"deep\"\"; Études\"\r\n"
                                     ).encode(), export.stdout

            assert quibora("--reset").returncode == 0
            app.wait_prefs(lambda p: "timerEndTime" not in p)
            assert json.loads(quibora("--status").stdout)["state"] == "ready"

            monitor.terminate()
            heard = monitor.communicate(timeout=10)[0]
            assert "com.quiboralabs.Quibora.Timer" in heard, heard
            assert "SecondsLeft" in heard and "State" in heard, heard

            rc = app.close_window()
            assert rc == 0, f"exit code {rc}: {app.output()}"
            gone = quibora("--toggle")
            assert gone.returncode == 1 and gone.stderr == "Quibora is not running\n", gone
    finally:
        if monitor and monitor.poll() is None:
            monitor.kill()
        os.kill(bus_pid, 15)


if __name__ == "__main__":
    main()
