"""The settings sheet in the real program: the gear is found and pressed by its name on the real
accessibility bus, a duration choice is pressed by name, and a focus length of 50 typed with
real keys into the free-entry field reaches the timer at once and survives a restart."""
import time

import qba11y
import qbharness

SEED = {"isFirstLaunch": False, "locale": "en"}


def main():
    with qbharness.running_app(prefs=SEED, a11y=True) as (desktop, app):
        app.wait_window()
        reader = qba11y.Reader()

        # Every control a screen reader meets has a name: on the screen and in the sheet.
        reader.find("Settings", role="push button")
        assert not reader.unnamed_controls(), reader.unnamed_controls()
        # A screen reader's path: the gear by name, then a quick choice by name.
        reader.press(reader.find("Settings", role="push button"))
        reader.find("Break Duration, 5 min")
        assert not reader.unnamed_controls(), reader.unnamed_controls()
        reader.press(reader.find("Break Duration, 5 min"))
        reader.press(reader.find("10 min", role="push button"))
        app.wait_prefs(lambda p: p.get("Study_breakDuration") == 10)
        reader.find("Break Duration, 10 min")  # the open sheet shows the new value

        # Real input: click the focus row, click into the field, type 50 and press Enter.
        qba11y.click(desktop, reader.centre(reader.find("Focus Duration, 25 min")))
        field = reader.find("Custom (1-180 min)", role="text")
        assert not reader.unnamed_controls(), reader.unnamed_controls()
        qba11y.click(desktop, reader.centre(field))
        app.desktop.xdotool("type", "--delay", "50", "50")
        app.desktop.xdotool("key", "Return")
        prefs = app.wait_prefs(lambda p: p.get("Study_focusDuration") == 50)
        reader.find("Focus Duration, 50 min")
        app.key("Escape")  # closes the sheet
        assert reader.absent("Focus Duration, 50 min"), "the sheet stayed open"
        # The timer took it at once: a start now runs a 50-minute session.
        app.key("space")
        app.wait_prefs(lambda p: p.get("timerTotalSeconds") == 3000 and "timerEndTime" in p)
        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" not in p)
        assert app.close_window() == 0, app.output()

        again = app.restart()
        again.wait_window()
        time.sleep(1)
        prefs = again.prefs()
        assert prefs.get("Study_focusDuration") == 50, prefs
        # R sets up a fresh session of the stored length.
        again.key("r")
        again.wait_prefs(lambda p: p.get("timerTotalSeconds") == 3000 and
                         p.get("timerRemainingSeconds") == 3000)
        reader.press(reader.find("Settings", role="push button"))
        reader.find("Focus Duration, 50 min")
        assert again.close_window() == 0, again.output()


if __name__ == "__main__":
    main()
