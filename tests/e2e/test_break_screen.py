"""The break screen on the real program under Xvfb and openbox, with two and three RandR monitors
on one X screen: a running break covers each monitor with a window of its own; gentle closes at
Escape, firm only at an Escape held for three seconds (a tap leaves it); a monitor removed
mid-break leaves the remaining ones covered; focus started from the command line closes it.
The break comes from a focus session run to its end on a moved clock."""
import subprocess
import sys
import time

import qbharness
from qbdesktop import private_bus, wait

MONITORS = [("LEFT", "1280/338x800/211+0+0"), ("MIDDLE", "1024/270x768/203+1280+0"),
            ("RIGHT", "800/211x600/158+2304+0")]


def xrandr(desktop, *args):
    subprocess.run(["xrandr", *args], env=desktop.env, check=True, capture_output=True)


def geometry(desktop, window):
    """(x, y, width, height), or None for a window that has gone meanwhile."""
    out = desktop.xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.split() if "=" in line)
    if not all(k in values for k in ("X", "Y", "WIDTH", "HEIGHT")):
        return None
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def covers(desktop, app):
    """The geometries of the program's visible windows other than its main one, sorted."""
    out = desktop.xdotool("search", "--onlyvisible", "--pid", str(app.proc.pid))
    found = (geometry(desktop, w) for w in out.split() if w != app.window)
    return sorted(g for g in found if g is not None)


def expected(monitors):
    """(x, y, width, height) of each monitor, from its RandR geometry "w/mmxh/mm+x+y"."""
    result = []
    for _, rect in monitors:
        size, x, y = rect.split("+")
        width, height = (int(part.split("/")[0]) for part in size.split("x"))
        result.append((int(x), int(y), width, height))
    return sorted(result)


def on_break(hold, monitors, check):
    address, bus_pid = private_bus()
    clock = qbharness.MovedClock(monotonic=True)
    desktop = qbharness.Desktop(screens=("3104x800x24",))
    for name, rect in monitors:
        xrandr(desktop, "--setmonitor", name, rect, "screen" if name == "LEFT" else "none")
    prefs = {"isFirstLaunch": False, "breakScreen": hold}
    env = dict(clock.env, DBUS_SESSION_BUS_ADDRESS=address)
    app = qbharness.App(desktop, prefs=prefs, extra_env=env)
    try:
        app.wait_window()
        app.wait_ready()

        def command(*args):
            done = subprocess.run([app.proc.args[-1], *args], env=app.command_env(),
                                  capture_output=True, text=True, timeout=30)
            assert done.returncode == 0, done

        command("--toggle")
        clock.advance(25 * 60 + 1)
        app.wait_prefs(lambda p: p.get("timerIsBreak") is True)
        assert covers(desktop, app) == [], "a stopped break covers nothing"
        command("--toggle")
        want = expected(monitors)
        wait("every monitor covered", lambda: covers(desktop, app) == want,
             last=lambda: covers(desktop, app))
        check(desktop, app, command)
        print("1 passed, 0 failed")
    except BaseException:
        print(app.output(), file=sys.stderr)
        raise
    finally:
        app.stop()
        desktop.close()
        clock.close()
        subprocess.run(["kill", str(bus_pid)])


def gentle(desktop, app, command):
    # A monitor goes: the ones left are covered, each by one window.
    xrandr(desktop, "--delmonitor", "MIDDLE")
    want = expected([MONITORS[0]])
    wait("the remaining monitor covered", lambda: covers(desktop, app) == want,
         last=lambda: covers(desktop, app))
    windows = desktop.xdotool("search", "--onlyvisible", "--pid", str(app.proc.pid)).split()
    cover = [w for w in windows if w != app.window][0]
    desktop.xdotool("windowactivate", "--sync", cover)
    desktop.xdotool("key", "--window", cover, "Escape")
    wait("closed by Escape", lambda: covers(desktop, app) == [],
         last=lambda: covers(desktop, app))
    assert app.prefs().get("timerIsBreak") is True


def firm(desktop, app, command):
    windows = desktop.xdotool("search", "--onlyvisible", "--pid", str(app.proc.pid)).split()
    cover = [w for w in windows if w != app.window][-1]
    desktop.xdotool("windowactivate", "--sync", cover)
    # A tap is not enough.
    desktop.xdotool("key", "--window", cover, "Escape")
    started = time.time()
    # Held at that window itself: on a busy machine the covers that show last may still be
    # taking the focus from one another.
    desktop.xdotool("keydown", "--window", cover, "Escape")
    try:
        wait("closed by the held Escape", lambda: covers(desktop, app) == [], timeout=15,
             last=lambda: covers(desktop, app))
    finally:
        desktop.xdotool("keyup", "--window", cover, "Escape")
    assert time.time() - started >= 2.5, time.time() - started


def focus_from_outside(desktop, app, command):
    command("--skip")
    wait("closed when focus comes", lambda: covers(desktop, app) == [],
         last=lambda: covers(desktop, app))


CASES = {"gentle_two_screens": lambda: on_break("gentle", MONITORS[:2], gentle),
         "firm_three_screens": lambda: on_break("firm", MONITORS, firm),
         "skip_from_the_command_line": lambda: on_break("gentle", MONITORS[:2],
                                                        focus_from_outside)}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
    else:
        for name in sys.argv[1:] or CASES:
            CASES[name]()
