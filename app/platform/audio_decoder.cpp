#include "platform/audio_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
// sf_wchar_open: Windows paths are UTF-16, and the user's folder may hold any character.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <windows.h>
#endif
#include <sndfile.h>

namespace qb {

namespace {

SNDFILE* openSndfile(const QString& path, SF_INFO* info) {
#ifdef Q_OS_WIN
    return sf_wchar_open(reinterpret_cast<const wchar_t*>(path.utf16()), SFM_READ, info);
#else
    return sf_open(QFile::encodeName(path).constData(), SFM_READ, info);
#endif
}

class SndfileStream final : public AudioStream {
public:
    SndfileStream(SNDFILE* file, const SF_INFO& info, QString path)
        : _file(file), _info(info), _path(std::move(path)) {}
    ~SndfileStream() override { sf_close(_file); }

    int sampleRate() const override { return _info.samplerate; }
    int channels() const override { return _info.channels; }
    std::int64_t frames() const override { return std::max<sf_count_t>(0, _info.frames); }
    std::int64_t read(std::int16_t* out, std::int64_t maxFrames) override {
        // Read as floats and scale by a fixed factor: every file plays at its own level. Reading
        // shorts would have the library scale a floating-point file (Vorbis, MP3) so that its
        // own peak reaches full scale, louder than the same sound in an integer format.
        _floats.resize(static_cast<std::size_t>(maxFrames) * std::max(_info.channels, 1));
        const sf_count_t n = sf_readf_float(_file, _floats.data(), maxFrames);
        if (n < maxFrames && sf_error(_file) != SF_ERR_NO_ERROR)
            return n > 0 ? toShorts(out, n) : -1;
        return toShorts(out, n);
    }
    bool rewind() override {
        // An MP3 decoder that seeks back keeps some state of the end (its bit reservoir), and
        // the first frame comes out slightly different; opened afresh, it is the same.
        if ((_info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG)
            return sf_seek(_file, 0, SEEK_SET) == 0;
        SF_INFO info{};
        SNDFILE* again = openSndfile(_path, &info);
        if (!again || info.channels != _info.channels || info.samplerate != _info.samplerate) {
            if (again)
                sf_close(again);
            return false;
        }
        sf_close(_file);
        _file = again;
        return true;
    }

private:
    // 16-bit samples come back as s / 32768 exactly, so this returns them unchanged; louder
    // floating-point samples clip instead of wrapping around.
    sf_count_t toShorts(std::int16_t* out, sf_count_t frames) const {
        const std::size_t count = static_cast<std::size_t>(frames) * std::max(_info.channels, 1);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::int16_t>(
                std::clamp(std::lrint(_floats[i] * 32768.0f), -32768L, 32767L));
        return frames;
    }

    std::vector<float> _floats;
    SNDFILE* _file;
    SF_INFO _info;
    QString _path;
};

// A clip held as samples.
class MemoryStream final : public AudioStream {
public:
    MemoryStream(std::vector<std::int16_t> samples, int rate, int channels)
        : _samples(std::move(samples)), _rate(rate), _channels(channels) {}
    int sampleRate() const override { return _rate; }
    int channels() const override { return _channels; }
    std::int64_t frames() const override { return std::int64_t(_samples.size()) / _channels; }
    std::int64_t read(std::int16_t* out, std::int64_t maxFrames) override {
        const std::int64_t n = std::min(maxFrames, frames() - _pos);
        std::memcpy(out, _samples.data() + _pos * _channels, size_t(n * _channels) * 2);
        _pos += n;
        return n;
    }
    bool rewind() override {
        _pos = 0;
        return true;
    }

private:
    std::vector<std::int16_t> _samples;
    int _rate;
    int _channels;
    std::int64_t _pos = 0;
};

std::unique_ptr<AudioStream> openWithSndfile(const QString& path, QString& error) {
    SF_INFO info{};
    SNDFILE* file = openSndfile(path, &info);
    if (!file) {
        error = QString::fromUtf8(sf_strerror(nullptr));
        return nullptr;
    }
    if (!isPlayableFormat(info.samplerate, info.channels)) {
        sf_close(file);
        error = QStringLiteral("Unsupported audio format (%1 Hz, %2 channels)")
                    .arg(info.samplerate)
                    .arg(info.channels);
        return nullptr;
    }
    return std::make_unique<SndfileStream>(file, info, path);
}

} // namespace

namespace detail {

bool looksLikeAac(const QByteArray& head) {
    // MP4 family: a box size, then "ftyp".
    if (head.size() >= 8 && head.mid(4, 4) == "ftyp")
        return true;
    // ADTS: twelve sync bits, then MPEG version, layer 0.
    return head.size() >= 2 && quint8(head.at(0)) == 0xFF && (quint8(head.at(1)) & 0xF6) == 0xF0;
}

} // namespace detail

std::unique_ptr<AudioStream> openAudioStream(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open file: ") + path;
        return nullptr;
    }
    if (file.size() == 0) {
        error = QStringLiteral("Empty file: ") + path;
        return nullptr;
    }
    const QByteArray head = file.read(16);
    file.close();
    // AAC goes straight to its decoder; libsndfile would only fail on it.
    if (detail::looksLikeAac(head))
        return detail::openAac(path, error);
    QString sndfileError;
    if (auto stream = openWithSndfile(path, sndfileError))
        return stream;
#ifdef Q_OS_WIN
    // MP3 and whatever else Windows reads itself.
    QString windowsError;
    if (auto stream = detail::openAac(path, windowsError))
        return stream;
#endif
    error = QStringLiteral("Cannot decode %1: %2").arg(path, sndfileError);
    return nullptr;
}

std::unique_ptr<AudioStream> readIntoMemory(AudioStream& stream, std::int64_t maxFrames,
                                            QString& error) {
    const int channels = stream.channels();
    std::vector<std::int16_t> samples;
    constexpr std::int64_t kChunk = 4096;
    std::int64_t total = 0;
    for (;;) {
        samples.resize(size_t((total + kChunk) * channels));
        const std::int64_t n = stream.read(samples.data() + total * channels, kChunk);
        if (n < 0) {
            error = QStringLiteral("Cannot decode the audio");
            return nullptr;
        }
        if (n == 0)
            break;
        total += n;
        if (total > maxFrames) {
            error = QStringLiteral("Too long to hold");
            return nullptr;
        }
    }
    if (total == 0) {
        error = QStringLiteral("No audio in file");
        return nullptr;
    }
    samples.resize(size_t(total * channels));
    samples.shrink_to_fit();
    return std::make_unique<MemoryStream>(std::move(samples), stream.sampleRate(), channels);
}

} // namespace qb
