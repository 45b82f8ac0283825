#pragma once

// A start that carries out a command-line command (see root/command_line.h) and opens no
// window: from a keyboard shortcut, a script or a terminal.

#include "root/command_line.h"

struct QbEngine;

namespace qb {

// Creates a plain application (no display needed), runs the command against the running
// instance or the preference file, and keeps its exit code in the engine.
void runCommandWithoutWindow(QbEngine& engine, const CommandLine& command);

} // namespace qb
