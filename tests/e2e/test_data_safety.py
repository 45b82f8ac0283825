"""What the user earned survives the real program: an early-morning start keeps the stored
achievements and count, an unreadable preference file is never written over, and a session that
ends after midnight counts for the new day while the streak moves on at midnight; a sound file
that does not decode is refused, and a chosen sound whose file is gone is replaced openly. The local
clock is faked for the whole process (libfaketime), the zone is Europe/Berlin; around midnight
the test moves it on instead of waiting."""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import qba11y
import qbharness

# A night far enough ahead that the moved monotonic clock never has to go back.
DAY = datetime.date.today() + datetime.timedelta(days=400)
NEXT_DAY = DAY + datetime.timedelta(days=1)
DAY_BEFORE = DAY - datetime.timedelta(days=1)


def early_start():
    seeded = {"isFirstLaunch": False, "totalPomodoros": 12,
              "unlockedAchievements": json.dumps(["first_focus", "pomo_10"])}
    with qbharness.running_app(prefs=seeded, extra_env=qbharness.fake_clock(
            "2026-03-10 06:30:00")) as (desktop, app):
        app.wait_window()
        prefs = app.wait_prefs(lambda p: p.get("earlyBirdTriggered") is True, timeout=30)
        assert app.close_window() == 0, app.output()
        prefs = app.prefs()
        assert prefs["totalPomodoros"] == 12, prefs
        assert json.loads(prefs["unlockedAchievements"]) == [
            "first_focus", "pomo_10", "early_bird"], prefs


def readable(desktop, reader, node, timeout=5):
    """Whether the accessible's text is drawn on top, legibly, within a few seconds (a notice
    may fade in): its brightest pixel is nearly white and stands out from its darkest by at
    least 7:1."""
    deadline = time.time() + timeout
    while not drawn_legibly(desktop, reader, node):
        if time.time() > deadline:
            return False
        time.sleep(0.2)
    return True


