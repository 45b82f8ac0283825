#!/usr/bin/env python3
"""Prints the durability figure of the preference store: kills a writer at random moments while
it saves, then reads the file it leaves.

A torn file is one that does not parse, or whose two values come from different saves; a lost
state is a file older than the last save the writer had finished before it died. Both must be 0.
The unit test PreferenceCrashSafety runs the same rounds 200 times; this tool runs 1,000 by
default. Figures, not a test.

With --disk-full (as root) the file lives on a small tmpfs that another process fills while the
writer saves: each round fills the disk amid the writes, lets the writer fail for a while, kills
it and reads the file, which must then hold the last state that was saved, whole ("old file
intact"); then space comes back for the next round.

    python3 tools/durability.py [--writer build/asan/tests/pref_writer] [--kills 1000]
    python3 tools/durability.py --disk-full [--kills 200]
"""
import argparse
import json
import os
import random
import signal
import subprocess
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def one_round(writer, path):
    p = subprocess.Popen([writer, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    first = p.stdout.readline()  # the writer has begun
    if not first:
        p.wait()
        raise RuntimeError("the writer never started writing")
    time.sleep(random.uniform(0, 0.03))
    p.send_signal(signal.SIGKILL)
    rest = p.stdout.read()
    p.wait()
    saved = 0
    for line in (first + rest).decode(errors="replace").splitlines():
        if line.startswith("saved "):
            saved = int(line[6:])
    counter = read_state(path)
    if counter is None:
        return "torn", saved
    if counter < saved:
        return "lost", saved
    return "ok", saved


def read_state(path):
    """The counter of a whole file, or None for a torn one."""
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        counter = doc["qb.counter"]
        blob = doc["qb.blob"]
    except (OSError, ValueError, KeyError):
        return None
    if blob != chr(ord("a") + counter % 26) * 4000 + str(counter):
        return None
    return counter


def full_disk_round(writer, folder):
    """One round on a filesystem that fills up amid the writes. Returns (outcome, failed saves,
    saved states)."""
    path = os.path.join(folder, "preferences.json")
    filler_path = os.path.join(folder, "filler")
    p = subprocess.Popen([writer, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    lines = []

    def read_lines():
        for raw in p.stdout:
            lines.append(raw.decode(errors="replace").strip())

    reader = threading.Thread(target=read_lines, daemon=True)
    reader.start()
    deadline = time.time() + 10
    while not any(line.startswith("saved ") for line in lines) and time.time() < deadline:
        time.sleep(0.001)
    # Fill the disk while the writer saves, in blocks, as a download beside it would.
    time.sleep(random.uniform(0, 0.01))
    with open(filler_path, "wb", buffering=0) as filler:
        try:
            while True:
                filler.write(b"x" * random.choice((512, 4096, 65536)))
        except OSError:
            pass
    deadline = time.time() + 5
    while not any(line.startswith("failed ") for line in lines) and time.time() < deadline:
        time.sleep(0.001)
    time.sleep(random.uniform(0, 0.02))
    p.send_signal(signal.SIGKILL)
    p.wait()
    reader.join(5)
    saved = max((int(line[6:]) for line in lines if line.startswith("saved ")), default=0)
    failed = sum(1 for line in lines if line.startswith("failed "))
    counter = read_state(path)
    stray = [n for n in os.listdir(folder) if n not in ("preferences.json", "filler")]
    os.remove(filler_path)
    for name in stray:
        os.remove(os.path.join(folder, name))
    if counter is None:
        return "torn", failed, saved, stray
    if counter < saved:
        return "lost", failed, saved, stray
    return "ok", failed, saved, stray


def disk_full(args):
    if os.geteuid() != 0:
        print("--disk-full mounts a small tmpfs: run it as root")
        return 2
    counts = {"ok": 0, "torn": 0, "lost": 0}
    failed_saves = 0
    rounds_with_failures = 0
    strays = 0
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="qb-durability-") as folder:
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "none", folder], check=True)
        try:
            for _ in range(args.kills):
                outcome, failed, _, stray = full_disk_round(args.writer, folder)
                counts[outcome] += 1
                failed_saves += failed
                rounds_with_failures += failed > 0
                strays += len(stray)
        finally:
            subprocess.run(["umount", folder], check=False)
    print(f"rounds with the disk filling during writes: {args.kills} "
          f"({time.time() - started:.0f} s); rounds with failed saves: {rounds_with_failures}; "
          f"failed saves: {failed_saves}")
    print(f"torn files: {counts['torn']}")
    print(f"lost states: {counts['lost']}")
    print(f"old file intact after failed saves: {counts['ok']} of {args.kills} rounds")
    print(f"temporary files left behind: {strays}")
    return 0 if counts["torn"] == 0 and counts["lost"] == 0 else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--writer", default=os.path.join(HERE, "..", "build", "asan", "tests",
                                                         "pref_writer"))
    parser.add_argument("--kills", type=int, default=None)
    parser.add_argument("--disk-full", action="store_true",
                        help="fill a small tmpfs during the writes (root)")
    args = parser.parse_args()
    if args.disk_full:
        args.kills = args.kills or 200
        return disk_full(args)
    args.kills = args.kills or 1000
    counts = {"ok": 0, "torn": 0, "lost": 0}
    saves = 0
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="qb-durability-") as tmp:
        path = os.path.join(tmp, "preferences.json")
        for _ in range(args.kills):
            outcome, saved = one_round(args.writer, path)
            counts[outcome] += 1
            saves += saved
    print(f"kills during writes: {args.kills} ({time.time() - started:.0f} s, "
          f"{saves} saves finished before the kills)")
    print(f"torn files: {counts['torn']}")
    print(f"lost states: {counts['lost']}")
    return 0 if counts["torn"] == 0 and counts["lost"] == 0 else 1


if __name__ == "__main__":
    raise SystemExit(main())
