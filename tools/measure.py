"""Measures the real program under Xvfb side by side with a peer focus timer (gnome-pomodoro)
and the empty Qt window of tools/programs, all in one run.

Prints, for each program: time from launch to the first visible window and resident memory after
start (median of --runs launches, with and without a session bus; for Quibora also as ratios to
the empty window of the same run), then Quibora's start-up breakdown: the steps that
QB_STARTUP_TRACE prints (median milliseconds since the process started, for a first start and a
later one) with its memory and mapping profile 3 s after the first frame, and the later start's
resident memory by mapping against the empty window's; then one table of CPU shares
of one core over --cpu-seconds in each state, each program with a private session bus of its own
on which a stand-in screen saver (tools/programs/screensaver_standin) can report the screen
locked: stopped and visible; on another workspace; minimised; screen locked; running and
visible; running on another workspace; and resident memory while a session runs. A program that
does not answer (a start that times out) gets a dash. The load average is printed before and
after, since the figures only mean something on a quiet machine: compare them side by side.

    python3 tools/measure.py [--bin build/release/bin] [--runs 5] [--cpu-seconds 15]
"""
import argparse
import json
import os
import re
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


STATES = ["stopped, visible", "stopped, other workspace", "stopped, minimised",
          "stopped, screen locked", "running, visible", "running, other workspace"]


class Program:
    def __init__(self, name, argv, start_session, prefs=None, states=STATES):
        self.name, self.argv, self.start_session = name, argv, start_session
        self.prefs, self.states = prefs, states

    def launch(self, desktop, home, bus_address=None, via_dbus_run_session=False, trace=None):
        """trace: a file for the program's standard error, with the start-up trace turned on."""
        env = dict(desktop.env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home,
                   QT_QPA_PLATFORM="xcb", GSETTINGS_BACKEND="memory",
                   DBUS_SESSION_BUS_ADDRESS=bus_address or "unix:path=/nonexistent")
        if trace:
            env["QB_STARTUP_TRACE"] = "1"
        if self.prefs:
            folder = os.path.join(home, "data", "Quibora Labs", "Quibora")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "preferences.json"), "w") as f:
                json.dump({"qb." + k: v for k, v in self.prefs.items()}, f)
        argv = self.argv
        if via_dbus_run_session:
            argv = ["dbus-run-session", "--"] + argv
            env.pop("DBUS_SESSION_BUS_ADDRESS")
        err = open(trace, "w") if trace else subprocess.DEVNULL
        started = time.time()
        proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=err,
                                stdin=subprocess.DEVNULL)
        if trace:
            err.close()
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


def stop(proc):
    subprocess.run(["pkill", "-TERM", "-P", str(proc.pid)], stderr=subprocess.DEVNULL)
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def first_frames(program, runs, desktop, bus):
    """Median time to the first visible window and resident memory 3 s after start."""
    firsts, rsss = [], []
    for _ in range(runs):
        home = tempfile.mkdtemp(prefix="qb-measure-")
        proc, started, _env = program.launch(desktop, home, via_dbus_run_session=bus)
        try:
            pid = main_pid(proc, os.path.basename(program.argv[0]))
            firsts.append(wait_visible(desktop, pid, started))
            time.sleep(3)
            rsss.append(rss_kb(pid) / 1024)
        except RuntimeError:
            pass
        finally:
            stop(proc)
            shutil.rmtree(home, ignore_errors=True)
    if not firsts:
        return None, None
    return statistics.median(firsts), statistics.median(rsss)


TRACE_LINE = re.compile(r"^startup: +([0-9.]+) ms (.*)$")
LAST_STEP = "memory 3 s after the first frame"


def startup_breakdown(program, runs, desktop):
    """The traced steps of --runs starts: each step's median milliseconds since the process
    started, in the order of the first run, and the last run's memory at the first frame and its
    memory and mappings 3 s later."""
    times, order, profile = {}, [], []
    for _ in range(runs):
        home = tempfile.mkdtemp(prefix="qb-measure-")
        log = os.path.join(home, "trace.log")
        proc, _started, _env = program.launch(desktop, home, trace=log)
        try:
            deadline = time.time() + 30
            text = ""
            while time.time() < deadline and LAST_STEP not in text:
                time.sleep(0.05)
                with open(log) as f:
                    text = f.read()
            # The mapping lines follow the last step's line: read until the log stops growing.
            settled = time.time() + 3
            while time.time() < settled:
                time.sleep(0.3)
                with open(log) as f:
                    again = f.read()
                if again == text:
                    break
                text = again
            lines = [line for line in text.splitlines() if line.startswith("startup:")]
        finally:
            stop(proc)
            shutil.rmtree(home, ignore_errors=True)
        profile, after = [], False
        for line in lines:
            m = TRACE_LINE.match(line)
            after = after or LAST_STEP in line
            if "memory at the first frame" in line or (after and (not m or LAST_STEP in line)):
                profile.append(line[len("startup:"):].strip())
            elif m and not m.group(2).startswith("memory "):
                step = m.group(2)
                if step not in times:
                    times[step] = []
                    order.append(step)
                times[step].append(float(m.group(1)))
    return [(step, statistics.median(times[step])) for step in order], profile


