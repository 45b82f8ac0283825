"""The window under openbox: its own caption buttons restore, maximise and minimise it, a drag on
the background moves it only while it is neither maximised nor full screen, and a double click on
the background toggles maximised; a window minimised while it starts stays minimised."""
import time

import qbharness

# The caption buttons sit at the top left (16 px from the edges), 40 px each, 4 px apart:
# close, minimise, maximise or restore.
MINIMISE = (80, 36)
MAXIMISE = (124, 36)
# Empty background, left of the mascot, in the 800 x 600 window and in the maximised one.
BACKGROUND = (120, 300)


def states(desktop, app):
    return desktop.wm_state(app.window)


def maximised(desktop, app):
    s = states(desktop, app)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in s and "_NET_WM_STATE_MAXIMIZED_HORZ" in s


def wait(predicate, what, timeout=5):
    deadline = time.time() + timeout
    while not predicate():
        assert time.time() < deadline, what
        time.sleep(0.05)


def position(desktop, app):
    out = desktop.xdotool("getwindowgeometry", app.window)
    at = [line for line in out.splitlines() if "Position:" in line][0]
    x, y = at.split("Position:")[1].split("(")[0].strip().split(",")
    return int(x), int(y)


def click(desktop, app, point, repeat=1):
    desktop.xdotool("mousemove", "--window", app.window, str(point[0]), str(point[1]))
    desktop.xdotool("click", "--repeat", str(repeat), "--delay", "60", "1")


def drag(desktop, app, start, dx, dy):
    # In screen coordinates: the window moves under the pointer.
    wx, wy = position(desktop, app)
    x, y = wx + start[0], wy + start[1]
    desktop.xdotool("mousemove", str(x), str(y))
    desktop.xdotool("mousedown", "1")
    for i in range(1, 11):
        desktop.xdotool("mousemove", str(x + dx * i // 10), str(y + dy * i // 10))
        time.sleep(0.03)
    desktop.xdotool("mouseup", "1")
    time.sleep(0.3)


def main():
    # The language question of a first start would hold the keys.
    with qbharness.running_app(prefs={"isFirstLaunch": False}) as (desktop, app):
        app.wait_window()
        wait(lambda: maximised(desktop, app), "never maximised: " + states(desktop, app))

        # A drag while maximised does not move the window.
        before = position(desktop, app)
        drag(desktop, app, BACKGROUND, 60, 40)
        assert maximised(desktop, app) and position(desktop, app) == before

        click(desktop, app, MAXIMISE)
        wait(lambda: not maximised(desktop, app), "the restore button did not restore")

        # Restored: a drag on the background moves it with the pointer, from the point where
        # the pointer has travelled the drag distance (the first of ten steps).
        time.sleep(0.3)
        x0, y0 = position(desktop, app)
        drag(desktop, app, BACKGROUND, 60, 40)
        x1, y1 = position(desktop, app)
        # It follows the pointer's path, never beyond it; how much of the path a loaded
        # machine has handed over before the window system takes the move varies.
        moved = (x1 - x0, y1 - y0)
        assert 0 < moved[0] <= 62 and 0 < moved[1] <= 42, ((x0, y0), (x1, y1))
        assert abs(moved[0] * 2 - moved[1] * 3) <= 12, ((x0, y0), (x1, y1))

        click(desktop, app, BACKGROUND, repeat=2)
        wait(lambda: maximised(desktop, app), "a double click did not maximise")
        click(desktop, app, BACKGROUND, repeat=2)
        wait(lambda: not maximised(desktop, app), "a double click did not restore")
        click(desktop, app, MAXIMISE)
        wait(lambda: maximised(desktop, app), "the maximise button did not maximise")

        click(desktop, app, MINIMISE)
        wait(lambda: "_NET_WM_STATE_HIDDEN" in states(desktop, app), "not minimised")

        # Shown again, the keys still reach the screen.
        desktop.xdotool("windowactivate", "--sync", app.window)
        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        rc = app.close_window()
        assert rc == 0, f"exit code {rc}: {app.output()}"
    minimised_while_starting()


def minimised_while_starting():
    """Minimised before the start's maximise, the window stays minimised; shown again, it is
    maximised."""
    with qbharness.running_app(prefs={"isFirstLaunch": False}) as (desktop, app):
        app.wait_window(maximised=False)
        desktop.xdotool("windowminimize", "--sync", app.window)
        # Past the start's maximise, which had come 100 ms after the window showed.
        time.sleep(1.0)
        assert "_NET_WM_STATE_HIDDEN" in states(desktop, app), states(desktop, app)
        desktop.xdotool("windowactivate", "--sync", app.window)
        wait(lambda: maximised(desktop, app) and "_NET_WM_STATE_HIDDEN" not in
             states(desktop, app), "not maximised when shown again: " + states(desktop, app))
        rc = app.close_window()
        assert rc == 0, f"exit code {rc}: {app.output()}"


if __name__ == "__main__":
    main()
