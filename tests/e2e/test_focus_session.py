"""A real one-minute focus session through the real program under Xvfb and openbox, with a
private sound server: Space starts it with the chosen ambient sound, it runs to its end, and
the preference file then holds the day's history, the first achievement and the counters; the
ambient sound was faded out and the alert played."""
import json

import qbharness
from test_audio_playback import PulseServer


def main():
    with PulseServer() as server:
        run(server)


def run(server):
    with qbharness.running_app(prefs={
        "isFirstLaunch": False,
        "Study_focusDuration": 1,
        "timerTotalSeconds": 60,
        "timerRemainingSeconds": 60,
        "timerIsBreak": False,
        "selectedSoundId": "rain",
    }, extra_env={"PULSE_SERVER": server.env["PULSE_SERVER"]}) as (desktop, app):
        app.wait_window()
        # The library is listed after the first frame, just before the callbacks are
        # registered in the same turn of the event loop.
        app.wait_output(" sounds from storage")
        app.key("space")
        started = app.wait_prefs(lambda p: "timerEndTime" in p)
        assert started["timerTotalSeconds"] == 60, started

        prefs = app.wait_prefs(lambda p: p.get("totalCompletedSessions") == 1, timeout=120)
        # The break that follows is waiting, stopped.
        prefs = app.wait_prefs(lambda p: p.get("timerIsBreak") is True and "timerEndTime" not in p)
        assert prefs["timerTotalSeconds"] == 300, prefs
        assert prefs["pomodorosCompleted"] == 1, prefs
        assert prefs["totalPomodoros"] == 1, prefs
        today = [k for k in prefs if k.startswith("todayPomodoros_")]
        assert len(today) == 1 and prefs[today[0]] == 1, prefs

        history = json.loads(prefs["focusHistory"])
        assert len(history) == 1, history
        (day, entry), = history.items()
        assert today[0] == "todayPomodoros_" + day, (today, day)
        assert entry == {"date": day, "focusTimeMs": 60000, "pomodoros": 1,
                         "categories": ["Study"]}, entry
        assert "first_focus" in json.loads(prefs["unlockedAchievements"]), prefs

        log = app.output()
        assert "Audio playing successfully: Rain" in log, log
        assert "stopAmbientSound called - _isPlaying: true" in log, log
        assert "Starting fade out..." in log, log
        assert "Error playing notification sound" not in log, log

        rc = app.close_window()
        assert rc == 0, f"exit code {rc}: {app.output()}"


if __name__ == "__main__":
    main()
