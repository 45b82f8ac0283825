// Windows: AAC, MP3 and the other formats that Windows decodes itself, through Media Foundation's
// source reader, which hands out 16-bit PCM.
#include "platform/audio_decoder.h"

#include <cstring>
#include <vector>

#include <windows.h>

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

namespace qb::detail {

namespace {

// Media Foundation opens the file, picks the decoder and converts to 16-bit PCM; the code here
// asks for that output, checks what it was given, and wraps the reader in a stream. Opening enters
// COM, starts the platform, selects the audio stream alone and negotiates the format. Reading then
// pulls one decoded sample block at a time into a pending buffer and copies frames from there. COM
// references are held by a small scope guard until the finished stream takes over the reader's.
constexpr DWORD kAudio = DWORD(MF_SOURCE_READER_FIRST_AUDIO_STREAM);

// Releases a COM object when it goes out of scope.
template <class T> class ComRef {
public:
    ComRef() = default;
    // Not copyable: two guards over one pointer would release it twice.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (_p)
            _p->Release();
    }
    // For calls that fill in a pointer. It must be used on an empty guard, because an object
    // already held would be overwritten without being released.
    T** out() { return &_p; }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    // Gives up ownership without releasing: the caller now holds the reference.
    T* release() {
        T* p = _p;
        _p = nullptr;
        return p;
    }

private:
    T* _p = nullptr;
};

// Started once and left running: stopping it while another thread reads a stream is not allowed.
bool startMediaFoundation() {
    // The static keeps the first result for the life of the process, so a failed start is not
    // tried again. NOSOCKET leaves out the network part, which local files do not need.
    static const bool started = SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET));
    return started;
}

QString describe(HRESULT hr) {
    // HRESULT is signed; the cast to unsigned prints a failure as eight hex digits, such as
    // 0x80004005, not as a negative number.
    return QStringLiteral("Media Foundation error 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// Takes over the caller's reference to the reader and releases it in the destructor. The channel
// count must not be zero, since read() divides by it; openAac() checks that beforehand.
class MediaFoundationStream final : public AudioStream {
public:
    MediaFoundationStream(IMFSourceReader* reader, int rate, int channels, std::int64_t frames)
        : _reader(reader), _rate(rate), _channels(channels), _frames(frames) {}
    ~MediaFoundationStream() override { _reader->Release(); }

    int sampleRate() const override { return _rate; }
    int channels() const override { return _channels; }
    std::int64_t frames() const override { return _frames; }

    std::int64_t read(std::int16_t* out, std::int64_t maxFrames) override {
        std::int64_t done = 0;
        while (done < maxFrames) {
            // _offset counts samples here, not frames, so it is subtracted before dividing by the
            // channels.
            const std::int64_t held = std::int64_t(_pending.size() - _offset) / _channels;
            if (held > 0) {
                const std::int64_t n = std::min(held, maxFrames - done);
                std::memcpy(out + done * _channels, _pending.data() + _offset,
                            size_t(n * _channels) * sizeof(std::int16_t));
                _offset += size_t(n * _channels);
                done += n;
                continue;
            }
            // decodeNext() may succeed and still add nothing, as at a gap; the loop then simply
            // asks again.
            if (_ended || !decodeNext())
                break;
        }
        // Frames copied before the failure are returned first. _failed and _ended stay set, so the
        // following read() returns -1 without touching the reader.
        if (_failed && done == 0)
            return -1;
        return done;
    }

    bool rewind() override {
        PROPVARIANT start;
        PropVariantInit(&start);
        // GUID_NULL selects the default time format, which takes a 64-bit signed count of 100 ns
        // units; 0 is the start.
        start.vt = VT_I8;
        start.hVal.QuadPart = 0;
        const HRESULT hr = _reader->SetCurrentPosition(GUID_NULL, start);
        PropVariantClear(&start);
        if (FAILED(hr))
            return false;
        // Samples decoded before the seek belong to the old position and would be heard ahead of
        // the first frame. Clearing the flags lets a stream that had ended be read again.
        _pending.clear();
        _offset = 0;
        _ended = _failed = false;
        return true;
    }

private:
    // Decodes the next sample into _pending; false at the end or on an error.
    bool decodeNext() {
        DWORD flags = 0;
        ComRef<IMFSample> sample;
        const HRESULT hr = _reader->ReadSample(kAudio, 0, nullptr, &flags, nullptr, sample.out());
        // The call can succeed and still report trouble in its flags, so both are checked.
        if (FAILED(hr) || (flags & MF_SOURCE_READERF_ERROR) ||
            (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED)) {
            // A format that changes mid-stream would need a new output: treated as damage.
            _failed = _ended = true;
            return false;
        }
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) {
            _ended = true;
            return false;
        }
        _pending.clear();
        _offset = 0;
        if (!sample.get())
            return true; // a gap in the stream: nothing to add, read on
        ComRef<IMFMediaBuffer> buffer;
        // A sample may be spread over several buffers; this yields a single one, so one lock and
        // one copy are enough.
        if (FAILED(sample->ConvertToContiguousBuffer(buffer.out()))) {
            _failed = _ended = true;
            return false;
        }
        BYTE* data = nullptr;
        DWORD length = 0;
        if (FAILED(buffer->Lock(&data, nullptr, &length))) {
            _failed = _ended = true;
            return false;
        }
        const size_t samples = length / sizeof(std::int16_t);
        // Keeps whole frames only, so the channels cannot slip out of step: 5 samples in stereo
        // become 4.
        _pending.resize(samples - samples % size_t(_channels));
        // The data pointer is valid only until Unlock(), hence the copy.
        std::memcpy(_pending.data(), data, _pending.size() * sizeof(std::int16_t));
        buffer->Unlock();
        return true;
    }

    IMFSourceReader* _reader;
    int _rate;
    int _channels;
    std::int64_t _frames;
    std::vector<std::int16_t> _pending;
    size_t _offset = 0;
    bool _ended = false;
    bool _failed = false;
};

} // namespace

