#include "platform/audio_player_qt.h"

#include "platform/audio_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAudioDevice>
#include <QAudioSink>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

namespace qb {

AudioThread::AudioThread() = default;

AudioThread::~AudioThread() {
    if (_thread) {
        _thread->quit();
        _thread->wait();
    }
}

QThread* AudioThread::thread() {
    if (!_thread) {
        _thread = std::make_unique<QThread>();
        _thread->setObjectName(QStringLiteral("audio"));
        _thread->start();
    }
    return _thread.get();
}

namespace {

// Feeds the output from the decoder. Looping, it goes on from the end into the start inside
// one read, so the output never sees an end. Played once, it follows the samples with some
// silence: the sink drops what it still has queued when it is stopped, and that must be
// silence only.
class StreamDevice final : public QIODevice {
public:
    StreamDevice(AudioStream& stream, bool loop, qint64 tailBytes, QObject* parent)
        : QIODevice(parent), _stream(stream), _loop(loop), _tailLeft(tailBytes),
          _frameBytes(qint64(stream.channels()) * 2) {}

    void setLoop(bool loop) { _loop = loop; }
    bool failed() const { return _failed; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return atEnd() ? QIODevice::bytesAvailable() : (1 << 20) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return (_ended && _tailLeft == 0) || _failed; }

protected:
    qint64 readData(char* data, qint64 maxlen) override {
        const qint64 frames = maxlen / _frameBytes;
        qint64 done = 0;
        while (done < frames && !_failed) {
            if (_ended) {
                const qint64 n = std::min(_tailLeft, (frames - done) * _frameBytes);
                std::memset(data + done * _frameBytes, 0, size_t(n));
                _tailLeft -= n;
                done += n / _frameBytes;
                break;
            }
            const std::int64_t n = _stream.read(
                reinterpret_cast<std::int16_t*>(data + done * _frameBytes), frames - done);
            if (n < 0) {
                _failed = true;
                break;
            }
            if (n > 0) {
                done += n;
                _sincePass += n;
                continue;
            }
            // The end of the file. A pass that gave nothing would loop forever.
            if (_loop && _sincePass > 0) {
                _sincePass = 0;
                if (_stream.rewind())
                    continue;
                _failed = true;
                break;
            }
            _ended = true;
        }
        return done * _frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    AudioStream& _stream;
    bool _loop;
    qint64 _tailLeft;
    qint64 _frameBytes;
    qint64 _sincePass = 0;
    bool _ended = false;
    bool _failed = false;
};

} // namespace

// The audio-thread half of one player: the open stream, the output and what feeds it.
class PlaybackWorker final : public QObject {
public:
    explicit PlaybackWorker(QtAudioPlayer* player) : _player(player) {}
    ~PlaybackWorker() override { retireSink(); }

    // Each call runs on the audio thread; answers go to the player's thread, tagged with the
    // source's generation.
    void open(int generation, const QString& path) {
        _generation = generation;
        retireSink();
        _stream.reset();
        _path = path;
        QString error;
        _openFailed = !openStream(error);
        if (_openFailed) {
            answerFailed(error);
            return;
        }
        const qint64 frames = _stream->frames();
        const qint64 ms = frames > 0 ? frames * 1000 / _stream->sampleRate() : 1;
        answer([ms = std::max<qint64>(ms, 1), held = heldBytes()](QtAudioPlayer* p, int g) {
            p->onOpened(g, ms, held);
        });
    }

