#pragma once

#include "audio_fakes.h"
#include "platform/logger.h"
#include "providers/audio_provider.h"
#include "providers/preference_store.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qbtest {

// One run of the program against a per-user folder and an assets folder on disk.
struct AudioRun {
    AudioRun(const QString& supportDir, const QString& assetsDir)
        : prefs(supportDir + QStringLiteral("/preferences.json"), log),
          audio(prefs, log, players, picker, supportDir, assetsDir) {}

    QStringList linesStartingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& l : log.lines)
            if (l.startsWith(prefix))
                out.append(l);
        return out;
    }
    // Adds the picker's answer and waits until the copy off the main thread has ended.
    void addSound() {
        audio.addSound();
        qbtest::waitUntil([this] { return !audio.isAddingSound(); });
    }
    QStringList ids() const {
        QStringList out;
        for (const auto& s : audio.sounds())
            out.append(s.id);
        return out;
    }

    qb::RecordingLogger log;
    qb::PreferenceStore prefs;
    FakeAudioPlayerFactory players;
    FakeFilePicker picker;
    qb::AudioProvider audio;
};

// A temporary per-user folder and assets folder; each start() is a new run of the program.
class AudioFolders : public ::testing::Test {
protected:
    using Manifest = std::vector<std::pair<QString, QString>>;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(assetsDir() + QStringLiteral("/sounds"));
    }

    QString supportDir() const { return tmp.path() + QStringLiteral("/support"); }
    QString assetsDir() const { return tmp.path() + QStringLiteral("/assets"); }
    QString soundsDir() const { return supportDir() + QStringLiteral("/sounds"); }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    // A real sound: a 16-bit mono WAV at 48 kHz of `frames` frames of a quiet ramp, whose last
    // byte is `tag` (so two such files can be told apart).
    static QByteArray wav(int frames = 4800, char tag = 0) {
        const auto le = [](quint32 v, int bytes) {
            QByteArray out;
            for (int i = 0; i < bytes; ++i)
                out.append(char((v >> (8 * i)) & 0xFF));
            return out;
        };
        const quint32 data = quint32(frames) * 2;
        QByteArray out = "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                         le(48000, 4) + le(96000, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4);
        const qsizetype header = out.size();
        out.resize(header + qsizetype(data));
        char* samples = out.data() + header;
        for (int i = 0; i < frames; ++i) {
            samples[2 * i] = char(i % 256);
            samples[2 * i + 1] = 0;
        }
        out[out.size() - 1] = tag;
        return out;
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeManifestText(const QByteArray& text) {
        writeFile(assetsDir() + QStringLiteral("/sounds/manifest.json"), text);
    }
    // Writes the manifest and an asset for each entry whose content is the name, unless given.
    void writeManifest(const Manifest& entries) {
        QByteArray json = "{\"sounds\": [";
        for (size_t i = 0; i < entries.size(); ++i) {
            json += (i ? ", " : "") + QStringLiteral("{\"name\": \"%1\", \"ext\": \"%2\"}")
                                          .arg(entries[i].first, entries[i].second)
                                          .toUtf8();
            const QString asset = assetsDir() + QStringLiteral("/sounds/") + entries[i].first +
                                  QLatin1Char('.') + entries[i].second;
            if (!QFile::exists(asset))
                writeFile(asset, entries[i].first.toUtf8() + " v1");
        }
        writeManifestText(json + "]}");
    }
    void writeAsset(const QString& fileName, const QByteArray& bytes) {
        writeFile(assetsDir() + QStringLiteral("/sounds/") + fileName, bytes);
    }
    void writeSound(const QString& fileName, const QByteArray& bytes = "user sound") {
        QDir().mkpath(soundsDir());
        writeFile(soundsDir() + QLatin1Char('/') + fileName, bytes);
    }
    QByteArray sound(const QString& fileName) const {
        return readFile(soundsDir() + QLatin1Char('/') + fileName);
    }
    QStringList filesInSounds() const {
        return QDir(soundsDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Ends the previous run (its preferences reach the disk) and starts a new one with init().
    AudioRun& start() {
        run.reset();
        run = std::make_unique<AudioRun>(supportDir(), assetsDir());
        run->audio.init();
        return *run;
    }

    QTemporaryDir tmp;
    std::unique_ptr<AudioRun> run;
};

} // namespace qbtest
