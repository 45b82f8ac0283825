#pragma once

#include "platform/single_instance.h"

#include <cstdio>

#include <QString>
#include <QStringList>

namespace qb {

// The most minutes `--extend` takes at once (a session is never longer).
inline constexpr int kMostExtendMinutes = 180;

// What the program was asked to do by its arguments. Only `run` opens a window; the others do
// their work and end.
struct CommandLine {
    enum class Action {
        run,
        toggle,
        reset,
        skip,
        extend,
        status,
        exportHistory,
        help,
        version,
        invalid
    };
    Action action = Action::run;
    QString format;  // --export-history: "csv" or "json"
    QString file;    // --export-history: where to write; empty or "-" for standard output
    QString error;   // Action::invalid: what is wrong
    int minutes = 0; // --extend: the minutes to add, 1 to kMostExtendMinutes

    bool opensWindow() const { return action == Action::run; }
};

// The arguments after the program's name.
CommandLine parseCommandLine(const QStringList& args);

// Carries out a command that opens no window and returns the exit code (0, or 1 on failure or
// refusal, such as skipping a focus session, with one line on `err` saying why). The timer's
// commands go to the running instance through `instance`; the history is read from
// `preferencesPath` without changing it.
int runCommand(const CommandLine& command, SingleInstance& instance, const QString& preferencesPath,
               std::FILE* out, std::FILE* err);

} // namespace qb
