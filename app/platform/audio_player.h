#pragma once

#include <memory>
#include <stdexcept>

#include <QObject>
#include <QString>

namespace qb {

class AudioStream;

// A player step that failed at once (no source, no output device, unreadable file). Failures
// that only show later, such as a file that does not decode, arrive as AudioPlayer::failed.
class AudioError : public std::runtime_error {
public:
    explicit AudioError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Plays one sound file, once or looping without a gap. Loading is asynchronous: play() before
// the file is decoded marks the player as playing, and sound starts as soon as the decoded
// audio is there. Everything runs on the thread that owns the player.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    // Stops, drops what was loaded and starts loading the file (a local path, or an asset's
    // path). Throws AudioError when the file cannot be read.
    virtual void setSource(const QString& filePath) = 0;
    // Gets a file ready that a later setSource() of the same file will play at once. Failures
    // are not reported here; they show when the file is set and played.
    virtual void preload(const QString& filePath) { (void)filePath; }
    // Whether the source repeats endlessly; takes effect from the next wrap.
    virtual void setLoop(bool loop) = 0;
    // Linear gain from 0 to 1 (values outside are clamped); applies at once, also while
    // paused or stopped.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    // Starts from the beginning, or from where pause() left off. Throws AudioError when there is
    // no source or no audio output.
    virtual void play() = 0;
    // Holds the position; play() continues from it.
    virtual void pause() = 0;
    // Silences at once and rewinds to the beginning; the source stays set.
    virtual void stop() = 0;
    // True from play() until pause(), stop(), the end of a non-looping source or a failure.
    virtual bool isPlaying() const = 0;
    // Length of the loaded source in milliseconds; 0 while it is unknown (not yet decoded).
    virtual qint64 durationMs() const = 0;

signals:
    // A failure that showed after the call that caused it (decoding, the output device).
    // The player is then no longer playing.
    void failed(const QString& error);
    // A non-looping source has played to its end.
    void finished();
};

// Makes players; the provider asks for one per role (ambient loop, alert).
class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    virtual std::unique_ptr<AudioPlayer> create() = 0;
    // Opens a file with the players' decoders (openAudioStream of audio_decoder.h): null and
    // error set when it is no sound they can play. Called off the user-interface thread.
    virtual std::unique_ptr<AudioStream> openStream(const QString& path, QString& error) = 0;
};

// Players that cannot play: every source and play() fails with `why`, and so does openStream.
std::unique_ptr<AudioPlayerFactory> createSilentPlayers(QString why);

} // namespace qb
