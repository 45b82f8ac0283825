#!/usr/bin/env python3
"""Tests of the Windows host program, run under Wine.

Each test starts the real quibora.exe with the stand-in module as data\\app.so and reads the
stand-in's log of what the host did. Wine and an X display must be set up by the caller
(tools/test-windows.sh does that): WINEPREFIX, DISPLAY and friends in the environment.

    python3 test_windows_host.py BUILD_DIR

Prints one line per test and closes with "N passed, N failed"; exits non-zero on any failure.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/windows")
EXE = os.path.join(BUILD, "bin", "quibora.exe")
STANDIN = os.path.join(BUILD, "hosttest", "data", "app.so")
LAUNCHER = os.path.join(BUILD, "hosttest", "host_launcher.exe")
WORK = tempfile.mkdtemp(prefix="qb-wintest-")
APP = os.path.join(WORK, "app")  # quibora.exe with data\app.so beside it

THEME_KEY = r"Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
DESKTOP_KEY = r"Control Panel\Desktop"
WM_SIZE, WM_ACTIVATE, WM_FONTCHANGE, WM_DPICHANGED = 0x0005, 0x0006, 0x001D, 0x02E0
WS_OVERLAPPEDWINDOW, WS_VISIBLE = 0x00CF0000, 0x10000000
SW_SHOWNORMAL, MONITOR_DEFAULTTONEAREST = 1, 2
DWMWA_USE_IMMERSIVE_DARK_MODE = 20
CLAIMED_RESULT = 42


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(*args, timeout=60):
    return subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=timeout)


class Events(list):
    """The stand-in's log: a list of (name, fields)."""

    def named(self, name):
        return [fields for event, fields in self if event == name]

    def one(self, name):
        found = self.named(name)
        assert len(found) == 1, f"expected one {name}, got {len(found)}: {self.names()}"
        return found[0]

    def names(self, skip=("offered",)):
        return [event for event, _ in self if event not in skip]


def parse_log(path):
    events = Events()
    if not os.path.exists(path):
        return events
    with open(path, "rb") as f:
        for line in f.read().decode("ascii").splitlines():
            name, *pairs = line.split(" ")
            fields = {}
            for pair in pairs:
                key, _, value = pair.partition("=")
                fields[key] = urllib.parse.unquote_to_bytes(value).decode("utf-8")
            events.append((name, fields))
    return events


class Run:
    def __init__(self, returncode, stdout, events):
        self.returncode, self.stdout, self.events = returncode, stdout, events


_runs = 0


def start(args=(), script="close", fail=None, claim=(), app=APP, launcher=(), cwd=None):
    """Starts the host (through the launcher when launcher options are given); returns the
    process and the path of its log."""
    global _runs
    _runs += 1
    log = os.path.join(WORK, f"log{_runs}.txt")
    env = dict(os.environ, QB_STANDIN_LOG=windows_path(log), QB_STANDIN_SCRIPT=script,
               QB_STANDIN_CLAIM=",".join(str(m) for m in claim), QB_STANDIN_FAIL=fail or "")
    exe = os.path.join(app, "quibora.exe")
    if launcher:
        command = ["wine", LAUNCHER, *launcher, windows_path(exe), *args]
    else:
        command = ["wine", exe, *args]
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env, cwd=cwd or WORK)
    return process, log


def finish(process, log, timeout=60):
    try:
        stdout, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise AssertionError(f"the program did not end within {timeout} s: "
                             f"{parse_log(log).names()}")
    return Run(process.returncode, stdout.decode("utf-8", "replace"), parse_log(log))


def run(**kwargs):
    return finish(*start(**kwargs))


def rect(text):
    return tuple(int(v) for v in text.split(","))


def light_theme(value):
    """Launcher options that store the app mode first. None: no value at all; an int: a
    REG_DWORD; a str: a REG_SZ."""
    path = THEME_KEY + "\\AppsUseLightTheme"
    if value is None:
        return ["--reg-delete", path]
    if isinstance(value, int):
        return ["--reg-dword", path, str(value)]
    return ["--reg-sz", path, value]


def monitor_dpi(dpi):
    """Launcher options that set the display's DPI first."""
    return ["--reg-dword", DESKTOP_KEY + "\\LogPixels", str(dpi)]


# ------------------------------------------------------------------------------------------------
# Tests


