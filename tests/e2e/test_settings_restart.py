"""Seeded settings reach the real program, and the file read back after it closes still holds them."""
import qbharness


def main():
    seeded = {"categories": ["Work", "Yoga"], "currentCategory": "Yoga", "Yoga_focusDuration": 40,
              "Yoga_theme": 8, "locale": "de", "isFirstLaunch": False, "volume": 0.5}
    with qbharness.running_app(prefs=seeded) as (desktop, app):
        app.wait_window()
        # R resets to the current category's focus length: the stored 40 minutes.
        app.key("r")
        prefs = app.wait_prefs(lambda p: p.get("timerTotalSeconds") == 40 * 60)
        assert app.close_window() == 0, app.output()
        for key, value in seeded.items():
            assert prefs.get(key) == value, (key, prefs.get(key))
        assert isinstance(app.prefs()["volume"], float), "a double must stay a double"


if __name__ == "__main__":
    main()