def smaps_by_mapping(pid):
    """Resident and private dirty kB of each mapped file (by name) and of the heap, the stack and
    anonymous memory."""
    rss, dirty, name = {}, {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                parts = line.split(None, 5)
                name = os.path.basename(parts[5].strip()) if len(parts) > 5 else "[anonymous]"
                name = name or "[anonymous]"
            elif line.startswith("Rss:"):
                rss[name] = rss.get(name, 0) + int(line.split()[1])
            elif line.startswith("Private_Dirty:"):
                dirty[name] = dirty.get(name, 0) + int(line.split()[1])
    return rss, dirty


def mapping_difference(program, floor, desktop, top=24):
    """Resident memory 3 s after start by mapping, the program against the empty window: the
    largest differences."""
    maps = []
    for p in (floor, program):
        home = tempfile.mkdtemp(prefix="qb-measure-")
        proc, started, _env = p.launch(desktop, home)
        try:
            wait_visible(desktop, proc.pid, started)
            time.sleep(3)
            maps.append(smaps_by_mapping(proc.pid))
        except RuntimeError:
            return
        finally:
            stop(proc)
            shutil.rmtree(home, ignore_errors=True)
    (frss, fdirty), (qrss, qdirty) = maps
    total = (sum(qrss.values()) - sum(frss.values())) / 1024
    print(f"\nresident 3 s after start by mapping, {program.name} against the empty window "
          f"({total:+.1f} MB in all; MB, private dirty in brackets)")
    names = sorted(set(frss) | set(qrss), key=lambda n: -abs(qrss.get(n, 0) - frss.get(n, 0)))
    for n in names[:top]:
        d = (qrss.get(n, 0) - frss.get(n, 0)) / 1024
        dd = (qdirty.get(n, 0) - fdirty.get(n, 0)) / 1024
        print(f"  {d:+6.2f} ({dd:+6.2f})  {n}  [{frss.get(n, 0) / 1024:.2f} -> "
              f"{qrss.get(n, 0) / 1024:.2f}]")


def print_breakdown(title, steps, profile):
    print(f"\nstart-up steps, {title} (median ms since the process started)")
    previous = 0.0
    for step, ms in steps:
        print(f"  {ms:8.1f} ms  {ms - previous:+7.1f}  {step}")
        previous = ms
    for line in profile:
        print("  " + line)


class PrivateBus:
    """A session bus of the program's own, with the stand-in screen saver on it."""

    def __init__(self, standin):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        "--print-address=1"], stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.saver = None
        if os.path.exists(standin):
            self.saver = subprocess.Popen([standin], stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                          text=True, env=dict(os.environ,
                                                              DBUS_SESSION_BUS_ADDRESS=self.address))
            if self.saver.stdout.readline().strip() != "ready":
                self.saver = None

    def lock(self, locked):
        if self.saver is None:
            return False
        self.saver.stdin.write(("lock" if locked else "unlock") + "\n")
        self.saver.stdin.flush()
        return True

    def close(self):
        for p in (self.saver, self.daemon):
            if p is not None:
                p.kill()
                p.wait()


def cpu_states(program, cpu_seconds, desktop, standin):
    """CPU share in each of the program's states, and resident memory while a session runs."""
    figures = {}
    home = tempfile.mkdtemp(prefix="qb-measure-")
    bus = PrivateBus(standin)
    proc, started, env = program.launch(desktop, home, bus_address=bus.address)
    pid = proc.pid
    settle = 1.5

    def window():
        found = desktop.xdotool("search", "--onlyvisible", "--pid", str(pid))
        return found.splitlines()[0] if found else None

    try:
        wait_visible(desktop, pid, started)
        time.sleep(3)
        win = window()
        for state in program.states:
            if state.startswith("running") and "running" not in figures:
                # Start the session once, before the first running state.
                try:
                    desktop.xdotool("set_desktop", "0")
                    if win:
                        desktop.xdotool("windowactivate", "--sync", win)
                    program.start_session(desktop, pid, env)
                    figures["running"] = True
                except (subprocess.TimeoutExpired, subprocess.CalledProcessError, RuntimeError):
                    figures["running"] = False
                time.sleep(settle)
            if state.startswith("running") and not figures["running"]:
                continue
            undo = None
            if state.endswith("other workspace"):
                desktop.xdotool("set_desktop", "1")
                undo = lambda: desktop.xdotool("set_desktop", "0")
            elif state.endswith("minimised"):
                desktop.xdotool("windowminimize", win)
                undo = lambda: desktop.xdotool("windowactivate", win)
            elif state.endswith("screen locked"):
                if not bus.lock(True):
                    continue
                undo = lambda: bus.lock(False)
            time.sleep(settle)
            figures[state] = cpu_share(pid, cpu_seconds)
            if state == "running, visible":
                figures["RSS running"] = rss_kb(pid) / 1024
            if undo:
                undo()
                time.sleep(settle)
    except RuntimeError:
        pass
    finally:
        stop(proc)
        bus.close()
        shutil.rmtree(home, ignore_errors=True)
    return figures


