/*
 * Runs the audio store against fake players that record their calls, and compares calls, changed
 * signals, log lines and stored preferences with what is expected. The first test is a table of
 * user actions: each row is played step by step on a new run, and expand() turns its short call
 * list into the full one. The other tests take up the alert, interrupted fades, failures and
 * start-up. start() replaces the shared run, so references to an earlier one are dead after it.
 * Fades need the event loop, which waitForFade() keeps going.
 */
#include "audio_test_support.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <optional>

using qb::AudioProvider;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace qbtest {
namespace {

// Sound ids in the table are plain texts, a null text for none: GCC 12 at -O2 takes the
// std::optional members of a braced table for uninitialised (a false maybe-uninitialized).
struct State {
    // wanted and playing are separate: a session with no sound chosen is wanted yet plays nothing,
    // and a pause clears both while loaded keeps the sound for the resume.
    bool wanted;
    bool playing;
    QString loaded;
};
const State kIdle{false, false, QString()};

QString orNull(const std::optional<QString>& id) {
    return id.value_or(QString());
}

// One row: steps run in order; what the ambient player was told and how often listeners heard
// of it are counted from the last "mark" on.
//   select:ID | select:-  selectSound(ID) or no sound
//   start | pause          startAmbientSound, pauseAmbientSound
//   stop                   stopAmbientSound, then wait for the fade to end
//   volume:V               setVolume(V)
//   mark                   forget what was recorded so far
struct Case {
    const char* name;
    QStringList steps;
    QStringList calls; // "load:ID" stands for the five calls that load and play ID's file
    int notifications;
    State state;
    QString selected;
};

// What the player is told during one fade: 21 volumes from full down to 0, then a stop and the
// full volume again. At 0.8 that is 0.8, 0.76, 0.72 and so on to 0, then the stop and 0.8, 23
// calls in all. QString::number keeps six significant digits, which hides rounding noise in the
// product.
QStringList fade(double volume) {
    QStringList calls;
    for (int i = 20; i >= 0; --i)
        calls.append("setVolume:" + QString::number(volume * i / 20));
    return calls + QStringList{"stop", "setVolume:" + QString::number(volume)};
}

class AmbientPlayback : public AudioFolders {
protected:
    void SetUp() override {
        AudioFolders::SetUp();
        // rain is listed first, which makes it the sound that a stale choice falls back to.
        writeManifest({{"rain", "ogg"}, {"ocean_waves", "ogg"}});
    }

    // Reads the volume when called, after the steps have run, so a row that expects a load must
    // not change the volume after it.
    QStringList expand(const QStringList& calls) const {
        QStringList out;
        for (const QString& c : calls) {
            if (!c.startsWith("load:")) {
                out.append(c);
                continue;
            }
            out << "stop"
                << "setSource:" + soundsDir() + "/" + c.mid(5) + ".ogg"
                << "setLoop:true"
                << "setVolume:" + QString::number(run->audio.volume()) << "play";
        }
        return out;
    }

    // Returns at once when no fade is running, as after a stop while paused; a fade that outlasts
    // five seconds gives false.
    static bool waitForFade(AudioProvider& audio) {
        return waitUntil([&] { return !audio.isFading(); }, 5000);
    }
};

TEST_F(AmbientPlayback, FollowsTheTimerAndTheMenu) {
    // In the counts, a start that loads a sound notifies twice, a resume once, and a stop once
    // however many volume steps it takes.
    const std::vector<Case> cases = {
        {"start plays the choice looping at the volume",
         {"select:rain", "mark", "start"},
         {"load:rain"},
         2,
         {true, true, "rain"},
         "rain"},
        {"pause holds the loop",
         {"select:rain", "start", "mark", "pause"},
         {"pause"},
         2,
         {false, false, "rain"},
         "rain"},
        {"start after pause resumes without reloading",
         {"select:rain", "start", "pause", "mark", "start"},
         {"play"},
         1,
         {true, true, "rain"},
         "rain"},
        {"a choice while paused waits, then the start loads it",
         {"select:rain", "start", "pause", "mark", "select:ocean_waves", "start"},
         {"load:ocean_waves"},
         3,
         {true, true, "ocean_waves"},
         "ocean_waves"},
        {"a choice while playing switches at once, without a fade",
         {"select:rain", "start", "mark", "select:ocean_waves"},
         {"load:ocean_waves"},
         2,
         {true, true, "ocean_waves"},
         "ocean_waves"},
        {"no sound while playing stops at once",
         {"select:rain", "start", "mark", "select:-"},
         {"stop"},
         2,
         {true, false, QString()},
         QString()},
        {"then a start stays silent",
         {"select:rain", "start", "select:-", "mark", "start"},
         {},
         0,
         {true, false, QString()},
         QString()},
        {"and a choice during the session starts it",
         {"select:rain", "start", "select:-", "mark", "select:ocean_waves"},
         {"load:ocean_waves"},
         2,
         {true, true, "ocean_waves"},
         "ocean_waves"},
        {"the same choice again changes nothing",
         {"select:rain", "start", "mark", "select:rain"},
         {},
         0,
         {true, true, "rain"},
         "rain"},
        {"first start: no choice, nothing plays, nobody is told",
         {"mark", "start"},
         {},
         0,
         {true, false, QString()},
         QString()},
        {"a stale choice plays the first sound and is kept",
         {"select:gone", "mark", "start"},
         {"load:rain"},
         2,
         {true, true, "gone"},
         "gone"},
        {"the end of a session fades over 21 settings and restores the volume",
         {"volume:0.8", "select:rain", "start", "mark", "stop"},
         fade(0.8),
         1,
         kIdle,
         "rain"},
        {"volume 0 plays silently and fades with zeros",
         {"volume:0", "select:rain", "start", "mark", "stop"},
         fade(0),
         1,
         kIdle,
         "rain"},
        {"a fade ends a pause too",
         {"select:rain", "start", "pause", "mark", "stop"},
         {"stop"},
         1,
         kIdle,
         "rain"},
        {"after a fade the next start loads from the beginning",
         {"select:rain", "start", "stop", "mark", "start"},
         {"load:rain"},
         2,
         {true, true, "rain"},
         "rain"},
        {"stop with nothing playing only notifies", {"mark", "stop"}, {}, 1, kIdle, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row must begin without a stored choice or volume. The old run goes first and its
        // preference file after it; the other way round, a late save could bring the file back.
        run.reset();
        QFile::remove(supportDir() + "/preferences.json");
        AudioRun& r = start();
        FakeAudioPlayer& player = r.players.ambient();
        QSignalSpy changed(&r.audio, &AudioProvider::changed);
        for (const QString& step : c.steps) {
            const QString arg = step.section(':', 1);
            if (step == "mark") {
                player.calls.clear();
                changed.clear();
            } else if (step.startsWith("select:")) {
                r.audio.selectSound(arg == "-" ? std::nullopt : std::optional<QString>(arg));
            } else if (step == "start") {
                // True also without a chosen sound: having nothing to play is no failure.
                EXPECT_TRUE(r.audio.startAmbientSound());
            } else if (step == "pause") {
                r.audio.pauseAmbientSound();
            } else if (step == "stop") {
                r.audio.stopAmbientSound();
                // Without the wait the row would end in the middle of the fade, with calls and the
                // notification still to come.
                ASSERT_TRUE(waitForFade(r.audio));
            } else if (step.startsWith("volume:")) {
                r.audio.setVolume(arg.toDouble());
            }
        }
        EXPECT_THAT(player.calls, ElementsAreArray(expand(c.calls)));
        EXPECT_EQ(changed.count(), c.notifications);
        EXPECT_EQ(r.audio.ambientWanted(), c.state.wanted);
        EXPECT_EQ(r.audio.isPlaying(), c.state.playing);
        EXPECT_EQ(orNull(r.audio.playingSoundId()), c.state.loaded);
        EXPECT_EQ(orNull(r.audio.selectedSoundId()), c.selected);
        EXPECT_TRUE(r.players.alert().calls.isEmpty());
    }
}

TEST_F(AmbientPlayback, LogsOfLoadingAndFading) {
    AudioRun& r = start();
    r.log.lines.clear();
    r.audio.stopAmbientSound();
    EXPECT_THAT(r.log.lines,
                ElementsAre("stopAmbientSound called - _isPlaying: false, _ambientPlayer.playing: "
                            "false"));

    r.audio.selectSound("ocean_waves");
    r.audio.startAmbientSound();
    r.audio.stopAmbientSound();
    ASSERT_TRUE(waitForFade(r.audio));
    // The first line is that of the stop checked above; choosing a sound while idle adds none. The
    // name in the log is the id with a capital first letter.
    EXPECT_THAT(r.log.lines.mid(1),
                ElementsAre("Loading audio: " + soundsDir() + "/ocean_waves.ogg",
                            "Audio playing successfully: Ocean_waves",
                            "stopAmbientSound called - _isPlaying: true, _ambientPlayer.playing: "
                            "true",
                            "Starting fade out..."));
}

TEST_F(AmbientPlayback, TheAlertSoundsAtItsOwnVolumeWhileTheLoopFades) {
    AudioRun& r = start();
    // Nothing is decoded while idle; a session that begins gets the alert ready.
    EXPECT_EQ(r.players.alert().preloaded, "");
    r.audio.prepareAlert();
    EXPECT_EQ(r.players.alert().preloaded, assetsDir() + "/sounds/notification.m4a");
    r.audio.setVolume(0.3);
    r.audio.selectSound("rain");
    r.audio.startAmbientSound();
    QSignalSpy changed(&r.audio, &AudioProvider::changed);

    r.audio.stopAmbientSound();
    // The alert has a player of its own, so it can start at 0.8 while the loop, set to 0.3, goes
    // on fading.
    r.audio.playFocusCompleteSound();
    EXPECT_TRUE(r.audio.isFading());
    EXPECT_THAT(r.players.alert().calls,
                ElementsAre("setSource:" + assetsDir() + "/sounds/notification.m4a",
                            "setLoop:false", "setVolume:0.8", "play"));
    // Neither the start of a fade nor the alert notifies; the one signal comes when the fade ends,
    // and it is still the only one after the second alert below.
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(waitForFade(r.audio));
    EXPECT_EQ(r.players.ambient().volume(), 0.3);

    // A break's end: the alert only, loaded afresh.
    r.players.alert().calls.clear();
    r.audio.playFocusCompleteSound();
    EXPECT_EQ(r.players.alert().calls.size(), 4);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AmbientPlayback, AFadeStopsEarlyWhenThePlayerStopsPlaying) {
    AudioRun& r = start();
    r.audio.selectSound("rain");
    r.audio.startAmbientSound();
    FakeAudioPlayer& player = r.players.ambient();
    player.calls.clear();
    r.audio.stopAmbientSound();
    // Waits until the fade has taken a few steps, so that the pause falls inside it.
    ASSERT_TRUE(waitUntil([&] { return player.calls.size() >= 3; }));
    r.audio.pause();
    ASSERT_TRUE(waitForFade(r.audio));
    // A complete fade would give 22 volume calls, 21 steps and the restored volume; fewer than 21
    // shows that steps were dropped. The end is still the usual stop and the default volume of
    // 0.5.
    EXPECT_LT(player.calls.filter("setVolume:").size(), 21);
    EXPECT_THAT(player.calls.mid(player.calls.size() - 2), ElementsAre("stop", "setVolume:0.5"));
    EXPECT_EQ(r.audio.playingSoundId(), std::nullopt);
}

// A session started again while the last one is still fading out keeps its sound: the new
// load takes over, and the old fade neither lowers nor stops it.
TEST_F(AmbientPlayback, AStartDuringAFadeTakesOver) {
    AudioRun& r = start();
    r.audio.selectSound("rain");
    r.audio.startAmbientSound();
    r.audio.stopAmbientSound();
    // The load accounts for five calls, so waiting for nine goes on into the steps of the fade.
    ASSERT_TRUE(waitUntil([&] { return r.players.ambient().calls.size() >= 9; }));
    r.audio.startAmbientSound();
    EXPECT_FALSE(r.audio.isFading());
    // Cleared after the new load, so a leftover step of the old fade would show up during the 200
    // ms, in which qWait keeps timers running.
    r.players.ambient().calls.clear();
    QTest::qWait(200);
    EXPECT_THAT(r.players.ambient().calls, IsEmpty());
    EXPECT_TRUE(r.players.ambient().isPlaying());
    EXPECT_EQ(r.players.ambient().volume(), 0.5);
    EXPECT_TRUE(r.audio.isPlaying());
}

TEST_F(AmbientPlayback, ChoiceAndVolumeAreStored) {
    AudioRun& r = start();
    EXPECT_EQ(r.audio.volume(), 0.5);
    r.audio.selectSound("ocean_waves");
    EXPECT_EQ(r.prefs.getString("selectedSoundId"), "ocean_waves");
    // Choosing a sound stores the volume as well, although it still has its default.
    EXPECT_EQ(r.prefs.getDouble("soundVolume"), 0.5);
    r.audio.setVolume(0.25);
    EXPECT_EQ(r.players.ambient().volume(), 0.25); // at once, though nothing plays
    r.audio.selectSound(std::nullopt);
    EXPECT_FALSE(r.prefs.contains("selectedSoundId"));

    r.audio.selectSound("rain");
    // The new run replaces the one behind r, which is not used from here on; both values must come
    // from the file.
    AudioRun& next = start();
    EXPECT_EQ(next.audio.selectedSoundId(), "rain");
    EXPECT_EQ(next.audio.volume(), 0.25);
}

TEST_F(AmbientPlayback, AChangeBeforeInitKeepsTheStoredChoiceAndVolumesAreGuarded) {
    start().audio.selectSound("rain");
    run->audio.setVolume(0.25);
    run.reset();

    // The volume slider moves before init has read the stored choice.
    run = std::make_unique<AudioRun>(supportDir(), assetsDir());
    EXPECT_EQ(run->audio.volume(), 0.25);
    run->audio.setVolume(0.75);
    // Saving the volume now must not erase a choice that the store has not read yet.
    EXPECT_EQ(run->prefs.getString("selectedSoundId"), "rain");
    run->audio.init();
    EXPECT_EQ(run->audio.selectedSoundId(), "rain");
    EXPECT_EQ(run->audio.volume(), 0.75) << "init does not undo the change";

    // Numbers outside 0 to 1 are moved to the nearer end, a text falls back to the default 0.5,
    // and 0.3 is taken as it is. All but the last are reported in one log line.
    const struct {
        const char* stored;
        double volume;
    } cases[] = {{"-0.5", 0.0}, {"7", 1.0}, {"1e308", 1.0}, {"\"loud\"", 0.5}, {"0.3", 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        run.reset();
        // Written straight to the file, past the store's setters, as a hand edit would be; the key
        // in the file carries a prefix that the getters leave out.
        writeFile(supportDir() + "/preferences.json",
                  QByteArray("{\"qb.soundVolume\": ") + c.stored + "}");
        AudioRun& r = start();
        EXPECT_EQ(r.audio.volume(), c.volume);
        EXPECT_EQ(r.linesStartingWith("Stored values out of range").size(),
                  c.volume == 0.3 ? 0 : 1);
    }
}

TEST_F(AmbientPlayback, AnEmptyLibraryFailsBeforeTouchingThePlayer) {
    writeManifest({});
    AudioRun& r = start();
    r.audio.selectSound("rain");
    r.log.lines.clear();
    r.players.ambient().calls.clear();
    QSignalSpy changed(&r.audio, &AudioProvider::changed);

    EXPECT_FALSE(r.audio.startAmbientSound());
    // This choice cannot play either, yet it is stored, as the last line of the test shows.
    EXPECT_FALSE(r.audio.selectSound("wind"));
    EXPECT_THAT(r.players.ambient().calls, IsEmpty());
    EXPECT_THAT(r.log.lines, IsEmpty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(r.audio.isPlaying());
    EXPECT_EQ(r.prefs.getString("selectedSoundId"), "wind");
}

TEST_F(AmbientPlayback, PlayerFailuresAreLoggedAndPlaybackGoesOn) {
    AudioRun& r = start();
    FakeAudioPlayer& player = r.players.ambient();
    r.audio.selectSound("rain");

    player.failPlay = true;
    QSignalSpy changed(&r.audio, &AudioProvider::changed);
    // The start still returns true: a load that cannot play is logged and notifies twice like one
    // that can, and the playing state tells them apart.
    EXPECT_TRUE(r.audio.startAmbientSound());
    EXPECT_EQ(r.log.lines.last(), "Error playing audio: fake failure");
    EXPECT_FALSE(r.audio.isPlaying());
    EXPECT_EQ(changed.count(), 2);

    // A failure that shows later, such as a file that does not decode.
    player.failPlay = false;
    // The session is still wanted after the failure, so a new choice plays without another start.
    r.audio.selectSound("ocean_waves");
    ASSERT_TRUE(r.audio.isPlaying());
    player.reportFailure("Cannot decode file");
    EXPECT_EQ(r.log.lines.last(), "Error playing audio: Cannot decode file");
    EXPECT_FALSE(r.audio.isPlaying());

    // A failed resume is only reported to the caller.
    r.audio.startAmbientSound();
    r.audio.pauseAmbientSound();
    const int lines = r.log.lines.size();
    changed.clear();
    player.failPlay = true;
    EXPECT_FALSE(r.audio.startAmbientSound());
    EXPECT_EQ(r.log.lines.size(), lines);
    EXPECT_EQ(changed.count(), 0);

    // A fade whose volume step fails stops the player and ends idle.
    player.failPlay = false;
    r.audio.startAmbientSound();
    // Set only after the start, so that it strikes the fade. The first volume step runs inside
    // stopAmbientSound(), so its failure shows without any waiting.
    player.failSetVolume = true;
    r.audio.stopAmbientSound();
    EXPECT_EQ(r.log.lines.last(), "Error during fade out: fake failure");
    EXPECT_FALSE(r.audio.isFading());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(r.audio.playingSoundId(), std::nullopt);

    // A failure at once and one reported later end up in the same log message.
    r.players.alert().failSetSource = true;
    r.audio.playNotificationSound();
    EXPECT_EQ(r.log.lines.last(), "Error playing notification sound: fake failure");
    r.players.alert().reportFailure("No audio output device");
    EXPECT_EQ(r.log.lines.last(), "Error playing notification sound: No audio output device");
}

TEST_F(AmbientPlayback, DisposedStoreIgnoresCalls) {
    AudioRun& r = start();
    r.audio.selectSound("rain");
    r.audio.dispose();
    // After dispose() the call still answers true, but nothing plays.
    EXPECT_TRUE(r.audio.startAmbientSound());
    r.audio.stopAmbientSound();
    r.audio.playNotificationSound();
    EXPECT_FALSE(r.audio.isPlaying());
}

} // namespace
} // namespace qbtest
