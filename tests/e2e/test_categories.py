"""Categories in the real program with real clicks and typing: add "Yoga", switch to it, remove
it with a long press and the confirmation; the preference file stays consistent throughout, and
the waiting timer takes the length of the category that becomes current."""
import time

import qba11y
import qbharness

# Study is shorter than a new category's 25 minutes, so the timer's length shows which one it has.
SEED = {"isFirstLaunch": False, "locale": "en", "Study_focusDuration": 10}
BUILT_IN = ["Study", "Work", "Exercise", "Reading", "Coding", "Creative"]


def consistent(p):
    cats = p.get("categories", [])
    return (len(cats) == len(set(cats)) and p.get("currentCategory") in cats and
            all(isinstance(p.get(c + "_focusDuration"), int) for c in cats))


def main():
    with qbharness.running_app(prefs=SEED, a11y=True) as (desktop, app):
        app.wait_window()
        reader = qba11y.Reader()

        def open_sheet():
            qba11y.click(desktop, reader.centre(reader.find("Select Category", role="push button")))
            reader.find("Long-press a category to remove it")

        open_sheet()
        qba11y.click(desktop, reader.centre(reader.find("New Category", role="push button")))
        reader.find("Category name", role="text")
        desktop.xdotool("type", "--delay", "40", "  Yoga ")
        desktop.xdotool("key", "Return")
        prefs = app.wait_prefs(lambda p: p.get("categories") == BUILT_IN + ["Yoga"])
        assert consistent(prefs) and prefs["currentCategory"] == "Study", prefs
        assert prefs["Yoga_focusDuration"] == 25 and prefs["Yoga_dailyGoal"] == 2, prefs

        # Switch: the sheet closes and the category is current.
        qba11y.click(desktop, reader.centre(reader.find("Yoga", role="check box")))
        prefs = app.wait_prefs(lambda p: p.get("currentCategory") == "Yoga")
        assert consistent(prefs), prefs
        assert reader.absent("Long-press a category to remove it")

        # Remove it again: long press, then Remove in the confirmation titled with its name.
        open_sheet()
        qba11y.long_press(desktop, reader.centre(reader.find("Yoga", role="check box")))
        qba11y.click(desktop, reader.centre(reader.find("Remove", role="push button")))
        prefs = app.wait_prefs(lambda p: p.get("categories") == BUILT_IN)
        assert prefs["currentCategory"] == "Study", prefs  # the first remaining one
        assert consistent(prefs), prefs
        # The sheet stays open after a removal: Escape closes it (on the screen, Escape would
        # reset the timer and hide what this checks).
        reader.find("Long-press a category to remove it")
        app.key("Escape")
        assert reader.absent("Long-press a category to remove it")
        # The timer had not started: it runs Study's length, not the removed one's.
        app.key("space")
        prefs = app.wait_prefs(lambda p: "timerEndTime" in p)
        assert prefs["timerTotalSeconds"] == 10 * 60, prefs
        assert app.close_window() == 0, app.output()
        assert consistent(app.prefs()), app.prefs()


if __name__ == "__main__":
    main()