def quibora_start(desktop, pid, env):
    win = desktop.xdotool("search", "--onlyvisible", "--pid", str(pid)).splitlines()[0]
    desktop.xdotool("windowactivate", "--sync", win)
    desktop.xdotool("key", "--window", win, "space")


def pomodoro_start(desktop, pid, env):
    subprocess.run(["gnome-pomodoro", "--start"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=20, check=True)


def print_ratios(figures):
    """Quibora's first frame and memory against the empty window's of the same run."""
    print(f"\n{'against the empty Qt window':34} {'first frame':>12} {'RSS after start':>16}")
    for (name, bus), (first, rss) in figures.items():
        floor_first, floor_rss = figures.get(("empty Qt window", bus), (None, None))
        if not name.startswith("quibora") or first is None or floor_first is None:
            continue
        label = name + (" (session bus)" if bus else " (no bus)")
        print(f"{label:34} {first / floor_first:>10.2f} × {rss / floor_rss:>9.2f} × "
              f"({rss - floor_rss:+.1f} MB)")


def main():
    here = os.path.dirname(__file__)
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(here, "..", "build", "release", "bin"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cpu-seconds", type=float, default=15)
    ap.add_argument("--screen", default="1280x800x24")
    ap.add_argument("--tools", default=os.path.join(here, "..", "build", "debug", "tools"),
                    help="the folder of the empty Qt window program and the stand-in screen "
                         "saver (built with the tools)")
    args = ap.parse_args()

    quibora = os.path.abspath(os.path.join(args.bin, "quibora"))
    floor = os.path.abspath(os.path.join(args.tools, "empty_window"))
    standin = os.path.abspath(os.path.join(args.tools, "screensaver_standin"))
    # Past the first start's language question, whose dialog would sit over the face.
    answered = {"isFirstLaunch": False}
    programs = [Program("quibora", [quibora], quibora_start, prefs=answered),
                Program("quibora, reduced motion", [quibora], quibora_start,
                        prefs=dict(answered, reduceMotion=True),
                        states=["stopped, visible", "running, visible"])]
    # A first start (no preference file: the language question opens, the sounds are installed)
    # and a later one.
    launch_only = [Program("quibora", [quibora], quibora_start),
                   Program("quibora, later start", [quibora], quibora_start, prefs=answered)]
    if os.path.exists(floor):
        programs += [
            # One small shape turning at 60 frames a second: the toolkit's cost of an animation.
            Program("empty Qt window, animating", [floor, "--animate"], lambda *a: None,
                    states=[s for s in STATES if s.startswith("stopped")])]
        launch_only.append(Program("empty Qt window", [floor], lambda *a: None))
    if shutil.which("gnome-pomodoro"):
        programs.append(Program("gnome-pomodoro", ["gnome-pomodoro"], pomodoro_start))
        launch_only.append(Program("gnome-pomodoro", ["gnome-pomodoro"], pomodoro_start))
    else:
        print("gnome-pomodoro is not installed (apt-get install gnome-shell-pomodoro); "
              "measuring without it")

    fmt = lambda v, unit: "-" if v is None else f"{v:.2f} {unit}"
    desktop = qbharness.Desktop(screens=(args.screen,))
    try:
        print("load average before: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
        print(f"{'program':34} {'first frame':>12} {'RSS after start':>16}")
        figures = {}
        for p in launch_only:
            for bus in (False, True):
                first, rss = first_frames(p, args.runs, desktop, bus)
                figures[(p.name, bus)] = (first, rss)
                name = p.name + (" (session bus)" if bus else " (no bus)")
                print(f"{name:34} {fmt(None if first is None else first * 1000, 'ms'):>12} "
                      f"{fmt(rss, 'MB'):>16}", flush=True)
        print_ratios(figures)

        for name, prefs in (("first start", None), ("later start", answered)):
            steps, profile = startup_breakdown(Program("quibora", [quibora], quibora_start,
                                                       prefs=prefs), args.runs, desktop)
            print_breakdown(name, steps, profile)
        if os.path.exists(floor):
            mapping_difference(Program("quibora, later start", [quibora], quibora_start,
                                       prefs=answered),
                               Program("empty Qt window", [floor], lambda *a: None), desktop)

        columns = []
        for p in programs:
            columns.append((p.name, cpu_states(p, args.cpu_seconds, desktop, standin)))
            print(f"measured {p.name}", flush=True)
        width = max(26, *(len(name) + 2 for name, _ in columns))
        print(f"\n{'CPU share of one core':28}" + "".join(f"{n:>{width}}" for n, _ in columns))
        for state in STATES + ["RSS running"]:
            unit = "MB" if state.startswith("RSS") else "%"
            print(f"{state:28}" + "".join(f"{fmt(f.get(state), unit):>{width}}"
                                          for _, f in columns))
        print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
