#pragma once

#include <cstdint>
#include <memory>

#include <QString>

namespace qb {

// An open audio file, read as interleaved 16-bit samples at the file's own rate and channel
// count. Not thread-safe: one thread reads it at a time.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Length in frames; 0 when the file does not say.
    virtual std::int64_t frames() const = 0;
    // Reads up to maxFrames frames into out (maxFrames × channels() samples). Returns the frames
    // read: 0 at the end, and -1 on a decoding error.
    virtual std::int64_t read(std::int16_t* out, std::int64_t maxFrames) = 0;
    // Back to the first frame, exactly: the next read continues a loop without a seam. False
    // when the file cannot be read from its start again.
    virtual bool rewind() = 0;
};

// Opens any of the library's formats by what the file holds, not by its name: WAV, FLAC, Ogg
// (Vorbis, Opus) and MP3 through libsndfile; AAC (in MP4/M4A or as ADTS) through FFmpeg's
// libraries, loaded the first time such a file is opened (Media Foundation on Windows, where
// libsndfile is built without MP3, which Media Foundation also reads). Returns null and sets error
// for a file that is missing, empty, damaged or not audio. Call it off the UI thread: opening may
// read the whole file (MP3 length) and load libraries.
std::unique_ptr<AudioStream> openAudioStream(const QString& path, QString& error);

// Reads a whole stream into memory, for short clips that play many times (the alert). Gives
// null when the stream is longer than maxFrames or fails to decode; the clip keeps nothing of
// the decoder, so the decoder's libraries can be unloaded.
std::unique_ptr<AudioStream> readIntoMemory(AudioStream& stream, std::int64_t maxFrames,
                                            QString& error);

// Plausible formats only: a damaged header must not make the output allocate or misbehave.
constexpr bool isPlayableFormat(int sampleRate, int channels) {
    return sampleRate >= 4000 && sampleRate <= 384000 && channels >= 1 && channels <= 8;
}

namespace detail {
// The AAC half, FFmpeg's libraries on Linux and Media Foundation on Windows: null with error set
// when the decoder is missing or the file fails.
std::unique_ptr<AudioStream> openAac(const QString& path, QString& error);
// Whether the first bytes of a file look like AAC: an MP4 "ftyp" box or an ADTS frame header.
bool looksLikeAac(const QByteArray& head);
// Keeps FFmpeg's libraries loaded between streams while pinned (for the fuzzer, which opens
// thousands of files a second); the libraries stay loaded until unpinned and unused.
void pinFfmpeg(bool pinned);
} // namespace detail

} // namespace qb
