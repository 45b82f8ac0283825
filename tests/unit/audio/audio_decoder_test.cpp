// The decoder behind every player: the six formats of the library by content, exact rewinds for
// seamless loops, and files that are damaged, empty, huge or not audio at all.
#include "platform/audio_decoder.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace {

// Everything a stream gives, up to a cap (so a stream that never ends fails the test instead of
// hanging it); -1 frames on a decoding error.
std::vector<std::int16_t> readAll(qb::AudioStream& stream, std::int64_t capFrames,
                                  bool* failed = nullptr) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> chunk(size_t(4096 * stream.channels()));
    std::int64_t total = 0;
    while (total < capFrames) {
        const std::int64_t n = stream.read(chunk.data(), 4096);
        if (n < 0 && failed)
            *failed = true;
        if (n <= 0)
            break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + n * stream.channels());
        total += n;
    }
    return out;
}

class AudioDecoderTest : public ::testing::Test {
protected:
    // One second of a 440 Hz tone at 48 kHz, mono, encoded by the ffmpeg tool.
    QString encode(const QString& name, const QStringList& codec = {}) {
        const QString path = tmp.path() + "/" + name;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     QStringList{"-v", "error", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "1"} +
                         codec + QStringList{path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void SetUp() override {
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
            GTEST_SKIP() << "needs the ffmpeg tool to make test files";
    }
    QTemporaryDir tmp;
};

TEST_F(AudioDecoderTest, ReadsEveryFormatOfTheLibraryAndRewindsExactly) {
    struct Case {
        const char* file;
        QStringList codec;
        std::int64_t slack; // frames of encoder delay or padding the format may add
    };
    const std::vector<Case> cases = {
        {"tone.wav", {}, 0},
        {"tone.flac", {}, 0},
        {"tone.ogg", {"-c:a", "libvorbis"}, 0},
        {"tone.mp3", {"-c:a", "libmp3lame"}, 1152},
        {"tone.m4a", {"-c:a", "aac"}, 2048},
        {"tone.aac", {"-c:a", "aac"}, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        auto stream = qb::openAudioStream(encode(c.file, c.codec), error);
        ASSERT_TRUE(stream) << error.toStdString();
        EXPECT_EQ(stream->sampleRate(), 48000);
        EXPECT_EQ(stream->channels(), 1);
        const auto first = readAll(*stream, 10 * 48000);
        EXPECT_NEAR(double(first.size()), 48000.0, double(c.slack));
        // At the file's own level: the tone is an eighth of full scale in every format (a
        // lossy coder moves it by a few per cent), never scaled up to the format's maximum.
        // Measured as the root mean square of the middle half, past any coder's start-up.
        double sum = 0;
        for (size_t i = first.size() / 4; i < 3 * first.size() / 4; ++i)
            sum += double(first[i]) * first[i];
        const double rms = std::sqrt(sum / double(first.size() / 2));
        EXPECT_NEAR(rms, 32768 / 8 / std::sqrt(2.0), 32768 / 8 / std::sqrt(2.0) * 0.06);
        // A loop's second pass is the first one again, sample for sample.
        ASSERT_TRUE(stream->rewind());
        const auto second = readAll(*stream, 10 * 48000);
        ASSERT_EQ(second.size(), first.size());
        EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
    }
}

TEST_F(AudioDecoderTest, OpensByContentNotByName) {
    // An Ogg file named .mp3 and an AAC file named .ogg still play.
    for (const auto& [made, named] :
         {std::pair{"real.ogg", "mislabelled.mp3"}, std::pair{"real.m4a", "mislabelled.ogg"}}) {
        SCOPED_TRACE(named);
        const QString path = encode(made);
        ASSERT_TRUE(QFile::rename(path, tmp.path() + "/" + named));
        QString error;
        auto stream = qb::openAudioStream(tmp.path() + "/" + named, error);
        ASSERT_TRUE(stream) << error.toStdString();
        EXPECT_GT(readAll(*stream, 10 * 48000).size(), 40000u);
    }
}

TEST_F(AudioDecoderTest, RefusesOrEndsOnFilesThatAreNotSound) {
    const QByteArray ogg = [&] {
        QFile f(encode("whole.ogg"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QByteArray m4a = [&] {
        QFile f(encode("whole.m4a"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QByteArray wavHeader("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00", 22);
    wavHeader += QByteArray("\xE8\x03\x00\x00\x00\x00\x00\x00", 8); // 1000 channels, 0 Hz
    wavHeader += QByteArray("\x00\x00\x00\x00\x10\x00data\xFF\xFF\xFF\x7F", 12);
    QByteArray flipped = ogg;
    for (qsizetype i = 200; i < flipped.size(); i += 97)
        flipped[i] = char(~flipped[i]);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool mayOpen; // a damaged file may open and then end early or report an error
    };
    const std::vector<Case> cases = {
        {"empty.mp3", {}, false},
        {"notes.mp3", "These are my notes, not a sound.\n", false},
        {"notes.m4a",
         "\0\0\0\x18"
         "ftypM4A but nothing after",
         false},
        {"bad-format.wav", wavHeader, false},
        {"truncated.ogg", ogg.left(ogg.size() / 2), true},
        {"truncated.m4a", m4a.left(m4a.size() / 2), true},
        {"scrambled.ogg", flipped, true},
        {"header-only.ogg", ogg.left(60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto stream = qb::openAudioStream(write(c.name, c.bytes), error);
        if (!stream) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_TRUE(c.mayOpen) << "opened";
        bool failed = false;
        EXPECT_LT(readAll(*stream, 20 * 48000, &failed).size(), size_t(20 * 48000));
    }
}

TEST_F(AudioDecoderTest, AHugeFileIsNeitherReadWholeNorHeld) {
    // 4 GiB of nothing (sparse): refused at once, as it holds no audio header.
    const QString path = tmp.path() + "/huge.wav";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(4) << 30));
    f.close();
    QString error;
    EXPECT_FALSE(qb::openAudioStream(path, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AudioDecoderTest, ClipsAreHeldOnlyUpToTheirLimit) {
    QString error;
    auto stream = qb::openAudioStream(encode("clip.wav"), error);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(qb::readIntoMemory(*stream, 47999, error));
    ASSERT_TRUE(stream->rewind());
    auto clip = qb::readIntoMemory(*stream, 48000, error);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 48000);
    EXPECT_EQ(readAll(*clip, 96000).size(), 48000u);
}

} // namespace
