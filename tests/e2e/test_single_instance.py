"""Two starts of the real program on one session bus: the second opens no window, brings the first
one's window back from minimised to the front, and ends; the first runs on."""
import os
import signal
import time

import qbharness
from qbdesktop import private_bus


def main():
    address, bus_pid = private_bus()
    bus = {"DBUS_SESSION_BUS_ADDRESS": address}
    try:
        # The language question of a first start would hold the keys.
        with qbharness.running_app(prefs={"isFirstLaunch": False},
                                   extra_env=bus) as (desktop, first):
            first.wait_window()
            first.key("space")
            first.wait_prefs(lambda p: "timerEndTime" in p)
            desktop.xdotool("windowminimize", "--sync", first.window)

            second = qbharness.App(desktop, extra_env=bus)
            try:
                rc = second.proc.wait(30)
                assert rc == 0, f"exit code {rc}: {second.output()}"
                assert "already running" in second.output(), second.output()
                assert not os.path.exists(second.prefs_path), "the second start wrote preferences"
            finally:
                second.stop()

            deadline = time.time() + 10
            while ("_NET_WM_STATE_HIDDEN" in desktop.wm_state(first.window) or
                   desktop.xdotool("getactivewindow") != first.window):
                assert time.time() < deadline, (
                    "the running window did not come to the front: " +
                    desktop.wm_state(first.window) + " active " + desktop.xdotool("getactivewindow"))
                time.sleep(0.05)
            windows = desktop.xdotool("search", "--onlyvisible", "--name", "^Quibora$").split()
            assert windows == [first.window], windows
            assert first.proc.poll() is None

            # The first still takes keys, and it is still the one that writes the preferences.
            first.key("space")
            first.wait_prefs(lambda p: "timerEndTime" not in p)
            rc = first.close_window()
            assert rc == 0, f"exit code {rc}: {first.output()}"
    finally:
        os.kill(bus_pid, signal.SIGTERM)


if __name__ == "__main__":
    main()
