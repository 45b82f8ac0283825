#pragma once

// What the module does for the host's native window. On Windows the host owns the top-level
// window and the program's window becomes its child; elsewhere the program's own window is the
// top level and most of these do little.

#include <cstdint>

struct QbViewController;

namespace qb {

// The view's window manager: the host's window on Windows, Qt's window elsewhere. The view's
// window must have its native window already.
void createWindowManager(QbViewController& view);

// On Windows, once the host has made the window its child: shows it there and reports the
// first frame. False where there is nothing of the kind to do.
bool showInsideHost(QbViewController& view);

// One message of the host's top-level window; true when it was handled, with its result.
bool handleHostMessage(QbViewController* view, uint32_t message, uintptr_t wparam, intptr_t lparam,
                       intptr_t* result);

// Reads the system's font list again where Qt does not follow it by itself (Windows).
void rereadSystemFonts();

// The dots per inch of a monitor (Windows), or of the primary screen.
uint32_t monitorDpi(uintptr_t monitor);

// The host reopened the C streams on a console: the C++ streams follow them again.
void resyncCppStreams();

// After a command on Windows the process ends here with its exit code (the host ends only
// through a window's message loop, and a command has none); elsewhere this returns.
void endAfterCommand(int exitCode);

} // namespace qb
