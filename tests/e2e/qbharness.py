"""Runs the real program under Xvfb with a window manager, for end-to-end tests and measurements."""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

BIN_DIR = os.environ.get("QB_BIN_DIR", "")
PREFIX = "qb."


class Desktop:
    """An X server (optionally with two screens joined by Xinerama) and openbox."""

    def __init__(self, screens=("1280x800x24",)):
        # Xvfb picks a free display itself and reports it, so parallel tests never collide.
        read_fd, write_fd = os.pipe()
        args = ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp"]
        if len(screens) > 1:
            args.append("+xinerama")
        for i, s in enumerate(screens):
            args += ["-screen", str(i), s]
        self.xvfb = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        deadline = time.time() + 10
        while subprocess.call(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL) != 0:
            if time.time() > deadline:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.05)
        self.wm = self._start_wm()
        # Windows mapped before the window manager owns the screen may never be managed.
        deadline = time.time() + 20
        starts = 1
        while "window id" not in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                capture_output=True, text=True).stdout:
            if time.time() > deadline:
                raise RuntimeError("openbox did not start")
            # Now and then, on a busy machine, openbox cannot open a display that just answered
            # and exits at once; a second start gets in.
            if self.wm.poll() is not None and starts < 5:
                starts += 1
                self.wm = self._start_wm()
            time.sleep(0.05)

    def _start_wm(self):
        return subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=30).stdout.strip()

    def wm_state(self, window):
        out = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], env=self.env,
                             capture_output=True, text=True).stdout
        return out


class App:
    """The real program with a private data folder and a private (absent) session bus. `program`
    is the command to start; the built one by default."""

    def __init__(self, desktop, prefs=None, extra_env=None, run_as=None, before_start=None,
                 program=None, home=None):
        """run_as: a user id to run the program as (its private folders become that user's);
        before_start: called with the app once its folders and preferences exist; with the home
        of an earlier run (see stop), the program starts again on its data."""
        self.desktop = desktop
        self.home = home or tempfile.mkdtemp(prefix="qb-e2e-")
        self.data_dir = os.path.join(self.home, "data", "Quibora Labs", "Quibora")
        os.makedirs(self.data_dir, exist_ok=True)
        self.prefs_path = os.path.join(self.data_dir, "preferences.json")
        if prefs is not None:
            with open(self.prefs_path, "w") as f:
                json.dump({PREFIX + k: v for k, v in prefs.items()}, f)
        env = dict(desktop.env, XDG_DATA_HOME=os.path.join(self.home, "data"), HOME=self.home,
                   XDG_RUNTIME_DIR=self.home, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        env.update(extra_env or {})
        self.log_path = os.path.join(self.home, "stdout.log")
        self.log = open(self.log_path, "w")
        command = [program or os.path.join(BIN_DIR, "quibora")]
        if run_as is not None:
            for root, dirs, files in os.walk(self.home):
                for name in dirs + files:
                    os.chown(os.path.join(root, name), run_as, run_as)
            os.chown(self.home, run_as, run_as)
            command = ["setpriv", f"--reuid={run_as}", f"--regid={run_as}", "--clear-groups",
                       *command]
        if before_start is not None:
            before_start(self)
        self.started = time.time()
        self.env = env
        self.proc = subprocess.Popen(command, env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)
        self.window = None

    def wait_window(self, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.desktop.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid))
            if out:
                self.window = out.splitlines()[0]
                return time.time() - self.started
            if self.proc.poll() is not None:
                raise RuntimeError("program exited early: " + self.output())
            time.sleep(0.02)
        # What there is, for the report: the program's windows, mapped or not, and where its
        # threads are (a start that hangs says where).
        windows = self.desktop.xdotool("search", "--pid", str(self.proc.pid))
        raise RuntimeError(f"no window appeared; windows of the process: {windows!r}; "
                           f"output: {self.output()}\nthreads:\n{self.stacks()}")

    def stacks(self):
        try:
            return subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex",
                                   "thread apply all bt 25"], capture_output=True, text=True,
                                  timeout=120).stdout
        except (OSError, subprocess.TimeoutExpired) as e:
            return f"(no stacks: {e})"

    def key(self, *keys):
        self.desktop.xdotool("windowactivate", "--sync", self.window)
        self.desktop.xdotool("key", "--window", self.window, *keys)

    def prefs(self):
        try:
            with open(self.prefs_path) as f:
                doc = json.load(f)
        except (OSError, json.JSONDecodeError):
            return {}
        return {k[len(PREFIX):]: v for k, v in doc.items() if k.startswith(PREFIX)}

    def wait_prefs(self, predicate, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            p = self.prefs()
            if predicate(p):
                return p
            time.sleep(0.05)
        raise AssertionError("preferences never matched; last: " + json.dumps(self.prefs()))

    def wait_output(self, text, timeout=30):
        """Waits until the program's log holds the text; returns the log."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.output()
            if text in out:
                return out
            if self.proc.poll() is not None:
                raise RuntimeError("program exited early: " + out)
            time.sleep(0.05)
        raise AssertionError(f"never logged {text!r}; log: " + self.output())

    def close_window(self, timeout=15):
        subprocess.run(["wmctrl", "-i", "-c", self.window], env=self.desktop.env, check=True)
        return self.proc.wait(timeout)

    def output(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def rss_kb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self, keep_home=False):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        if not keep_home:
            shutil.rmtree(self.home, ignore_errors=True)


@contextlib.contextmanager
def running_app(prefs=None, extra_env=None, run_as=None, before_start=None, program=None):
    """A fresh desktop with the real program on it, as (desktop, app). When the test fails the
    program's output goes to stderr; either way both are cleaned up. Prints the runner's closing
    line on success."""
    desktop = Desktop()
    app = None
    try:
        app = App(desktop, prefs=prefs, extra_env=extra_env, run_as=run_as,
                  before_start=before_start, program=program)
        yield desktop, app
        print("1 passed, 0 failed")
    except BaseException:
        if app is not None:
            print(app.output(), file=sys.stderr)
        raise
    finally:
        if app is not None:
            app.stop()
        desktop.close()


FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def fake_clock(start, zone="Europe/Berlin"):
    """Environment that starts the program's wall clock at `start` ("2026-03-10 06:30:00") in
    the given zone and lets it run; the monotonic clock stays real, so timers behave."""
    return {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@" + start,
            "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": zone,
            # The sanitizer build wants its runtime first; the preloaded clock comes before it.
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
