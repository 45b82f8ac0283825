// AAC through FFmpeg's libraries. They are large (with what they link, about 23 MB resident),
// so they are loaded only when an AAC file is opened, and unloaded when the last such stream
// closes; the alert is read into memory and closed at once, so they are not held while a loop
// plays. Only the headers are needed to build: the functions are looked up at run time.

#include "platform/audio_decoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <QFile>
#include <QLibrary>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
}

namespace qb::detail {

namespace {

// AAC decoding goes from a file path to interleaved 16-bit samples through library functions
// looked up at run time. The X-macro below lists each function with the library that holds it, and
// expands once into a table of typed pointers and once into the code that fills it. A counted
// loader owns that table; a stream takes one use of it, calls through it alone and gives the use
// back when destroyed. Inside a stream, packets go from the container to the decoder, frames from
// the decoder through the resampler into a pending buffer, and read() copies out of that buffer.
#define QB_FFMPEG_FUNCTIONS(X)                                                                     \
    X(avformat, avformat_open_input)                                                               \
    X(avformat, avformat_find_stream_info)                                                         \
    X(avformat, av_find_best_stream)                                                               \
    X(avformat, av_read_frame)                                                                     \
    X(avformat, av_seek_frame)                                                                     \
    X(avformat, avformat_close_input)                                                              \
    X(avcodec, avcodec_find_decoder)                                                               \
    X(avcodec, avcodec_alloc_context3)                                                             \
    X(avcodec, avcodec_parameters_to_context)                                                      \
    X(avcodec, avcodec_open2)                                                                      \
    X(avcodec, avcodec_send_packet)                                                                \
    X(avcodec, avcodec_receive_frame)                                                              \
    X(avcodec, avcodec_flush_buffers)                                                              \
    X(avcodec, avcodec_free_context)                                                               \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avcodec, av_packet_unref)                                                                    \
    X(avutil, av_frame_alloc)                                                                      \
    X(avutil, av_frame_free)                                                                       \
    X(avutil, av_channel_layout_default)                                                           \
    X(avutil, av_log_set_level)                                                                    \
    X(swresample, swr_alloc_set_opts2)                                                             \
    X(swresample, swr_init)                                                                        \
    X(swresample, swr_convert)                                                                     \
    X(swresample, swr_free)

// The loaded libraries and their functions; counted, so the last stream to close unloads them.
struct Ffmpeg {
// Each entry becomes a pointer named after its function, such as decltype(&::av_read_frame)
// av_read_frame = nullptr. The type comes from the header, so calls through the table are checked
// by the compiler, and decltype evaluates nothing, so no link to the library is needed.
#define QB_DECLARE(lib, name) decltype(&::name) name = nullptr;
    QB_FFMPEG_FUNCTIONS(QB_DECLARE)
#undef QB_DECLARE
};

// Counts the users of the libraries under one mutex: the first acquire() loads them and the last
// release() unloads them. Each successful acquire() must be paired with exactly one release(); a
// failed one must not be, because it counts no user.
class Loader {
public:
    // The functions, or null with error set.
    const Ffmpeg* acquire(QString& error) {
        std::lock_guard lock(_mutex);
        // A failed load leaves the count at zero, so the next acquire() tries again instead of
        // remembering the failure.
        if (_users == 0 && !load(error))
            return nullptr;
        ++_users;
        // The table is a member that stays at one address, but its pointers are only good while
        // the caller holds its use: the last release() clears them.
        return &_api;
    }
    void release() {
        std::lock_guard lock(_mutex);
        if (--_users == 0)
            unload();
    }

private:
    // The name carries the major version on Windows ("avcodec-59"). Elsewhere it is only
    // "libavcodec", and the version is handed to QLibrary separately, which looks for
    // libavcodec.so.59.
    static QString fileName(const char* lib, int major) {
#ifdef Q_OS_WIN
        return QStringLiteral("%1-%2").arg(QLatin1String(lib)).arg(major); // avcodec-59.dll
#else
        (void)major;
        return QLatin1String("lib") + QLatin1String(lib);
#endif
    }

