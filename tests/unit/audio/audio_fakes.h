#pragma once

#include "platform/audio_decoder.h"
#include "platform/audio_player.h"
#include "platform/file_picker.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qbtest {

// A player that only records what it is told, as "call:argument" texts.
class FakeAudioPlayer final : public qb::AudioPlayer {
public:
    void setSource(const QString& path) override {
        record(QStringLiteral("setSource:") + path);
        throwIf(failSetSource);
        _playing = false;
        _duration = 0;
        source = path;
    }
    void preload(const QString& path) override { preloaded = path; }
    void setLoop(bool loop) override {
        record(loop ? QStringLiteral("setLoop:true") : QStringLiteral("setLoop:false"));
    }
    void setVolume(double v) override {
        record(QStringLiteral("setVolume:") + QString::number(v));
        throwIf(failSetVolume);
        _volume = v;
    }
    double volume() const override { return _volume; }
    void play() override {
        record(QStringLiteral("play"));
        throwIf(failPlay);
        _playing = true;
        // Known once the source is loaded, which for this player is at once.
        _duration = durationWhenLoaded;
    }
    void pause() override {
        record(QStringLiteral("pause"));
        _playing = false;
    }
    void stop() override {
        record(QStringLiteral("stop"));
        _playing = false;
    }
    bool isPlaying() const override { return _playing; }
    qint64 durationMs() const override { return _duration; }

    void reportFailure(const QString& error) {
        _playing = false;
        emit failed(error);
    }

    QStringList calls;
    QString source;
    QString preloaded;
    qint64 durationWhenLoaded = 30000;
    bool failSetSource = false;
    bool failSetVolume = false;
    bool failPlay = false;

private:
    void record(const QString& call) { calls.append(call); }
    static void throwIf(bool fail) {
        if (fail)
            throw qb::AudioError(QStringLiteral("fake failure"));
    }

    bool _playing = false;
    qint64 _duration = 0;
    double _volume = 1.0;
};

// Hands out fake players and keeps a pointer to each: the first is the ambient player, the
// second the alert player.
class FakeAudioPlayerFactory final : public qb::AudioPlayerFactory {
public:
    std::unique_ptr<qb::AudioPlayer> create() override {
        auto player = std::make_unique<FakeAudioPlayer>();
        players.push_back(player.get());
        return player;
    }
    // The real decoders: whether an added file is a sound is the library's own question.
    std::unique_ptr<qb::AudioStream> openStream(const QString& path, QString& error) override {
        return qb::openAudioStream(path, error);
    }
    FakeAudioPlayer& ambient() { return *players.at(0); }
    FakeAudioPlayer& alert() { return *players.at(1); }
    std::vector<FakeAudioPlayer*> players;
};

// Answers the file dialog with a prepared result.
class FakeFilePicker final : public qb::FilePicker {
public:
    void pickFile(const QStringList& exts, std::function<void(qb::FilePickResult)> done) override {
        extensions = exts;
        ++opened;
        done(answer);
    }
    void clearTemporaryFiles() override { ++cleared; }

    qb::FilePickResult answer;
    QStringList extensions;
    int opened = 0;
    int cleared = 0;
};

} // namespace qbtest