def test_start_up_sequence_and_clean_exit():
    # The module is found beside the program, not in the working directory.
    result = run(launcher=light_theme(1), cwd="/")
    assert result.returncode == 0, result.returncode
    assert result.stdout == "", result.stdout
    events = result.events
    registrations = [("get_registrar", "plugin_register")] * 4
    assert events.names() == [
        "api",
        "register_class", "monitor_from_point", "get_dpi_for_monitor",
        "lookup", "enable_non_client_dpi_scaling",
        "dwm_set_attribute",
        "engine_create", "view_controller_create",
        *[name for pair in registrations for name in pair],
        "view_get_native_window", "set_next_frame_callback", "force_redraw",
        "frame", "show_window", "frame_done",
        "view_controller_destroy", "co_uninitialize", "unregister_class",
    ], events.names()

    plugins = [f["name"] for f in events.named("plugin_register")]
    assert plugins == ["audio", "display_enumerator", "url_opener", "window_manager"], plugins
    assert [f["name"] for f in events.named("get_registrar")] == plugins

    cls = events.one("register_class")
    assert cls["style"] == "3" and cls["icon_101"] == "1" and cls["arrow"] == "1", cls
    assert events.one("unregister_class") == {"name": cls["name"], "ok": "1"}
    assert events.one("enable_non_client_dpi_scaling")["class"] == cls["name"]
    assert events.one("lookup")["module"].lower() == "user32.dll"
    assert events.one("monitor_from_point") == {
        "x": "10", "y": "10", "flags": str(MONITOR_DEFAULTTONEAREST)}
    assert events.one("get_dpi_for_monitor")["monitor_ok"] == "1"

    project = events.one("engine_create")
    assert project == {
        "struct_size_ok": "1", "assets": "data\\assets", "data_file": "data\\icudtl.dat",
        "module": "data\\app.so", "program_dir": windows_path(APP), "module_found": "1",
        "argc": "0", "apartment": "sta", "stdout_console": "0"}, project

    view = events.one("view_controller_create")
    style = int(view["host_style"]) & 0xFFFFFFFF
    assert style & WS_OVERLAPPEDWINDOW == WS_OVERLAPPEDWINDOW and not style & WS_VISIBLE, view
    assert view["host_visible"] == "0"
    _, _, width, height = rect(view["host_client"])
    assert (int(view["width"]), int(view["height"])) == (width, height), view

    # Hidden until the engine's first frame, shown by it.
    assert events.one("frame")["host_visible"] == "0"
    assert events.one("show_window") == {"command": str(SW_SHOWNORMAL), "host": "1"}
    assert events.one("frame_done")["host_visible"] == "1"


def test_missing_or_unusable_module_exits_1_with_one_line():
    bare = os.path.join(WORK, "bare")
    os.makedirs(bare, exist_ok=True)
    shutil.copy(EXE, bare)
    for name, kwargs in (("no module", dict(app=bare)), ("no table", dict(fail="api"))):
        result = run(**kwargs)
        assert result.returncode == 1, (name, result.returncode)
        lines = result.stdout.splitlines()
        assert len(lines) == 1 and lines[0].startswith("Could not load the application module"), \
            (name, result.stdout)
        assert "engine_create" not in result.events.names(), name


def test_refused_engine_or_view_exits_1_without_a_window():
    for refused in ("engine", "view"):
        result = run(fail=refused)
        events = result.events
        assert result.returncode == 1, (refused, result.returncode)
        assert events.named("show_window") == [] and events.named("frame") == [], events.names()
        assert events.named("plugin_register") == [], refused
        # A half-made engine is taken down; there is no view to destroy.
        assert len(events.named("engine_destroy")) == (1 if refused == "view" else 0), refused
        assert events.named("view_controller_destroy") == [], refused
        assert events.named("unregister_class")[-1]["ok"] == "1", refused


def test_window_geometry_follows_the_monitor_dpi():
    # origin (10, 10) and 1280 x 720 logical pixels, scaled and cut to whole pixels
    # 96 last: the tests after this one expect it.
    cases = ((144, (15, 15, 1920, 1080)), (120, (12, 12, 1600, 900)), (96, (10, 10, 1280, 720)))
    done = False
    try:
        for dpi, expected in cases:
            events = run(launcher=monitor_dpi(dpi)).events
            assert events.one("get_dpi_for_monitor")["dpi"] == str(dpi), dpi
            view = events.one("view_controller_create")
            assert rect(view["host_rect"]) == expected, (dpi, view["host_rect"])
            _, _, width, height = rect(view["host_client"])
            assert (int(view["width"]), int(view["height"])) == (width, height), (dpi, view)
        done = True
    finally:
        if not done:
            wine("reg", "add", "HKCU\\" + DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                 "/d", "96", "/f")