    bool load(QString& error) {
        // The major versions are those of the headers this was built with. The stream reads fields
        // of FFmpeg's structs directly, and their layout is only stable within one major version.
        // The order puts a library before those that depend on it: avutil first, avformat last.
        const struct {
            QLibrary* library;
            const char* name;
            int major;
        } libraries[] = {{&_avutil, "avutil", LIBAVUTIL_VERSION_MAJOR},
                         {&_swresample, "swresample", LIBSWRESAMPLE_VERSION_MAJOR},
                         {&_avcodec, "avcodec", LIBAVCODEC_VERSION_MAJOR},
                         {&_avformat, "avformat", LIBAVFORMAT_VERSION_MAJOR}};
        for (const auto& l : libraries) {
#ifdef Q_OS_WIN
            l.library->setFileName(fileName(l.name, l.major));
#else
            l.library->setFileNameAndVersion(fileName(l.name, l.major), l.major);
#endif
            if (!l.library->load()) {
                error = QStringLiteral("AAC decoder unavailable: ") + l.library->errorString();
                // Some of the libraries may already be loaded here; unload() checks each one, so a
                // partial load is undone as well.
                unload();
                return false;
            }
        }
// One missing function fails the whole load, so a table that acquire() hands out has no null
// entries. The return statements leave load() itself, since the macro expands inside it.
#define QB_RESOLVE(lib, name)                                                                      \
    _api.name = reinterpret_cast<decltype(&::name)>(_##lib.resolve(#name));                        \
    if (!_api.name) {                                                                              \
        error = QStringLiteral("AAC decoder unavailable: no " #name);                              \
        unload();                                                                                  \
        return false;                                                                              \
    }
        QB_FFMPEG_FUNCTIONS(QB_RESOLVE)
#undef QB_RESOLVE
        // Damaged files are expected; the decoder's own console chatter is not wanted.
        _api.av_log_set_level(AV_LOG_QUIET);
        return true;
    }

    void unload() {
        // The pointers go first, so the table never points into a library that has been unloaded.
        // The libraries then go in the reverse of their loading order, dependents before what they
        // use.
        _api = Ffmpeg{};
#ifndef __SANITIZE_ADDRESS__
        // (Kept loaded under AddressSanitizer: its leak check at exit reads the thread-local
        // storage of every library ever loaded, and crashes on that of an unloaded one.)
        for (QLibrary* l : {&_avformat, &_avcodec, &_swresample, &_avutil})
            if (l->isLoaded())
                l->unload();
#endif
    }

    std::mutex _mutex;
    // Successful acquires not yet released; read and changed only under _mutex.
    int _users = 0;
    Ffmpeg _api;
    QLibrary _avutil, _swresample, _avcodec, _avformat;
};

// Built on first use, which the language makes safe between threads, and shared by the streams and
// pinFfmpeg().
Loader& loader() {
    static Loader instance;
    return instance;
}

// Must be built with a table from a successful acquire(): the stream takes over that use, and its
// destructor releases it whether or not open() succeeded.
class FfmpegStream final : public AudioStream {
public:
    explicit FfmpegStream(const Ffmpeg& f) : _f(f) {}
    ~FfmpegStream() override {
        // The contexts must be freed before the release, because close() calls through the table
        // that the last release clears.
        close();
        loader().release();
    }

    // On failure, whatever was set up so far stays in the members until the destructor's close()
    // frees it. The path is kept because rewind() opens the file again.
    bool open(const QString& path, QString& error) {
        _path = path;
        return openContexts(error);
    }

    int sampleRate() const override { return _rate; }
    int channels() const override { return _channels; }
    std::int64_t frames() const override { return _frames; }

    std::int64_t read(std::int16_t* out, std::int64_t maxFrames) override {
        std::int64_t done = 0;
        while (done < maxFrames) {
            // _pending counts samples and _taken counts frames. With 2048 stereo samples pending
            // and 1000 frames taken, 2048 / 2 - 1000 = 24 frames are left.
            const std::int64_t pending = std::int64_t(_pending.size()) / _channels - _taken;
            if (pending > 0) {
                const std::int64_t n = std::min(pending, maxFrames - done);
                std::memcpy(out + done * _channels, _pending.data() + _taken * _channels,
                            size_t(n * _channels) * sizeof(std::int16_t));
                _taken += n;
                done += n;
                continue;
            }
            const int got = nextFrame();
            // Frames already copied in this call are handed out before an error is reported; -1 is
            // returned only when there are none.
            if (got < 0)
                return done > 0 ? done : -1;
            if (got == 0)
                break;
        }
        return done;
    }

    // Opened afresh: after a seek the AAC decoder's first frame would carry what it had
    // overlapped from the end, and the seam of a loop would be heard.
    bool rewind() override {
        // The caller sized its buffers and set up its output by the old rate and channel count, so
        // a file that has changed in the meantime counts as a failed rewind.
        const int rate = _rate;
        const int channels = _channels;
        close();
        QString error;
        return openContexts(error) && _rate == rate && _channels == channels;
    }

private:
    // Serves the destructor and rewind(), and copes with a setup that stopped halfway: each object
    // is freed only if it exists. FFmpeg's free functions take the address of the pointer and set
    // it to null, so closing twice does no harm, and openContexts() starts from null pointers.
    void close() {
        _pending.clear();
        _taken = 0;
        _drained = _flushed = false;
        _badPackets = 0;
        if (_swr)
            _f.swr_free(&_swr);
        if (_frame)
            _f.av_frame_free(&_frame);
        if (_packet)
            _f.av_packet_free(&_packet);
        if (_codec)
            _f.avcodec_free_context(&_codec);
        if (_format)
            _f.avformat_close_input(&_format);
    }

    // Builds the chain in order: container, stream, decoder, resampler, then the packet and frame
    // that nextFrame() reuses. It expects the members as close() leaves them, and returns early
    // without cleaning up, which is left to close().
    bool openContexts(QString& error) {
        if (_f.avformat_open_input(&_format, QFile::encodeName(_path).constData(), nullptr,
                                   nullptr) < 0) {
            _format = nullptr;
            error = QStringLiteral("Cannot read the container");
            return false;
        }
        // Reads ahead in the file to fill in stream parameters that the container header lacks; a
        // raw ADTS file has no such header at all.
        if (_f.avformat_find_stream_info(_format, nullptr) < 0) {
            error = QStringLiteral("No stream information");
            return false;
        }
        const AVCodec* decoder = nullptr;
        // The two -1 values leave the choice of stream to FFmpeg, which also returns the decoder
        // for it.
        _stream = _f.av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (_stream < 0 || !decoder) {
            error = QStringLiteral("No audio stream");
            return false;
        }
        const AVStream* st = _format->streams[_stream];
        _codec = _f.avcodec_alloc_context3(decoder);
        if (!_codec || _f.avcodec_parameters_to_context(_codec, st->codecpar) < 0) {
            error = QStringLiteral("Cannot set up the decoder");
            return false;
        }
        // Decoding stays on the thread that calls read(), without worker threads for each stream.
        _codec->thread_count = 1;
        if (_f.avcodec_open2(_codec, decoder, nullptr) < 0) {
            error = QStringLiteral("Cannot open the decoder");
            return false;
        }
        _rate = _codec->sample_rate;
        // More than two channels are mixed down to stereo.
        _channels = std::min(_codec->ch_layout.nb_channels, 2);
        // Tests the file's own channel count, not the reduced one: a header claiming 12 channels
        // is refused instead of being mixed down. A count of zero is refused too, which matters
        // because read() divides by _channels.
        if (!isPlayableFormat(_rate, _codec->ch_layout.nb_channels)) {
            error = QStringLiteral("Unsupported audio format (%1 Hz)").arg(_rate);
            return false;
        }
        AVChannelLayout out{};
        _f.av_channel_layout_default(&out, _channels);
        // The input by its channel count alone: a file's own layout may be unspecified.
        AVChannelLayout in{};
        _f.av_channel_layout_default(&in, _codec->ch_layout.nb_channels);
        // The rate is the same on both sides, so only the sample format and the channel count are
        // converted and the number of frames is kept.
        if (_f.swr_alloc_set_opts2(&_swr, &out, AV_SAMPLE_FMT_S16, _rate, &in, _codec->sample_fmt,
                                   _rate, 0, nullptr) < 0 ||
            _f.swr_init(_swr) < 0) {
            error = QStringLiteral("Cannot convert the samples");
            return false;
        }
        _packet = _f.av_packet_alloc();
        _frame = _f.av_frame_alloc();
        if (!_packet || !_frame) {
            error = QStringLiteral("Out of memory");
            return false;
        }
        // In floating point: a damaged header may claim any length.
        if (st->duration > 0 && st->time_base.den > 0) {
            // Ticks times the time base give seconds, and times the rate give frames: 2500 ticks
            // of 1/1000 s at 44100 Hz are 110250 frames.
            const double frames =
                double(st->duration) * st->time_base.num / st->time_base.den * _rate;
            // The upper limit keeps the cast within the range of a 64-bit integer; a length beyond
            // it is reported as unknown, 0.
            _frames = frames > 0 && frames < 1e12 ? std::int64_t(frames) : 0;
        }
        return true;
    }

    // Decodes the next frame into _pending: 1, or 0 at the end, -1 when the data is beyond help.
    int nextFrame() {
        // Counts refused packets since the file was opened, not in a row: good packets in between
        // do not reset it, only close() does. The 65th ends the stream.
        constexpr int kMaxBadPackets = 64;
        for (;;) {
            if (_drained)
                return 0;
            // The decoder is asked for output before it is given more input, since one packet may
            // yield several frames or none. A new packet is read only once it answers EAGAIN.
            const int received = _f.avcodec_receive_frame(_codec, _frame);
            if (received == 0) {
                // Room for the frame plus some headroom for samples the resampler may still hold.
                // A frame of 1024 stereo samples per channel gets 1280 frames, or 2560 values, and
                // the buffer is then cut to what was written.
                const int outFrames = _frame->nb_samples + 256;
                _pending.resize(size_t(outFrames * _channels));
                auto* dst = reinterpret_cast<uint8_t*>(_pending.data());
                const int n = _f.swr_convert(_swr, &dst, outFrames,
                                             const_cast<const uint8_t**>(_frame->extended_data),
                                             _frame->nb_samples);
                // A failed conversion gives a negative n, which leaves the buffer empty; the loop
                // then goes on to the next frame.
                _pending.resize(size_t(std::max(n, 0) * _channels));
                _taken = 0;
                if (n > 0)
                    return 1;
                continue;
            }
            if (received == AVERROR_EOF) {
                _drained = true;
                return 0;
            }
            if (received != AVERROR(EAGAIN))
                return -1;
            // The decoder wants more input, but the null packet has already told it that none will
            // come, so this is the end.
            if (_flushed) {
                _drained = true;
                return 0;
            }
            const int readResult = _f.av_read_frame(_format, _packet);
            if (readResult < 0) {
                // The end of the file (or a read error): let the decoder hand out what it holds.
                _f.avcodec_send_packet(_codec, nullptr);
                // The loop goes on receiving after this, so frames the decoder still holds are
                // played before the end is reported.
                _flushed = true;
                continue;
            }
            // Packets of other streams, such as video or cover art, are read and dropped.
            if (_packet->stream_index == _stream) {
                // A damaged packet is skipped; a file of nothing else is given up.
                if (_f.avcodec_send_packet(_codec, _packet) < 0 && ++_badPackets > kMaxBadPackets) {
                    _f.av_packet_unref(_packet);
                    return -1;
                }
            }
            // av_read_frame() hands over a reference to the packet's data each time. It is dropped
            // on each path, including the early return above, or the data would leak.
            _f.av_packet_unref(_packet);
        }
    }

    const Ffmpeg& _f;
    QString _path;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _codec = nullptr;
    SwrContext* _swr = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    int _stream = -1;
    int _rate = 0;
    int _channels = 0;
    std::int64_t _frames = 0;
    // Decoded interleaved samples not yet all handed out; the first _taken frames of them are
    // spent.
    std::vector<std::int16_t> _pending;
    std::int64_t _taken = 0;
    // Set once the decoder has been told that no more input will come; _drained is set later, when
    // its last frame is out, and makes further reads return 0.
    bool _flushed = false;
    bool _drained = false;
    int _badPackets = 0;
};

} // namespace

// Holds one use of its own in the loader, so the count cannot fall to zero between streams.
// Repeating the same request changes nothing, and a pin whose load failed is not recorded, so the
// next one tries again.
void pinFfmpeg(bool pinned) {
    static bool held = false;
    if (pinned == held)
        return;
    QString error;
    if (pinned)
        held = loader().acquire(error) != nullptr;
    else {
        held = false;
        loader().release();
    }
}

std::unique_ptr<AudioStream> openAac(const QString& path, QString& error) {
    const Ffmpeg* api = loader().acquire(error);
    if (!api)
        return nullptr;
    // From here the stream owns one use of the libraries, and gives it back when destroyed.
    auto stream = std::make_unique<FfmpegStream>(*api);
    // Kept apart from error, so that the message to the caller can name the path together with the
    // reason.
    QString why;
    if (!stream->open(path, why)) {
        error = QStringLiteral("Cannot decode %1: %2").arg(path, why);
        return nullptr;
    }
    return stream;
}

} // namespace qb::detail
