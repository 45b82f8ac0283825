"""The installed program: the files the desktop needs are where it looks for them, and the program
started through its bin/ link finds its module, assets and fonts and writes its preference file.

Installs the current build into a scratch root (cmake --install with DESTDIR), or takes an
unpacked package's root from QB_INSTALL_ROOT (tools/test-package.sh does that with the .deb)."""
import configparser
import os
import shutil
import subprocess
import tempfile
import time

import qbharness

APP_ID = os.environ.get("QB_APP_ID", "com.quiboralabs.Quibora")
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def install(root):
    build = os.environ["QB_BUILD_DIR"]
    subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], check=True,
                   env=dict(os.environ, DESTDIR=root), stdout=subprocess.DEVNULL)


def check_files(usr):
    def need(rel):
        path = os.path.join(usr, rel)
        assert os.path.exists(path), f"missing {rel}"
        return path

    link = os.path.join(usr, "bin", "quibora")
    assert os.path.islink(link), "bin/quibora is not a link"
    assert not os.path.isabs(os.readlink(link)), "bin/quibora must be a relative link"
    host = need("libexec/quibora/quibora")
    assert os.path.realpath(link) == os.path.realpath(host)
    for rel in ("libexec/quibora/data/app.so", "libexec/quibora/data/sound.so",
                "libexec/quibora/data/https-fetch",
                "libexec/quibora/data/assets/sounds/manifest.json",
                "libexec/quibora/data/assets/fonts/MaterialIcons-Regular.ttf",
                f"share/metainfo/{APP_ID}.metainfo.xml", "share/man/man1/quibora.1.gz",
                "share/doc/quibora/copyright", "share/doc/quibora/changelog.gz",
                f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
                f"share/icons/hicolor/symbolic/apps/{APP_ID}-symbolic.svg"):
        need(rel)
    for size in ICON_SIZES:
        with open(need(f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"), "rb") as f:
            head = f.read(24)
        assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{size}: not a PNG"
        width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
        assert (width, height) == (size, size), f"{size}: is {width}x{height}"

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(need(f"share/applications/{APP_ID}.desktop"))
    desktop = entry["Desktop Entry"]
    assert desktop["Name"] == "Quibora"
    assert desktop["Icon"] == APP_ID
    assert desktop["Exec"].split()[0] == "quibora"


def run_installed(usr):
    # The language question of a first start would hold the keys.
    with qbharness.running_app(program=os.path.join(usr, "bin", "quibora"),
                               prefs={"isFirstLaunch": False}) as (desktop, app):
        app.wait_window()
        # Window and application identity for the desktop: the class that StartupWMClass names.
        wm_class = subprocess.run(["xprop", "-id", app.window, "WM_CLASS"], env=desktop.env,
                                  capture_output=True, text=True).stdout
        assert '"Quibora"' in wm_class, wm_class
        # The window carries the installed icon (for docks that do not read the desktop entry),
        # set right after its first frame.
        deadline = time.time() + 10
        while True:
            icon = subprocess.run(["xprop", "-id", app.window, "_NET_WM_ICON"], env=desktop.env,
                                  capture_output=True, text=True).stdout
            sizes = [line.split("Icon (")[1].split(")")[0] for line in icon.splitlines()
                     if "Icon (" in line]
            if "16 x 16" in sizes and "128 x 128" in sizes:
                break
            assert time.time() < deadline, sizes
            time.sleep(0.05)

        # The built-in sounds are copied from the assets into the data folder at start.
        sounds = os.path.join(app.data_dir, "sounds")
        deadline = time.time() + 20
        while not (os.path.isdir(sounds) and any(n.endswith(".ogg") for n in os.listdir(sounds))):
            assert time.time() < deadline, "the built-in sounds were never installed: " + app.output()
            time.sleep(0.1)

        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        rc = app.close_window()
        assert rc == 0, f"exit code {rc}: {app.output()}"
        errors = [line for line in app.output().splitlines() if line.startswith("Error")]
        assert not errors, errors


def main():
    given = os.environ.get("QB_INSTALL_ROOT")
    root = given or tempfile.mkdtemp(prefix="qb-install-")
    try:
        if not given:
            install(root)
        usr = os.path.join(root, "usr")
        check_files(usr)
        run_installed(usr)
    finally:
        if not given:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