    void play(bool loop, double volume) {
        _loop = loop;
        _volume = volume;
        if (_sink && _suspended) {
            _sink->resume();
            _suspended = false;
            return;
        }
        // A source that did not open has said so already.
        if (_sink || _openFailed)
            return;
        QString error;
        if (!_stream && !openStream(error)) {
            answerFailed(error);
            return;
        }
        // With no device (or no sound server) a sink never reports a state: never start one.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            answerFailed(QStringLiteral("No audio output device"));
            return;
        }
        QAudioFormat format;
        format.setSampleRate(_stream->sampleRate());
        format.setChannelCount(_stream->channels());
        format.setSampleFormat(QAudioFormat::Int16);
        auto* sink = new QAudioSink(device, format, this);
        _device = new StreamDevice(*_stream, _loop,
                                   format.bytesForDuration((QtAudioPlayer::kBufferMs + 150) * 1000),
                                   sink);
        _device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink->setBufferSize(format.bytesForDuration(QtAudioPlayer::kBufferMs * 1000));
        sink->setVolume(_volume);
        _sink = sink;
        connect(sink, &QAudioSink::stateChanged, this, &PlaybackWorker::onSinkStateChanged);
        sink->start(_device);
        if (sink->error() != QAudio::NoError) {
            retireSink();
            answerFailed(QStringLiteral("Cannot open the audio output"));
            return;
        }
        answer([](QtAudioPlayer* p, int g) { p->onStarted(g); });
    }

    void pause() {
        if (_sink && !_suspended) {
            _sink->suspend();
            _suspended = true;
        }
    }

    // Silence and back to the start. A stream lets go of its decoder (it is opened again for
    // the next play); a clip stays in memory.
    void stop() {
        retireSink();
        if (_stream && !_isClip)
            _stream.reset();
        else if (_stream)
            _stream->rewind();
    }

    void setVolume(double volume) {
        _volume = volume;
        if (_sink)
            _sink->setVolume(volume);
    }

    void setLoop(bool loop) {
        _loop = loop;
        if (_device)
            _device->setLoop(loop);
    }

private:
    bool openStream(QString& error) {
        _isClip = false;
        _stream = openAudioStream(_path, error);
        if (!_stream)
            return false;
        const qint64 clipFrames = qint64(_stream->sampleRate()) * QtAudioPlayer::kClipMs / 1000;
        if (_stream->frames() > 0 && _stream->frames() <= clipFrames) {
            // Read once, and let the decoder (and for AAC its libraries) go.
            auto clip = readIntoMemory(*_stream, clipFrames, error);
            if (!clip) {
                _stream.reset();
                error = QStringLiteral("Cannot decode %1: %2").arg(_path, error);
                return false;
            }
            _stream = std::move(clip);
            _isClip = true;
        }
        return true;
    }

    qsizetype heldBytes() const {
        return _isClip && _stream ? qsizetype(_stream->frames() * _stream->channels() * 2) : 0;
    }

    void onSinkStateChanged(QAudio::State state) {
        if (!_sink)
            return;
        if (_device && _device->failed()) {
            retireSink();
            _stream.reset();
            answerFailed(QStringLiteral("Cannot decode ") + _path);
        } else if (state == QAudio::StoppedState && _sink->error() != QAudio::NoError) {
            retireSink();
            answerFailed(QStringLiteral("Audio output failed"));
        } else if (state == QAudio::IdleState && _device && _device->atEnd()) {
            // A one-shot source and its trailing silence have been handed over.
            retireSink();
            stop();
            answer([](QtAudioPlayer* p, int g) { p->onFinished(g); });
        }
    }

    void retireSink() {
        if (!_sink)
            return;
        QAudioSink* sink = _sink;
        _sink = nullptr;
        _device = nullptr;
        _suspended = false;
        sink->disconnect(this);
        sink->stop();
        // Its destructor may run the event loop: never destroy it inside one of its signals.
        sink->deleteLater();
    }

    template <typename F> void answer(F&& f) {
        const int generation = _generation;
        QMetaObject::invokeMethod(
            _player,
            [player = _player, generation, f = std::forward<F>(f)] { f(player, generation); },
            Qt::QueuedConnection);
    }
    void answerFailed(const QString& error) {
        answer([error](QtAudioPlayer* p, int g) { p->onFailed(g, error); });
    }

