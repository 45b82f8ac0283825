"""The accessibility bus for end-to-end tests: a private session bus with at-spi2's bus launcher,
the program started with Qt's accessibility bridge on, and this process reading the program's
tree through pyatspi, as a screen reader does."""
import os
import subprocess
import shutil
import sys
import tempfile
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# A client that registers on the accessibility bus and reads the list of programs.
_REGISTER = ("import sys; sys.path.append('/usr/lib/python3/dist-packages'); import pyatspi; "
             "pyatspi.Registry.getDesktop(0).childCount")


class AccessibilityBus:
    """A private session bus and the at-spi bus launcher on it. `env` holds what the program and
    this process need to find them."""

    def __init__(self, desktop=None):
        """With a desktop, its display is this process's too; without, the bus serves programs
        on several desktops in turn."""
        # A runtime folder of its own: the launcher puts its bus's socket there, and buses of
        # tests running side by side must not meet. The bus daemon gets it too: a launcher that
        # it starts on demand, for a call to the launcher's name before ours has taken it, would
        # otherwise put its bus at the one path in the home folder that every test shares.
        self.runtime = tempfile.mkdtemp(prefix="qb-a11y-")
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime))
        address = self.daemon.stdout.readline().strip()
        if not address:
            raise RuntimeError("no session bus")
        self.env = {"DBUS_SESSION_BUS_ADDRESS": address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "QT_ACCESSIBILITY": "1", "NO_AT_BRIDGE": "0"}
        launcher_env = dict(desktop.env if desktop else os.environ, **self.env,
                            XDG_RUNTIME_DIR=self.runtime)
        if desktop is None:
            launcher_env.pop("DISPLAY", None)
        self.launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                         env=launcher_env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        # pyatspi reads the bus from this process's environment when it is first imported.
        os.environ.update(self.env)
        if desktop is not None:
            os.environ["DISPLAY"] = desktop.display
        else:
            os.environ.pop("DISPLAY", None)
        deadline = time.time() + 20
        # Asked whether the name has an owner, the bus starts nothing: a call to the name itself
        # would start a second launcher while ours is still starting.
        while "boolean true" not in subprocess.run(
                ["dbus-send", "--session", "--dest=org.freedesktop.DBus", "--print-reply",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                 "string:org.a11y.Bus"], env=launcher_env, capture_output=True,
                text=True).stdout:
            if self.launcher.poll() is not None:
                raise RuntimeError("the accessibility bus launcher ended")
            if time.time() > deadline:
                raise RuntimeError("the accessibility bus did not start")
            time.sleep(0.1)
        # The registry on that bus is started on first use; a client that registers while it
        # is still starting on a busy machine gets no answer and aborts. Start it and wait.
        address = subprocess.run(
            ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply=literal",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=launcher_env,
            capture_output=True, text=True).stdout.strip()
        while subprocess.call(
                ["dbus-send", f"--bus={address}", "--dest=org.a11y.atspi.Registry",
                 "--print-reply", "/org/a11y/atspi/registry", "org.freedesktop.DBus.Peer.Ping"],
                env=launcher_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) != 0:
            if time.time() > deadline:
                raise RuntimeError("the accessibility registry did not start")
            time.sleep(0.1)
        # Now and then, at the busiest moment of a test run, a client's first registration on
        # the new bus gets no answer and the library aborts its process. A client of its own
        # registers first, again if need be, so that it is not this process that aborts.
        for _ in range(5):
            if subprocess.call([sys.executable, "-c", _REGISTER], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=60) == 0:
                break
            time.sleep(0.5)
        else:
            raise RuntimeError("no client could register on the accessibility bus")

    def close(self):
        shutil.rmtree(self.runtime, ignore_errors=True)
        for p in (self.launcher, self.daemon):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def _walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from _walk(child, depth + 1)


