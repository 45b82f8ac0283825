// The sounds manifest (assets/sounds/manifest.json): its reading, and the names, ids and icons
// the library makes of its entries.
#include "fuzz_support.h"

#include "providers/sound_library.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto manifest = qb::SoundLibrary::parseSoundsManifest(qbfuzz::bytes(data, size));
        for (const auto& [name, ext] : manifest) {
            const QString base = qb::SoundLibrary::baseNameOf(name + QLatin1Char('.') + ext);
            (void)qb::SoundLibrary::_capitalize(base);
            (void)qb::SoundLibrary::_getIconForSound(base);
        }
    } catch (const std::exception&) {
        // Not a manifest: the library logs it and goes on without built-ins.
    }
    return 0;
}