def relative_luminance(r, g, b):
    """The luminance that contrast ratios compare: the sRGB channels made linear first."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def drawn_legibly(desktop, reader, node):
    ext = node.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS)
    pixel = desktop.screenshot()
    # Only what is on the screen: a notice may still be sliding in from the edge.
    xs = range(max(ext.x, 0), min(ext.x + ext.width, pixel.width))
    ys = range(max(ext.y, 0), min(ext.y + ext.height, pixel.height))
    lums = [relative_luminance(*pixel(x, y)) for y in ys for x in xs]
    return bool(lums) and max(lums) > 0.8 and (max(lums) + 0.05) / (min(lums) + 0.05) >= 7


def unreadable_file():
    seeded = {"isFirstLaunch": False, "totalPomodoros": 40,
              "focusHistory": json.dumps({"2026-03-01": {
                  "date": "2026-03-01", "focusTimeMs": 1500000, "pomodoros": 1,
                  "categories": ["Study"]}})}
    def lock(app):
        # A folder in the file's place cannot be read, not even by root; the program runs as
        # the test's own user, so it can be started from any checkout.
        os.remove(app.prefs_path)
        os.mkdir(app.prefs_path)

    with qbharness.running_app(prefs=seeded, before_start=lock, a11y=True) as (desktop, app):
        app.wait_window()
        app.wait_ready()
        # Nothing of the file could be read, so this is a first start: the language question
        # covers the window, and the notice lies over it, readable, naming the folder.
        reader = qba11y.Reader()
        reader.find("Choose Your Language")
        notice = reader.find("Your saved data could not be read, so changes will not be saved "
                             "this time.")
        reader.find(app.data_dir)
        assert readable(desktop, reader, notice), "the notice is covered or illegible"
        app.key("r")  # a change that would save; the program saves what is left when it closes
        assert app.close_window() == 0, app.output()
        assert os.path.isdir(app.prefs_path), "the unreadable file was written over"
        beside = [n for n in os.listdir(app.data_dir) if n.startswith("preferences.json")]
        assert beside == ["preferences.json"], beside
        log = app.output()
        assert log.count("Could not read preferences, changes will not be saved: ") == 1, log
        assert "Could not save preferences" not in log, log


def failing_saves(fault):
    """The folder becomes read-only, or its disk fills, while the program runs: the file keeps
    its last good state, the notice says what failed and where until saving works again, and
    then everything that memory kept is saved."""
    if os.geteuid() != 0:
        print("skipped: mounting needs root")
        return
    seeded = {"isFirstLaunch": False, "totalPomodoros": 3}
    mounted = []

    def on_own_filesystem(app):
        # A tmpfs of its own for the full disk (large enough for the built-in sounds); the
        # folder bound onto itself for the read-only case.
        kept = open(app.prefs_path, "rb").read()
        if fault == "full disk":
            subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "none", app.data_dir],
                           check=True)
        else:
            subprocess.run(["mount", "--bind", app.data_dir, app.data_dir], check=True)
        mounted.append(app.data_dir)
        with open(app.prefs_path, "wb") as f:
            f.write(kept)

    def break_it(app):
        if fault == "full disk":
            with open(os.path.join(app.data_dir, "filler"), "wb", buffering=0) as f:
                try:
                    while True:
                        f.write(b"x" * 65536)
                except OSError:
                    pass
        else:
            subprocess.run(["mount", "-o", "remount,bind,ro", app.data_dir], check=True)

    def mend_it(app):
        if fault == "full disk":
            os.remove(os.path.join(app.data_dir, "filler"))
        else:
            subprocess.run(["mount", "-o", "remount,bind,rw", app.data_dir], check=True)

    try:
        with qbharness.running_app(prefs=seeded, before_start=on_own_filesystem,
                                   a11y=True) as (desktop, app):
            app.wait_window()
            app.wait_ready()
            reader = qba11y.Reader()
            break_it(app)
            # The last good state is the one the fault found: a save still under way from the
            # start may land before the fault (on a busy machine it did), none after it.
            good = open(app.prefs_path, "rb").read()
            app.key("space")  # a session starts: a change to save
            notice = None
            deadline = time.time() + 20
            while notice is None and time.time() < deadline:
                notice = next((n for n in reader.all()
                               if n.name.startswith("Changes could not be saved (")), None)
            assert notice is not None, "no notice of the failed save"
            message = notice.name
            reader.find(app.data_dir)
            assert readable(desktop, reader, notice)
            assert open(app.prefs_path, "rb").read() == good, "the file changed"
            assert [n for n in os.listdir(app.data_dir) if n.startswith("preferences")] == [
                "preferences.json"], os.listdir(app.data_dir)
            # Saving works again: the next change writes everything, the notice goes.
            mend_it(app)
            app.key("space")
            prefs = app.wait_prefs(lambda p: "timerRemainingSeconds" in p and
                                   p.get("timerRemainingSeconds", 0) < 1500 and
                                   "timerEndTime" not in p)
            assert prefs["totalPomodoros"] == 3, prefs
            assert reader.absent(message), "the notice stayed"
            log = app.output()
            assert log.count("Could not save preferences: ") == 1, log
            assert "Preferences saved again" in log, log
            assert app.close_window() == 0, app.output()
    finally:
        for path in mounted:
            subprocess.run(["umount", path], check=False)


def midnight_running():
    seeded = {"isFirstLaunch": False, "Study_focusDuration": 1, "timerTotalSeconds": 60,
              "timerRemainingSeconds": 60, "timerIsBreak": False, "pomodorosCompleted": 3,
              f"todayPomodoros_{DAY}": 3,
              "focusHistory": json.dumps({str(DAY): {
                  "date": str(DAY), "focusTimeMs": 180000, "pomodoros": 3,
                  "categories": ["Study"]}})}
    # Started well before midnight, however long a loaded machine takes to show the window.
    clock = qbharness.MovedClock(f"{DAY} 23:50:00", monotonic=True)
    with qbharness.ready_on_clock(clock, prefs=seeded) as (desktop, app):
        clock.advance_to(f"{DAY} 23:59:35")
        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        clock.advance(60)  # the minute passes: the session ends at 00:00:35
        prefs = app.wait_prefs(lambda p: p.get("pomodorosCompleted") == 4, timeout=30)
        assert prefs.get(f"todayPomodoros_{NEXT_DAY}") == 1, prefs
        assert prefs[f"todayPomodoros_{DAY}"] == 3, prefs
        prefs = app.wait_prefs(lambda p: p.get("timerIsBreak") is True)
        assert prefs["timerTotalSeconds"] == 300, "the new day's first session: a short break"
        history = json.loads(prefs["focusHistory"])
        assert history[str(NEXT_DAY)]["pomodoros"] == 1, history
        assert history[str(DAY)]["pomodoros"] == 3, history
        assert app.close_window() == 0, app.output()


def midnight_stopped():
    seeded = {"isFirstLaunch": False, "currentStreak": 1,
              "focusHistory": json.dumps({str(DAY_BEFORE): {
                  "date": str(DAY_BEFORE), "focusTimeMs": 1500000, "pomodoros": 1,
                  "categories": ["Study"]}})}
    clock = qbharness.MovedClock(f"{DAY} 23:50:00", monotonic=True)
    with qbharness.ready_on_clock(clock, prefs=seeded) as (desktop, app):
        # Yesterday's session still counts before midnight; after it, a whole day without
        # one ended the streak, and the store says so without any input. The watcher's wait
        # for midnight is overdue once the clock has moved; the pointer over the window
        # wakes the event loop, as anything on a real desktop would.
        clock.advance_to(f"{NEXT_DAY} 00:00:05")
        desktop.xdotool("mousemove", "--window", app.window, "20", "20")
        prefs = app.wait_prefs(lambda p: p.get("currentStreak") == 0, timeout=90)
        assert app.close_window() == 0, app.output()


def clock_steps():
    """The wall clock is set back an hour, then forward two, while a session runs: the session
    counts the time that really passes, neither frozen nor completed by the steps."""
    seeded = {"isFirstLaunch": False, "timerTotalSeconds": 60, "timerRemainingSeconds": 60,
              "timerIsBreak": False}
    clock = qbharness.MovedClock("2026-03-10 10:00:00")
    with qbharness.ready_on_clock(clock, prefs=seeded) as (desktop, app):
        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        clock.advance(-3600)
        time.sleep(2.5)
        app.key("space")  # pause
        prefs = app.wait_prefs(lambda p: "timerEndTime" not in p)
        assert prefs["timerRemainingSeconds"] <= 58, f"frozen: {prefs}"
        clock.advance(7200)
        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        time.sleep(1.5)
        app.key("space")
        prefs = app.wait_prefs(lambda p: "timerEndTime" not in p)
        assert prefs["timerIsBreak"] is False and "totalCompletedSessions" not in prefs, (
            f"completed by the step: {prefs}")
        assert 40 <= prefs["timerRemainingSeconds"] <= 57, prefs
        assert app.close_window() == 0, app.output()


def streak_and_a_bad_day():
    """The third day in a row unlocks the three-day streak with the session that makes it, and
    one unreadable day in the history is kept aside alone: the other days stay."""
    two_days_ago = DAY - datetime.timedelta(days=2)
    history = {str(two_days_ago): {"date": str(two_days_ago), "focusTimeMs": 1500000,
                                   "pomodoros": 1, "categories": ["Study"]},
               str(DAY_BEFORE): {"date": str(DAY_BEFORE), "focusTimeMs": 1500000,
                                 "pomodoros": 1, "categories": ["Study"]},
               "2020-01-01": {"date": "2020-01-01", "focusTimeMs": 0, "pomodoros": "2"}}
    seeded = {"isFirstLaunch": False, "Study_focusDuration": 1, "timerTotalSeconds": 60,
              "timerRemainingSeconds": 60, "timerIsBreak": False, "totalPomodoros": 2,
              "currentStreak": 2, "unlockedAchievements": json.dumps(["first_focus"]),
              "focusHistory": json.dumps(history)}
    clock = qbharness.MovedClock(f"{DAY} 10:00:00", monotonic=True)
    with qbharness.ready_on_clock(clock, prefs=seeded) as (desktop, app):
        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        clock.advance(60)
        prefs = app.wait_prefs(lambda p: "streak_3" in p.get("unlockedAchievements", ""),
                               timeout=30)
        assert prefs["currentStreak"] == 3, prefs
        days = json.loads(prefs["focusHistory"])
        assert sorted(days) == [str(two_days_ago), str(DAY_BEFORE), str(DAY)], days
        aside = [k for k in prefs if k.startswith("focusHistory_unreadable_")]
        assert len(aside) == 1 and json.loads(prefs[aside[0]]) == {
            "2020-01-01": history["2020-01-01"]}, prefs
        assert app.close_window() == 0, app.output()


def formulas_in_the_export():
    """A category that a spreadsheet would run as a formula is exported as text."""
    home = tempfile.mkdtemp(prefix="qb-export-")
    try:
        folder = os.path.join(home, "Quibora Labs", "Quibora")
        os.makedirs(folder)
        history = {"2026-03-10": {"date": "2026-03-10", "focusTimeMs": 1500000, "pomodoros": 1,
                                  "categories": ["=cmd|' /C calc'!A0", "@SUM(A1)"]}}
        with open(os.path.join(folder, "preferences.json"), "w") as f:
            json.dump({"qb.focusHistory": json.dumps(history)}, f)
        out = subprocess.run([os.path.join(qbharness.BIN_DIR, "quibora"), "--export-history",
                              "csv"], env=dict(os.environ, XDG_DATA_HOME=home), check=True,
                             capture_output=True, text=True, timeout=60).stdout
        assert out.splitlines()[1] == "2026-03-10,1,25,'=cmd|' /C calc'!A0; @SUM(A1)", out
    finally:
        shutil.rmtree(home, ignore_errors=True)


def mean_colour(desktop, reader, node):
    ext = node.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS)
    pixel = desktop.screenshot()
    points = [pixel(x, y) for y in range(ext.y, ext.y + ext.height)
              for x in range(ext.x, ext.x + ext.width)]
    return [sum(p[i] for p in points) / len(points) for i in range(3)]


def undecodable_sound():
    """A file picked in the real file dialog that does not decode is refused before anything is
    replaced: the notice names it, and the chosen sound and the sounds folder stay as they
    were."""
    seeded = {"isFirstLaunch": False, "locale": "en", "selectedSoundId": "rain"}

    def make_broken(app):
        # In the music folder, where the dialog opens.
        music = os.path.join(app.home, "Music")
        os.makedirs(music)
        with open(os.path.join(music, "broken.mp3"), "wb") as f:
            f.write(b"ID3" + bytes(range(256)) * 64)

    with qbharness.running_app(prefs=seeded, before_start=make_broken,
                               a11y=True) as (desktop, app):
        app.wait_window()
        app.wait_ready()
        reader = qba11y.Reader()
        sounds = sorted(os.listdir(os.path.join(app.data_dir, "sounds")))
        qba11y.click(desktop, reader.centre(reader.find("Add sound", role="push button")))
        # The dialog's file name field, named after its label.
        field = None
        deadline = time.time() + 30
        while field is None and time.time() < deadline:
            field = next((n for n in reader.all() if n.name.startswith("File name")
                          and n.getRoleName() == "text"), None)
        assert field is not None, "no file dialog"
        qba11y.click(desktop, reader.centre(field))
        # The name alone: the field completes typed folders as it goes.
        desktop.xdotool("type", "--delay", "20", "broken.mp3")
        desktop.xdotool("key", "Return")
        notice = reader.find("“broken.mp3” cannot be played, so your sound stays as it was.",
                             timeout=30)
        assert readable(desktop, reader, notice)
        assert sorted(os.listdir(os.path.join(app.data_dir, "sounds"))) == sounds
        assert app.prefs()["selectedSoundId"] == "rain", app.prefs()
        assert "Error adding sound: " in app.output(), app.output()
        assert app.close_window() == 0, app.output()


def sound_file_gone():
    """The chosen sound's file is gone at start: the first sound plays instead, the row marks it
    and a notice says so."""
    seeded = {"isFirstLaunch": False, "locale": "en", "selectedSoundId": "tone"}
    with qbharness.running_app(prefs=seeded, a11y=True) as (desktop, app):
        app.wait_window()
        app.wait_ready()
        reader = qba11y.Reader()
        notice = reader.find("Your sound file is gone; Rain plays instead.", timeout=30)
        assert readable(desktop, reader, notice)
        assert "Chosen sound missing: tone, playing Rain instead" in app.output(), app.output()
        # The playing sound's button wears the accent veil; the others look alike.
        rain, waves, fire = (mean_colour(desktop, reader, reader.find(name, role="push button"))
                             for name in ("Rain", "Ocean_waves", "Campfire"))
        distance = lambda a, b: max(abs(x - y) for x, y in zip(a, b))
        assert distance(waves, fire) < 8 and distance(rain, waves) > 15, (rain, waves, fire)
        assert app.close_window() == 0, app.output()


CASES = {
    "early_start": early_start,
    "unreadable_file": unreadable_file,
    "read_only_folder": lambda: failing_saves("read-only"),
    "full_disk": lambda: failing_saves("full disk"),
    "midnight_running": midnight_running,
    "midnight_stopped": midnight_stopped,
    "clock_steps": clock_steps,
    "streak_and_a_bad_day": streak_and_a_bad_day,
    "formulas_in_the_export": formulas_in_the_export,
    "undecodable_sound": undecodable_sound,
    "sound_file_gone": sound_file_gone,
}


def main():
    # Each case in a process of its own: the accessibility reader connects to one bus per
    # process.
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return
    if len(sys.argv) > 1:
        CASES[sys.argv[1]]()
        return
    failed = []
    for name in CASES:
        print("==", name, flush=True)
        if subprocess.run([sys.executable, __file__, name]).returncode != 0:
            failed.append(name)
    print(f"{len(CASES) - len(failed)} passed, {len(failed)} failed")
    if failed:
        raise SystemExit("failed: " + ", ".join(failed))


if __name__ == "__main__":
    main()
