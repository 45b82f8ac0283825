"""The desktop silenced while focusing, on the real program: GNOME's notification setting in a
settings file of the test's own (GLib's keyfile back end, which the gsettings program reads and
writes), and a notification server with Inhibit on a private bus. Timer commands come from the
command line (--toggle, --reset), as another program sends them. Every case checks that no
path leaves the desktop silenced: pause, the end, reset, quit, SIGTERM, kill -9 and the next
start, a user's own choice during focus, and the default, which touches nothing."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import qbharness
from qbdesktop import StandIns, private_bus, wait

SCHEMA, KEY = "org.gnome.desktop.notifications", "show-banners"


class Settings:
    """GNOME's notification setting in a private settings file."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="qb-gsettings-")
        self.env = dict(GSETTINGS_BACKEND="keyfile", XDG_CONFIG_HOME=self.home)

    def _run(self, *args):
        return subprocess.run(["gsettings", *args], env=dict(os.environ, **self.env),
                              capture_output=True, text=True, check=True).stdout.strip()

    def banners(self):
        return self._run("get", SCHEMA, KEY)

    def set_banners(self, on):
        self._run("set", SCHEMA, KEY, "true" if on else "false")

    def wait_banners(self, value):
        wait(f"banners {value}", lambda: self.banners() == value, last=self.banners)

    def written(self):
        path = os.path.join(self.home, "glib-2.0", "settings", "keyfile")
        if not os.path.exists(path):
            return ""
        with open(path) as f:
            return f.read()

    def close(self):
        shutil.rmtree(self.home, ignore_errors=True)


def started(extra_env, option=True, clock=None):
    address, bus_pid = private_bus()
    prefs = {"isFirstLaunch": False}
    if option:
        prefs["silenceWhileFocusing"] = True
    env = dict(extra_env, DBUS_SESSION_BUS_ADDRESS=address, **(clock.env if clock else {}))
    return address, bus_pid, qbharness.running_app(prefs=prefs, extra_env=env)


