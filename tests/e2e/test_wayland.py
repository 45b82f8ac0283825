"""The real program natively on Wayland, one case per headless compositor from Debian (weston,
sway, mutter), each with two outputs of different sizes: it starts maximised (sway tiles
instead), F goes full screen and back, the minimise keeps the maximised state, the tray's first
click shows it again maximised at once, so does a second start with the launcher's activation
token, which raises it through xdg-activation, the monitor chooser puts it full screen on the
second output and from there back on the first, and the window closes; in a second start a break covers both outputs. Input is
real where the compositor takes it (xdotool into weston's X11 outputs, wtype on sway); the
screen reader's actions press the rest; the tray host is a stand-in on the session bus.

What the compositor did is read from the program's protocol log (qbwayland.Protocol), and on
sway from its IPC as well. A case whose compositor is not installed is skipped. With
QB_WAYLAND_SHOTS set to a folder, each case leaves its screenshots there; with QB_WAYLAND_LOG
set to a path, each start's log goes to that path with the start's number appended.

One more case starts the program where no platform can: a Wayland plugin that is not installed,
and X11 without a display."""
import os
import subprocess
import sys
import time

import qba11y
import qbharness
import qbwayland
from qbdesktop import Bus, StandIns, wait

CASES = ("weston", "sway", "mutter")
TOKEN = "qb-launch-token-42"
SHOTS = os.environ.get("QB_WAYLAND_SHOTS")


class Surface:
    """Stands for the harness's X desktop: the program's environment, nothing to drive."""

    def __init__(self, env):
        self.env = env


def main_toplevel(proto):
    configures = proto.configures()
    return configures[0][0] if configures else None


def last_of(proto, toplevel, since=0):
    mine = [c for c in proto.configures(since) if c[0] == toplevel]
    return mine[-1] if mine else None


