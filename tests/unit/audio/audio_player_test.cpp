// The real player's loading, against files on disk. Whether sound can be heard is for the
// playback tests with a sound server; here no server is reachable.
#include "module/file_picker_dialog.h"
#include "platform/audio_player_qt.h"
#include "support/test_support.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The width of T decides how many bytes come out, so callers cast to the exact field type first:
// quint16(1) gives the two bytes 01 00, quint32(16) gives 10 00 00 00. QByteArray copies the
// bytes, so nothing points at the local v afterwards.
template <typename T> QByteArray littleEndian(T v) {
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// A 16-bit mono WAV of a 440 Hz tone.
void writeWav(const QString& path, int rate, int frames) {
    QByteArray data;
    // The product with M_PI is a double before it is divided by rate, so no integer division
    // flattens the wave. The peak of 10000 stays within the 32767 that a qint16 holds.
    for (int i = 0; i < frames; ++i)
        data += littleEndian(qint16(10000 * std::sin(2 * M_PI * 440 * i / rate)));
    const auto u32 = [](qsizetype v) { return littleEndian(quint32(v)); };
    const auto u16 = [](int v) { return littleEndian(quint16(v)); };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's header, then the samples. For 24000 frames the data is 48000 bytes and the size
    // 48036. At two bytes a frame, 48000 Hz gives a byte rate of 96000.
    const QByteArray wav = "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                           u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" +
                           u32(data.size()) + data;
    // The file is flushed and closed when f goes out of scope, so a caller can hand the path to a
    // player as soon as this returns.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
}

class QtAudioPlayerTest : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite. The variable is not put back, so it also
    // holds for whatever runs later in the same process.
    static void SetUpTestSuite() {
        // No sound server for this process (set before the first audio call).
        qputenv("PULSE_SERVER", "unix:/nonexistent/quibora-test");
    }
    // GoogleTest builds a new fixture for each test, so every test has its own empty folder,
    // removed with its files at the end.
    QTemporaryDir tmp;
};

TEST_F(QtAudioPlayerTest, StreamsLongFilesAndHoldsShortClips) {
    // Twelve seconds: longer than a clip, so it is read as it plays and nothing is held.
    const QString path = tmp.path() + "/tone.wav";
    writeWav(path, 48000, 12 * 48000);
    qb::QtAudioPlayer player;
    // The spy has to be connected before setSource(), or a load that ends early would go
    // uncounted.
    QSignalSpy loaded(&player, &qb::QtAudioPlayer::loaded);
    player.setSource(path);
    EXPECT_EQ(player.durationMs(), 0); // known only once the audio thread has opened it
    ASSERT_TRUE(qbtest::waitUntil([&] { return loaded.count() == 1; }, 20000));
    EXPECT_EQ(player.durationMs(), 12000);
    EXPECT_EQ(player.decodedBytes(), 0);

    // Half a second: read into memory once, and kept for the next time it is set.
    const QString chime = tmp.path() + "/chime.wav";
    writeWav(chime, 48000, 24000);
    player.preload(chime);
    ASSERT_TRUE(qbtest::waitUntil([&] { return loaded.count() == 2; }, 20000));
    EXPECT_EQ(player.durationMs(), 500);
    // 24000 frames at 48000 Hz last 500 ms, and at two bytes a frame take 48000 bytes.
    EXPECT_EQ(player.decodedBytes(), 24000 * 2);
    player.stop();
    player.setSource(chime);
    EXPECT_TRUE(player.isLoaded()); // at once, without opening it again
    // Still 2: a clip already in memory is ready without another loaded signal, so code that waits
    // for the signal must check isLoaded() first.
    EXPECT_EQ(loaded.count(), 2);
}

TEST_F(QtAudioPlayerTest, DecodesTheShippedAlert) {
    qb::QtAudioPlayer player;
    QSignalSpy loaded(&player, &qb::QtAudioPlayer::loaded);
    QSignalSpy failed(&player, &qb::AudioPlayer::failed);
    player.setSource(qbtest::sourceDir() + "/assets/sounds/notification.m4a");
    // Waiting for either signal lets a decoding failure end the wait at once instead of using up
    // the 20 seconds.
    ASSERT_TRUE(qbtest::waitUntil([&] { return loaded.count() + failed.count() > 0; }, 20000));
    // The streamed message is evaluated only when the assertion fails, so first() is never called
    // on an empty spy.
    ASSERT_EQ(failed.count(), 0) << failed.first().first().toString().toStdString();
    EXPECT_GT(player.durationMs(), 1000);
    EXPECT_LT(player.durationMs(), 1500);
}

