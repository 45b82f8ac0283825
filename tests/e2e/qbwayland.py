"""Headless Wayland compositors from Debian, each with two outputs of different sizes, for the
end-to-end tests: weston (its X11 backend on an Xvfb of its own, so that xdotool gives it real
input), sway (headless, input through wtype and its IPC) and mutter (headless with two virtual
monitors, as GNOME runs it). Each has an `env` for the program (WAYLAND_DISPLAY as a path, no
DISPLAY) and the outputs as (name, width, height), the first the one a new window opens on.

What the compositor told the program is read from the program's own log: Wayland's protocol log
(WAYLAND_DEBUG) names each request and event with its object, and Qt's Wayland debug lines decode
the states of each configure."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import qbharness

SKIP = 77  # the exit code that ctest reports as skipped (SKIP_RETURN_CODE)

# The program's environment for a native Wayland start with the protocol logged.
PROGRAM_ENV = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "client",
               "QT_LOGGING_RULES": "qt.qpa.wayland.debug=true"}


class Missing(Exception):
    """The compositor or a tool it needs is not installed."""


def need(*programs):
    for p in programs:
        if shutil.which(p) is None:
            raise Missing(p)


def _wait_path(path, proc, what, timeout=30):
    deadline = time.time() + timeout
    while not os.path.exists(path):
        if proc.poll() is not None:
            raise RuntimeError(f"{what} ended with {proc.returncode}")
        if time.time() > deadline:
            raise RuntimeError(f"{what} did not start")
        time.sleep(0.05)


class Compositor:
    name = ""
    outputs = ()

    def __init__(self):
        # The compositor's runtime folder: its socket lives there, apart from other tests'.
        self.runtime = tempfile.mkdtemp(prefix=f"qb-{self.name}-")
        os.chmod(self.runtime, 0o700)
        self.procs = []
        self.env = {}

    def _start(self, args, env, **kw):
        log = open(os.path.join(self.runtime, f"{self.name}.log"), "w")
        p = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, **kw)
        qbharness._STARTED.append(p)
        self.procs.append(p)
        return p

    def log(self):
        with open(os.path.join(self.runtime, f"{self.name}.log")) as f:
            return f.read()

    def program_env(self, socket):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(PROGRAM_ENV, WAYLAND_DISPLAY=socket)
        return env

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)

    # Real input, where the compositor takes it; None where it does not.
    def key(self, *keys):
        return None

    def click(self, x, y):
        return None

    def close_window(self):
        return None


class Weston(Compositor):
    name = "weston"
    outputs = (("screen0", 1280, 800), ("screen1", 1024, 768))

    def __init__(self):
        need("weston", "Xvfb", "xdotool")
        super().__init__()
        read_fd, write_fd = os.pipe()
        self.xvfb = self._start(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp",
                                 "-screen", "0", "2400x900x24"], os.environ,
                                pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.xenv = dict(os.environ, DISPLAY=f":{number}")
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nshell=desktop-shell.so\n[shell]\npanel-position=none\n")
            for name, w, h in self.outputs:
                f.write(f"[output]\nname={name}\nmode={w}x{h}\n")
        env = dict(self.xenv, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        self.weston = self._start(["weston", "--backend=x11-backend.so", "--socket=wayland-q",
                                   f"--config={config}", "--output-count=2", "--use-pixman",
                                   "--idle-time=0"], env)
        socket = os.path.join(self.runtime, "wayland-q")
        _wait_path(socket, self.weston, "weston")
        # Its outputs are X windows; the desktop is ready once both exist.
        deadline = time.time() + 30
        while len(self.output_windows()) < 2:
            if time.time() > deadline:
                raise RuntimeError("weston's outputs did not appear")
            time.sleep(0.05)
        # Without a window manager X stacks the output windows at the origin: side by side, as
        # weston lays its outputs out, so that the pointer reaches each.
        x = 0
        for name, w, _ in self.outputs:
            self.xdotool("windowmove", "--sync", self.output_windows()[name], str(x), "0")
            x += w
        self.env = self.program_env(socket)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.xenv, capture_output=True, text=True,
                              timeout=30).stdout.strip()

    def output_windows(self):
        """{output name: X window id} of weston's output windows."""
        out = subprocess.run(["xwininfo", "-root", "-tree"], env=self.xenv, capture_output=True,
                             text=True).stdout
        return {m.group(2): m.group(1)
                for m in re.finditer(r"(0x[0-9a-f]+) \"Weston Compositor - (\w+)\"", out)}

    def _focus(self, output):
        window = self.output_windows()[output]
        self.xdotool("windowfocus", "--sync", window)
        return window

    def key(self, *keys, output="screen0"):
        self._focus(output)
        for k in keys:
            self.xdotool("key", k)
            time.sleep(0.2)
        return True

    def point(self, x, y):
        """Moves the pointer to a point of weston's layout (its outputs side by side)."""
        self.xdotool("mousemove", "--sync", str(x), str(y))

    def click(self, x, y):
        self.point(x, y)
        time.sleep(0.2)
        self.xdotool("click", "1")
        return True

    def screenshot(self, path, output):
        """What weston shows on one output, as a PNG."""
        raw = subprocess.run(["xwd", "-silent", "-id", self.output_windows()[output]],
                             env=self.xenv, capture_output=True, check=True).stdout
        qbharness.write_png(path, qbharness.read_xwd(raw))


