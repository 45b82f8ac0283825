#!/usr/bin/env python3
"""Figures of the audio path: runs build/<dir>/tools/bench_audio against a private PulseAudio
server with a null sink, records what is heard, and prints the play-to-sound latency of the
first start, the longest event-loop stall of each step, resident memory idle, while a loop
plays and while a long user file plays, and CPU while a loop plays.

    python3 tools/measure_audio.py [build dir, default build/debug] [runs, default 3]
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from test_audio_playback import PulseServer, Recording  # noqa: E402


def long_user_file(folder, minutes):
    """A long mp3 of the user's (a steady low tone), made once and kept in the folder."""
    path = os.path.join(folder, "Long Walk.mp3")
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                        "sine=frequency=220:sample_rate=44100", "-t", str(minutes * 60),
                        "-ac", "2", "-b:a", "64k", path], check=True)
    return path


def run_once(build, server, cache):
    base = tempfile.mkdtemp(prefix="qb-bench-audio-")
    try:
        support = os.path.join(base, "support")
        os.makedirs(support)
        rec = Recording(server)
        try:
            out = subprocess.run(
                [os.path.join(build, "tools", "bench_audio"), support,
                 os.path.join(build, "bin", "data", "assets"), long_user_file(cache, 20)],
                env=server.env, capture_output=True, text=True, timeout=120)
        finally:
            rec.finish()
        events = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
        figures = {}
        for e in events:
            if e["event"] == "stall":
                figures["stall " + e["step"]] = e["longestMs"]
            elif e["event"] == "figures":
                figures.update({k: v for k, v in e.items() if k not in ("event", "t")})
        start = next(e["t"] for e in events if e["event"] == "firstStart")
        onset = rec.onset(threshold=0.005)
        figures["latency firstStart"] = rec.time_of(onset) - start if onset else None
        errors = [e["text"] for e in events if e["event"] == "log" and "rror" in e["text"]]
        if errors or out.returncode:
            print("run errors:", out.returncode, errors, out.stderr[-500:])
        return figures
    finally:
        shutil.rmtree(base, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build", "debug"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cache = os.path.join(build, "bench-audio-cache")
    os.makedirs(cache, exist_ok=True)
    server = PulseServer()
    try:
        results = [run_once(build, server, cache) for _ in range(runs)]
    finally:
        server.stop()
    keys = sorted({k for r in results for k in r})
    for k in keys:
        values = [r.get(k) for r in results]
        shown = " ".join("%8.1f" % v if isinstance(v, (int, float)) else "%8s" % v for v in values)
        print("%-22s %s" % (k, shown))


if __name__ == "__main__":
    main()
