#include "platform/keep_awake.h"

#include <windows.h>

namespace qb {

namespace {

// The request holds for the thread that made it, until that thread clears it; the keeper is
// used from the UI thread only.
class WindowsKeepAwake final : public KeepAwake {
public:
    ~WindowsKeepAwake() override { release(); }
    void keepAwake() override {
        if (!_held)
            _held = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED |
                                            ES_SYSTEM_REQUIRED) != 0;
    }
    void release() override {
        if (_held)
            SetThreadExecutionState(ES_CONTINUOUS);
        _held = false;
    }

private:
    bool _held = false;
};

} // namespace

std::unique_ptr<KeepAwake> createPlatformKeepAwake() {
    return std::make_unique<WindowsKeepAwake>();
}

} // namespace qb
