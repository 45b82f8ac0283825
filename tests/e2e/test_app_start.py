"""The real program under Xvfb and openbox: starts, shows, maximises, runs a session, closes;
and with QB_STARTUP_TRACE set, tells the steps of its start in order."""
import re
import time

import qbharness


def maximised(desktop, window):
    state = desktop.wm_state(window)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


# The steps that every start to a window passes, in their order; others may come between.
TRACE_STEPS = ["module loaded", "application created", "single instance claimed",
               "root created", "native window created", "stores loaded", "timer screen built",
               "window shown", "first frame painted", "memory at the first frame",
               "after the first frame", "tray", "memory 3 s after the first frame"]


def traced_start():
    with qbharness.running_app(prefs={"isFirstLaunch": False},
                               extra_env={"QB_STARTUP_TRACE": "1"}) as (desktop, app):
        app.wait_window()
        text = app.wait_output("memory 3 s after the first frame", timeout=30)
        lines = [m.groups() for m in re.finditer(r"^startup: +([0-9.]+) ms (.*)$", text, re.M)]
        steps = [step for _ms, step in lines]
        times = [float(ms) for ms, _step in lines]
        assert times == sorted(times), lines
        at = 0
        for wanted in TRACE_STEPS:
            found = [i for i, step in enumerate(steps) if i >= at and step.startswith(wanted)]
            assert found, f"step {wanted!r} missing or out of order: {steps}"
            at = found[0] + 1
        assert re.search(r"memory 3 s after the first frame: resident [0-9.]+ MB, heap in use",
                         text), text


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
        assert "startup:" not in app.output(), "traced without QB_STARTUP_TRACE"

    traced_start()


if __name__ == "__main__":
    main()
