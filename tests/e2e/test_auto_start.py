"""How the next session starts, in the real program: the settings sheet's two switches are found
by name on the real accessibility bus (turned on by a screen reader's action and by a real
click), read out as checked, and then the end of a focus session starts its break by itself and
the end of that break the next focus session. The minutes pass on a moved clock."""
import json

import qba11y
import qbharness


def main():
    clock = qbharness.MovedClock(monotonic=True)
    seed = {"isFirstLaunch": False, "locale": "en", "timerTotalSeconds": 60,
            "timerRemainingSeconds": 60, "timerIsBreak": False}
    try:
        with qbharness.running_app(prefs=seed, extra_env=clock.env, a11y=True) as (desktop,
                                                                                   app):
            app.wait_window()
            app.wait_ready()
            reader = qba11y.Reader()
            reader.press(reader.find("Settings", role="push button"))
            breaks = reader.find("Start Breaks Automatically")
            focus = reader.find("Start Focus Automatically")
            assert not reader.unnamed_controls(), reader.unnamed_controls()
            assert not reader.is_checked(breaks) and not reader.is_checked(focus)
            reader.press(breaks)
            app.wait_prefs(lambda p: p.get("Study_autoStartBreaks") is True)
            qba11y.click(desktop, reader.centre(focus))
            app.wait_prefs(lambda p: p.get("Study_autoStartFocus") is True)
            assert reader.is_checked(reader.find("Start Breaks Automatically"))
            assert reader.is_checked(reader.find("Start Focus Automatically"))
            app.key("Escape")  # closes the sheet
            assert reader.absent("Start Focus Automatically"), "the sheet stayed open"

            app.key("space")
            app.wait_prefs(lambda p: "timerEndTime" in p)
            clock.advance(60)
            # The break runs without a press.
            running = app.wait_prefs(lambda p: p.get("timerIsBreak") is True
                                     and "timerEndTime" in p)
            assert running["timerTotalSeconds"] == 300, running
            days = json.loads(running["focusHistory"])
            assert [d["pomodoros"] for d in days.values()] == [1], days
            clock.advance(300)
            again = app.wait_prefs(lambda p: p.get("timerIsBreak") is False
                                   and "timerEndTime" in p)
            assert again["timerTotalSeconds"] == 1500, again
            assert again["pomodorosCompleted"] == 1, again
            assert app.close_window() == 0, app.output()
    finally:
        clock.close()


if __name__ == "__main__":
    main()
