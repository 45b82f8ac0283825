"""Time away from a running focus session, on the real program with a stand-in for the desktop's
idle time on a private session bus (desktop_standins.py --idle: GNOME's idle monitor and the
screen saver's GetSessionIdleTime), the minutes passing on a moved clock:

  mutter    the settings sheet shows the rows; away for 10 minutes, the idle monitor's watch
            tells the return at once, the question opens on the window and Discard (a real
            click) leaves 15 of the session's 25 minutes in the history, its export and the
            statistics
  saver     the screen saver's idle time, asked once a minute; the window minimised, the
            question comes as a notification whose "Pause now" pauses the session with the time
            it had when the user left
  when_back after a break, the focus session waits for the first input ("Start Focus When I'm
            Back", switched on by a screen reader's action) and starts at it
  x11       the X server's screen-saver extension, the fallback where the bus has no idle time,
            under Xvfb: its idle time grows while nothing happens and a real key press and a
            real pointer move from xdotool bring it back to nothing
"""
import json
import os
import subprocess
import sys
import time

import qba11y
import qbharness
from qbdesktop import Bus, StandIns, wait

PROBE = os.path.join(os.environ.get("QB_TEST_BIN_DIR", ""), "idle_probe")
MUTTER_PATH = "/org/gnome/Mutter/IdleMonitor/Core"
MINUTE = 60_000


class Away:
    """The program on a moved clock, with the stand-ins on its private session bus (the one the
    accessibility bus is found on)."""

    def __init__(self, mode, prefs=None):
        self.mode = mode
        self.standins = None
        self.clock = qbharness.MovedClock(monotonic=True)
        seed = {"isFirstLaunch": False, "locale": "en", "awayAfterMinutes": 5}
        seed.update(prefs or {})
        self.running = qbharness.running_app(prefs=seed, a11y=True, extra_env=self.clock.env,
                                             before_start=self._serve)

    def _serve(self, app):
        address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        self.standins = StandIns(address, "--no-watcher", self.mode)
        self.bus = Bus(address)

    def control(self, method, signature=None, args=None):
        self.bus.call("org.freedesktop.Notifications", MUTTER_PATH, "org.example.StandIn",
                      method, signature, args)

    def idle_for(self, minutes):
        self.control("SetIdle", "(t)", (minutes * MINUTE,))

    def asked(self, method):
        return len(self.standins.calls(method))

    def close(self):
        if self.standins is not None:
            self.standins.close()
        self.clock.close()


def history(app):
    days = json.loads(app.prefs().get("focusHistory", "{}"))
    return [(d["pomodoros"], d["focusTimeMs"]) for d in days.values()]


def command(app, *args):
    program = app.proc.args[-1]
    return subprocess.run([program, *args], env=app.command_env(), capture_output=True,
                          text=True, timeout=30)


def mutter():
    away = Away("--idle")
    try:
        with away.running as (desktop, app):
            app.wait_window()
            app.wait_ready()
            reader = qba11y.Reader()
            reader.press(reader.find("Settings", role="push button"))
            back = reader.find("Start Focus When I’m Back")
            assert not reader.is_checked(back)
            reader.find("Away After, 5 min")
            assert not reader.unnamed_controls(), reader.unnamed_controls()
            app.key("Escape")
            assert reader.absent("Away After, 5 min"), "the sheet stayed open"

            app.key("space")
            app.wait_prefs(lambda p: "timerEndTime" in p)
            away.idle_for(10)
            away.clock.advance(600)
            # Known away: the program waits for the idle monitor's word of the next input.
            wait("the watch for the return", lambda: away.asked("AddUserActiveWatch"))
            away.control("Input")
            reader.find("Away for 10 minutes")
            qba11y.click(desktop, reader.centre(reader.find("Discard", role="push button")))
            assert reader.absent("Away for 10 minutes"), "the question stayed open"
            away.clock.advance(15 * 60)
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True and "focusHistory" in p)
            assert history(app) == [(1, 15 * MINUTE)], history(app)
            export = command(app, "--export-history", "csv")
            assert export.stdout.splitlines()[1].split(",")[1:3] == ["1", "15"], export.stdout
            # The statistics: one session today, of the 15 minutes really spent.
            qba11y.click(desktop, reader.centre(
                reader.find_all(lambda n: n.name == "1 day streak")[0]))
            focus = sorted(n.description for n in reader.find_all(
                lambda n: n.name == "Focus Time") if n.description)
            assert focus == ["15m all time", "15m today"], focus
            app.key("Escape")
            assert app.close_window() == 0, app.output()
    finally:
        away.close()


