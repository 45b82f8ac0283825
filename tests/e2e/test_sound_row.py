"""The sound row in the real program, heard through a private PulseAudio null sink: choosing the
user's sound while a focus session runs switches what is heard, dragging the volume slider with
the pointer changes the recorded level, and the choice and the volume survive a restart."""
import os
import time

import qba11y
import qbharness
from test_audio_playback import TONE, PulseServer, Recording, amplitude, rms, write_tone

SEED = {"isFirstLaunch": False, "locale": "en", "selectedSoundId": "rain", "soundVolume": 1.0,
        "Study_focusDuration": 25, "timerTotalSeconds": 1500, "timerRemainingSeconds": 1500,
        "timerIsBreak": False}
TONE_LEVEL = 0.5


def listen(server, seconds=2.0):
    """The tone's amplitude and the overall level of what the sink plays for a while."""
    recording = Recording(server)
    time.sleep(seconds)
    recording.finish()
    samples = recording.samples
    # The last second: past the fade-in of a switch.
    length = min(len(samples), 48000)
    start = len(samples) - length
    return amplitude(samples, start, length, TONE), rms(samples, start, length)


def add_user_tone(app):
    # A file in the sounds folder without a built-in's digest record is the user's sound.
    sounds = os.path.join(app.data_dir, "sounds")
    os.makedirs(sounds, exist_ok=True)
    write_tone(os.path.join(sounds, "tone.wav"), 2.0, TONE, TONE_LEVEL)


def settled_volume(app):
    """The stored volume once the drag's last step has been saved: the same for half a second."""
    last = app.prefs().get("soundVolume")
    deadline = time.time() + 30
    while time.time() < deadline:
        time.sleep(0.5)
        now = app.prefs().get("soundVolume")
        if now == last:
            return now
        last = now
    raise AssertionError("the volume never settled")


def drag_slider(desktop, reader, fraction):
    """Presses on the slider's handle and drags it with the pointer to a fraction of the track."""
    slider = reader.find("Volume", role="slider")
    ext = slider.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS)
    y = ext.y + ext.height // 2
    handle = 7  # half the handle: the track's ends are where the handle's centre can go
    start_x = ext.x + ext.width - handle - 1  # at full volume the handle sits at the end
    end_x = ext.x + handle + int((ext.width - 2 * handle) * fraction)
    desktop.xdotool("mousemove", "--sync", str(start_x), str(y))
    desktop.xdotool("mousedown", "1")
    for step in range(1, 11):
        x = start_x + (end_x - start_x) * step // 10
        desktop.xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.03)
    desktop.xdotool("mouseup", "1")


def main():
    with PulseServer() as server:
        run(server)


def run(server):
    with qbharness.running_app(prefs=SEED, extra_env={"PULSE_SERVER": server.env["PULSE_SERVER"]},
                               before_start=add_user_tone, a11y=True) as (desktop, app):
        app.wait_window()
        reader = qba11y.Reader()
        reader.find("Tone", role="push button")

        app.key("space")
        app.wait_prefs(lambda p: "timerEndTime" in p)
        tone, level = listen(server)
        assert level > 0.003, f"nothing heard of the rain: {level}"
        assert tone < 0.5 * level, f"the rain sounds like the tone: {tone} of {level}"

        # A screen reader's press on the user's sound, while the session runs.
        reader.press(reader.find("Tone", role="push button"))
        app.wait_prefs(lambda p: p.get("selectedSoundId") == "tone")
        tone, level = listen(server)
        assert abs(tone - TONE_LEVEL) < 0.1, f"the tone is not what is heard: {tone}"
        assert tone > 1.2 * level, f"something else plays with the tone: {tone} of {level}"
        loud = tone

        # Choosing the same sound again opens the volume bar for a while; a real drag there to
        # a third of the track.
        # The pointer rests on the row, as a user's would, so the bar stays open however long
        # a loaded machine takes to show it.
        tone_button = reader.find("Tone", role="push button")
        x, y = reader.centre(tone_button)
        desktop.xdotool("mousemove", "--sync", str(x), str(y))
        reader.press(tone_button)
        reader.find("Volume", role="slider")
        drag_slider(desktop, reader, 0.3)
        app.wait_prefs(lambda p: 0.15 < p.get("soundVolume", 1.0) < 0.45)
        volume = settled_volume(app)
        tone, _ = listen(server)
        assert abs(tone - loud * volume) < 0.06, f"level {tone} after the drag to {volume}"

        assert app.close_window() == 0, app.output()

        again = app.restart()
        again.wait_window()
        prefs = again.prefs()
        assert prefs.get("selectedSoundId") == "tone", prefs
        assert prefs.get("soundVolume") == volume, prefs
        time.sleep(1)  # past the first frame: the callbacks are registered
        again.key("space")
        again.wait_prefs(lambda p: "timerEndTime" in p)
        tone, _ = listen(server)
        assert abs(tone - loud * volume) < 0.06, f"level {tone} after the restart"
        assert again.close_window() == 0, again.output()


if __name__ == "__main__":
    main()
