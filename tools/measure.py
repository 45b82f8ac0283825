#!/usr/bin/env python3
"""Measures the real program under Xvfb side by side with a peer focus timer (gnome-pomodoro).

Prints, for each program: time from launch to the first visible window, resident memory after
start, and CPU share of one core while stopped and while a session runs. Figures, not a test.

    python3 tools/measure.py [--bin build/release/bin] [--runs 5] [--cpu-seconds 20]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import qbharness  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def wait_visible(desktop, pid, started, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if desktop.xdotool("search", "--onlyvisible", "--pid", str(pid)):
            return time.time() - started
        time.sleep(0.005)
    raise RuntimeError("no visible window")


def cpu_share(pid, seconds):
    t0, c0 = time.time(), cpu_ticks(pid)
    time.sleep(seconds)
    return 100.0 * (cpu_ticks(pid) - c0) / TICK / (time.time() - t0)


class Program:
    def __init__(self, name, argv, start_session, bus, cpu=None):
        self.name, self.argv, self.start_session, self.bus = name, argv, start_session, bus
        # CPU is measured once per program kind: with a session bus, since the peer starts its
        # session through it.
        self.cpu = bus if cpu is None else cpu

    def launch(self, desktop, home):
        env = dict(desktop.env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home,
                   QT_QPA_PLATFORM="xcb", GSETTINGS_BACKEND="memory")
        argv = self.argv
        if self.bus:
            argv = ["dbus-run-session", "--"] + argv
        else:
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent"
        started = time.time()
        proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        return proc, started, env


def main_pid(proc, name):
    # Under dbus-run-session the program is a child of the launcher.
    if os.path.basename(proc.args[0]) != "dbus-run-session":
        return proc.pid
    deadline = time.time() + 10
    while time.time() < deadline:
        out = subprocess.run(["pgrep", "-P", str(proc.pid), "-f", name], capture_output=True,
                             text=True).stdout.split()
        if out:
            return int(out[0])
        time.sleep(0.01)
    raise RuntimeError("program did not start under dbus-run-session")


def measure(program, runs, cpu_seconds, desktop):
    firsts, rsss = [], []
    stopped_cpu = running_cpu = running_rss = None
    for i in range(runs):
        home = tempfile.mkdtemp(prefix="qb-measure-")
        proc, started, env = program.launch(desktop, home)
        try:
            pid = main_pid(proc, os.path.basename(program.argv[0]))
            firsts.append(wait_visible(desktop, pid, started))
            time.sleep(3)
            rsss.append(rss_kb(pid) / 1024)
            if i == 0 and cpu_seconds:
                stopped_cpu = cpu_share(pid, cpu_seconds)
                program.start_session(desktop, pid, env)
                time.sleep(1)
                running_cpu = cpu_share(pid, cpu_seconds)
                running_rss = rss_kb(pid) / 1024
        finally:
            subprocess.run(["pkill", "-TERM", "-P", str(proc.pid)], stderr=subprocess.DEVNULL)
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
            shutil.rmtree(home, ignore_errors=True)
    return statistics.median(firsts), statistics.median(rsss), stopped_cpu, running_cpu, running_rss


def quibora_start(desktop, pid, env):
    win = desktop.xdotool("search", "--onlyvisible", "--pid", str(pid)).splitlines()[0]
    desktop.xdotool("windowactivate", "--sync", win)
    desktop.xdotool("key", "--window", win, "space")


def pomodoro_start(desktop, pid, env):
    subprocess.run(["gnome-pomodoro", "--start"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=20)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                  "release", "bin"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cpu-seconds", type=float, default=20)
    ap.add_argument("--screen", default="1280x800x24")
    ap.add_argument("--floor", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                    "debug", "tools", "empty_window"),
                    help="the empty Qt window program (built with the tools), for the toolkit's "
                         "own cost")
    args = ap.parse_args()

    quibora = os.path.abspath(os.path.join(args.bin, "quibora"))
    programs = [
        Program("quibora", [quibora], quibora_start, bus=False),
        Program("quibora (session bus)", [quibora], quibora_start, bus=True),
    ]
    if os.path.exists(args.floor):
        floor = os.path.abspath(args.floor)
        programs += [
            Program("empty Qt window", [floor], lambda *a: None, bus=False),
            # One small shape turning at 60 frames a second: the toolkit's cost of an animation.
            Program("empty Qt window, animating", [floor, "--animate"], lambda *a: None,
                    bus=False, cpu=True),
        ]
    if shutil.which("gnome-pomodoro"):
        programs += [
            Program("gnome-pomodoro", ["gnome-pomodoro"], pomodoro_start, bus=False),
            Program("gnome-pomodoro (session bus)", ["gnome-pomodoro"], pomodoro_start, bus=True),
        ]
    else:
        print("gnome-pomodoro is not installed (apt-get install gnome-shell-pomodoro); "
              "measuring quibora alone")

    desktop = qbharness.Desktop(screens=(args.screen,))
    try:
        print(f"{'program':32} {'first frame':>12} {'RSS':>9} {'CPU stopped':>12} "
              f"{'CPU running':>12} {'RSS running':>12}")
        for p in programs:
            first, rss, stopped, running, rss_running = measure(
                p, args.runs, args.cpu_seconds if p.cpu else 0, desktop)
            fmt = lambda v: "-" if v is None else f"{v:.2f} %"
            mb = "-" if rss_running is None else f"{rss_running:.1f} MB"
            print(f"{p.name:32} {first * 1000:9.0f} ms {rss:6.1f} MB {fmt(stopped):>12} "
                  f"{fmt(running):>12} {mb:>12}", flush=True)
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
