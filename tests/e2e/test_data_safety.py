"""What the user earned survives the real program: an early-morning start keeps the stored
achievements and count, an unreadable preference file is never written over, and a session that
ends after midnight counts for the new day while the streak moves on at midnight. The local
clock is faked for the whole process (libfaketime), the zone is Europe/Berlin."""
import json
import os
import time

import qbharness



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

    with qbharness.running_app(prefs=seeded, before_start=lock) as (desktop, app):
        app.wait_window()
        time.sleep(1)
        app.key("r")  # a change that would save
        time.sleep(2)
        assert app.close_window() == 0, app.output()
        assert os.path.isdir(app.prefs_path), "the unreadable file was written over"
        beside = [n for n in os.listdir(app.data_dir) if n.startswith("preferences.json")]
        assert beside == ["preferences.json"], beside
        log = app.output()
        assert log.count("Could not read preferences, changes will not be saved: ") == 1, log
        assert "Could not save preferences" not in log, log


def midnight_running():
    seeded = {"isFirstLaunch": False, "Study_focusDuration": 1, "timerTotalSeconds": 60,
              "timerRemainingSeconds": 60, "timerIsBreak": False, "pomodorosCompleted": 3,
              "todayPomodoros_2026-03-10": 3,
              "focusHistory": json.dumps({"2026-03-10": {
                  "date": "2026-03-10", "focusTimeMs": 180000, "pomodoros": 3,
                  "categories": ["Study"]}})}
    with qbharness.running_app(prefs=seeded, extra_env=qbharness.fake_clock(
            "2026-03-10 23:59:35")) as (desktop, app):
        app.wait_window()
        time.sleep(1)  # past the first frame: the callbacks are registered
        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        prefs = app.wait_prefs(lambda p: p.get("pomodorosCompleted") == 4, timeout=120)
        assert prefs.get("todayPomodoros_2026-03-11") == 1, prefs
        assert prefs["todayPomodoros_2026-03-10"] == 3, prefs
        prefs = app.wait_prefs(lambda p: p.get("timerIsBreak") is True)
        assert prefs["timerTotalSeconds"] == 300, "the new day's first session: a short break"
        history = json.loads(prefs["focusHistory"])
        assert history["2026-03-11"]["pomodoros"] == 1, history
        assert history["2026-03-10"]["pomodoros"] == 3, history
        assert app.close_window() == 0, app.output()


def midnight_stopped():
    seeded = {"isFirstLaunch": False, "currentStreak": 1,
              "focusHistory": json.dumps({"2026-03-09": {
                  "date": "2026-03-09", "focusTimeMs": 1500000, "pomodoros": 1,
                  "categories": ["Study"]}})}
    with qbharness.running_app(prefs=seeded, extra_env=qbharness.fake_clock(
            "2026-03-10 23:59:25")) as (desktop, app):
        took = app.wait_window()
        assert took < 30, f"the window came after midnight ({took:.1f} s): nothing to see"
        # Yesterday's session still counts before midnight; after it, a whole day without one
        # ended the streak, and the store says so without any input.
        prefs = app.wait_prefs(lambda p: p.get("currentStreak") == 0, timeout=90)
        assert app.close_window() == 0, app.output()


def main():
    for case in (early_start, unreadable_file, midnight_running, midnight_stopped):
        print("==", case.__name__, flush=True)
        case()


if __name__ == "__main__":
    main()
