#pragma once

#include <cstdio>

#include <QElapsedTimer>

namespace qb {

// The way from the process's start to the first painted frame, step by step: with
// QB_STARTUP_TRACE set (to anything but "0" or empty), each step prints one line to standard
// error, "startup: <ms since the process started> ms <step>", and memory() a line of the
// resident set and the heap. Off, a step costs one test of a flag.
class StartupTrace {
public:
    // Reads QB_STARTUP_TRACE.
    StartupTrace();
    // Lines go to out (tests); nothing is printed when out is null.
    explicit StartupTrace(std::FILE* out);
    StartupTrace(const StartupTrace&) = delete;
    StartupTrace& operator=(const StartupTrace&) = delete;

    bool enabled() const { return _out != nullptr; }
    void mark(const char* step);
    // The resident set and the heap in use now, after the step named.
    void memory(const char* when);
    // Milliseconds since the process started (since this object was made where the system does
    // not tell).
    double sinceProcessStart() const;

private:
    std::FILE* _out = nullptr;
    double _startOffsetMs = 0.0;
    QElapsedTimer _elapsed;
};

} // namespace qb
