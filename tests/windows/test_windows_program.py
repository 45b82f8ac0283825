#!/usr/bin/env python3
"""The whole Windows program under Wine, as its installer puts it there: quibora.exe with the real
module, Qt and its plug-ins, driven through the X server with real input and from the command
line. Wine, the X display with its tray, and the PulseAudio null sink "quibora_test" are set up
by tools/test-windows-program.sh.

    python3 test_windows_program.py INSTALLER OLDER_INSTALLER WINEPREFIX WINDOW_READER

From an install of an older version to the uninstall, checked step by step as a user meets it;
prints one line per step and closes with "N passed, N failed"; exits non-zero on any failure.
"""

import glob
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from qbdesktop import wait  # noqa: E402

INSTALLER, OLDER_INSTALLER, PREFIX, WINDOW_READER = (os.path.abspath(a) for a in sys.argv[1:5])
SCREEN_W, SCREEN_H = 1600, 1000
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.quiboralabs.Quibora"
LEFT, TOP = (SCREEN_W - 800) // 2, (SCREEN_H - 600) // 2
# The window controls of the 800 x 600 window, from the left: close, minimise, restore.
CLOSE, MINIMISE = (LEFT + 36, TOP + 35), (LEFT + 80, TOP + 35)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout


def geometry(window):
    fields = dict(line.split("=", 1) for line in
                  xdotool("getwindowgeometry", "--shell", window).split())
    return tuple(int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def click(x, y):
    xdotool("mousemove", str(x), str(y), "click", "1")


def shown_windows():
    return xdotool("search", "--onlyvisible", "--name", "^Quibora$").split()


def shown_items(kind):
    """What window_reader.exe sees of a kind ("balloon" or "control"): (x, y, rest) each."""
    items = []
    for line in wine(WINDOW_READER).stdout.splitlines():
        parts = line.split(" ", 3)
        if len(parts) == 4 and parts[0] == kind:
            items.append((int(parts[1]), int(parts[2]), parts[3]))
    return items


def control(text):
    """The setup's or uninstaller's control with this text: (x, y, ticked), or None."""
    for x, y, rest in shown_items("control"):
        ticked, _, label = rest.partition(" ")
        if label == text:
            return x, y, ticked == "1"
    return None


def tray_icons():
    """The centres of the tray icons that Wine docked into the X tray (trayer's panel)."""
    centres = []
    for panel in xdotool("search", "--name", "^panel$").split():
        tree = subprocess.run(["xwininfo", "-tree", "-id", panel], capture_output=True,
                              text=True, timeout=20).stdout
        for line in tree.splitlines():
            found = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
            if '"explorer.exe"' in line and found:
                w, h, x, y = (int(v) for v in found.groups())
                centres.append((x + w // 2, y + h // 2))
    return centres


def minimised():
    """Whether the window is minimised: unmapped, or the small title that Wine leaves of a
    minimised window where no window manager runs."""
    return all(geometry(w)[2] < 400 for w in shown_windows())


def restored():
    return any(geometry(w) == (LEFT, TOP, 800, 600) for w in shown_windows())


def wine(*args, timeout=120, cwd=None):
    return subprocess.run(["wine", *args], capture_output=True, text=True, timeout=timeout,
                          cwd=cwd, stdin=subprocess.DEVNULL)


def registry_entry():
    """The values of the program's Uninstall key, or {} when there is none."""
    values = {}
    for line in wine("reg", "query", UNINSTALL_KEY).stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


class Recorder:
    """Records the null sink from now until stop(), which gives the loudest sample."""

    def __init__(self):
        self.raw = tempfile.NamedTemporaryFile()
        self.proc = subprocess.Popen(["parec", "--raw", "--format=s16le", "--channels=2",
                                      "--rate=44100", "-d", "quibora_test.monitor"],
                                     stdout=self.raw)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        data = open(self.raw.name, "rb").read()
        self.raw.close()
        samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
        return max((abs(s) for s in samples), default=0)


def peak_of_sink(seconds=1.5):
    """The loudest sample the null sink played over a while."""
    recorder = Recorder()
    time.sleep(seconds)
    return recorder.stop()


def main():
    users = [u for u in glob.glob(os.path.join(PREFIX, "drive_c/users/*"))
             if os.path.isdir(os.path.join(u, "AppData", "Roaming"))
             and os.path.basename(u) != "Public"]
    assert users, "no user folder in the Wine prefix"
    roaming = os.path.join(users[0], "AppData", "Roaming")
    install_dir = os.path.join(users[0], "AppData", "Local", "Programs", "Quibora")
    exe = os.path.join(install_dir, "quibora.exe")
    shortcut = os.path.join(roaming, "Microsoft", "Windows", "Start Menu", "Programs",
                            "Quibora.lnk")
    data_dir = os.path.join(roaming, "Quibora Labs", "Quibora")
    prefs_path = os.path.join(data_dir, "preferences.json")

    log = open(os.path.join(tempfile.gettempdir(), "qb-wineapp-%d.log" % os.getpid()), "w+")
    state = {}
    results = []

    def start_program(*command):
        log.seek(0)
        log.truncate()
        state["proc"] = subprocess.Popen(["wine", *command], cwd=install_dir,
                                         stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT)

    def write_prefs(values):
        os.makedirs(data_dir, exist_ok=True)
        with open(prefs_path, "w") as f:
            json.dump({"qb." + k: v for k, v in values.items()}, f)

    def read_prefs():
        try:
            with open(prefs_path, encoding="utf-8") as f:
                return {k[3:]: v for k, v in json.load(f).items()}
        except (OSError, ValueError):
            return None  # not there yet; the store replaces the file whole

    def wait_prefs(what, test, timeout=15):
        return wait(what, lambda: (lambda p: p if p is not None and test(p) else None)(
            read_prefs()), timeout)

    def command(*args):
        return wine(exe, *args, cwd=install_dir)

    def status():
        answer = command("--status")
        assert answer.returncode == 0, answer
        return json.loads(answer.stdout)

    def step(name, fn):
        began = time.time()
        try:
            fn()
            results.append(True)
            print(f"ok   {name} ({time.time() - began:.1f} s)", flush=True)
        except Exception:  # noqa: BLE001 - every failure is reported, then the next step runs
            results.append(False)
            print(f"FAIL {name}", flush=True)
            traceback.print_exc()
            log.seek(0)
            print("program output:\n" + log.read()[-3000:], flush=True)

    def older_version_installs_silently():
        assert wine(OLDER_INSTALLER, "/S").returncode == 0
        assert os.path.isfile(exe) and os.path.isfile(os.path.join(install_dir, "data", "app.so"))
        with open(shortcut, "rb") as f:
            link = f.read()
        assert "quibora.exe".encode("utf-16-le") in link or b"quibora.exe" in link, link[:200]
        entry = registry_entry()
        assert entry.get("DisplayName") == "Quibora", entry
        assert entry.get("DisplayVersion") == "0.9.0+1", entry
        assert entry.get("UninstallString", "").endswith('\\uninstall.exe"'), entry
        assert entry.get("InstallLocation", "").endswith("\\Programs\\Quibora"), entry
        # Its uninstaller went through the signing step as NSIS wrote it.
        signature = subprocess.run(["osslsigncode", "verify", "-in",
                                    os.path.join(install_dir, "uninstall.exe")],
                                   capture_output=True, text=True, timeout=60).stdout
        assert "Subject: /CN=Quibora test signing" in signature, signature
        # Past the first-launch language question; the upgrade must leave this file alone.
        write_prefs({"isFirstLaunch": False})

    def upgrade_keeps_the_preferences():
        with open(prefs_path, "rb") as f:
            before = f.read()
        assert wine(INSTALLER, "/S").returncode == 0
        entry = registry_entry()
        assert entry.get("DisplayVersion") not in (None, "0.9.0+1"), entry
        with open(prefs_path, "rb") as f:
            assert f.read() == before
        assert os.path.isfile(exe) and os.path.isfile(os.path.join(install_dir, "uninstall.exe"))

    def start_menu_entry_starts_it_maximised():
        # Through the shortcut, as the Start menu opens it.
        start_program("start", "/unix", shortcut)
        window = wait("the window", lambda: xdotool("search", "--name", "^Quibora$").split(), 90)
        state["window"] = window[0]
        # Shown at 800 x 600, then maximised 100 ms later: the whole screen without a taskbar,
        # the resizing frame hanging over the screen's edges as Windows places it.
        def covers_screen():
            x, y, w, h = geometry(state["window"])
            return x <= 0 and y <= 0 and x + w >= SCREEN_W and y + h >= SCREEN_H and w < 1700

        wait("a maximised window", covers_screen, 30, lambda: geometry(state["window"]))

    def restores_to_start_size():
        click(123, 35)  # the window control's restore button
        centred = (LEFT, TOP, 800, 600)
        wait("800 x 600 centred", lambda: geometry(state["window"]) == centred, 15,
             lambda: geometry(state["window"]))

    def space_starts_a_session():
        xdotool("windowfocus", state["window"])
        time.sleep(0.5)
        xdotool("key", "space")
        prefs = wait_prefs("the running session in preferences.json",
                           lambda p: "timerEndTime" in p)
        assert prefs, prefs
        assert not glob.glob(os.path.join(data_dir, "*.tmp")), os.listdir(data_dir)

    def f_and_escape_enter_and_leave_full_screen():
        xdotool("key", "f")
        wait("full screen", lambda: geometry(state["window"]) == (0, 0, SCREEN_W, SCREEN_H), 15,
             lambda: geometry(state["window"]))
        xdotool("key", "Escape")
        # Out of full screen the window is maximised again, its frame over the screen's edges.
        wait("maximised", lambda: geometry(state["window"])[0] < 0, 15,
             lambda: geometry(state["window"]))
        assert status()["state"] == "running"  # Escape in full screen only leaves it
        click(123, 35)
        wait("800 x 600 centred", restored, 15, lambda: geometry(state["window"]))

    def built_in_sound_plays():
        click(LEFT + 400 - 66, TOP + 600 - 69)  # the rain button, left of centre in the sound row
        wait("a stream on the null sink",
             lambda: subprocess.run(["pactl", "list", "sink-inputs", "short"],
                                    capture_output=True, text=True).stdout.strip(), 20)
        wait("sound on the null sink", lambda: peak_of_sink() > 100, 20)

    def status_and_toggle_steer_it():
        running = status()
        assert running["state"] == "running" and running["kind"] == "focus", running
        assert 1400 < running["secondsLeft"] <= 1500 and running["todayCount"] == 0, running
        assert command("--toggle").returncode == 0
        assert status()["state"] == "paused"
        assert command("--toggle").returncode == 0
        assert status()["state"] == "running"
        assert command("--extend", "5").returncode == 0
        assert status()["secondsLeft"] > running["secondsLeft"] + 250

    def installer_waits_for_the_running_program():
        # Files in use cannot be replaced: a silent setup gives up with exit code 2.
        assert wine(INSTALLER, "/S").returncode == 2
        assert status()["state"] == "running"

    def second_start_raises_it():
        click(*MINIMISE)
        wait("the window minimised", minimised, 15, lambda: [geometry(w) for w in shown_windows()])
        second = wine(exe, cwd=install_dir)
        assert second.returncode == 0, second
        wait("the window shown again", restored, 15, lambda: [geometry(w) for w in shown_windows()])
        assert status()["state"] == "running"

    def tray_icon_hides_and_shows_it():
        # Docked in the X tray by Wine; a click hides the window and the next one shows it.
        icon = wait("the tray icon", tray_icons, 15)[0]
        click(*icon)
        wait("the window hidden", lambda: not shown_windows(), 15)
        assert status()["state"] == "running"
        # Past the double-click time, so that the second click is a click of its own.
        time.sleep(0.6)
        click(*icon)
        wait("the window shown again", restored, 15,
             lambda: [geometry(w) for w in shown_windows()])

    def close_ends_it():
        click(*CLOSE)
        wait("the window gone", lambda: not xdotool("search", "--name", "^Quibora$").split(), 30)
        # Started through the shortcut, its exit code went to Wine's start; the next run shows it.
        wait("no answer", lambda: command("--status").returncode == 1, 30)

    def commands_end_with_their_code():
        # No window: the module ends the process itself, with the command's own code.
        version = command("--version")
        assert version.returncode == 0 and version.stdout.startswith("Quibora "), version
        toggle = command("--toggle")
        assert toggle.returncode == 1 and "Quibora is not running" in toggle.stderr, toggle

    def session_end_notifies_and_alerts():
        # A focus session three seconds from its end, waiting; no ambient sound.
        write_prefs({"isFirstLaunch": False, "timerTotalSeconds": 60,
                     "timerRemainingSeconds": 3, "timerIsBreak": False})
        start_program(exe)
        wait("the window", shown_windows, 90)
        wait("the window maximised", lambda: geometry(shown_windows()[0])[2] >= SCREEN_W, 30)
        click(123, 35)  # restore, so the window controls are where the steps expect them
        wait("800 x 600", restored, 15)
        # Out of sight, so the end is announced.
        click(*MINIMISE)
        wait("the window minimised", minimised, 15)
        floor = peak_of_sink(1.0)
        recorder = Recorder()
        assert command("--toggle").returncode == 0
        wait_prefs("the session recorded", lambda p: p.get("totalCompletedSessions") == 1, 30)

        def balloon():
            return [b for b in shown_items("balloon") if b[2] == "Next: a 5-minute break"]

        shown = wait("the balloon", balloon, 20)
        time.sleep(2)
        peak = recorder.stop()
        print(f"     alert peak {peak} over a floor of {floor}", flush=True)
        assert peak > max(300, 4 * floor), (peak, floor)
        log.seek(0)
        assert "Error playing notification sound" not in log.read()
        # Wine's balloon reports no click back to the program (the shell's
        # NIN_BALLOONUSERCLICK), so its action is left to the unit tests.
        assert shown

    def quit_again():
        if not restored():
            assert wine(exe, cwd=install_dir).returncode == 0
            wait("the window shown again", restored, 15)
        click(*CLOSE)
        assert state["proc"].wait(timeout=30) == 0, state["proc"].returncode

    def uninstall_keeps_the_data():
        # The uninstaller runs from a copy of itself, so its end is waited for by its effects.
        assert wine(os.path.join(install_dir, "uninstall.exe"), "/S").returncode == 0
        wait("the program gone", lambda: not os.path.exists(install_dir), 30)
        assert not os.path.exists(shortcut)
        assert registry_entry() == {}
        assert os.path.isfile(prefs_path)

    def uninstall_removes_the_data_when_asked():
        assert wine(INSTALLER, "/S").returncode == 0
        assert registry_entry(), "not installed again"
        assert wine(os.path.join(install_dir, "uninstall.exe"), "/S", "/REMOVEDATA").returncode == 0
        wait("the data gone", lambda: not os.path.exists(data_dir), 30)
        assert not os.path.exists(install_dir) and registry_entry() == {}

    def uninstaller_pages_delete_the_data_when_ticked():
        assert wine(INSTALLER, "/S").returncode == 0
        write_prefs({"isFirstLaunch": False})
        uninstaller = subprocess.Popen(["wine", os.path.join(install_dir, "uninstall.exe")],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        try:
            click(*wait("the first page", lambda: control("Next >"), 30)[:2])
            box = wait("the data page",
                       lambda: control("Also delete my settings and focus history"), 15)
            assert not box[2], "the data is deleted unless asked"
            click(*box[:2])
            wait("the box ticked",
                 lambda: (control("Also delete my settings and focus history") or (0, 0, 0))[2],
                 15)
            click(*control("Uninstall")[:2])
            click(*wait("the last page", lambda: control("Close"), 30)[:2])
            wait("the data gone", lambda: not os.path.exists(data_dir), 30)
            assert not os.path.exists(install_dir) and registry_entry() == {}
        finally:
            uninstaller.wait(timeout=30)

    def setup_pages_install_it():
        setup = subprocess.Popen(["wine", INSTALLER], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            install = wait("the folder page", lambda: control("Install"), 30)
            folders = [rest for _, _, rest in shown_items("control")
                       if rest.endswith("\\Programs\\Quibora")]
            assert folders, shown_items("control")  # the per-user folder, offered as it is
            click(*install[:2])
            run = wait("the last page", lambda: control("Run Quibora"), 30)
            assert run[2], "starting it is offered, ticked"
            click(*run[:2])  # not now: the test has no use for another start
            wait("run unticked", lambda: not (control("Run Quibora") or (0, 0, 1))[2], 15)
            click(*control("Finish")[:2])
            assert setup.wait(timeout=30) == 0
        finally:
            if setup.poll() is None:
                setup.kill()
        assert os.path.isfile(exe) and os.path.isfile(shortcut) and registry_entry()
        wait("no Quibora running", lambda: command("--status").returncode == 1, 15)

    try:
        step("an older, signed version installs silently, with its Start menu and uninstall entries",
             older_version_installs_silently)
        step("the upgrade keeps the preference file", upgrade_keeps_the_preferences)
        step("the Start menu entry starts it, maximised", start_menu_entry_starts_it_maximised)
        step("restoring gives 800 x 600 centred", restores_to_start_size)
        step("Space starts a session, written to %APPDATA%", space_starts_a_session)
        step("F and Escape enter and leave full screen", f_and_escape_enter_and_leave_full_screen)
        step("a built-in sound plays through Wine into PulseAudio", built_in_sound_plays)
        step("--status, --toggle and --extend steer the running program", status_and_toggle_steer_it)
        step("the installer waits for the running program", installer_waits_for_the_running_program)
        step("a second start brings the minimised window back", second_start_raises_it)
        step("the tray icon hides and shows the window", tray_icon_hides_and_shows_it)
        step("the in-window close ends it", close_ends_it)
        step("a command line command ends with its own code", commands_end_with_their_code)
        step("a session end shows the balloon and plays the AAC alert",
             session_end_notifies_and_alerts)
        step("the program quits again with code 0", quit_again)
        step("uninstalling removes the program and its entries, not the data",
             uninstall_keeps_the_data)
        step("uninstalling with /REMOVEDATA removes the data too",
             uninstall_removes_the_data_when_asked)
        step("the uninstaller's pages delete the data only when ticked",
             uninstaller_pages_delete_the_data_when_ticked)
        step("the setup's pages install it", setup_pages_install_it)
    finally:
        if state.get("proc") and state["proc"].poll() is None:
            state["proc"].kill()
    failed = results.count(False)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
