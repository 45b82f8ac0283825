/*
 * Writes each message as UTF-8 with a newline and flushes it, so lines are not held back in the
 * buffer.
 */
#include "logger.h"

#include <cstdio>

namespace qb {

void StdoutLogger::line(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace qb
