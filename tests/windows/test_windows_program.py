#!/usr/bin/env python3
"""The whole Windows program under Wine: quibora.exe with the real module, Qt and its plug-ins,
driven through the X server with real input. Wine, the X display and the PulseAudio null sink
"quibora_test" are set up by tools/test-windows-program.sh.

    python3 test_windows_program.py BIN_DIR WINEPREFIX

One program run, checked step by step as a user meets it; prints one line per step and closes
with "N passed, N failed"; exits non-zero on any failure.
"""

import glob
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from qbdesktop import wait  # noqa: E402

BIN, PREFIX = (os.path.abspath(a) for a in sys.argv[1:3])
SCREEN_W, SCREEN_H = 1600, 1000


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout


def geometry(window):
    fields = dict(line.split("=", 1) for line in
                  xdotool("getwindowgeometry", "--shell", window).split())
    return tuple(int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def click(x, y):
    xdotool("mousemove", str(x), str(y), "click", "1")


def peak_of_sink(seconds=1.5):
    """The loudest sample the null sink played over a while."""
    with tempfile.NamedTemporaryFile() as raw:
        rec = subprocess.Popen(["parec", "--raw", "--format=s16le", "--channels=2",
                                "--rate=44100", "-d", "quibora_test.monitor"], stdout=raw)
        time.sleep(seconds)
        rec.terminate()
        rec.wait(timeout=10)
        data = open(raw.name, "rb").read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
    return max((abs(s) for s in samples), default=0)


def main():
    roaming = glob.glob(os.path.join(PREFIX, "drive_c/users/*/AppData/Roaming"))
    assert roaming, "no %APPDATA% in the Wine prefix"
    data_dir = os.path.join(roaming[0], "Quibora Labs", "Quibora")
    prefs_path = os.path.join(data_dir, "preferences.json")
    os.makedirs(data_dir, exist_ok=True)
    # Past the first-launch language question.
    with open(prefs_path, "w") as f:
        json.dump({"qb.isFirstLaunch": False}, f)

    log = open(os.path.join(tempfile.gettempdir(), "qb-wineapp-%d.log" % os.getpid()), "w+")
    proc = subprocess.Popen(["wine", os.path.join(BIN, "quibora.exe")], cwd=BIN,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    state = {}
    results = []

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

    def appears_maximised():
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
        centred = ((SCREEN_W - 800) // 2, (SCREEN_H - 600) // 2, 800, 600)
        wait("800 x 600 centred", lambda: geometry(state["window"]) == centred, 15,
             lambda: geometry(state["window"]))

    def space_starts_a_session():
        xdotool("windowfocus", state["window"])
        time.sleep(0.5)
        xdotool("key", "space")

        def started():
            try:
                with open(prefs_path, encoding="utf-8") as f:
                    prefs = json.load(f)
            except (OSError, ValueError):
                return None  # not there yet; the store replaces the file whole
            return prefs if "qb.timerEndTime" in prefs else None

        prefs = wait("the running session in preferences.json", started, 15)
        assert all(key.startswith("qb.") for key in prefs), prefs
        assert not glob.glob(os.path.join(data_dir, "*.tmp")), os.listdir(data_dir)

    def built_in_sound_plays():
        left, top = (SCREEN_W - 800) // 2, (SCREEN_H - 600) // 2
        click(left + 400 - 66, top + 600 - 69)  # the rain button, left of centre in the sound row
        wait("a stream on the null sink",
             lambda: subprocess.run(["pactl", "list", "sink-inputs", "short"],
                                    capture_output=True, text=True).stdout.strip(), 20)
        wait("sound on the null sink", lambda: peak_of_sink() > 100, 20)

    def close_ends_with_0():
        left, top = (SCREEN_W - 800) // 2, (SCREEN_H - 600) // 2
        click(left + 36, top + 35)  # the window control's close button
        assert proc.wait(timeout=30) == 0, proc.returncode

    def commands_end_with_their_code():
        # No window: the module ends the process itself, with the command's own code.
        version = subprocess.run(["wine", os.path.join(BIN, "quibora.exe"), "--version"],
                                 cwd=BIN, capture_output=True, text=True, timeout=120)
        assert version.returncode == 0 and version.stdout.startswith("Quibora "), version
        toggle = subprocess.run(["wine", os.path.join(BIN, "quibora.exe"), "--toggle"],
                                cwd=BIN, capture_output=True, text=True, timeout=120)
        assert toggle.returncode == 1 and "Quibora is not running" in toggle.stderr, toggle

    try:
        step("the window appears and is maximised", appears_maximised)
        step("restoring gives 800 x 600 centred", restores_to_start_size)
        step("Space starts a session, written to %APPDATA%", space_starts_a_session)
        step("a built-in sound plays through Wine into PulseAudio", built_in_sound_plays)
        step("the in-window close ends the process with code 0", close_ends_with_0)
        step("a command line command ends with its own code", commands_end_with_their_code)
    finally:
        if proc.poll() is None:
            proc.kill()
    failed = results.count(False)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
