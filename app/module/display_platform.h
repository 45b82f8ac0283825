#pragma once

// Which of Qt's platform plugins the window opens with, and a plain word when none can.

namespace qb {

// Before the application is created. In a Wayland session the window opens natively there
// (XWayland if the Wayland plugin is missing), unless QT_QPA_PLATFORM says otherwise. Until
// endPlatformWatch(), a platform that cannot start ends the program with exit code 1 and one
// line that says what is missing and which package brings it, in place of Qt's abort.
void choosePlatform();
void endPlatformWatch();

} // namespace qb
