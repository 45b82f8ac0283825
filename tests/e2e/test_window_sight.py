"""Whether a window can be seen, against the real window system (Xvfb and openbox, no
compositor) and a real private session bus: WindowSight in tests/helpers/sight_probe reports the
window unseen while it is fully covered by another window, on another workspace, minimised, or
while the screen saver (a stand-in on the private bus) says the screen is locked, and seen again
after each.
"""
import os
import queue
import subprocess
import sys
import threading
import time

import qbharness

PROBE = os.path.join(os.environ.get("QB_TEST_BIN_DIR", ""), "sight_probe")


class Probe:
    def __init__(self, desktop, env, *args):
        self.proc = subprocess.Popen([PROBE, *args], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        self.said = []
        threading.Thread(target=self._read, daemon=True).start()
        self.expect("ready", timeout=60)

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))

    def expect(self, wanted, timeout=20):
        deadline = time.time() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.time()))
            except queue.Empty:
                raise AssertionError(f"waited for {wanted!r}; the probe said {self.said!r}")
            self.said.append(line)
            if line == wanted:
                return

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def main():
    desktop = qbharness.Desktop()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                            "--nopidfile"], stdout=subprocess.PIPE, text=True)
    probe = cover = None
    try:
        address = bus.stdout.readline().strip()
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", DBUS_SESSION_BUS_ADDRESS=address)
        probe = Probe(desktop, env)
        probe.expect("seen 1")
        window = desktop.xdotool("search", "--sync", "--onlyvisible", "--name", "sight probe")
        window = window.splitlines()[0]

        # Fully covered by another window: the X server reports it (no compositor here).
        cover = Probe(desktop, env, "cover")
        probe.expect("seen 0")
        cover.close()
        cover = None
        probe.expect("seen 1")

        # On another workspace.
        desktop.xdotool("set_desktop", "1")
        probe.expect("seen 0")
        desktop.xdotool("set_desktop", "0")
        probe.expect("seen 1")

        # Minimised.
        desktop.xdotool("windowminimize", window)
        probe.expect("seen 0")
        desktop.xdotool("windowactivate", window)
        probe.expect("seen 1")

        # The screen saver turns on and off.
        probe.send("lock")
        probe.expect("seen 0")
        probe.send("unlock")
        probe.expect("seen 1")
        print("1 passed, 0 failed")
    except Exception as error:  # noqa: BLE001 - report, then fail
        print("FAIL", error, file=sys.stderr)
        sys.exit(1)
    finally:
        for p in (cover, probe):
            if p is not None:
                p.close()
        bus.kill()
        bus.wait()
        desktop.close()


if __name__ == "__main__":
    main()
