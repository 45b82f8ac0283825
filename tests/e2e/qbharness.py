"""Runs the real program under Xvfb with a window manager, for end-to-end tests and measurements."""
import atexit
import contextlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
import zoneinfo
from datetime import datetime

BIN_DIR = os.environ.get("QB_BIN_DIR", "")
PREFIX = "qb."

# Every process a test started, ended when the test's interpreter exits, whatever path it took:
# a program left running would load the machine for the tests after it.
_STARTED = []


@atexit.register
def _end_leftovers():
    for p in _STARTED:
        if p.poll() is None:
            p.kill()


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
        _STARTED.append(self.xvfb)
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
        # Openbox owns the screen (and says so on the root window) before it has finished
        # starting; a window mapped in between has its map request read into openbox's own
        # queue during the start, and its main loop then waits for new X traffic before it
        # looks there, which on an idle Xvfb never comes: the window stays unmapped. So wait
        # for the command openbox runs once it is up.
        self._ready_dir = tempfile.mkdtemp(prefix="qb-wm-")
        self._ready = os.path.join(self._ready_dir, "ready")
        self.wm = self._start_wm()
        deadline = time.time() + 20
        starts = 1
        while not os.path.exists(self._ready):
            if time.time() > deadline:
                raise RuntimeError("openbox did not start")
            # Now and then, on a busy machine, openbox cannot open a display that just answered
            # and exits at once; a second start gets in.
            if self.wm.poll() is not None and starts < 5:
                starts += 1
                self.wm = self._start_wm()
            time.sleep(0.05)

    def _start_wm(self):
        wm = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + self._ready],
                              env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _STARTED.append(wm)
        return wm

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self._ready_dir, ignore_errors=True)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=30).stdout.strip()

    def screenshot(self):
        """What the X server shows: a function from (x, y) to (r, g, b), with the screen's
        width and height as its attributes."""
        return read_xwd(subprocess.run(["xwd", "-root", "-silent"], env=self.env,
                                       capture_output=True, check=True).stdout)

    def describe(self, windows):
        """Whether the window manager runs, and each window's map state and frame, for a
        report."""
        if self.wm.poll() is None:
            # Where the window manager stands: idle in its loop, or held up somewhere.
            stack = subprocess.run(["gdb", "-p", str(self.wm.pid), "-batch", "-ex", "bt 12"],
                                   capture_output=True, text=True, timeout=60).stdout
            wm = "running at: " + " | ".join(line for line in stack.splitlines()
                                             if line.startswith("#"))
        else:
            wm = f"ended with {self.wm.returncode}"
        clients = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], env=self.env,
                                 capture_output=True, text=True).stdout.strip()
        parts = [f"window manager {wm}", clients]
        for w in windows:
            info = "".join(subprocess.run(["xwininfo", "-id", w, *extra], env=self.env,
                                          capture_output=True, text=True).stdout
                           for extra in ([], ["-children"]))
            state = [line.strip() for line in info.splitlines()
                     if "Map State" in line or "Parent window id" in line]
            props = subprocess.run(["xprop", "-id", w, "WM_STATE", "_NET_WM_STATE"],
                                   env=self.env, capture_output=True, text=True).stdout
            parts.append(f"{w}: {state} {props.strip()!r}")
        return "; ".join(parts)

    def wm_state(self, window):
        out = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], env=self.env,
                             capture_output=True, text=True).stdout
        return out


def read_xwd(raw):
    """An xwd dump of 32 bits per pixel as a function from (x, y) to (r, g, b), with the image's
    width and height as its attributes."""
    fields = struct.unpack(">25I", raw[:100])
    header_size, bits_per_pixel, bytes_per_line, ncolors = (
        fields[0], fields[11], fields[12], fields[19])
    if bits_per_pixel != 32:
        raise RuntimeError(f"unexpected {bits_per_pixel} bits per pixel")
    data = raw[header_size + 12 * ncolors:]
    lsb_first = fields[7] == 0

    def pixel(x, y):
        at = y * bytes_per_line + 4 * x
        b0, b1, b2, b3 = data[at:at + 4]
        return (b2, b1, b0) if lsb_first else (b1, b2, b3)
    pixel.width, pixel.height = fields[4], fields[5]
    return pixel