def command(app, *args):
    done = subprocess.run([app.proc.args[-1], *args], env=app.command_env(),
                          capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, done


def gnome():
    settings = Settings()
    address, bus_pid, running = started(dict(settings.env, XDG_CURRENT_DESKTOP="ubuntu:GNOME"))
    try:
        with running as (desktop, app):
            app.wait_window()
            app.wait_ready()
            assert settings.banners() == "true"
            command(app, "--toggle")
            settings.wait_banners("false")
            app.wait_prefs(lambda p: p.get("quietLeftOn") is True)
            command(app, "--toggle")  # pause
            settings.wait_banners("true")
            app.wait_prefs(lambda p: "quietLeftOn" not in p)
            command(app, "--toggle")
            settings.wait_banners("false")
            command(app, "--reset")
            settings.wait_banners("true")

            # The user switches the banners on during focus: theirs, not touched at the pause.
            command(app, "--toggle")
            settings.wait_banners("false")
            settings.set_banners(True)
            command(app, "--toggle")
            app.wait_prefs(lambda p: "quietLeftOn" not in p)
            assert settings.banners() == "true"

            # A user who silenced the desktop before focus keeps it silenced after it.
            settings.set_banners(False)
            command(app, "--toggle")
            app.wait_prefs(lambda p: "timerEndTime" in p)
            command(app, "--toggle")
            app.wait_prefs(lambda p: "timerEndTime" not in p)
            assert settings.banners() == "false"
            assert "quietLeftOn" not in app.prefs()
            settings.set_banners(True)

            # Killed while silenced: the desktop stays silenced until the next start, which
            # gives it back before anything else.
            command(app, "--toggle")
            settings.wait_banners("false")
            app.wait_prefs(lambda p: p.get("quietLeftOn") is True)
            app = app.restart()
            assert settings.banners() == "false"
            app.wait_window()
            settings.wait_banners("true")
            app.wait_prefs(lambda p: "quietLeftOn" not in p)

            # Quit while silenced: given back before the program is gone.
            command(app, "--toggle")
            settings.wait_banners("false")
            rc = app.close_window()
            assert rc == 0, f"exit code {rc}"
            assert settings.banners() == "true"
            assert "quietLeftOn" not in app.prefs()

            # Asked to end (a logout, a service manager): the same.
            app = app.restart()
            app.wait_window()
            app.wait_ready()
            command(app, "--toggle")
            settings.wait_banners("false")
            app.proc.send_signal(signal.SIGTERM)
            assert app.proc.wait(30) == 0
            assert settings.banners() == "true"
            assert "quietLeftOn" not in app.prefs()
    finally:
        os.kill(bus_pid, 15)
        settings.close()


def inhibit():
    address, bus_pid, running = started({"XDG_CURRENT_DESKTOP": "KDE"})
    standins = StandIns(address, "--no-watcher", "--inhibit")
    try:
        with running as (desktop, app):
            app.wait_window()
            app.wait_ready()
            command(app, "--toggle")
            first = wait("Inhibit", lambda: standins.calls("Inhibit"))[0]
            assert first["app"] == os.environ["QB_APP_ID"], first
            command(app, "--toggle")
            released = wait("UnInhibit", lambda: standins.calls("UnInhibit"))
            assert [c["cookie"] for c in released] == [first["cookie"]], released
            command(app, "--toggle")
            wait("a second Inhibit", lambda: len(standins.calls("Inhibit")) == 2)
            second = standins.calls("Inhibit")[1]
            rc = app.close_window()
            assert rc == 0, f"exit code {rc}"
            cookies = [c["cookie"] for c in standins.calls("UnInhibit")]
            assert cookies == [first["cookie"], second["cookie"]], cookies
    finally:
        standins.close()
        os.kill(bus_pid, 15)


def end():
    """A focus session that runs to its end (on a moved clock) gives the banners back, and its
    notice is critical, which a desktop that holds back the others still shows."""
    settings = Settings()
    clock = qbharness.MovedClock(monotonic=True)
    address, bus_pid, running = started(dict(settings.env, XDG_CURRENT_DESKTOP="GNOME"),
                                        clock=clock)
    standins = StandIns(address, "--no-watcher")
    try:
        with running as (desktop, app):
            app.wait_window()
            app.wait_ready()
            command(app, "--toggle")
            settings.wait_banners("false")
            # Nobody looks at a minimised window: the end is announced.
            desktop.xdotool("windowminimize", "--sync", app.window)
            # The end comes three real seconds later, so that a busy program has read the
            # minimise from the X server by then; at once, the end could be handled first.
            end = app.wait_prefs(lambda p: "timerEndTime" in p)["timerEndTime"] / 1000
            clock.advance(end - 3 - (time.time() + clock.offset))
            app.wait_prefs(lambda p: p.get("timerIsBreak") is True)
            settings.wait_banners("true")
            app.wait_prefs(lambda p: "quietLeftOn" not in p)
            notice = wait("the end's notice", lambda: standins.calls("Notify"))[0]
            assert notice["hints"].get("urgency") == "2", notice
    finally:
        standins.close()
        os.kill(bus_pid, 15)
        settings.close()
        clock.close()


def default():
    """The option off: focus runs and pauses, and the desktop is asked nothing."""
    settings = Settings()
    env = dict(settings.env, XDG_CURRENT_DESKTOP="GNOME")
    address, bus_pid, running = started(env, option=False)
    standins = StandIns(address, "--no-watcher", "--inhibit")
    try:
        with running as (desktop, app):
            app.wait_window()
            app.wait_ready()
            command(app, "--toggle")
            app.wait_prefs(lambda p: "timerEndTime" in p)
            command(app, "--toggle")
            app.wait_prefs(lambda p: "timerEndTime" not in p)
            assert app.close_window() == 0
            # The notification setting was never written (the file is made by a first write).
            assert not settings.written(), settings.written()
            assert standins.calls("Inhibit") == []
    finally:
        standins.close()
        os.kill(bus_pid, 15)
        settings.close()


CASES = {"gnome": gnome, "end": end, "inhibit": inhibit, "default": default}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
    else:
        for name in sys.argv[1:] or CASES:
            CASES[name]()
