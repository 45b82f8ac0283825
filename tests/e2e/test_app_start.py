"""The real program under Xvfb and openbox: starts, shows, maximises, runs a session, closes."""
import time

import qbharness


def maximised(desktop, window):
    state = desktop.wm_state(window)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def main():
    # A language chosen earlier: the first-launch question has its own test.
    with qbharness.running_app(prefs={"isFirstLaunch": False}) as (desktop, app):
        app.wait_window()
        deadline = time.time() + 5
        while not maximised(desktop, app.window):
            assert time.time() < deadline, "window was never maximised: " + desktop.wm_state(app.window)
            time.sleep(0.05)

        app.key("space")
        prefs = app.wait_prefs(lambda p: "timerEndTime" in p)
        assert prefs["timerTotalSeconds"] == 1500, prefs

        app.key("space")
        prefs = app.wait_prefs(lambda p: "timerEndTime" not in p)

        rc = app.close_window()
        assert rc == 0, f"exit code {rc}: {app.output()}"


if __name__ == "__main__":
    main()
