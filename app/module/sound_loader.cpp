#include "module/sound_loader.h"

#include "platform/audio_decoder.h"
#include "platform/sound_module.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <QLibrary>

namespace qb {

namespace {

class LoadedPlayers;

// A player of this module whose work is done by a player of the library, made when it is
// first needed. The library's player is of the library's own copy of the player class, so its
// signals are joined by name.
class LoadedPlayer final : public AudioPlayer {
public:
    explicit LoadedPlayer(LoadedPlayers& players) : _players(players) {}

    void setSource(const QString& filePath) override { inner().setSource(filePath); }
    void preload(const QString& filePath) override {
        try {
            inner().preload(filePath);
        } catch (const AudioError&) {
            // Shows when the file is set and played.
        }
    }
    void setLoop(bool loop) override {
        _loop = loop;
        if (_inner)
            _inner->setLoop(loop);
    }
    void setVolume(double volume) override {
        _volume = std::clamp(volume, 0.0, 1.0);
        if (_inner)
            _inner->setVolume(volume);
    }
    double volume() const override { return _inner ? _inner->volume() : _volume; }
    void play() override { inner().play(); }
    void pause() override {
        if (_inner)
            _inner->pause();
    }
    void stop() override {
        if (_inner)
            _inner->stop();
    }
    bool isPlaying() const override { return _inner && _inner->isPlaying(); }
    qint64 durationMs() const override { return _inner ? _inner->durationMs() : 0; }

private:
    AudioPlayer& inner();

    LoadedPlayers& _players;
    std::unique_ptr<AudioPlayer> _inner;
    bool _loop = false;
    double _volume = 1.0;
};

class LoadedPlayers final : public AudioPlayerFactory {
public:
    explicit LoadedPlayers(QString libraryPath) : _path(std::move(libraryPath)) {}

    std::unique_ptr<AudioPlayer> create() override { return std::make_unique<LoadedPlayer>(*this); }
    std::unique_ptr<AudioStream> openStream(const QString& path, QString& error) override {
        AudioPlayerFactory* players = library(error);
        return players ? players->openStream(path, error) : nullptr;
    }

    // The library's players, loaded at the first call (from any thread); null with error set
    // when it cannot be loaded.
    AudioPlayerFactory* library(QString& error) {
        const std::lock_guard lock(_mutex);
        if (!_tried) {
            _tried = true;
            QLibrary library(_path);
            const auto entry =
                reinterpret_cast<decltype(&qb_sound_module)>(library.resolve("qb_sound_module"));
            if (entry)
                _loaded.reset(entry()->createPlayers());
            else
                _error = QStringLiteral("The sound library could not be loaded: ") +
                         library.errorString();
            // The library stays loaded for the rest of the run (QLibrary does not unload it).
        }
        error = _error;
        return _loaded.get();
    }

private:
    QString _path;
    std::mutex _mutex;
    bool _tried = false;
    std::unique_ptr<AudioPlayerFactory> _loaded;
    QString _error;
};

AudioPlayer& LoadedPlayer::inner() {
    if (!_inner) {
        QString error;
        AudioPlayerFactory* players = _players.library(error);
        if (!players)
            throw AudioError(error);
        _inner = players->create();
        _inner->setLoop(_loop);
        _inner->setVolume(_volume);
        connect(_inner.get(), SIGNAL(failed(QString)), this, SIGNAL(failed(QString)));
        connect(_inner.get(), SIGNAL(finished()), this, SIGNAL(finished()));
    }
    return *_inner;
}

} // namespace

std::unique_ptr<AudioPlayerFactory> createLoadedPlayers(QString libraryPath) {
    return std::make_unique<LoadedPlayers>(std::move(libraryPath));
}

} // namespace qb
