"""The statistics and achievements sheets of the real program under Xvfb and openbox, read
through the accessibility bus: a seeded history (a week of sessions over three categories) and
four unlocked achievements; real clicks on the streak chip and the trophy open the sheets, and
what a screen reader is told (cards, day bars, categories, achievement cards) matches the file.
Escape closes each sheet."""
import datetime
import glob
import importlib.util
import json
import os
import re
import subprocess
import sys
import time

import qbharness


def start_accessibility_bus(env):
    """A private session bus with the accessibility bus launcher on it; returns (address, pids)."""
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], capture_output=True, text=True, check=True,
                         env=env).stdout.split()
    address, bus_pid = out[0], int(out[1])
    launcher = (glob.glob("/usr/libexec/at-spi-bus-launcher") +
                glob.glob("/usr/lib/*/at-spi2-core/at-spi-bus-launcher") +
                glob.glob("/usr/lib/at-spi2-core/at-spi-bus-launcher"))[0]
    bus_env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
    launched = subprocess.Popen([launcher, "--launch-immediately"], env=bus_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return address, bus_pid, launched


def seeded_prefs(today):
    """A week of 2, 0, 5, 0, 0, 1 and 3 sessions, oldest first, and a day before the week."""
    days = [(9, 4, ["Reading"]), (6, 2, ["Study"]), (4, 5, ["Study", "Work"]),
            (1, 1, ["Yoga"]), (0, 3, ["Work"])]
    history = {}
    for ago, sessions, categories in days:
        key = (today - datetime.timedelta(days=ago)).isoformat()
        history[key] = {"date": key, "focusTimeMs": sessions * 25 * 60000,
                        "pomodoros": sessions, "categories": categories}
    return {
        "isFirstLaunch": False,
        "locale": "en",
        # Nothing answers here: the date follows the local clock.
        "timeServiceHost": "127.0.0.1:9",
        "focusHistory": json.dumps(history),
        "totalPomodoros": 15,
        "currentStreak": 2,
        "unlockedAchievements": json.dumps(["first_focus", "streak_3", "pomo_10",
                                            "early_bird"]),
    }, history


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:  # a node that went away while walking
            continue
        yield from walk(child, depth + 1)


def application(pyatspi, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Quibora":
                return app
        time.sleep(0.2)
    raise AssertionError("Quibora is not on the accessibility bus")


def find(app, predicate, timeout=10):
    deadline = time.time() + timeout
    while True:
        found = [n for n in walk(app) if predicate(n)]
        if found or time.time() > deadline:
            return found
        time.sleep(0.2)


def click(desktop, node):
    extents = node.queryComponent().getExtents(0)  # screen coordinates
    x = extents.x + extents.width // 2
    y = extents.y + extents.height // 2
    desktop.xdotool("mousemove", "--sync", str(x), str(y))
    desktop.xdotool("click", "1")


def named(text):
    return lambda n: n.name == text


def main():
    # The accessibility bindings come with Debian's own interpreter; another python3 first on
    # the PATH does not see them.
    if importlib.util.find_spec("pyatspi") is None and os.path.exists("/usr/bin/python3") \
            and sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    today = datetime.date.today()
    prefs, history = seeded_prefs(today)
    desktop = qbharness.Desktop()
    address, bus_pid, launcher = start_accessibility_bus(desktop.env)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["DISPLAY"] = desktop.display
    import pyatspi  # after the bus address is set: the registry connects on import

    app = None
    try:
        app = qbharness.App(desktop, prefs=prefs, extra_env={
            "DBUS_SESSION_BUS_ADDRESS": address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1"})
        app.wait_window()
        time.sleep(1)  # past the first frame
        root = application(pyatspi)
        check_statistics(desktop, app, root, history, today)
        check_achievements(desktop, app, root)
        rc = app.close_window()
        assert rc == 0, f"exit code {rc}"
        print("1 passed, 0 failed")
    except BaseException:
        if app is not None:
            print(app.output())
        raise
    finally:
        if app is not None:
            app.stop()
        launcher.terminate()
        launcher.wait(5)
        os.kill(bus_pid, 15)
        desktop.close()


def check_statistics(desktop, app, root, history, today):
    chip = find(root, lambda n: n.name == "2 day streak")
    assert chip, "no streak chip named '2 day streak'"
    click(desktop, chip[0])

    # The cards: label as the name, value and sub-label as the description.
    cards = {n.name: n.description for n in find(root, lambda n: n.name in (
        "Today", "Focus Time", "Streak", "Total")) if n.description}
    assert cards.get("Today") == "3 times", cards
    assert cards.get("Streak") == "2 days", cards
    assert cards.get("Total") == "15 times", cards
    focus = sorted(n.description for n in find(root, named("Focus Time")))
    assert focus == ["1h 15m today", "6h 15m all time"], focus

    # Seven day bars, oldest first, each with its date and sessions as the file holds them.
    bars = find(root, lambda n: "session" in n.name and str(today.year) in n.name)
    assert len(bars) == 7, [b.name for b in bars]
    bars.sort(key=lambda n: n.queryComponent().getExtents(0).x)
    for i, bar in enumerate(bars):
        day = today - datetime.timedelta(days=6 - i)
        sessions = history.get(day.isoformat(), {}).get("pomodoros", 0)
        assert re.search(rf", {sessions} sessions?$", bar.name), (day, bar.name)
        assert day.strftime("%B") in bar.name and str(day.day) in bar.name, (day, bar.name)

    # Categories, most sessions first: Work 2 + 3, then Reading 4 and Study 2 + 2 in the order
    # the history first counted them, then Yoga 1.
    rows = find(root, lambda n: re.fullmatch(r"(Study|Work|Reading|Yoga), \d+ sessions?", n.name))
    rows.sort(key=lambda n: n.queryComponent().getExtents(0).y)
    shown = [re.match(r"(\w+), (\d+)", r.name).groups() for r in rows]
    assert shown == [("Work", "5"), ("Reading", "4"), ("Study", "4"), ("Yoga", "1")], shown

    app.key("Escape")
    assert not find(root, named("Statistics"), timeout=0) or wait_gone(root, "Statistics")


def wait_gone(root, name, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not find(root, named(name), timeout=0):
            return True
        time.sleep(0.2)
    raise AssertionError(f"'{name}' is still shown")


def check_achievements(desktop, app, root):
    trophy = find(root, named("Achievements"))
    assert trophy, "no achievements button"
    click(desktop, trophy[0])
    assert find(root, named("4/9")), "no 4/9 header"
    cards = find(root, lambda n: n.description.endswith(("Unlocked", "Locked"))
                 and n.name != "")
    states = {n.name: n.description.rsplit(". ", 1)[1] for n in cards}
    assert len(states) == 9, states
    unlocked = sorted(name for name, state in states.items() if state == "Unlocked")
    assert unlocked == ["Early Bird", "First Steps", "Focused", "On Fire"], states
    first = [n for n in cards if n.name == "First Steps"][0]
    assert first.description == "Complete your first focus session. Unlocked", first.description
    app.key("Escape")
    wait_gone(root, "4/9")


if __name__ == "__main__":
    main()
