// One running program per user session on Windows, kept by the host before the module is
// loaded: the first start holds a named mutex for its lifetime; a later start finds the running
// window by its class, lets it take the foreground, posts it the activation message and ends.
#ifndef QUIBORA_HOST_SINGLE_INSTANCE_H
#define QUIBORA_HOST_SINGLE_INSTANCE_H

#include <windows.h>

namespace qb {

class SingleInstance {
public:
    // Claims the mutex named after the program's reverse-DNS id in the session's namespace.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another start of the program holds the mutex.
    bool IsFirst() const { return first_; }

private:
    HANDLE mutex_ = nullptr;
    bool first_ = true;
};

// The message that asks the running window to come forward (registered by name, so every start
// agrees on its number).
UINT ActivateMessage();

// Posts the activation message to the running window, waiting up to timeoutMs for the window
// to exist (the running start may still be creating it); true when it was posted.
bool ActivateRunningInstance(DWORD timeoutMs);

} // namespace qb

#endif
