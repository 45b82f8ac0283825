#include "platform/audio_player.h"

#include "platform/audio_decoder.h"

#include <algorithm>
#include <utility>

namespace qb {

namespace {

class SilentPlayer final : public AudioPlayer {
public:
    explicit SilentPlayer(QString why) : _why(std::move(why)) {}
    void setSource(const QString&) override { throw AudioError(_why); }
    void setLoop(bool) override {}
    void setVolume(double volume) override { _volume = std::clamp(volume, 0.0, 1.0); }
    double volume() const override { return _volume; }
    void play() override { throw AudioError(_why); }
    void pause() override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 0; }

private:
    QString _why;
    double _volume = 1.0;
};

class SilentPlayers final : public AudioPlayerFactory {
public:
    explicit SilentPlayers(QString why) : _why(std::move(why)) {}
    std::unique_ptr<AudioPlayer> create() override { return std::make_unique<SilentPlayer>(_why); }
    std::unique_ptr<AudioStream> openStream(const QString&, QString& error) override {
        error = _why;
        return nullptr;
    }

private:
    QString _why;
};

} // namespace

std::unique_ptr<AudioPlayerFactory> createSilentPlayers(QString why) {
    return std::make_unique<SilentPlayers>(std::move(why));
}

} // namespace qb