def run(case):
    bus = qba11y.AccessibilityBus()
    # A tray host and the rest of the desktop's stand-ins on the same session bus.
    standins = StandIns(bus.env["DBUS_SESSION_BUS_ADDRESS"])
    dbus = Bus(bus.env["DBUS_SESSION_BUS_ADDRESS"])
    comp = None
    app = None
    apps = []
    clock = qbharness.MovedClock(monotonic=True)
    try:
        comp = (qbwayland.Mutter(bus.env["DBUS_SESSION_BUS_ADDRESS"]) if case == "mutter"
                else qbwayland.Weston() if case == "weston" else qbwayland.Sway())
        (name1, w1, h1), (name2, w2, h2) = comp.outputs
        env = dict(comp.env, **bus.env)
        prefs = {"isFirstLaunch": False, "breakScreen": "gentle"}
        app = qbharness.App(Surface(comp.env), extra_env=env, prefs=prefs)
        apps.append(app)
        proto = qbwayland.Protocol(app)
        tiles = case == "sway"  # sway tiles: no maximised state, and no minimising
        normal = set() if tiles else {"WindowMaximized"}

        def states(c):
            return c[3] - {"WindowActive"}

        # Start: the main window's configure with a size, maximised where the compositor
        # maximises.
        shown = proto.wait("the first sized configure", lambda cs: [
            c for c in cs if c[1] > 0 and (tiles or "WindowMaximized" in c[3])])
        main = shown[0][0]
        app.wait_ready()
        reader = qba11y.Reader(pid=app.proc.pid)

        def press(name, role=None):
            reader.press(reader.find(name, role))

        def key(k):
            if comp.key(k) is None:
                press({"f": "Fullscreen", "m": "Select Display"}[k], "push button")

        def shot(label):
            if SHOTS and hasattr(comp, "screenshot"):
                # The compositor's configure comes before the frame drawn for it.
                time.sleep(1.5)
                os.makedirs(SHOTS, exist_ok=True)
                for name, _, _ in comp.outputs:
                    comp.screenshot(os.path.join(SHOTS, f"{case}_{label}_{name}.png"), name)

        if tiles:
            # Asked for client-side decoration: sway keeps its title bar on tiled windows (its
            # policy), and leaves the decoration to the window once it floats.
            assert proto.requests(r"zxdg_toplevel_decoration_v1@\d+\.set_mode\(1\)")
            comp.msg("[app_id=.] floating enable")
            wait("sway's floating window without its title bar", lambda: [
                w for w in comp.windows() if w[4] == "csd"], last=comp.windows)
            comp.msg("[app_id=.] floating disable")
        shot("start")

        # Full screen and back.
        at = proto.mark()
        key("f")
        proto.wait("full screen on the first output", lambda cs: [
            c for c in cs if c[0] == main and "WindowFullScreen" in c[3] and c[1:3] == (w1, h1)],
            since=at)
        at = proto.mark()
        key("f")
        proto.wait("back from full screen", lambda cs: [
            c for c in cs if c[0] == main and states(c) == normal and c[1] > 0], since=at)

        def minimise():
            # The maximised state stays asked for.
            at = proto.mark()
            press("Minimize", "push button")
            wait("the minimise request", lambda: proto.requests(
                rf"xdg_toplevel@{main}\.set_minimized\(\)", since=at))
            time.sleep(0.5)
            dropped = proto.requests(rf"xdg_toplevel@{main}\.unset_(maximized|fullscreen)",
                                     since=at)
            assert not dropped, f"the minimise took states off: {dropped}"

        def shown_again(at):
            """The main window mapped anew (no request un-minimises on Wayland), in its state
            from its first configure on."""
            again = proto.wait("the window shown again", lambda cs: [
                c for c in cs if c[0] != main and c[1] > 0], since=at)
            assert tiles or "WindowMaximized" in again[0][3], f"shown again as {again[0]}"
            return again[0][0]

        # Minimised, the program knows it is not shown: the tray's first click shows it.
        minimise()
        item = wait("the tray icon to register", lambda: [
            c["args"][0] for c in standins.calls("RegisterStatusNotifierItem")])[0]
        at = proto.mark()
        dbus.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", "(ii)",
                  (0, 0))
        main = shown_again(at)
        minimise()

        # A second start hands over with its launcher's token: shown again, the window asks to
        # be activated with that token.
        at = proto.mark()
        second = qbharness.App(Surface(comp.env),
                               extra_env=dict(
            comp.env, DBUS_SESSION_BUS_ADDRESS=bus.env["DBUS_SESSION_BUS_ADDRESS"],
            XDG_ACTIVATION_TOKEN=TOKEN))
        try:
            rc = second.proc.wait(60)
            assert rc == 0 and "already running" in second.output(), (rc, second.output())
        finally:
            second.stop()
        main = shown_again(at)
        if "xdg_activation_v1" in proto.text():
            wait("activation with the launcher's token", lambda: proto.requests(
                rf'xdg_activation_v1@\d+\.activate\("{TOKEN}"', since=at))
        shot("shown_again")

        # The chooser: to the second output, full screen there.
        at = proto.mark()
        key("m")
        reader.find("Display 2")
        if comp.key("Tab", "Tab", "Return") is None:
            press("Display 2")
        proto.wait("full screen on the second output", lambda cs: [
            c for c in cs if c[0] == main and "WindowFullScreen" in c[3] and
            c[1:3] == (w2, h2)], since=at)
        outputs = proto.outputs()
        asked = proto.requests(rf"xdg_toplevel@{main}\.set_fullscreen\(wl_output@(\d+)\)",
                               since=at)
        assert [outputs.get(o) for o in asked][-1:] == [name2], (asked, outputs)
        if tiles:
            wait("sway's window on the second output", lambda: [
                w for w in comp.windows() if w[0] == name2 and w[3]])
        shot("chosen_output")

        # From full screen there back to the first output: out of full screen, and in again
        # there once the compositor has answered.
        at = proto.mark()
        key("m")
        reader.find("Primary Display")
        if comp.key("Tab", "Return") is None:
            press("Primary Display")
        proto.wait("full screen on the first output again", lambda cs: [
            c for c in cs if c[0] == main and "WindowFullScreen" in c[3] and
            c[1:3] == (w1, h1)], since=at)
        asked = proto.requests(rf"xdg_toplevel@{main}\.set_fullscreen\(wl_output@(\d+)\)",
                               since=at)
        assert [outputs.get(o) for o in asked][-1:] == [name1], (asked, outputs)

        # Close: the compositor's close where it has one, else the window's close button.
        if comp.close_window() is None:
            press("Close", "push button")
        rc = app.proc.wait(30)
        assert rc == 0, f"exit code {rc}"
        assert "Protocol error" not in app.output()

        # A break covers both outputs, each with a full-screen surface of its size. The break
        # comes from a session run to its end on a moved clock, in a start of its own (timed
        # waits on that clock do not survive the end of the process: it is killed).
        app = qbharness.App(Surface(comp.env), extra_env=dict(env, **clock.env), prefs=prefs)
        apps.append(app)
        proto = qbwayland.Protocol(app)
        main = proto.wait("the window", lambda cs: [c for c in cs if c[1] > 0])[0][0]
        app.wait_ready()

        def command(*args):
            done = subprocess.run([app.proc.args[-1], *args], env=app.command_env(),
                                  capture_output=True, text=True, timeout=60)
            assert done.returncode == 0, done

        command("--toggle")
        clock.advance(25 * 60 + 1)
        app.wait_prefs(lambda p: p.get("timerIsBreak") is True)
        at = proto.mark()
        command("--toggle")
        covers = proto.wait("both outputs covered", lambda cs: (lambda sizes: sizes if {
            (w1, h1), (w2, h2)} <= sizes else None)({
                c[1:3] for c in cs if c[0] != main and "WindowFullScreen" in c[3]}), since=at)
        assert covers
        if tiles:
            wait("sway's covers on both outputs", lambda: {
                w[0] for w in comp.windows() if w[3]} >= {name1, name2})
        shot("break")
        assert "Protocol error" not in app.output()
        print(f"PASS {case}")
        print("1 passed, 0 failed")
    except qbwayland.Missing as missing:
        print(f"SKIP {case}: {missing} is not installed")
        print("0 passed, 0 failed, 1 skipped")
        sys.exit(qbwayland.SKIP)
    except BaseException:
        if app is not None:
            text = app.output()
            # The protocol log is long: its end, and the program's own lines.
            print("\n".join(line for line in text.splitlines()
                            if not line.startswith("[") and "qt.qpa" not in line),
                  file=sys.stderr)
            print(text[-6000:], file=sys.stderr)
        if comp is not None:
            print(comp.log()[-3000:], file=sys.stderr)
            if hasattr(comp, "windows"):
                print("sway's windows:", comp.windows(), file=sys.stderr)
        raise
    finally:
        for number, started in enumerate(apps):
            # The whole protocol log of each start, where QB_WAYLAND_LOG names a file for it.
            if os.environ.get("QB_WAYLAND_LOG"):
                with open(f"{os.environ['QB_WAYLAND_LOG']}.{number + 1}", "w") as f:
                    f.write(started.output())
            started.stop()
        if comp is not None:
            comp.close()
        clock.close()
        standins.close()
        bus.close()


def platform_missing():
    """No platform can start: one line that says what is missing and the package that brings
    it, and exit code 1, in place of Qt's abort."""
    home = qbharness.tempfile.mkdtemp(prefix="qb-e2e-")
    try:
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        base.update(HOME=home, XDG_RUNTIME_DIR=home, XDG_DATA_HOME=home,
                    DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        for platform, wanted in (
                # A Wayland platform whose plugin is not installed.
                ("wayland-absent", "Qt's Wayland platform plugin is missing: install the "
                 "package qt6-wayland"),
                ("xcb", "no display server answered")):
            done = subprocess.run([os.path.join(qbharness.BIN_DIR, "quibora")],
                                  env=dict(base, QT_QPA_PLATFORM=platform),
                                  capture_output=True, text=True, timeout=60)
            assert done.returncode == 1, (platform, done.returncode, done.stdout, done.stderr)
            assert "Quibora cannot open its window: " + wanted in done.stdout, (
                platform, done.stdout, done.stderr)
        print("1 passed, 0 failed")
    finally:
        qbharness.shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES + ("platform_missing",)))
    elif sys.argv[1] == "platform_missing":
        platform_missing()
    else:
        run(sys.argv[1])
