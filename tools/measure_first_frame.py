"""The first frame on X11 and natively on Wayland, in one run: the real program's start-up trace
(QB_STARTUP_TRACE) under Xvfb with openbox and under each headless Wayland compositor of
tests/e2e/qbwayland.py that is installed (weston, sway, mutter), --runs starts each with a data
folder of its own. Prints the median milliseconds from the process's start to "first frame
painted" per window system, with the fastest and slowest start; compare them on a quiet machine.

    python3 tools/measure_first_frame.py [--bin build/release/bin] [--runs 5]
"""
import argparse
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import qbharness  # noqa: E402
import qbwayland  # noqa: E402

FIRST_FRAME = re.compile(r"startup: +([0-9.]+) ms .*first frame painted")


class Surface:
    def __init__(self, env):
        self.env = env


def first_frame_ms(surface, extra_env):
    app = qbharness.App(surface, prefs={"isFirstLaunch": False},
                        extra_env=dict(extra_env, QB_STARTUP_TRACE="1"))
    try:
        deadline = time.time() + 60
        while time.time() < deadline:
            found = FIRST_FRAME.search(app.output())
            if found:
                return float(found.group(1))
            if app.proc.poll() is not None:
                break
            time.sleep(0.05)
        raise RuntimeError("no first frame: " + app.output()[-2000:])
    finally:
        app.stop()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(here, "..", "build", "release", "bin"))
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    qbharness.BIN_DIR = os.path.abspath(args.bin)
    print(f"load average before: {os.getloadavg()[0]:.2f}")
    results = {}
    desktop = qbharness.Desktop()
    try:
        results["X11 (Xvfb, openbox)"] = [first_frame_ms(desktop, {}) for _ in range(args.runs)]
    finally:
        desktop.close()
    bus = None
    for name in ("weston", "sway", "mutter"):
        try:
            if name == "mutter":
                from qbdesktop import private_bus
                bus = private_bus()
                comp = qbwayland.Mutter(bus[0])
            else:
                comp = qbwayland.Weston() if name == "weston" else qbwayland.Sway()
        except qbwayland.Missing as missing:
            print(f"{name}: skipped ({missing} is not installed)")
            continue
        try:
            env = {k: v for k, v in comp.env.items() if k not in ("WAYLAND_DEBUG",
                                                                  "QT_LOGGING_RULES")}
            results[f"Wayland ({name})"] = [first_frame_ms(Surface(env), env)
                                            for _ in range(args.runs)]
        finally:
            comp.close()
            if bus is not None:
                os.kill(bus[1], 15)
                bus = None
    print(f"{'window system':<24} {'first frame, median ms':>24} {'min':>8} {'max':>8}")
    for name, values in results.items():
        print(f"{name:<24} {statistics.median(values):>24.0f} {min(values):>8.0f} "
              f"{max(values):>8.0f}")
    print(f"load average after: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
