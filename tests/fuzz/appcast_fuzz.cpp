// libFuzzer harness for the appcast reader and the version comparison behind it: whatever a feed
// holds, reading it must end, quickly, without a crash or undefined behaviour.
#include "engagement/appcast.h"
#include "engagement/semver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView document(data, qsizetype(size));
    if (const auto items = qb::parseAppcast(document)) {
        const auto best = qb::bestAppcastItem(*items, qb::runningOsNames());
        const auto running = qb::SemVer::parse(u"1.0.0+12");
        if (best && running) {
            const auto offered = best->semver();
            if (offered)
                (void)qb::SemVer::compare(*offered, *running);
        }
        for (const auto& item : *items)
            (void)item.semver();
    }
    // The raw bytes as a version text too: the feed's versions come from anywhere in it.
    if (size <= 300) {
        const auto a = qb::SemVer::parse(QString::fromUtf8(document));
        const auto b = qb::SemVer::parse(u"1.0.0-rc.1");
        if (a && b)
            (void)qb::SemVer::compare(*a, *b);
    }
    return 0;
}