def saver():
    away = Away("--idle=saver")
    try:
        with away.running as (desktop, app):
            app.wait_window()
            app.wait_ready()
            desktop.xdotool("windowminimize", "--sync", app.window)
            assert command(app, "--toggle").returncode == 0
            app.wait_prefs(lambda p: "timerEndTime" in p)
            # Three minutes of work, twelve away: each answer comes from a minute's ask.
            for idle, step in ((0, 3), (12, 12)):
                asked = away.asked("GetSessionIdleTime")
                away.idle_for(idle)
                away.clock.advance(step * 60)
                wait("a minute's ask", lambda: away.asked("GetSessionIdleTime") > asked)
            assert away.asked("AddUserActiveWatch") == 0
            away.control("Input")
            away.clock.advance(60)
            notice = wait("the question's notification", lambda: [
                n for n in away.standins.calls("Notify") if n["title"] == "Away for 13 minutes"])
            notice = notice[0]
            assert notice["actions"][1::2] == ["Keep", "Keep", "Discard", "Pause Now"], notice
            away.bus.call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                          "org.example.StandIn", "InvokeAction", "(us)", (notice["id"], "third"))
            paused = app.wait_prefs(lambda p: "timerEndTime" not in p)
            # The stand-in's idle time stands still while a few real seconds pass.
            assert 22 * 60 - 10 <= paused["timerRemainingSeconds"] <= 22 * 60, paused
            assert "focusHistory" not in paused, paused
            assert app.close_window() == 0, app.output()
    finally:
        away.close()


def when_back():
    away = Away("--idle", {"timerTotalSeconds": 300, "timerRemainingSeconds": 300,
                           "timerIsBreak": True})
    try:
        with away.running as (desktop, app):
            app.wait_window()
            app.wait_ready()
            reader = qba11y.Reader()
            reader.press(reader.find("Settings", role="push button"))
            reader.press(reader.find("Start Focus When I’m Back"))
            app.wait_prefs(lambda p: p.get("Study_startFocusWhenBack") is True)
            assert reader.is_checked(reader.find("Start Focus When I’m Back"))
            app.key("Escape")
            assert reader.absent("Away After, 5 min"), "the sheet stayed open"
            assert command(app, "--toggle").returncode == 0
            app.wait_prefs(lambda p: "timerEndTime" in p)
            away.clock.advance(300)
            app.wait_prefs(lambda p: p.get("timerIsBreak") is False)
            wait("the watch for the first input", lambda: away.asked("AddUserActiveWatch"))
            time.sleep(0.5)
            assert "timerEndTime" not in app.prefs(), "focus started before the user was back"
            away.control("Input")
            started = app.wait_prefs(lambda p: "timerEndTime" in p)
            assert started["timerIsBreak"] is False and started["timerTotalSeconds"] == 1500
            assert app.close_window() == 0, app.output()
    finally:
        away.close()


def x11():
    desktop = qbharness.Desktop()
    probe = None
    try:
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        probe = subprocess.Popen([PROBE], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 text=True)
        assert probe.stdout.readline().strip() == "way x11"

        def idle():
            probe.stdin.write("idle\n")
            probe.stdin.flush()
            word, ms = probe.stdout.readline().split()
            assert word == "idle"
            return int(ms)

        for event in (["key", "shift"], ["mousemove", "200", "300"]):
            time.sleep(1.2)
            before = idle()
            assert before >= 1000, before
            desktop.xdotool(*event)
            after = idle()
            assert after < before and after < 500, (event, before, after)
        print("1 passed, 0 failed")
    finally:
        if probe is not None:
            probe.stdin.close()
            probe.wait(10)
        desktop.close()


CASES = {"mutter": mutter, "saver": saver, "when_back": when_back, "x11": x11}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
    else:
        for name in sys.argv[1:] or CASES:
            CASES[name]()
