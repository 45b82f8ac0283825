#!/usr/bin/env python3
"""Prints the durability figure of the preference store: kills a writer at random moments while
it saves, then reads the file it leaves.

A torn file is one that does not parse, or whose two values come from different saves; a lost
state is a file older than the last save the writer had finished before it died. Both must be 0.
The unit test PreferenceCrashSafety runs the same rounds 200 times; this tool runs 1,000 by
default. Figures, not a test.

    python3 tools/durability.py [--writer build/debug/tests/pref_writer] [--kills 1000]
"""
import argparse
import json
import os
import random
import signal
import subprocess
import tempfile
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
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        counter = doc["qb.counter"]
        blob = doc["qb.blob"]
    except (OSError, ValueError, KeyError):
        return "torn", saved
    if blob != chr(ord("a") + counter % 26) * 4000 + str(counter):
        return "torn", saved
    if counter < saved:
        return "lost", saved
    return "ok", saved


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--writer", default=os.path.join(HERE, "..", "build", "debug", "tests",
                                                         "pref_writer"))
    parser.add_argument("--kills", type=int, default=1000)
    args = parser.parse_args()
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