def test_title_bar_follows_the_app_theme():
    # The value of the attribute set at creation, or None when none is set.
    cases = ((0, 1), (1, 0), (None, None), ("0", None))
    for stored, dark in cases:
        calls = run(launcher=light_theme(stored)).events.named("dwm_set_attribute")
        if dark is None:
            assert calls == [], (stored, calls)
        else:
            assert calls == [{"attribute": str(DWMWA_USE_IMMERSIVE_DARK_MODE), "value": str(dark),
                              "size": "4", "host": "1"}], (stored, calls)

    # Switching the app mode while the program runs switches the title bar.
    events = run(launcher=light_theme(1), script="theme-dark,theme-light,close").events
    assert [c["value"] for c in events.named("dwm_set_attribute")] == ["0", "1", "0"], events
    assert all(c["host"] == "1" for c in events.named("dwm_set_attribute"))


def test_arguments_reach_the_module_as_utf8():
    events = run(args=["Grüße", "日本", "", "two words"]).events
    assert [f["value"] for f in events.named("arg")] == ["Grüße", "日本", "", "two words"]
    # A lone surrogate has no UTF-8 form: that argument alone becomes empty.
    events = run(launcher=["--no-console"], args=["x", "<lone-surrogate>", "日本"]).events
    assert [f["value"] for f in events.named("arg")] == ["x", "", "日本"], events.named("arg")


def test_window_messages():
    result = run(script="resize,activate,dpichanged,fontchange,close")
    events = result.events
    assert result.returncode == 0

    resized = events.one("resized")
    client = rect(resized["host_client"])
    assert client[2] < 1000 and client[3] < 600, client  # the new size, less the frame
    assert rect(resized["view_rect"]) == client, resized

    activated = events.one("activated")
    assert activated["focus_on_view_before"] == "0" and activated["focus_on_view"] == "1", \
        activated

    assert rect(events.one("dpi_changed")["host_rect"]) == (100, 120, 1111, 666)

    assert events.one("font_changed")["result"] == "0"
    assert len(events.named("reload_system_fonts")) == 1


def test_engine_claims_messages_first():
    claimed = (WM_SIZE, WM_ACTIVATE, WM_FONTCHANGE, WM_DPICHANGED)
    events = run(script="resize,activate,dpichanged,fontchange,close", claim=claimed).events
    offered = {int(f["message"]) for f in events.named("offered") if f["claimed"] == "1"}
    assert offered >= set(claimed), offered

    resized = events.one("resized")
    assert rect(resized["view_rect"]) != rect(resized["host_client"]), resized
    assert events.one("activated")["focus_on_view"] == "0"
    assert rect(events.one("dpi_changed")["host_rect"]) != (100, 120, 1111, 666)
    assert events.one("dpi_changed")["result"] == str(CLAIMED_RESULT)
    assert events.one("font_changed")["result"] == str(CLAIMED_RESULT)
    assert events.named("reload_system_fonts") == []


def test_console_rules():
    # (launcher options, stdout on a console, engine streams re-synchronised)
    cases = (
        (["--no-console"], "0", False),           # no console anywhere: none made
        (["--console"], "1", None),               # the parent's console is used
        (["--no-console", "--debug"], "1", True),  # under a debugger: a console of its own
    )
    for options, console, resynced in cases:
        result = run(launcher=options)
        assert result.returncode == 0, (options, result.returncode)
        events = result.events
        assert events.one("engine_create")["stdout_console"] == console, (options, events)
        if resynced is not None:
            assert bool(events.named("resync_output_streams")) == resynced, options
        if resynced:
            # before the engine exists, right after the module is loaded
            assert events.names()[:2] == ["api", "resync_output_streams"], events.names()


