#pragma once

#include "platform/audio_decoder.h"
#include "platform/audio_player.h"

#include <memory>

#include <QAudioFormat>

class QThread;

namespace qb {

class PlaybackWorker;

// The thread that every player decodes and feeds its output on. Started by the first player
// that gets a source, and ended when the last holder lets go of it.
class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;
    QThread* thread();

private:
    std::unique_ptr<QThread> _thread;
};

// The player over Qt Multimedia's audio sink. All audio work happens on the audio thread: the
// file is decoded a little ahead of the output as it plays (openAudioStream: libsndfile, and
// FFmpeg for AAC), so memory stays small whatever the file's length, and a loop continues
// from the end into the start in the middle of one read, without a seam. Pause keeps the
// exact position. Clips of a few seconds (the alert) are read into memory once and kept.
// The calls here only post work and never wait for it; what they cannot know at once (a file
// that does not decode, no output device) arrives as failed().
class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    // How much audio the output keeps queued: the delay of a volume change, and the margin
    // against a busy machine.
    static constexpr int kBufferMs = 200;
    // Files up to this length are held decoded in memory after the first read.
    static constexpr int kClipMs = 10000;

    explicit QtAudioPlayer(QObject* parent = nullptr);
    QtAudioPlayer(std::shared_ptr<AudioThread> thread, QObject* parent = nullptr);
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

    // Decoded audio held in memory now (a clip; streams hold only a few buffers).
    qsizetype decodedBytes() const { return _heldBytes; }
    bool isLoaded() const { return _durationMs > 0; }

signals:
    // The source has been opened: its length is known.
    void loaded();
    // Sound has been handed to the output.
    void started();

private:
    friend class PlaybackWorker; // answers through the on… calls
    PlaybackWorker& worker();
    // Runs work on the audio thread with the worker.
    template <typename F> void post(F&& work);
    void onOpened(int generation, qint64 durationMs, qsizetype heldBytes);
    void onFailed(int generation, const QString& error);
    void onFinished(int generation);
    void onStarted(int generation);

    std::shared_ptr<AudioThread> _thread;
    PlaybackWorker* _worker = nullptr; // lives on the audio thread
    int _generation = 0;               // of the source; older answers are ignored
    QString _path;
    bool _quietFailures = false; // preloading
    QString _loadError;          // the source failed to open
    bool _loop = false;
    double _volume = 1.0;
    bool _playing = false;
    qint64 _durationMs = 0;
    qsizetype _heldBytes = 0;
};

class QtAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create() override {
        return std::make_unique<QtAudioPlayer>(_thread);
    }
    std::unique_ptr<AudioStream> openStream(const QString& path, QString& error) override {
        return openAudioStream(path, error);
    }

private:
    std::shared_ptr<AudioThread> _thread = std::make_shared<AudioThread>();
};

} // namespace qb
