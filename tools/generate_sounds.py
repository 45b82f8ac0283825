#!/usr/bin/env python3
"""Makes the built-in sounds in assets/sounds/ from the synthesiser in
tools/programs/generate_sounds.cpp.

    python3 tools/generate_sounds.py BUILD_DIR

Builds and runs the synthesiser (BUILD_DIR is a configured CMake build directory), brings every
ambient loop to one integrated loudness (measured with ffmpeg's ebur128 filter), encodes the
loops as Ogg Vorbis and the alert as AAC in an .m4a file, checks the results and writes
assets/sounds/manifest.json. The output is the same on every run.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUNDS = os.path.join(ROOT, "assets", "sounds")

LOOP_LOUDNESS = -23.0  # LUFS, integrated
LOOP_MAX_TRUE_PEAK = -6.0  # dBTP
LOOP_QUALITY = "3"  # libvorbis -q
ALERT_LOUDNESS = -16.0
ALERT_MAX_TRUE_PEAK = -1.0
ALERT_MAX_SECONDS = 1.5

# Drop time stamps and encoder names so that a run gives byte-identical files.
BITEXACT = ["-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact"]


def loudness(path):
    """Integrated loudness (LUFS) and true peak (dBTP) of a file."""
    out = subprocess.run(
        ["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true",
         "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = out[out.rindex("Summary:"):]
    integrated = float(re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary).group(1))
    peak = float(re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1))
    return integrated, peak


def duration(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
        capture_output=True, text=True, check=True).stdout
    return float(out.strip())


def encode(src, dst, gain_db, codec_args):
    subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", src,
         "-af", "volume=%.3fdB" % gain_db] + codec_args + BITEXACT + [dst], check=True)


def level_and_encode(src, dst, target, max_peak, codec_args):
    """Encodes src at the gain that puts dst at the target loudness (two passes, since the
    encoder shifts the level slightly) and checks the true peak."""
    measured, _ = loudness(src)
    gain = target - measured
    for _ in range(3):
        encode(src, dst, gain, codec_args)
        got, peak = loudness(dst)
        if abs(got - target) <= 0.2:
            break
        gain += target - got
    if abs(got - target) > 0.5:
        sys.exit("%s: loudness %.1f LUFS, wanted %.1f" % (dst, got, target))
    if peak > max_peak:
        sys.exit("%s: true peak %.1f dBTP above %.1f" % (dst, peak, max_peak))
    return got, peak


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    subprocess.run(["cmake", "--build", build, "--target", "generate_sounds"], check=True)
    generator = os.path.join(build, "tools", "generate_sounds")
    os.makedirs(SOUNDS, exist_ok=True)

    with tempfile.TemporaryDirectory() as tmp:
        # The generator names each file it wrote, the loops in manifest order (the first four are
        # the ones the sound menu offers), then the alert.
        written = subprocess.run([generator, tmp], check=True, capture_output=True,
                                 text=True).stdout.split()
        loops = [name for name in written if name != "notification"]
        for name in loops:
            dst = os.path.join(SOUNDS, name + ".ogg")
            got, peak = level_and_encode(
                os.path.join(tmp, name + ".wav"), dst, LOOP_LOUDNESS, LOOP_MAX_TRUE_PEAK,
                ["-c:a", "libvorbis", "-q:a", LOOP_QUALITY])
            print("%-16s %6.1f LUFS %6.1f dBTP %5.1f s %4d KiB" % (
                name, got, peak, duration(dst), os.path.getsize(dst) // 1024))

        dst = os.path.join(SOUNDS, "notification.m4a")
        got, peak = level_and_encode(
            os.path.join(tmp, "notification.wav"), dst, ALERT_LOUDNESS, ALERT_MAX_TRUE_PEAK,
            ["-c:a", "aac", "-b:a", "96k"])
        seconds = duration(dst)
        if seconds >= ALERT_MAX_SECONDS:
            sys.exit("notification.m4a lasts %.2f s" % seconds)
        print("%-16s %6.1f LUFS %6.1f dBTP %5.2f s %4d KiB" % (
            "notification", got, peak, seconds, os.path.getsize(dst) // 1024))

    manifest = {"sounds": [{"name": name, "ext": "ogg"} for name in loops]}
    with open(os.path.join(SOUNDS, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
