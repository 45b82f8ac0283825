#include "single_instance_local.h"

#include <iterator>

#include <windows.h>

namespace qb {

namespace {

QString userName() {
    wchar_t name[256 + 1];
    DWORD size = DWORD(std::size(name));
    if (GetUserNameW(name, &size) && size > 1)
        return QString::fromWCharArray(name, int(size - 1));
    return qEnvironmentVariable("USERNAME");
}

QString sessionId() {
    DWORD session = 0;
    return ProcessIdToSessionId(GetCurrentProcessId(), &session) ? QString::number(session)
                                                                 : QString();
}

} // namespace

// The control channel is a named pipe for this user and login session, which only this user may
// open. Which start opens the window is decided before, by the host (a named mutex, and a message
// that brings the running window forward), so claiming here only opens the channel; activation
// through the channel serves a start that did not go through the host.
std::unique_ptr<SingleInstance> createPlatformSingleInstance(const QString& appId) {
    auto instance = std::make_unique<LocalSingleInstance>(
        LocalSingleInstance::serverNameFor(appId, userName(), sessionId()));
    instance->beforeActivate = [] { AllowSetForegroundWindow(ASFW_ANY); };
    return instance;
}

} // namespace qb
