"""The first start asks for the language: with LANG=de_DE.UTF-8 the real program shows its
language dialog with Deutsch selected, read through the real accessibility bus; a real click on
the confirm button stores "de" and ends the first launch, the program speaks German at once, and
after a restart the dialog does not come back."""
import qba11y
import qbharness

GERMAN = {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8", "LANGUAGE": ""}


def main():
    with qbharness.running_app(extra_env=GERMAN, a11y=True) as (desktop, app):
        app.wait_window()
        reader = qba11y.Reader()
        deutsch = reader.find("Deutsch")
        assert reader.is_checked(deutsch), "Deutsch is not the selected language"
        assert not reader.is_checked(reader.find("English", showing=False)), "two selected"
        assert app.prefs().get("isFirstLaunch", True) is True

        # Escape does not close it; only the confirm button does.
        app.key("Escape")
        confirm = reader.find("✓ Deutsch", role="push button")
        qba11y.click(desktop, reader.centre(confirm))
        app.wait_prefs(lambda p: p.get("locale") == "de" and p.get("isFirstLaunch") is False)
        # The whole program switched at once: the gear reads in German.
        reader.find("Einstellungen", role="push button")
        assert app.close_window() == 0, app.output()

        # A restart on the same data: the screen, and no language dialog.
        again = app.restart()
        again.wait_window()
        reader.find("Einstellungen", role="push button")
        assert reader.absent("✓ Deutsch", timeout=3), "the dialog came back"
        assert again.close_window() == 0, again.output()


if __name__ == "__main__":
    main()