def write_png(path, pixel):
    """Writes what read_xwd read as an RGB PNG."""
    rows = b"".join(b"\0" + bytes(c for x in range(pixel.width) for c in pixel(x, y))
                    for y in range(pixel.height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", pixel.width, pixel.height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


class App:
    """The real program with a private data folder and a private (absent) session bus. `program`
    is the command to start; the built one by default."""

    def __init__(self, desktop, prefs=None, extra_env=None, run_as=None, before_start=None,
                 program=None, home=None):
        """run_as: a user id to run the program as (its private folders become that user's);
        before_start: called with the app once its folders and preferences exist; with the home
        of an earlier run (see stop), the program starts again on its data."""
        self.desktop = desktop
        self._again = dict(extra_env=extra_env, run_as=run_as, program=program)
        # This start and those that followed it on the same data (restart).
        self.starts = [self]
        self.home = home or tempfile.mkdtemp(prefix="qb-e2e-")
        self.data_dir = os.path.join(self.home, "data", "Quibora Labs", "Quibora")
        os.makedirs(self.data_dir, exist_ok=True)
        self.prefs_path = os.path.join(self.data_dir, "preferences.json")
        if prefs is not None:
            # No date check over the network (its own tests have a local HTTPS server): a plain
            # HTTP address is refused before any request, so the date is the local clock's. A
            # request still under way at exit leaves the network library's thread behind, which
            # the leak checker reports.
            prefs = dict({"timeServiceHost": "http://127.0.0.1:9"}, **prefs)
            with open(self.prefs_path, "w") as f:
                json.dump({PREFIX + k: v for k, v in prefs.items()}, f)
        env = dict(desktop.env, XDG_DATA_HOME=os.path.join(self.home, "data"), HOME=self.home,
                   XDG_RUNTIME_DIR=self.home, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        env.update(extra_env or {})
        # A start on the data of an earlier one leaves that one's log for the report.
        self.log_path = os.path.join(self.home, "stdout.log")
        number = 1
        while os.path.exists(self.log_path):
            number += 1
            self.log_path = os.path.join(self.home, f"stdout.{number}.log")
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
        _STARTED.append(self.proc)
        self.window = None

    def command_env(self):
        """The program's environment for a command-line call (`quibora --status` and the like),
        without a moved clock: the call needs none, and its bus timeouts are then measured on the
        real clock."""
        return {k: v for k, v in self.env.items()
                if k != "LD_PRELOAD" and not k.startswith("FAKETIME")}

    def wait_window(self, timeout=60, maximised=True):
        """Waits for the window to show and returns how long that took; with `maximised`, also
        (for at most 10 s more) for the maximise that follows the start, so that the places of
        what a test clicks no longer move."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.desktop.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid))
            if out:
                self.window = out.splitlines()[0]
                shown = time.time() - self.started
                settled = time.time() + 10
                while maximised and time.time() < settled and "MAXIMIZED_HORZ" not in \
                        self.desktop.wm_state(self.window):
                    time.sleep(0.02)
                return shown
            if self.proc.poll() is not None:
                raise RuntimeError("program exited early: " + self.output())
            time.sleep(0.02)
        # What there is, for the report: the program's windows, mapped or not, and where its
        # threads are (a start that hangs says where).
        windows = self.desktop.xdotool("search", "--pid", str(self.proc.pid))
        raise RuntimeError(f"no window appeared; windows of the process: {windows!r}; "
                           f"{self.desktop.describe(windows.split())}; "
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

    def wait_prefs(self, predicate, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            p = self.prefs()
            if predicate(p):
                return p
            time.sleep(0.05)
        raise AssertionError("preferences never matched; last: " + json.dumps(self.prefs()))

    def wait_output(self, text, timeout=60):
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

    def wait_ready(self, timeout=60):
        """Waits until the first frame's work is done: the sound library is listed and, in the
        same turn of the event loop, the timer's callbacks are registered, so a key pressed now
        starts a session that will be recorded."""
        return self.wait_output(" sounds from storage", timeout)

    def close_window(self, timeout=15):
        subprocess.run(["wmctrl", "-i", "-c", self.window], env=self.desktop.env, check=True)
        return self.proc.wait(timeout)

    def output(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def rss_kb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def restart(self):
        """Ends this start and starts the program again on its data, desktop and environment;
        returns the new start, which running_app also reports and ends."""
        self.stop(keep_home=True)
        again = App(self.desktop, home=self.home, **self._again)
        again.starts = self.starts
        self.starts.append(again)
        return again

    def stop(self, keep_home=False):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        if not keep_home:
            shutil.rmtree(self.home, ignore_errors=True)


@contextlib.contextmanager
def running_app(prefs=None, extra_env=None, run_as=None, before_start=None, program=None,
                a11y=False):
    """A fresh desktop with the real program on it, as (desktop, app). With a11y, a private
    accessibility bus too, which qba11y.Reader then reads. When the test fails the program's
    output goes to stderr; either way all is cleaned up, restarts of the app (App.restart)
    included. Prints the runner's closing line on success."""
    desktop = Desktop()
    app = None
    bus = None
    try:
        env = dict(extra_env or {})
        if a11y:
            import qba11y
            bus = qba11y.AccessibilityBus(desktop)
            env.update(bus.env)
        app = App(desktop, prefs=prefs, extra_env=env, run_as=run_as,
                  before_start=before_start, program=program)
        yield desktop, app
        print("1 passed, 0 failed")
    except BaseException:
        if app is not None:
            for start in app.starts:
                print(start.output(), file=sys.stderr)
        raise
    finally:
        if app is not None:
            # The latest start first: it may still run on the data the others leave behind.
            for start in reversed(app.starts):
                start.stop()
        if bus is not None:
            bus.close()
        desktop.close()


@contextlib.contextmanager
def ready_on_clock(clock, prefs=None):
    """running_app on a moved clock, past the first frame's work; the clock's file goes when the
    test ends."""
    try:
        with running_app(prefs=prefs, extra_env=clock.env) as (desktop, app):
            app.wait_window()
            app.wait_ready()
            yield desktop, app
    finally:
        clock.close()


FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def fake_clock(start, zone="Europe/Berlin"):
    """Environment that starts the program's wall clock at `start` ("2026-03-10 06:30:00") in
    the given zone and lets it run; the monotonic clock stays real, so timers behave."""
    return {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@" + start,
            "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": zone,
            # The sanitizer build wants its runtime first; the preloaded clock comes before it.
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}


class MovedClock:
    """A clock that the test moves: libfaketime reads an offset from the real time from a file at
    every call. With `monotonic` the monotonic and boot clocks move with the wall clock, so the
    program sees that much time pass (a session ends at once); without it only the wall clock
    steps, as when the user or NTP sets it. `start` ("2026-03-10 23:59:25", local time in `zone`)
    sets the wall clock's first reading; it must not lie in the past when `monotonic` is set,
    since the monotonic clock cannot go below zero."""

    def __init__(self, start=None, zone="Europe/Berlin", monotonic=False):
        self.offset = 0
        if start is not None:
            when = datetime.strptime(start, "%Y-%m-%d %H:%M:%S").replace(
                tzinfo=zoneinfo.ZoneInfo(zone))
            self.offset = round(when.timestamp() - time.time())
        if monotonic and self.offset < 0:
            raise ValueError("a moved monotonic clock cannot start in the past")
        self.file = tempfile.NamedTemporaryFile("w", suffix=".faketime", delete=False).name
        self._write()
        self.env = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME_TIMESTAMP_FILE": self.file,
                    "FAKETIME_NO_CACHE": "1", "TZ": zone,
                    "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
                    ":verify_asan_link_order=0"}
        if not monotonic:
            self.env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"

    def _write(self):
        with open(self.file + ".new", "w") as f:
            f.write("%+d\n" % self.offset)
        os.replace(self.file + ".new", self.file)

    def advance_to(self, when, zone="Europe/Berlin"):
        """Moves the clock on to a local time ("2026-03-10 23:59:35"); never back."""
        moment = datetime.strptime(when, "%Y-%m-%d %H:%M:%S").replace(
            tzinfo=zoneinfo.ZoneInfo(zone)).timestamp()
        self.advance(max(0, moment - (time.time() + self.offset)))

    def advance(self, seconds):
        self.offset += round(seconds)
        self._write()

    def close(self):
        with contextlib.suppress(OSError):
            os.unlink(self.file)