TEST_F(QtAudioPlayerTest, ReportsWhatCannotBePlayed) {
    qb::QtAudioPlayer player;
    // With no source set, play() throws rather than emitting failed.
    EXPECT_THROW(player.play(), qb::AudioError);
    try {
        player.setSource(tmp.path() + "/missing.ogg");
        FAIL();
    } catch (const qb::AudioError& e) {
        EXPECT_EQ(e.message(), "Cannot open file: " + tmp.path() + "/missing.ogg");
    }

    const QString text = tmp.path() + "/notes.ogg";
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound at all");
    f.close();
    QSignalSpy failed(&player, &qb::AudioPlayer::failed);
    // Unlike the missing file, this one can be opened, so setSource() returns normally and the bad
    // content is reported later through failed.
    player.setSource(text);
    ASSERT_TRUE(qbtest::waitUntil([&] { return failed.count() == 1; }, 20000));
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_FALSE(player.isPlaying());
    // A source that failed to load counts as none: play() throws again.
    EXPECT_THROW(player.play(), qb::AudioError);
}

TEST_F(QtAudioPlayerTest, WithoutAnOutputDevicePlayFailsWithoutWaitingForIt) {
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "a sound server is reachable";
    const QString path = tmp.path() + "/tone.wav";
    writeWav(path, 44100, 4410);
    qb::QtAudioPlayer player;
    QSignalSpy failed(&player, &qb::AudioPlayer::failed);
    player.setSource(path);
    player.play(); // the device is looked for on the audio thread
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(qbtest::waitUntil([&] { return failed.count() == 1; }, 20000));
    EXPECT_EQ(failed.first().first().toString(), "No audio output device");
    EXPECT_FALSE(player.isPlaying());
}

TEST(FileDialogPicker, AnswersOnceWithTheChosenFileOrNothing) {
    QTemporaryDir tmp;
    QFile(tmp.path() + "/Sea Breeze.ogg").open(QIODevice::WriteOnly);
    qb::FileDialogPicker picker;
    std::vector<qb::FilePickResult> answers;
    // Looks the dialog up afresh at each call and skips hidden ones, so a dialog that has been
    // closed is not taken for the next one.
    auto dialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                return d;
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<QFileDialog*>(nullptr);
    };

    picker.pickFile({"mp3", "ogg"}, [&](qb::FilePickResult r) { answers.push_back(r); });
    ASSERT_TRUE(qbtest::waitUntil([&] { return dialog() != nullptr; }));
    // Each extension is listed in lower and upper case, because name filters can be
    // case-sensitive.
    EXPECT_EQ(dialog()->nameFilters().join(""), "(*.mp3 *.MP3 *.ogg *.OGG)");
    dialog()->setDirectory(tmp.path());
    dialog()->selectFile(tmp.path() + "/Sea Breeze.ogg");
    static_cast<QDialog*>(dialog())->accept(); // QFileDialog::accept is protected
    // Checked without waiting: the callback must have run by the time accept() returns.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].name, "Sea Breeze.ogg");
    EXPECT_EQ(answers[0].path, tmp.path() + "/Sea Breeze.ogg");

    picker.pickFile({"mp3"}, [&](qb::FilePickResult r) { answers.push_back(r); });
    ASSERT_TRUE(qbtest::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->reject();
    // Cancelling also answers, once, with an empty path.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].path.isEmpty());
    qbtest::drainEvents();
}

// An environment variable set for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : _name(name), _had(qEnvironmentVariableIsSet(name)), _old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // An unset variable and an empty one both read back as empty, so the flag decides between
        // restoring and unsetting.
        if (_had)
            qputenv(_name, _old);
        else
            qunsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* _name;
    bool _had;
    QByteArray _old;
};

TEST(FileDialogPicker, OpensInTheMusicFolderWithNoFileName) {
    // Without the desktop's folder list, the Music folder is $HOME/Music, made or not.
    QTemporaryDir home;
    // Declared after home, so the variables are restored before the folder they point to is
    // removed.
    ScopedEnv homeVar("HOME", home.path().toUtf8());
    ScopedEnv configVar("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    const QString music = home.path() + "/Music";
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::MusicLocation), music);
    auto dialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                return d;
        return static_cast<QFileDialog*>(nullptr);
    };
    qb::FileDialogPicker picker;
    struct Case {
        bool musicMade;
        QString folder;
    } cases[] = {{false, home.path()}, {true, music}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.musicMade ? "with a Music folder" : "without one");
        if (c.musicMade) {
            ASSERT_TRUE(QDir(home.path()).mkdir("Music"));
        }
        picker.pickFile({"mp3"}, [](qb::FilePickResult) {});
        ASSERT_TRUE(qbtest::waitUntil([&] { return dialog() != nullptr; }));
        EXPECT_EQ(dialog()->directory().absolutePath(), c.folder);
        // This is the object name Qt gives the field in its own dialog; a native dialog would have
        // no such child.
        auto* name = dialog()->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString());
        dialog()->reject();
        qbtest::drainEvents();
    }
}

} // namespace
