"""Displays and full-screen mode under Xvfb and openbox: the real timer screen in the real
window, with the Qt window manager and display enumerator (tests/helpers/screen_probe), shows
the monitor button with two displays, lists both in the chooser and moves the window to the
chosen one; displays plugged in or out while it runs show or hide the button; F enters and
leaves full-screen mode with the keys still reaching the screen.

Two monitors are two RandR monitors on one X screen (the way a desktop with two heads looks to
programs); Xvfb's own two-screen Xinerama mode puts both heads at the origin, which Qt reports as
a single screen.
"""
import os
import queue
import subprocess
import sys
import threading
import time

import qbharness

PROBE = os.path.join(os.environ.get("QB_TEST_BIN_DIR", ""), "screen_probe")
LEFT = ("LEFT", "1280/338x800/211+0+0", "screen")
RIGHT = ("RIGHT", "1024/270x768/203+1280+0", "none")


def xrandr(desktop, *args):
    subprocess.run(["xrandr", *args], env=desktop.env, check=True, capture_output=True)


def set_monitor(desktop, monitor):
    xrandr(desktop, "--setmonitor", *monitor)


class Probe:
    def __init__(self, desktop):
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        self.proc = subprocess.Popen([PROBE], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()
        self.expect("ready", timeout=60)

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))

    def line(self, timeout=20):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the probe said nothing; so far: %r" % self.seen)
        self.seen.append(line)
        return line

    def expect(self, prefix, timeout=20):
        deadline = time.time() + timeout
        while True:
            line = self.line(max(0.1, deadline - time.time()))
            if line.startswith(prefix):
                return line

    def ask(self, command, until=None):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        first = self.line()
        if until is None:
            return [first]
        out = [first]
        while not out[-1].startswith(until) and not out[-1].startswith("no "):
            out.append(self.line())
        return out

    def wait_state(self, wanted, timeout=10):
        deadline = time.time() + timeout
        while True:
            state = self.ask("state")[0]
            if state.startswith(wanted) or time.time() > deadline:
                return state
            time.sleep(0.1)

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
                self.proc.wait(10)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()


def test_chooser_lists_both_displays_and_moves_the_window(desktop):
    set_monitor(desktop, LEFT)
    set_monitor(desktop, RIGHT)
    probe = Probe(desktop)
    try:
        assert probe.ask("state") == ["displays 2 button shown fullscreen 0"], probe.seen
        rows = probe.ask("chooser", until="end")
        assert rows == ["title Select Display", "row Primary Display|1280 × 800",
                        "row Display 2|1024 × 768", "end"], rows
        moved = probe.ask("choose 1")[0]
        assert moved == "window 1280,0 1024x768 maximized 1 screen RIGHT fullscreen 0", moved
    finally:
        probe.close()


def test_plugging_a_display_in_and_out_shows_and_hides_the_button(desktop):
    probe = Probe(desktop)
    try:
        assert probe.ask("state") == ["displays 1 button hidden fullscreen 0"], probe.seen
        set_monitor(desktop, LEFT)
        set_monitor(desktop, RIGHT)
        state = probe.wait_state("displays 2")
        assert state == "displays 2 button shown fullscreen 0", state
        xrandr(desktop, "--delmonitor", "RIGHT")
        state = probe.wait_state("displays 1")
        assert state == "displays 1 button hidden fullscreen 0", state
    finally:
        probe.close()


def test_f_twice_returns_to_a_maximised_window_that_still_takes_keys(desktop):
    probe = Probe(desktop)
    try:
        window = desktop.xdotool("search", "--onlyvisible", "--pid", str(probe.proc.pid))
        window = window.splitlines()[0]

        def key(name):
            desktop.xdotool("key", "--window", window, name)

        def settled(wanted, timeout=15):
            # The window manager's round trips take longer on a loaded machine: ask again (the
            # probe waits a second before each answer) until the state comes or time runs out.
            deadline = time.time() + timeout
            state = probe.ask("window")[0]
            while not wanted(state) and time.time() < deadline:
                state = probe.ask("window")[0]
            return state

        key("f")
        state = settled(lambda s: s.startswith(
            "window fullscreen 1 maximized 0 active 1 focus qb::TimerScreen"))
        assert state.startswith("window fullscreen 1 maximized 0 active 1 focus qb::TimerScreen"), state
        key("f")
        wanted = "window fullscreen 0 maximized 1 active 1 focus qb::TimerScreen running 0"
        state = settled(lambda s: s == wanted)
        assert state == wanted, state
        key("space")
        state = settled(lambda s: s.endswith("running 1"))
        assert state.endswith("running 1"), state
    finally:
        probe.close()


def main():
    tests = [test_chooser_lists_both_displays_and_moves_the_window,
             test_plugging_a_display_in_and_out_shows_and_hides_the_button,
             test_f_twice_returns_to_a_maximised_window_that_still_takes_keys]
    failed = 0
    for test in tests:
        # One X screen wide enough for both monitors.
        desktop = qbharness.Desktop(screens=("2304x800x24",))
        try:
            test(desktop)
            print("PASS", test.__name__)
        except Exception as error:  # noqa: BLE001 - report every test, then fail
            failed += 1
            print("FAIL", test.__name__, error, file=sys.stderr)
        finally:
            desktop.close()
    print(f"{len(tests) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
