#include "platform/audio_player_qt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <QUrl>

namespace qb {

// Decoded samples, growing while the decoder runs; shared by the player and the device that
// plays them (both live on the player's thread).
struct DecodedAudio {
    QByteArray data;
    bool complete = false;
};

// Feeds decoded samples to the sink. Looping, it wraps to the start in the middle of a read,
// so the sink never sees an end. Played once, it follows the samples with some silence: the
// sink drops what it still has queued when it is stopped, and that must be silence only. Should
// playback ever catch up with decoding, it reports no data until readyRead.
class PcmLoopDevice final : public QIODevice {
public:
    PcmLoopDevice(std::shared_ptr<DecodedAudio> audio, bool loop, qint64 tailBytes, QObject* parent)
        : QIODevice(parent), _audio(std::move(audio)), _loop(loop), _tailLeft(tailBytes) {}

    void setLoop(bool loop) { _loop = loop; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        if (!_audio->complete)
            return left();
        return (loops() ? _audio->data.size() : left() + _tailLeft) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override {
        return _audio->complete && !loops() && left() == 0 && _tailLeft == 0;
    }

protected:
    qint64 readData(char* data, qint64 maxlen) override {
        const QByteArray& pcm = _audio->data;
        _pos = std::min<qint64>(_pos, pcm.size()); // the end may have been trimmed
        qint64 done = 0;
        while (done < maxlen) {
            if (left() == 0) {
                if (!_audio->complete)
                    break;
                if (loops()) {
                    _pos = 0;
                    continue;
                }
                const qint64 n = std::min(_tailLeft, maxlen - done);
                std::memset(data + done, 0, size_t(n));
                _tailLeft -= n;
                done += n;
                break;
            }
            const qint64 n = std::min(left(), maxlen - done);
            std::memcpy(data + done, pcm.constData() + _pos, size_t(n));
            _pos += n;
            done += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 left() const { return std::max<qint64>(0, _audio->data.size() - _pos); }
    bool loops() const { return _loop && !_audio->data.isEmpty(); }

    std::shared_ptr<DecodedAudio> _audio;
    qint64 _pos = 0;
    bool _loop;
    qint64 _tailLeft;
};

namespace {

// Appends a decoded buffer as interleaved 16-bit samples.
void appendAsInt16(const QAudioBuffer& buffer, QByteArray& out) {
    const qsizetype samples = buffer.sampleCount();
    const qsizetype start = out.size();
    out.resize(start + samples * qsizetype(sizeof(qint16)));
    auto* dst = reinterpret_cast<qint16*>(out.data() + start);
    switch (buffer.format().sampleFormat()) {
    case QAudioFormat::Int16:
        std::memcpy(dst, buffer.constData<qint16>(), size_t(samples) * sizeof(qint16));
        break;
    case QAudioFormat::Float: {
        const float* src = buffer.constData<float>();
        for (qsizetype i = 0; i < samples; ++i)
            dst[i] = qint16(std::clamp(src[i], -1.0f, 1.0f) * 32767.0f);
        break;
    }
    case QAudioFormat::Int32: {
        const qint32* src = buffer.constData<qint32>();
        for (qsizetype i = 0; i < samples; ++i)
            dst[i] = qint16(src[i] >> 16);
        break;
    }
    case QAudioFormat::UInt8: {
        const quint8* src = buffer.constData<quint8>();
        for (qsizetype i = 0; i < samples; ++i)
            dst[i] = qint16((int(src[i]) - 128) << 8);
        break;
    }
    default:
        out.resize(start);
        break;
    }
}

// The exact length in frames of an Ogg Vorbis file: the granule position of its last page.
// GStreamer's Vorbis decoder sometimes hands out one frame past it, which would be a click at
// every wrap of a loop. Returns 0 for anything else.
qint64 oggVorbisFrames(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(64).contains("\x01vorbis"))
        return 0;
    constexpr qint64 kTail = 64 * 1024; // a page is at most 65307 bytes
    file.seek(std::max<qint64>(0, file.size() - kTail));
    const QByteArray tail = file.read(kTail);
    const qsizetype page = tail.lastIndexOf("OggS");
    if (page < 0 || tail.size() < page + 14 || tail.at(page + 4) != 0)
        return 0;
    qint64 granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = (granule << 8) | quint8(tail.at(page + 6 + i));
    return granule;
}

} // namespace

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent) {}

QtAudioPlayer::~QtAudioPlayer() {
    cancelDecoding();
    retireSink();
}

qsizetype QtAudioPlayer::decodedBytes() const {
    return _audio ? _audio->data.size() : 0;
}

void QtAudioPlayer::setSource(const QString& filePath) {
    const QFileInfo info(filePath);
    if (info.isFile() && info.absoluteFilePath() == _path && _audio &&
        (_load == Load::Ready || _load == Load::Decoding) && info.size() == _fileSize &&
        info.lastModified() == _fileTime) {
        // The same clip, decoded (or on its way) and unchanged on disk: it plays from its start.
        _playing = false;
        retireSink();
        _quietFailures = false;
        return;
    }
    stop();
    releaseAudio();
    _path.clear();
    _durationMs = 0;
    _load = Load::Empty;
    _loadError.clear();
    _quietFailures = false;
    if (!info.isFile() || !info.isReadable())
        throw AudioError(QStringLiteral("Cannot open file: ") + filePath);
    // The GStreamer decoder wants an absolute path.
    _path = info.absoluteFilePath();
    _fileSize = info.size();
    _fileTime = info.lastModified();
    // AAC decodes only into a converted format; asking for it at once saves a failed try.
    const QString suffix = info.suffix().toLower();
    startDecoding(suffix == QLatin1String("m4a") || suffix == QLatin1String("aac"));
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
    if (_device)
        _device->setLoop(loop);
}

void QtAudioPlayer::setVolume(double volume) {
    _volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    if (_sink)
        _sink->setVolume(_volume);
}

void QtAudioPlayer::play() {
    if (_path.isEmpty())
        throw AudioError(QStringLiteral("No source set"));
    // With no device (or no sound server) a sink never reports a state: never start one.
    if (QMediaDevices::audioOutputs().isEmpty())
        throw AudioError(QStringLiteral("No audio output device"));
    if (_load == Load::Failed)
        throw AudioError(_loadError);
    if (_playing)
        return;
    _playing = true;
    if (_sink && _suspended) {
        _sink->setVolume(_volume);
        _sink->resume();
        _suspended = false;
        return;
    }
    if (_load == Load::Empty)
        startDecoding(_convertFormat);
    else if (_load == Load::Ready && !_sink) {
        const QString error = startSink();
        if (!error.isEmpty()) {
            _playing = false;
            throw AudioError(error);
        }
    } else {
        startWhenEnoughDecoded();
    }
}

void QtAudioPlayer::pause() {
    if (!_playing)
        return;
    _playing = false;
    if (_sink && !_suspended) {
        _sink->suspend();
        _suspended = true;
    }
}

void QtAudioPlayer::stop() {
    _playing = false;
    retireSink();
    cancelDecoding();
    // Nothing is about to play: let the samples go (but a short clip). play() decodes the file
    // again.
    releaseUnlessKept();
}

void QtAudioPlayer::releaseUnlessKept() {
    if (_audio && _audio->complete && _audio->data.size() <= kKeepBytes)
        _load = Load::Ready;
    else
        releaseAudio();
}

void QtAudioPlayer::releaseAudio() {
    _audio.reset();
    if (_load != Load::Failed)
        _load = Load::Empty;
}

void QtAudioPlayer::startDecoding(bool convertFormat) {
    cancelDecoding();
    retireSink();
    _audio = std::make_shared<DecodedAudio>();
    _format = QAudioFormat();
    _load = Load::Decoding;
    _convertFormat = convertFormat;
    _decoder = std::make_unique<QAudioDecoder>();
    if (convertFormat) {
        QAudioFormat wanted;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const int rate = device.isNull() ? 0 : device.preferredFormat().sampleRate();
        wanted.setSampleRate(rate > 0 ? rate : 44100);
        wanted.setChannelCount(2);
        wanted.setSampleFormat(QAudioFormat::Int16);
        _decoder->setAudioFormat(wanted);
    }
    connect(_decoder.get(), &QAudioDecoder::bufferReady, this, &QtAudioPlayer::onBufferReady);
    connect(_decoder.get(), &QAudioDecoder::finished, this, &QtAudioPlayer::onDecodingFinished);
    connect(_decoder.get(), qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
            &QtAudioPlayer::onDecodingError);
    _decoder->setSource(QUrl::fromLocalFile(_path));
    _decoder->start();
}

void QtAudioPlayer::cancelDecoding() {
    if (!_decoder)
        return;
    _decoder->disconnect(this);
    _decoder->stop();
    // The decoder may be the sender of the signal being handled: delete it later.
    _decoder.release()->deleteLater();
    if (_load == Load::Decoding)
        _load = Load::Empty;
}

void QtAudioPlayer::onBufferReady() {
    while (_decoder && _decoder->bufferAvailable()) {
        const QAudioBuffer buffer = _decoder->read();
        if (!buffer.isValid())
            continue;
        const QAudioFormat f = buffer.format();
        if (!_format.isValid()) {
            _format.setSampleRate(f.sampleRate());
            _format.setChannelCount(f.channelCount());
            _format.setChannelConfig(f.channelConfig());
            _format.setSampleFormat(QAudioFormat::Int16);
        } else if (f.sampleRate() != _format.sampleRate() ||
                   f.channelCount() != _format.channelCount()) {
            onDecodingError();
            return;
        }
        appendAsInt16(buffer, _audio->data);
    }
    if (_device)
        emit _device->readyRead();
    else
        startWhenEnoughDecoded();
}

void QtAudioPlayer::startWhenEnoughDecoded() {
    if (!_playing || _sink || !_format.isValid() || !_audio)
        return;
    if (!_audio->complete && _audio->data.size() < _format.bytesForDuration(kStartMs * 1000))
        return;
    const QString error = startSink();
    if (!error.isEmpty())
        fail(error);
}

void QtAudioPlayer::onDecodingFinished() {
    if (!_decoder)
        return;
    onBufferReady();
    if (!_decoder)
        return;
    _decoder->disconnect(this);
    _decoder.release()->deleteLater();
    QByteArray& pcm = _audio->data;
    qint64 frames = _format.isValid() ? pcm.size() / _format.bytesPerFrame() : 0;
    if (!_convertFormat) {
        const qint64 exact = oggVorbisFrames(_path);
        if (exact > 0 && exact < frames && frames - exact <= 4096) {
            frames = exact;
            pcm.truncate(frames * _format.bytesPerFrame());
        }
    }
    if (frames == 0) {
        fail(QStringLiteral("No audio in file: ") + _path);
        return;
    }
    pcm.squeeze();
    _audio->complete = true;
    _load = Load::Ready;
    _durationMs = frames * 1000 / _format.sampleRate();
    emit loaded();
    if (_device)
        emit _device->readyRead();
    else
        startWhenEnoughDecoded();
}

void QtAudioPlayer::onDecodingError() {
    if (!_convertFormat && _audio && _audio->data.isEmpty()) {
        startDecoding(true);
        return;
    }
    QString error = _decoder ? _decoder->errorString() : QString();
    if (error.isEmpty())
        error = QStringLiteral("Cannot decode file: ") + _path;
    cancelDecoding();
    fail(error);
}

void QtAudioPlayer::fail(const QString& error) {
    _playing = false;
    retireSink();
    _audio.reset();
    _load = Load::Failed;
    _loadError = error;
    if (!_quietFailures)
        emit failed(error);
}

QString QtAudioPlayer::startSink() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return QStringLiteral("No audio output device");
    retireSink();
    const qint64 bytesPerMs = qint64(_format.bytesForDuration(1000));
    const qint64 tail = _format.bytesForDuration((kBufferMs + 150) * 1000);
    auto* sink = new QAudioSink(device, _format);
    _device = new PcmLoopDevice(_audio, _loop, tail, sink);
    _device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    sink->setBufferSize(qsizetype(bytesPerMs * kBufferMs));
    sink->setVolume(_volume);
    _sink = sink;
    connect(sink, &QAudioSink::stateChanged, this, &QtAudioPlayer::onSinkStateChanged);
    sink->start(_device);
    if (sink->error() != QAudio::NoError) {
        retireSink();
        return QStringLiteral("Cannot open the audio output");
    }
    _suspended = false;
    emit started();
    return {};
}

void QtAudioPlayer::retireSink() {
    if (!_sink)
        return;
    QAudioSink* sink = _sink;
    _sink = nullptr;
    _device = nullptr;
    _suspended = false;
    sink->disconnect(this);
    sink->stop();
    // Its destructor runs the event loop: never destroy it inside one of our calls.
    sink->deleteLater();
}

void QtAudioPlayer::onSinkStateChanged() {
    if (!_sink)
        return;
    const QAudio::State state = _sink->state();
    const QAudio::Error error = _sink->error();
    if (state == QAudio::StoppedState && error != QAudio::NoError) {
        fail(QStringLiteral("Audio output failed"));
    } else if (state == QAudio::IdleState && _device && _device->atEnd()) {
        // A one-shot source and its trailing silence have been handed over.
        _playing = false;
        retireSink();
        releaseUnlessKept();
        emit finished();
    }
}

} // namespace qb