    QtAudioPlayer* _player; // outlives the worker: its destructor waits for the worker's
    int _generation = 0;
    QString _path;
    std::unique_ptr<AudioStream> _stream;
    bool _isClip = false;
    bool _openFailed = false;
    bool _loop = false;
    double _volume = 1.0;
    QPointer<QAudioSink> _sink;
    StreamDevice* _device = nullptr; // owned by the sink
    bool _suspended = false;
};

QtAudioPlayer::QtAudioPlayer(QObject* parent)
    : QtAudioPlayer(std::make_shared<AudioThread>(), parent) {}

QtAudioPlayer::QtAudioPlayer(std::shared_ptr<AudioThread> thread, QObject* parent)
    : AudioPlayer(parent), _thread(std::move(thread)) {}

QtAudioPlayer::~QtAudioPlayer() {
    if (_worker) {
        // The output is closed on its own thread before this player (its answers' receiver)
        // goes; it takes a few milliseconds, at the end of the program.
        PlaybackWorker* worker = _worker;
        QMetaObject::invokeMethod(
            worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    }
}

PlaybackWorker& QtAudioPlayer::worker() {
    if (!_worker) {
        _worker = new PlaybackWorker(this);
        _worker->moveToThread(_thread->thread());
    }
    return *_worker;
}

template <typename F> void QtAudioPlayer::post(F&& work) {
    PlaybackWorker* e = &worker();
    QMetaObject::invokeMethod(
        e, [e, work = std::forward<F>(work)] { work(*e); }, Qt::QueuedConnection);
}

void QtAudioPlayer::setSource(const QString& filePath) {
    const QFileInfo info(filePath);
    _playing = false;
    _quietFailures = false;
    if (info.isFile() && info.absoluteFilePath() == _path && _loadError.isEmpty()) {
        // The same file again: it plays from its start.
        post([](PlaybackWorker& e) { e.stop(); });
        return;
    }
    ++_generation;
    _path.clear();
    _durationMs = 0;
    _heldBytes = 0;
    _loadError.clear();
    if (!info.isFile() || !info.isReadable()) {
        if (_worker)
            post([](PlaybackWorker& e) { e.stop(); });
        throw AudioError(QStringLiteral("Cannot open file: ") + filePath);
    }
    _path = info.absoluteFilePath();
    post([g = _generation, path = _path](PlaybackWorker& e) { e.open(g, path); });
}

void QtAudioPlayer::preload(const QString& filePath) {
    try {
        setSource(filePath);
        _quietFailures = true;
    } catch (const AudioError&) {
        // Reported when the file is set to be played.
    }
}

void QtAudioPlayer::setLoop(bool loop) {
    _loop = loop;
    if (_worker)
        post([loop](PlaybackWorker& e) { e.setLoop(loop); });
}

void QtAudioPlayer::setVolume(double volume) {
    _volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    if (_worker)
        post([v = _volume](PlaybackWorker& e) { e.setVolume(v); });
}

void QtAudioPlayer::play() {
    if (_path.isEmpty())
        throw AudioError(QStringLiteral("No source set"));
    if (!_loadError.isEmpty())
        throw AudioError(_loadError);
    if (_playing)
        return;
    _playing = true;
    _quietFailures = false;
    post([loop = _loop, v = _volume](PlaybackWorker& e) { e.play(loop, v); });
}

void QtAudioPlayer::pause() {
    if (!_playing)
        return;
    _playing = false;
    post([](PlaybackWorker& e) { e.pause(); });
}

void QtAudioPlayer::stop() {
    _playing = false;
    if (_worker)
        post([](PlaybackWorker& e) { e.stop(); });
}

void QtAudioPlayer::onOpened(int generation, qint64 durationMs, qsizetype heldBytes) {
    if (generation != _generation)
        return;
    _durationMs = durationMs;
    _heldBytes = heldBytes;
    emit loaded();
}

void QtAudioPlayer::onStarted(int generation) {
    if (generation == _generation && _playing)
        emit started();
}

void QtAudioPlayer::onFailed(int generation, const QString& error) {
    if (generation != _generation)
        return;
    const bool wasPlaying = _playing;
    _playing = false;
    // A file that cannot be opened fails every later play at once.
    if (_durationMs == 0)
        _loadError = error;
    if (wasPlaying || !_quietFailures)
        emit failed(error);
}

void QtAudioPlayer::onFinished(int generation) {
    if (generation != _generation)
        return;
    _playing = false;
    emit finished();
}

} // namespace qb