class Sway(Compositor):
    name = "sway"
    outputs = (("HEADLESS-1", 1280, 800), ("HEADLESS-2", 1024, 768))

    def __init__(self):
        need("sway", "swaymsg", "wtype", "grim", "setpriv")
        super().__init__()
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            x = 0
            for name, w, h in self.outputs:
                f.write(f"output {name} resolution {w}x{h} position {x} 0\n")
                x += w
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=self.runtime, WLR_BACKENDS="headless",
                   WLR_HEADLESS_OUTPUTS="2", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        command = ["sway", "-c", config]
        if os.getuid() == 0:
            # sway refuses to run as root: as nobody, in a runtime folder of nobody's.
            os.chown(self.runtime, 65534, 65534)
            os.chown(config, 65534, 65534)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
        self.sway = self._start(command, env)
        socket = os.path.join(self.runtime, "wayland-1")
        _wait_path(socket, self.sway, "sway")
        deadline = time.time() + 30
        while not self._ipc():
            if time.time() > deadline or self.sway.poll() is not None:
                raise RuntimeError("sway's IPC did not start")
            time.sleep(0.05)
        self.ipc_env = dict(env, SWAYSOCK=self._ipc())
        self.client_env = dict(env, WAYLAND_DISPLAY=socket)
        # New windows open on the first output.
        self.msg("focus output " + self.outputs[0][0])
        self.env = self.program_env(socket)

    def _ipc(self):
        found = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        return os.path.join(self.runtime, found[0]) if found else None

    def msg(self, *args, kind=None):
        command = ["swaymsg", "-r", *(["-t", kind] if kind else []), *args]
        out = subprocess.run(command, env=self.ipc_env, capture_output=True, text=True,
                             timeout=30).stdout
        return json.loads(out) if out.strip() else None

    def windows(self):
        """(output, app id, rect, full screen, border) of each window, as sway has them."""
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node["name"]
            if node.get("type") in ("con", "floating_con") and node.get("app_id"):
                r = node["rect"]
                found.append((output, node["app_id"], (r["x"], r["y"], r["width"], r["height"]),
                              node["fullscreen_mode"] == 1, node.get("border")))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)
        walk(self.msg(kind="get_tree"), None)
        return found

    def key(self, *keys):
        # wtype's keyboard is new at each call: the program first needs its keymap.
        args = ["wtype", "-s", "300"]
        for k in keys:
            args += ["-k", k, "-s", "150"]
        subprocess.run(args, env=self.client_env, check=True, timeout=30)
        return True

    def close_window(self):
        # The window's own close button: sway's kill, which a user may bind to a key, now and
        # then ends the program in Qt 6.4's Wayland backing store as the window goes (a frame
        # for a platform window that is no longer there).
        return None

    def screenshot(self, path, output):
        subprocess.run(["grim", "-o", output, path], env=self.client_env, check=True,
                       timeout=30)


class Mutter(Compositor):
    """Mutter needs a session bus: the given one, which the program shares."""
    name = "mutter"
    outputs = (("Meta-0", 1280, 800), ("Meta-1", 1024, 768))

    def __init__(self, bus_address):
        need("mutter")
        super().__init__()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=self.runtime, DBUS_SESSION_BUS_ADDRESS=bus_address,
                   GSETTINGS_BACKEND="memory")
        args = ["mutter", "--headless", "--wayland", "--no-x11", "--wayland-display=wayland-q"]
        for _, w, h in self.outputs:
            args += ["--virtual-monitor", f"{w}x{h}"]
        self.mutter = self._start(args, env)
        socket = os.path.join(self.runtime, "wayland-q")
        _wait_path(socket, self.mutter, "mutter")
        self.env = self.program_env(socket)


class Protocol:
    """What the program's Wayland log says, read again at each question."""

    # Qt's line follows the protocol's, with lines of other objects between at times (the
    # display's own events come from another thread).
    CONFIGURE = re.compile(r"xdg_toplevel@(\d+)\.configure\((-?\d+), (-?\d+), array\[\d+\]\)\n"
                           r"(?:(?!.*configure)[^\n]*\n)*?"
                           r"qt\.qpa\.wayland: Received xdg_toplevel\.configure with "
                           r"QSize\(-?\d+, -?\d+\) and QFlags<Qt::WindowState>\(([^)]*)\)")

    def __init__(self, app):
        self.app = app

    def text(self):
        return self.app.output()

    def outputs(self):
        """{wl_output id: output name} from the xdg-output names."""
        text = self.text()
        xdg = dict(re.findall(r"get_xdg_output\(new id zxdg_output_v1@(\d+), wl_output@(\d+)\)",
                              text))
        names = dict(re.findall(r"zxdg_output_v1@(\d+)\.name\(\"([^\"]+)\"\)", text))
        return {out: names.get(x) for x, out in xdg.items()}

    def configures(self, since=0):
        """(toplevel id, width, height, set of states) of each configure, from `since` (an offset
        into the log) on."""
        return [(int(m.group(1)), int(m.group(2)), int(m.group(3)),
                 {s.strip() for s in m.group(4).split("|") if s.strip() != "WindowNoState"})
                for m in self.CONFIGURE.finditer(self.text()[since:])]

    def requests(self, pattern, since=0):
        return re.findall(r"-> " + pattern, self.text()[since:])

    def mark(self):
        return len(self.text())

    def wait(self, what, predicate, since=0, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = predicate(self.configures(since))
            if found:
                return found
            if self.app.proc.poll() is not None:
                raise AssertionError(f"the program ended ({self.app.proc.returncode}) waiting "
                                     f"for {what}")
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}; configures: "
                             f"{self.configures(since)[-6:]}")
