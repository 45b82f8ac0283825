"""The rating prompt with the real program under Xvfb and openbox, read and pressed through the
accessibility bus, with a recording xdg-open and xdg-mime first on PATH (nothing real is ever
opened): five one-minute focus sessions (the test moves the clock on a minute for each) show the
dialog after the fifth and not before, "Later"
counts from zero again, "No Thanks" ends it also after a restart, and "Rate Now" opens the
software centre's page of the program when there is a software centre, and nothing when there
is none (this build names no project page)."""
import os
import shutil
import sys
import tempfile
import time

import qba11y
import qbharness

APP_ID = "com.quiboralabs.Quibora"


# One accessibility bus for the whole test: the reading side connects to it once.
A11Y = None


class Run:
    """One start of the program with its own preferences and fakes, on the accessibility bus."""

    def __init__(self, prefs, software_centre):
        self.desktop = qbharness.Desktop()
        self.a11y = A11Y
        self.fakes = tempfile.mkdtemp(prefix="qb-fakes-")
        self.opened_file = os.path.join(self.fakes, "opened.txt")
        with open(os.path.join(self.fakes, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$1" >> "$QB_OPENED_FILE"\nexit 0\n')
        with open(os.path.join(self.fakes, "xdg-mime"), "w") as f:
            f.write('#!/bin/sh\n[ -n "$QB_SOFTWARE_CENTRE" ] && echo software-centre.desktop\n'
                    'exit 0\n')
        for name in ("xdg-open", "xdg-mime"):
            os.chmod(os.path.join(self.fakes, name), 0o755)
        env = dict(self.a11y.env, PATH=self.fakes + ":" + os.environ["PATH"],
                   QB_OPENED_FILE=self.opened_file)
        if software_centre:
            env["QB_SOFTWARE_CENTRE"] = "1"
        # Each session's minute passes at once: the wall, monotonic and boot clocks move on.
        self.clock = qbharness.MovedClock(monotonic=True)
        env.update(self.clock.env)
        self.app = qbharness.App(self.desktop, prefs=prefs, extra_env=env)
        self.app.wait_window()
        # By its process: the bus still lists an earlier start for a while.
        self.reader = qba11y.Reader(pid=self.app.proc.pid, timeout=60)
        self.app.wait_ready()

    def opened(self):
        try:
            with open(self.opened_file) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def button(self, name):
        """The showing push button with this name, or None."""
        return self.reader.first(name, role="push button")

    def wait_button(self, name):
        return self.reader.find(name, role="push button")

    def wait_no_button(self, name):
        assert self.reader.absent(name, timeout=10, role="push button"), (
            f'button "{name}" still showing')

    def press(self, name):
        self.reader.press(self.wait_button(name))

    def finish_session(self, count, session_seconds):
        """Starts the focus session waiting on the screen, lets its time pass and waits for its
        end."""
        self.app.key("space")
        self.app.wait_prefs(lambda p: "timerEndTime" in p)
        self.clock.advance(session_seconds)
        self.app.wait_prefs(lambda p: p.get("totalCompletedSessions") == count, timeout=30)
        # The prompt is decided in the same turn of the event loop as that count; the dialog
        # reaches the accessibility tree a moment later.
        time.sleep(0.5)

    def close(self):
        try:
            self.app.close_window()
        finally:
            self.app.stop()
            self.desktop.close()
            self.clock.close()
            shutil.rmtree(self.fakes, ignore_errors=True)


def focus_prefs(**extra):
    prefs = {"isFirstLaunch": False, "Study_focusDuration": 1, "Study_breakDuration": 1,
             "timerTotalSeconds": 60, "timerRemainingSeconds": 60, "timerIsBreak": False,
             "selectedSoundId": "none"}
    prefs.update(extra)
    return prefs


def five_sessions_then_later():
    run = Run(focus_prefs(), software_centre=True)
    try:
        for n in range(1, 6):
            run.finish_session(n, 60)
            if n < 5:
                assert run.button("Later") is None, f"dialog after session {n}"
                run.app.key("r")  # the break waits; back to a focus session
                run.app.wait_prefs(lambda p: p.get("timerIsBreak") is False)
        for name in ("Rate Now", "Later", "No Thanks"):
            run.wait_button(name)
        run.press("Later")
        prefs = run.app.wait_prefs(lambda p: p.get("totalCompletedSessions") == 0)
        assert "hasRated" not in prefs, prefs
        run.wait_no_button("Later")
        assert run.opened() == [], run.opened()
    finally:
        run.close()


def no_thanks_across_a_restart():
    # Four sessions behind, a fifth one paused five seconds before its end.
    short = dict(totalCompletedSessions=4, timerTotalSeconds=60, timerRemainingSeconds=5)
    run = Run(focus_prefs(**short), software_centre=True)
    try:
        run.finish_session(5, 5)
        run.press("No Thanks")
        kept = run.app.wait_prefs(lambda p: p.get("hasRated") is True)
        run.wait_no_button("No Thanks")
        assert run.opened() == [], run.opened()
    finally:
        run.close()
    # The next start, from what the first one stored.
    kept.update(timerTotalSeconds=60, timerRemainingSeconds=5, timerIsBreak=False)
    kept.pop("timerEndTime", None)
    run = Run(kept, software_centre=True)
    try:
        run.finish_session(6, 5)
        assert run.button("Later") is None, "dialog after No Thanks"
    finally:
        run.close()


def rate_now(software_centre):
    short = dict(totalCompletedSessions=4, timerTotalSeconds=60, timerRemainingSeconds=5)
    run = Run(focus_prefs(**short), software_centre=software_centre)
    try:
        run.finish_session(5, 5)
        run.press("Rate Now")
        run.app.wait_prefs(lambda p: p.get("hasRated") is True)
        run.wait_no_button("Rate Now")
        if software_centre:
            deadline = time.time() + 10
            while not run.opened() and time.time() < deadline:
                time.sleep(0.1)
            assert run.opened() == ["appstream://" + APP_ID], run.opened()
        else:
            time.sleep(3)
            assert run.opened() == [], run.opened()
    finally:
        run.close()


CASES = {
    "rate_now_with_a_software_centre": lambda: rate_now(software_centre=True),
    "rate_now_without_one": lambda: rate_now(software_centre=False),
    "no_thanks_across_a_restart": no_thanks_across_a_restart,
    "five_sessions_then_later": five_sessions_then_later,
}


def main():
    # One case per process (the test suite runs them side by side), each with an accessibility
    # bus of its own: the reading side connects to one bus per process.
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return
    global A11Y
    A11Y = qba11y.AccessibilityBus()
    try:
        for name in sys.argv[1:] or CASES:
            CASES[name]()
    finally:
        A11Y.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except BaseException:
        print("rating prompt end-to-end test failed", file=sys.stderr)
        raise