def test_close_button_through_the_x_server():
    process, log = start(script="closebutton")
    try:
        deadline = time.monotonic() + 30
        while not parse_log(log).named("close_button") and time.monotonic() < deadline:
            assert process.poll() is None, parse_log(log).names()
            time.sleep(0.1)
        button = parse_log(log).one("close_button")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quibora$"],
                               capture_output=True, text=True, timeout=10)
        assert found.stdout.strip(), "the window is not mapped on the X server"
        subprocess.run(["xdotool", "mousemove", button["x"], button["y"], "click", "1"],
                       check=True, timeout=10)
        result = finish(process, log, timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
    assert result.returncode == 0, result.returncode
    names = result.events.names()
    assert names[-3:] == ["view_controller_destroy", "co_uninitialize", "unregister_class"], names


def test_second_start_brings_the_running_window_forward_and_ends():
    first, first_log = start(script="minimize,wait")
    try:
        deadline = time.monotonic() + 30
        while not parse_log(first_log).named("minimized"):
            assert first.poll() is None and time.monotonic() < deadline, \
                parse_log(first_log).names()
            time.sleep(0.1)
        assert parse_log(first_log).one("minimized")["iconic"] == "1"

        second = run()
        assert second.returncode == 0, second.returncode
        assert second.events.names() == [], "the second start loaded the module"

        # The running window got the activation message and came back from minimised.
        def restored():
            offered = parse_log(first_log).named("offered")
            asked = [i for i, f in enumerate(offered) if int(f["message"]) >= 0xC000]
            return asked and any(f["message"] == str(WM_SIZE) and f["iconic"] == "0"
                                 for f in offered[asked[0]:])
        deadline = time.monotonic() + 15
        while not restored():
            assert time.monotonic() < deadline, parse_log(first_log)
            time.sleep(0.1)
        assert first.poll() is None, "the running program ended"

        # A start with arguments is a command: it loads the module, which answers it, and the
        # running window is left alone.
        command = run(args=["--status"])
        assert "engine_create" in command.events.names(), command.events.names()
        assert first.poll() is None, "the running program ended"
    finally:
        first.kill()
        first.communicate()


def windres_text():
    return subprocess.run(["x86_64-w64-mingw32-windres", "-i", EXE, "-O", "rc"], check=True,
                          capture_output=True, text=True).stdout


def rc_string(literal):
    """The text of an .rc string literal as windres writes it (octal escapes, "" for ")."""
    body = literal[2:-1] if literal.startswith("L") else literal[1:-1]
    body = body.replace('""', '"')
    return re.sub(r"\\([0-7]{1,3})|\\n", lambda m: chr(int(m.group(1), 8)) if m.group(1) else "\n",
                  body)


def test_resources_and_manifest():
    text = windres_text()
    version = dict((k, rc_string(v)) for k, v in
                   re.findall(r'VALUE "(\w+)", (L?"(?:[^"]|"")*")', text))
    assert re.search(r"FILEVERSION 1, 0, 0, 12\s+PRODUCTVERSION 1, 0, 0, 12", text)
    expected = {"CompanyName": "Quibora Labs", "FileDescription": "Quibora",
                "FileVersion": "1.0.0+12", "ProductVersion": "1.0.0+12",
                "InternalName": "quibora", "OriginalFilename": "quibora.exe",
                "ProductName": "Quibora"}
    assert {k: version.get(k) for k in expected} == expected, version
    assert version["LegalCopyright"].startswith("© "), version["LegalCopyright"]

    group = re.search(r"101 14 /\* RT_GROUP_ICON \*/\s*BEGIN(.*?)END", text, re.S)
    assert group, "no icon group 101"
    sizes = [int(w, 8) or 256 for w in re.findall(r'"\\(\d{3})\\\d{3}\\000\\000", 1, 32', group[1])]
    assert sizes == [16, 32, 48, 64, 256], sizes

    manifests = re.findall(r"1 24 /\* RT_MANIFEST \*/\s*BEGIN(.*?)\nEND", text, re.S)
    assert len(manifests) == 1, len(manifests)
    manifest = "".join(rc_string(s) for s in re.findall(r'"(?:[^"]|"")*"', manifests[0]))
    assert 'level="asInvoker"' in manifest
    assert re.search(r"<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>", manifest)
    assert 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' in manifest


TESTS = [
    test_resources_and_manifest,
    test_start_up_sequence_and_clean_exit,
    test_missing_or_unusable_module_exits_1_with_one_line,
    test_refused_engine_or_view_exits_1_without_a_window,
    test_window_geometry_follows_the_monitor_dpi,
    test_title_bar_follows_the_app_theme,
    test_arguments_reach_the_module_as_utf8,
    test_window_messages,
    test_engine_claims_messages_first,
    test_console_rules,
    test_close_button_through_the_x_server,
    # Last: it ends the running program by force.
    test_second_start_brings_the_running_window_forward_and_ends,
]


def main():
    os.makedirs(os.path.join(APP, "data"))
    shutil.copy(EXE, APP)
    shutil.copy(STANDIN, os.path.join(APP, "data"))
    only = sys.argv[2:]
    passed = failed = 0
    for test in TESTS:
        if only and not any(o in test.__name__ for o in only):
            continue
        began = time.monotonic()
        try:
            test()
        except Exception:  # an error in a test is a failure of that test, not of the run
            failed += 1
            print(f"FAIL {test.__name__} ({time.monotonic() - began:.1f} s)")
            traceback.print_exc(file=sys.stdout)
        else:
            passed += 1
            print(f"ok   {test.__name__} ({time.monotonic() - began:.1f} s)")
        sys.stdout.flush()
    shutil.rmtree(WORK, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
