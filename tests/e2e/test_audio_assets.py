"""The built-in sounds as shipped: every loop wraps without a seam, through the program's own
decoder too, all loops have one loudness with headroom, and the alert is a short AAC chime that
ends in silence."""

import array
import json
import math
import os
import re
import subprocess
import sys
import unittest

SOURCE = os.environ.get("QB_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
TEST_BIN = os.environ.get("QB_TEST_BIN_DIR", "")
SOUNDS = os.path.join(SOURCE, "assets", "sounds")
RATE = 48000


def decode(path, channels):
    """The file as float samples (interleaved) at RATE, decoded by ffmpeg."""
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-ac", str(channels), "-ar",
         str(RATE), "-"], capture_output=True, check=True).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    return samples


def loudness(path):
    err = subprocess.run(
        ["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true", "-f",
         "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = err[err.rindex("Summary:"):]
    return (float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1)),
            float(re.search(r"Peak:\s+(-?[\d.]+) dBFS", summary).group(1)))


def rms(xs):
    return math.sqrt(sum(x * x for x in xs) / len(xs)) if xs else 0.0


def jumps(ch, indices):
    """Second differences at the given samples, read around the loop: a click or a cut stands
    out against the signal's own run."""
    n = len(ch)
    return [abs(ch[(i + 1) % n] - 2 * ch[i] + ch[i - 1]) for i in indices]


class ShippedSounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(SOUNDS, "manifest.json"), encoding="utf-8") as f:
            cls.loops = [(s["name"], s["ext"]) for s in json.load(f)["sounds"]]

    def test_loops_wrap_without_a_seam(self):
        window = RATE // 20  # 50 ms
        for name, ext in self.loops:
            with self.subTest(name):
                samples = decode(os.path.join(SOUNDS, "%s.%s" % (name, ext)), 2)
                frames = len(samples) // 2
                self.assertTrue(20 * RATE <= frames <= 40 * RATE, frames)
                for c in range(2):
                    ch = samples[c::2]
                    # The last sample into the first is as smooth as the loop is elsewhere.
                    usual = sorted(jumps(ch, range(1, frames - 1, 5)))
                    limit = usual[int(len(usual) * 0.999)]
                    self.assertLessEqual(max(jumps(ch, [frames - 1, 0])), limit)
                    # No gap: the level across the wrap is within the loop's range.
                    levels = sorted(rms(ch[s:s + window])
                                    for s in range(0, frames - window, frames // 200))
                    across = rms(ch[frames - window // 2:] + ch[:window // 2])
                    self.assertGreaterEqual(across, levels[len(levels) // 100] * 0.7)

    @unittest.skipUnless(TEST_BIN, "needs the test programs")
    def test_the_program_decodes_every_sample_and_no_more(self):
        probe = os.path.join(TEST_BIN, "audio_probe")
        for name, ext in self.loops:
            with self.subTest(name):
                path = os.path.join(SOUNDS, "%s.%s" % (name, ext))
                out = subprocess.run([probe, "decode", path], capture_output=True, text=True,
                                     timeout=60, env=dict(os.environ, PULSE_SERVER="unix:/nonexistent"))
                events = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
                loaded = [e for e in events if e["event"] == "loaded"]
                self.assertEqual(len(loaded), 1, out.stdout + out.stderr)
                # 16-bit stereo: any extra or missing frame would be a click at every wrap.
                self.assertEqual(loaded[0]["bytes"], len(decode(path, 2)) * 2)

    def test_loops_share_one_loudness_with_headroom(self):
        measured = {name: loudness(os.path.join(SOUNDS, "%s.%s" % (name, ext)))
                    for name, ext in self.loops}
        integrated = [i for i, _ in measured.values()]
        self.assertLessEqual(max(integrated) - min(integrated), 1.0, measured)
        for name, (_, peak) in measured.items():
            self.assertLessEqual(peak, -6.0, name)

    def test_alert_is_a_short_aac_chime_ending_in_silence(self):
        path = os.path.join(SOUNDS, "notification.m4a")
        codec = subprocess.run(
            ["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
             "stream=codec_name", "-of", "csv=p=0", path],
            capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(codec, "aac")
        samples = decode(path, 1)
        self.assertLess(len(samples) / RATE, 1.5)
        self.assertGreater(rms(samples[: RATE // 2]), 0.01)
        self.assertLess(rms(samples[-RATE // 10:]), 1e-3)
        _, peak = loudness(path)
        self.assertLessEqual(peak, -1.0)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
