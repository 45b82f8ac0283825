"""Seeded settings reach the real program, the file read back after it has closed still holds
them, and a second start reads them again."""
import qbharness


def main():
    seeded = {"categories": ["Work", "Yoga"], "currentCategory": "Yoga", "Yoga_focusDuration": 40,
              "Yoga_theme": 8, "locale": "de", "isFirstLaunch": False, "volume": 0.5}
    with qbharness.running_app(prefs=seeded) as (desktop, app):
        app.wait_window()
        # R resets to the current category's focus length: the stored 40 minutes.
        app.key("r")
        app.wait_prefs(lambda p: p.get("timerTotalSeconds") == 40 * 60)
        assert app.close_window() == 0, app.output()
        # Read only once the program has ended: its last write is the one that counts.
        saved = app.prefs()
    for key, value in seeded.items():
        assert saved.get(key) == value, (key, saved.get(key))
    assert isinstance(saved["volume"], float), "a double must stay a double"
    assert saved["timerTotalSeconds"] == 40 * 60, saved

    # The next start reads the file that the first one left.
    with qbharness.running_app(prefs=saved) as (desktop, app):
        app.wait_window()
        app.key("r")
        again = app.wait_prefs(lambda p: p.get("timerTotalSeconds") == 40 * 60)
        assert again.get("currentCategory") == "Yoga", again
        assert app.close_window() == 0, app.output()


if __name__ == "__main__":
    main()
