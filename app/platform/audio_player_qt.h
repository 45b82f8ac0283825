#pragma once

#include "platform/audio_player.h"

#include <memory>

#include <QAudioFormat>
#include <QByteArray>
#include <QDateTime>
#include <QPointer>

class QAudioDecoder;
class QAudioSink;

namespace qb {

class PcmLoopDevice;
struct DecodedAudio;

// The player over Qt Multimedia. The whole file is decoded into memory (16-bit samples at the
// file's own rate and channel count) and fed to an audio sink from a device that wraps around
// at the end, so loops have no gap and pause/resume keeps the exact position. Sound starts as
// soon as the first part is decoded; decoding runs far ahead of playback, and the first wrap
// waits for the whole file. Decoded audio is held only while the source is playing, paused or
// about to play; stop() drops it.
class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    // How much audio the sink keeps queued: the delay of a volume change, and the margin
    // against a busy UI thread (the sink is fed from it every 20 ms).
    static constexpr int kBufferMs = 200;
    // How much must be decoded before sound starts.
    static constexpr int kStartMs = 250;
    // Decoded clips up to this size (a few seconds) stay in memory after they played, for the
    // next time the same unchanged file is set: an alert then sounds at once.
    static constexpr qsizetype kKeepBytes = 1 << 20;

    explicit QtAudioPlayer(QObject* parent = nullptr);
    ~QtAudioPlayer() override;

    void setSource(const QString& filePath) override;
    void preload(const QString& filePath) override;
    void setLoop(bool loop) override;
    void setVolume(double volume) override;
    double volume() const override { return _volume; }
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return _playing; }
    qint64 durationMs() const override { return _durationMs; }

    // The decoded audio held now: its format and size (for tests and measurements).
    QAudioFormat decodedFormat() const { return _format; }
    qsizetype decodedBytes() const;
    bool isLoaded() const { return _load == Load::Ready; }

signals:
    // The source has been decoded completely.
    void loaded();
    // Sound has been handed to the output.
    void started();

private:
    enum class Load { Empty, Decoding, Ready, Failed };

    void startDecoding(bool convertFormat);
    void cancelDecoding();
    void onBufferReady();
    void onDecodingFinished();
    void onDecodingError();
    void startWhenEnoughDecoded();
    QString startSink();
    void retireSink();
    void onSinkStateChanged();
    void releaseAudio();
    void releaseUnlessKept();
    void fail(const QString& error);

    QString _path;
    qint64 _fileSize = -1; // the file as it was decoded, to notice a change
    QDateTime _fileTime;
    bool _quietFailures = false; // preloading
    bool _loop = false;
    double _volume = 1.0;
    bool _playing = false;
    qint64 _durationMs = 0;

    Load _load = Load::Empty;
    QString _loadError;
    QAudioFormat _format;
    std::shared_ptr<DecodedAudio> _audio; // shared with the device that plays it
    std::unique_ptr<QAudioDecoder> _decoder;
    // Files are decoded in their own format first; some decoders (AAC) only work when asked
    // for a converted format, so a failure before the first samples retries that way.
    bool _convertFormat = false;

    // The sink owns the device that feeds it; both go together.
    QPointer<QAudioSink> _sink;
    PcmLoopDevice* _device = nullptr;
    bool _suspended = false;
};

class QtAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create() override { return std::make_unique<QtAudioPlayer>(); }
};

} // namespace qb
