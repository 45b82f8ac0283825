// The decoder entry of every player: any bytes, as a file of the sounds folder, opened by content,
// read for a few seconds, rewound as a loop is, and read again.
#include "fuzz_support.h"

#include "platform/audio_decoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/sound");
    qb::detail::pinFfmpeg(true);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(qbfuzz::bytes(data, size));
    }
    QString error;
    auto stream = qb::openAudioStream(path, error);
    if (!stream)
        return 0;
    std::vector<std::int16_t> buffer(size_t(4096 * stream->channels()));
    for (int pass = 0; pass < 2; ++pass) {
        // At most a few seconds: a damaged header may claim hours.
        for (int chunk = 0; chunk < 64; ++chunk)
            if (stream->read(buffer.data(), 4096) <= 0)
                break;
        if (!stream->rewind())
            break;
    }
    return 0;
}