std::unique_ptr<AudioStream> openAac(const QString& path, QString& error) {
    // The reader's objects live in COM; the calling thread (a worker) may not have entered it.
    // Already in COM in another mode is fine too.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (!startMediaFoundation()) {
        error = QStringLiteral("Cannot decode %1: Media Foundation is not available").arg(path);
        return nullptr;
    }
    ComRef<IMFSourceReader> reader;
    HRESULT hr =
        MFCreateSourceReaderFromURL(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, reader.out());
    if (FAILED(hr)) {
        error = QStringLiteral("Cannot decode %1: %2").arg(path, describe(hr));
        return nullptr;
    }
    // Everything is switched off before the audio stream is switched on, so the reader does not
    // decode or queue a video track.
    reader->SetStreamSelection(DWORD(MF_SOURCE_READER_ALL_STREAMS), FALSE);
    reader->SetStreamSelection(kAudio, TRUE);

    // A partial type: it fixes PCM and 16 bits and leaves the rate and channel count to the file.
    // Each step runs only if the one before succeeded, so a single check at the end covers them
    // all.
    ComRef<IMFMediaType> wanted;
    hr = MFCreateMediaType(wanted.out());
    if (SUCCEEDED(hr))
        hr = wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr))
        hr = wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
    if (SUCCEEDED(hr))
        hr = wanted->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    if (SUCCEEDED(hr))
        hr = reader->SetCurrentMediaType(kAudio, nullptr, wanted.get());
    // The complete type the reader settled on, which holds the rate and channel count that were
    // left open.
    ComRef<IMFMediaType> actual;
    if (SUCCEEDED(hr))
        hr = reader->GetCurrentMediaType(kAudio, actual.out());
    if (FAILED(hr)) {
        error = QStringLiteral("Cannot decode %1: %2").arg(path, describe(hr));
        return nullptr;
    }
    // An attribute that is absent reads as 0, which the check below refuses.
    const int rate = int(MFGetAttributeUINT32(actual.get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0));
    const int channels = int(MFGetAttributeUINT32(actual.get(), MF_MT_AUDIO_NUM_CHANNELS, 0));
    const UINT32 bits = MFGetAttributeUINT32(actual.get(), MF_MT_AUDIO_BITS_PER_SAMPLE, 0);
    if (bits != 16 || !isPlayableFormat(rate, channels)) {
        error =
            QStringLiteral("Unsupported audio format (%1 Hz, %2 channels)").arg(rate).arg(channels);
        return nullptr;
    }

    std::int64_t frames = 0;
    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (SUCCEEDED(reader->GetPresentationAttribute(DWORD(MF_SOURCE_READER_MEDIASOURCE),
                                                   MF_PD_DURATION, &duration)) &&
        duration.vt == VT_UI8) {
        // In units of 100 ns.
        frames = std::int64_t(duration.uhVal.QuadPart / 10'000 * quint64(rate) / 1000);
    }
    PropVariantClear(&duration);
    // release() passes the reference on to the stream; with get() both the guard and the stream
    // would release it.
    return std::make_unique<MediaFoundationStream>(reader.release(), rate, channels, frames);
}

} // namespace qb::detail
