"""Real playback through a private PulseAudio server with a null sink: what the program plays is
recorded from the sink's monitor and judged by its level over time. Covers seamless loops,
pause and resume, the fade-out with the alert over it, and a start without any sound server.
Also prints figures: play-to-sound latency and decode time of the largest loop."""

import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import wave

SOURCE = os.environ.get("QB_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
PROBE = os.path.join(os.environ.get("QB_TEST_BIN_DIR", ""), "audio_probe")
RATE = 48000
TONE = 500  # Hz: a whole number of periods in 2 ms and 10 ms windows at 48 kHz
ALERT_TONE = 1500


def write_tone(path, seconds, freq, amplitude, ramp_to=None, edges_ms=0):
    """A 16-bit mono sine of a whole number of periods; with ramp_to, the amplitude rises
    linearly to it over the file (so the level tells the position); edges_ms softens the
    start and the end."""
    n = int(seconds * RATE)
    edge = int(edges_ms * RATE / 1000)
    data = array.array("h")
    for i in range(n):
        a = amplitude if ramp_to is None else amplitude + (ramp_to - amplitude) * i / n
        if edge and min(i, n - 1 - i) < edge:
            a *= 0.5 - 0.5 * math.cos(math.pi * min(i, n - 1 - i) / edge)
        data.append(int(32767 * a * math.sin(2 * math.pi * freq * i / RATE)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def amplitude(samples, start, length, freq):
    """Amplitude of one frequency in a window (a single-bin Fourier sum)."""
    re = im = 0.0
    w = 2 * math.pi * freq / RATE
    for i in range(start, start + length):
        x = samples[i] / 32768.0
        re += x * math.cos(w * i)
        im += x * math.sin(w * i)
    return 2 * math.hypot(re, im) / length


def rms(samples, start, length):
    return math.sqrt(sum((x / 32768.0) ** 2 for x in samples[start:start + length]) / length)


class PulseServer:
    """A private sound server: one null sink, a socket in a temporary folder."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qb-pulse-")
        self.socket = os.path.join(self.dir, "native")
        conf = os.path.join(self.dir, "server.pa")
        with open(conf, "w") as f:
            f.write("load-module module-null-sink sink_name=qb_sink rate=%d\n" % RATE)
            f.write("load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n"
                    % self.socket)
            f.write("set-default-sink qb_sink\n")
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir,
                   XDG_CONFIG_HOME=self.dir)
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "-F", conf, "--daemonize=no", "--exit-idle-time=-1",
             "--system=false", "--use-pid-file=false", "--disable-shm=true"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, PULSE_SERVER="unix:" + self.socket)
        deadline = time.monotonic() + 30
        while subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.stop()
                raise RuntimeError("pulseaudio did not start")
            time.sleep(0.1)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class Recording:
    """Records the sink's monitor while a program runs; remembers when each chunk arrived, so
    a sample's time can be put on the same clock as the program's events."""

    def __init__(self, server):
        self.proc = subprocess.Popen(
            ["parec", "--device=qb_sink.monitor", "--format=s16le", "--rate=%d" % RATE,
             "--channels=1", "--raw", "--latency-msec=5"],
            env=server.env, stdout=subprocess.PIPE)
        self.chunks = []
        first = self.proc.stdout.read1(4096)  # recording has begun
        self.chunks.append((time.monotonic(), first))
        self.thread = threading.Thread(target=self._read)
        self.thread.start()

    def _read(self):
        while True:
            data = self.proc.stdout.read1(65536)
            if not data:
                return
            self.chunks.append((time.monotonic(), data))

    def finish(self):
        time.sleep(0.3)
        self.proc.terminate()
        self.thread.join()
        self.proc.wait()
        self.proc.stdout.close()
        raw = b"".join(c for _, c in self.chunks)
        self.samples = array.array("h")
        self.samples.frombytes(raw[: len(raw) // 2 * 2])
        # Time (ms, monotonic) of sample i: the earliest that any later chunk allows.
        self.ends = []
        count = 0
        for t, data in self.chunks:
            count += len(data) // 2
            self.ends.append((count, t))

    def time_of(self, index):
        return min(t - (end - index) / RATE for end, t in self.ends if end >= index) * 1000

    def onset(self, threshold=0.02):
        """The first sample of the first sound (in 2 ms steps)."""
        for i in range(0, len(self.samples) - 96, 96):
            if rms(self.samples, i, 96) > threshold:
                return i
        return None


def run_probe(args, env, timeout=60):
    out = subprocess.run([PROBE] + args, env=env, capture_output=True, text=True,
                         timeout=timeout)
    events = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
    return out, events


def first(events, name):
    return next(e for e in events if e["event"] == name)


@unittest.skipUnless(shutil.which("pulseaudio") and os.path.exists(PROBE), "needs pulseaudio")
class RealPlayback(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qb-audio-")
        cls.server = PulseServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def record(self, args):
        rec = Recording(self.server)
        try:
            out, events = run_probe(args, self.server.env)
        finally:
            rec.finish()
        self.assertEqual(out.returncode, 0, out.stderr)
        return rec, events

    def test_loop_plays_seamlessly_across_wraps(self):
        loop = os.path.join(self.tmp, "loop.wav")
        write_tone(loop, 0.25, TONE, 0.5)  # wraps four times a second
        rec, events = self.record(["play", loop, "1", "1.0", "2000"])
        self.assertNotIn("failed", [e["event"] for e in events])
        start = rec.onset()
        self.assertIsNotNone(start)
        end = start + RATE  # one second: four wraps
        expected = 0.5 / math.sqrt(2)
        # Every 50 ms window and every single period at full level: no gap, no click.
        for i in range(start + 960, end, 2400):
            self.assertAlmostEqual(rms(rec.samples, i, 2400), expected, delta=0.01 * expected)
        periods = [rms(rec.samples, i, 96) for i in range(start + 960, end, 96)]
        self.assertLess(max(periods) - min(periods), 0.03 * expected)
        print("\noutput latency, from the sink's start to sound (incl. recorder delay): %.0f ms"
              % (rec.time_of(start) - first(events, "started")["t"]))

    def test_resume_continues_where_pause_left_off(self):
        ramp = os.path.join(self.tmp, "ramp.wav")
        write_tone(ramp, 2.0, TONE, 0.1, ramp_to=0.9)
        rec, events = self.record(["pause", ramp, "800", "500", "2200"])
        start = rec.onset()
        # The tone before the pause and after it, measured one 10 ms window at a time.
        level = [amplitude(rec.samples, i, 480, TONE)
                 for i in range(start, len(rec.samples) - 480, 480)]
        paused = next((k for k, a in enumerate(level) if a < 0.01), None)
        self.assertIsNotNone(paused, "no pause heard")
        resumed = next((k for k in range(paused, len(level)) if level[k] > 0.05), None)
        self.assertIsNotNone(resumed, "no resume heard")
        before, after = level[paused - 2], level[resumed + 1]
        self.assertLess(paused * 10, 1000)
        self.assertAlmostEqual((resumed - paused) * 10, 500, delta=150)
        # The ramp rises 0.004 per 10 ms: resuming from the start, or dropping what the sink had
        # queued, would show as a jump of several steps.
        self.assertAlmostEqual(after, before + 4 * 0.004, delta=0.012)
        resume = first(events, "resume")
        sound = rec.time_of(start + resumed * 480)
        print("\nresume-to-sound latency: %.0f ms" % (sound - resume["t"]))

    def session(self):
        """A support folder and assets with one steady tone and an alert tone."""
        base = tempfile.mkdtemp(dir=self.tmp)
        support, assets = os.path.join(base, "support"), os.path.join(base, "assets")
        os.makedirs(os.path.join(assets, "sounds"))
        os.makedirs(support)
        write_tone(os.path.join(assets, "sounds", "tone.wav"), 2.0, TONE, 0.5)
        alert = os.path.join(base, "alert.wav")
        write_tone(alert, 0.6, ALERT_TONE, 0.5, edges_ms=30)
        subprocess.run(["ffmpeg", "-v", "error", "-i", alert, "-c:a", "aac", "-b:a", "128k",
                        os.path.join(assets, "sounds", "notification.m4a")], check=True)
        with open(os.path.join(assets, "sounds", "manifest.json"), "w") as f:
            json.dump({"sounds": [{"name": "tone", "ext": "wav"}]}, f)
        with open(os.path.join(support, "preferences.json"), "w") as f:
            json.dump({"qb.soundVolume": 1.0}, f)
        return support, assets

    def test_session_end_fades_in_21_steps_while_the_alert_sounds(self):
        support, assets = self.session()
        rec, events = self.record(["session", support, assets, "1500", "3600"])
        logs = [e["text"] for e in events if e["event"] == "log"]
        self.assertIn("Starting fade out...", logs)
        self.assertFalse([l for l in logs if l.startswith("Error")], logs)
        # Judged from the recording alone: under load the recorder's clock is only a guide.
        start = rec.onset()
        # The loop's level in 10 ms windows from its start, in twentieths of the full level.
        levels = [amplitude(rec.samples, i, 480, TONE)
                  for i in range(start, len(rec.samples) - 480, 480)]
        full = sorted(levels[10:60])[25]
        self.assertAlmostEqual(full, 0.5, delta=0.02)
        steps = [a / full * 20 for a in levels]
        # Silence: the first 100 ms without the loop; the fade: from the last full level before.
        silent = next(k for k in range(10, len(steps)) if max(steps[k:k + 10]) < 0.3)
        fading = 1 + max(k for k in range(silent) if steps[k] >= 19.5)
        duration = (silent - fading) * 10
        self.assertTrue(850 <= duration <= 1600, duration)
        # Silent from then on: no 30 ms stretch of the loop (a lone window may catch the edge
        # of the alert).
        back = [k - silent for k in range(silent, len(steps) - 2)
                if min(steps[k:k + 3]) >= 0.3]
        self.assertFalse(back, "the loop came back (10 ms windows after silence)")
        # A staircase: never rising, and most of the 21 settings heard as a level of its own.
        heard = steps[fading:silent + 1]
        self.assertTrue(all(b <= a + 0.6 for a, b in zip(heard, heard[1:])), heard)
        distinct = {round(s) for s in heard}
        self.assertGreaterEqual(len(distinct), 15, sorted(distinct))

        # The alert: at 0.8 of its own level, starting while the loop fades.
        alert = [amplitude(rec.samples, i, 480, ALERT_TONE)
                 for i in range(start, len(rec.samples) - 480, 480)]
        onset = next(k for k, a in enumerate(alert) if a > 0.05)
        # Both start at the end of the session; the fade is heard up to the sink's queue
        # (200 ms) later than it is set, while the alert's own sink starts at once.
        self.assertTrue(fading - 30 <= onset < silent, (fading, onset, silent))
        self.assertAlmostEqual(sorted(alert)[-5] / 0.5, 0.8, delta=0.05)
        print("\nfade: %d ms from first step to silence; alert heard %d ms after its start"
              % (duration, (onset - fading) * 10))

    def test_no_sound_server_neither_crashes_nor_hangs(self):
        support, assets = self.session()
        env = dict(os.environ, PULSE_SERVER="unix:" + os.path.join(self.tmp, "no-server"))
        began = time.monotonic()
        out, events = run_probe(["session", support, assets, "500", "1500"], env, timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        logs = [e["text"] for e in events if e["event"] == "log"]
        self.assertIn("Error playing audio: No audio output device", logs)
        self.assertIn("Error playing notification sound: No audio output device", logs)
        self.assertEqual(events[-1]["event"], "exit")
        print("\nrun without a sound server: %.1f s for a 1.5 s session" % (time.monotonic() - began))

    def test_largest_loop_plays_at_once_without_a_gap(self):
        with open(os.path.join(SOURCE, "assets", "sounds", "manifest.json")) as f:
            loops = [os.path.join(SOURCE, "assets", "sounds", "%s.%s" % (s["name"], s["ext"]))
                     for s in json.load(f)["sounds"]]
        largest = max(loops, key=os.path.getsize)
        _, decoded = run_probe(["decode", largest], self.server.env)
        rec, events = self.record(["play", largest, "1", "1.0", "3000"])
        self.assertNotIn("failed", [e["event"] for e in events])
        started = first(events, "started")
        onset = rec.onset(threshold=0.005)
        sound = rec.time_of(onset)
        # Read as it plays: nothing of it is held, and it goes on without a gap.
        self.assertEqual(first(events, "loaded")["bytes"], 0)
        heard = [rms(rec.samples, i, 480) for i in range(onset, onset + RATE, 480)]
        self.assertGreater(min(heard), 1e-4)
        print("\n%s: %d KiB file; from setting the source: sound handed over after %.0f ms, "
              "heard after %.0f ms; the whole file decodes in %.0f ms"
              % (os.path.basename(largest), os.path.getsize(largest) // 1024,
                 started["sinceSourceMs"], sound - first(events, "play")["t"],
                 first(decoded, "loaded")["decodeMs"]))

    def test_every_format_plays_at_its_own_level(self):
        # One quiet tone, encoded in each format of the library; each must play at the level
        # of its own decoded samples (volume 1.0), never scaled up to its format's full scale.
        source = os.path.join(self.tmp, "level.wav")
        write_tone(source, 1.0, TONE, 0.25, edges_ms=5)
        formats = {"wav": [], "flac": [], "ogg": ["-c:a", "libvorbis"],
                   "mp3": ["-c:a", "libmp3lame"], "m4a": ["-c:a", "aac"]}
        for ext, codec in formats.items():
            with self.subTest(ext):
                path = os.path.join(self.tmp, "level." + ext)
                if ext != "wav":
                    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", source, *codec, path],
                                   check=True)
                decoded = os.path.join(self.tmp, "decoded-%s.wav" % ext)
                subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", path, "-ac", "1", "-ar",
                                str(RATE), "-c:a", "pcm_s16le", decoded], check=True)
                with wave.open(decoded) as w:
                    own = array.array("h", w.readframes(w.getnframes()))
                own_level = amplitude(own, RATE // 4, RATE // 2, TONE)
                rec, events = self.record(["play", path, "1", "1.0", "1500"])
                self.assertNotIn("failed", [e["event"] for e in events])
                start = rec.onset()
                self.assertIsNotNone(start)
                # The loudest of 50 ms windows: a moment of starved output on a busy machine
                # lowers some windows, never raises one.
                heard = max(amplitude(rec.samples, i, 2400, TONE)
                            for i in range(start + RATE // 10, start + 9 * RATE // 10, 2400))
                gain_db = 20 * math.log10(heard / own_level)
                print("\n%s: file %.3f, played %.3f (%+.1f dB)" % (ext, own_level, heard, gain_db))
                self.assertLess(abs(gain_db), 1.0)

if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