class Reader:
    """The program's accessible tree, read again on every look-up. With a process id, the
    program started as that process: one bus that serves several starts in turn holds the
    ended ones for a while too."""

    def __init__(self, app_name="Quibora", timeout=30, pid=None):
        try:
            import pyatspi  # after AccessibilityBus has set the bus
        except ImportError:
            # An interpreter of its own (a virtual environment) does not see Debian's modules.
            sys.path.append("/usr/lib/python3/dist-packages")
            import pyatspi
        self.pyatspi = pyatspi
        self.app_name = app_name
        self.pid = pid
        deadline = time.time() + timeout
        while True:
            # The desktop's list of programs is cached and follows registration events; one
            # missed (a slow start under the sanitizers) would hide the program for good.
            try:
                self.pyatspi.Registry.getDesktop(0).clearCache()
            except Exception:  # an older library without it
                pass
            if self.application() is not None:
                break
            if time.time() > deadline:
                raise RuntimeError("the program never appeared on the accessibility bus")
            time.sleep(0.2)

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is None:
                    continue
                if (app.get_process_id() == self.pid if self.pid is not None
                        else app.name == self.app_name):
                    return app
            except Exception:  # a program that went away meanwhile
                continue
        return None

    def all(self):
        return list(_walk(self.application()))

    def first(self, name, role=None, showing=True):
        """The first accessible with this name (and role name, such as "push button"), or
        None."""
        for node in self.all():
            try:
                if node.name != name or (role and node.getRoleName() != role):
                    continue
                if showing and not node.getState().contains(self.pyatspi.STATE_SHOWING):
                    continue
                return node
            except Exception:
                continue
        return None

    def find(self, name, role=None, timeout=10, showing=True):
        """first(), waiting for it to appear."""
        deadline = time.time() + timeout
        while True:
            node = self.first(name, role, showing)
            if node is not None:
                return node
            if time.time() > deadline:
                names = sorted({f"{n.getRoleName()}:{n.name}" for n in self.all() if n.name})
                raise AssertionError(f"no accessible named {name!r}; seen: {names}")
            time.sleep(0.2)

    def find_all(self, predicate, timeout=10):
        """Every accessible, showing or not, for which the predicate holds, waiting for at least
        one; an empty list when none came."""
        deadline = time.time() + timeout
        while True:
            found = []
            for node in self.all():
                try:
                    if predicate(node):
                        found.append(node)
                except Exception:  # a node that went away while walking
                    continue
            if found or time.time() > deadline:
                return found
            time.sleep(0.2)

    def unnamed_controls(self):
        """Showing controls a screen reader could only announce by their role."""
        roles = {"push button", "toggle button", "check box", "radio button", "slider", "text",
                 "list item", "combo box"}
        found = []
        for node in self.all():
            try:
                if (node.getRoleName() in roles and not node.name.strip()
                        and node.getState().contains(self.pyatspi.STATE_SHOWING)):
                    found.append(node.getRoleName())
            except Exception:
                continue
        return found

    def absent(self, name, timeout=5, role=None, showing=True):
        """Whether the accessible with this name (and role name) goes within the time: from the
        screen, or with showing=False from the tree."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            # Hiding a widget announces the change for that widget alone: what the reader keeps
            # of its children's states must be read again.
            try:
                self.application().clearCache()
            except Exception:  # an older library without it
                pass
            if self.first(name, role, showing) is None:
                return True
            time.sleep(0.2)
        return False

    def press(self, node):
        """Presses through the accessible's own action, as a screen reader does."""
        node.queryAction().doAction(0)

    def is_checked(self, node):
        return node.getState().contains(self.pyatspi.STATE_CHECKED)

    def centre(self, node):
        """The accessible's centre on the screen, for a real click with xdotool."""
        ext = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return ext.x + ext.width // 2, ext.y + ext.height // 2


def click(desktop, point):
    x, y = point
    desktop.xdotool("mousemove", "--sync", str(x), str(y))
    desktop.xdotool("click", "1")


def long_press(desktop, point, seconds=1.0):
    x, y = point
    desktop.xdotool("mousemove", "--sync", str(x), str(y))
    desktop.xdotool("mousedown", "1")
    time.sleep(seconds)
    desktop.xdotool("mouseup", "1")
