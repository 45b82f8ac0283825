#include "desktop_motion.h"

#include <windows.h>

namespace qb {

namespace {
// The client-area animation setting ("Show animations in Windows"), read when the program
// starts reading.
class WindowsDesktopMotion final : public DesktopMotion {
public:
    std::optional<bool> reduceMotion() const override { return _reduce; }
    void start() override {
        BOOL enabled = TRUE;
        if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0)) {
            _reduce = !enabled;
            emit changed();
        }
    }

private:
    std::optional<bool> _reduce;
};
} // namespace

std::unique_ptr<DesktopMotion> createPlatformDesktopMotion() {
    return std::make_unique<WindowsDesktopMotion>();
}

} // namespace qb
