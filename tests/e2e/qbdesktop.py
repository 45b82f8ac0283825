"""Private buses and desktop stand-ins for the end-to-end tests (see desktop_standins.py)."""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.append("/usr/lib/python3/dist-packages")
from gi.repository import Gio, GLib  # noqa: E402,F401

HERE = os.path.dirname(os.path.abspath(__file__))


def private_bus():
    """A dbus-daemon of the test's own: (address, pid)."""
    # What it starts on demand (the accessibility bus launcher, when a program asks for it)
    # keeps its sockets in a folder of its own, not in the home folder that tests share.
    runtime = tempfile.mkdtemp(prefix="qb-bus-")
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], capture_output=True, text=True, check=True,
                         env=dict(os.environ, XDG_RUNTIME_DIR=runtime)).stdout
    address, pid = out.split()[:2]
    return address, int(pid)


def wait(what, predicate, timeout=20, last=None):
    """The predicate's first true value; `last`, if given, says in the failure what there was."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what + (f" (last: {last()})" if last else ""))


class StandIns:
    """desktop_standins.py on the bus at `address`, with its options; calls() reads its log."""

    def __init__(self, address, *options):
        self.log = tempfile.NamedTemporaryFile("r", suffix=".jsonl", delete=False)
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "desktop_standins.py"), self.log.name,
             *options],
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address), stdout=subprocess.PIPE,
            text=True)
        assert self.proc.stdout.readline().strip() == "ready"

    def calls(self, name):
        with open(self.log.name) as f:
            return [e for e in map(json.loads, f) if e["call"] == name]

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)
        os.unlink(self.log.name)


class Bus:
    """A plain client connection for calls and property reads, without a main loop."""

    def __init__(self, address):
        self.conn = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(self, dest, path, iface, method, signature=None, args=None):
        params = GLib.Variant(signature, args) if signature else None
        return self.conn.call_sync(dest, path, iface, method, params, None, 0, 5000,
                                   None).unpack()

    def get(self, dest, path, iface, prop):
        return self.call(dest, path, "org.freedesktop.DBus.Properties", "Get", "(ss)",
                         (iface, prop))[0]
