#include "root/startup_trace.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#endif

namespace qb {

namespace {

bool traceWanted() {
    const QByteArray value = qgetenv("QB_STARTUP_TRACE");
    return !value.isEmpty() && value != "0";
}

#ifdef Q_OS_LINUX
// How long the process has run when this is called: its start time in clock ticks since boot
// (/proc/self/stat, field 22) against the boot clock. The ticks are 10 ms coarse, so the
// offset is as well; the steps after it are exact against each other.
double processAgeMs() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return 0.0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof(buf) - 1, stat);
    std::fclose(stat);
    buf[n] = '\0';
    // The command name in parentheses may hold spaces: count the fields after its end.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return 0.0;
    unsigned long long startTicks = 0;
    int field = 2;
    for (const char* q = p + 1; *q; ++q) {
        if (*q == ' ' && ++field == 22) {
            startTicks = std::strtoull(q + 1, nullptr, 10);
            break;
        }
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    const double startMs = double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return nowMs > startMs ? nowMs - startMs : 0.0;
}

double residentMb() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0.0;
}

bool endsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

bool isFont(const std::string& path) {
    return endsWith(path, ".ttf") || endsWith(path, ".otf") || endsWith(path, ".ttc") ||
           endsWith(path, ".pcf.gz");
}

bool isLibrary(const std::string& path) {
    return path.find(".so") != std::string::npos && path.front() == '/';
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the resident set lies: each mapped file's resident kilobytes (anonymous mappings under
// their bracketed names, "" for unnamed ones), from /proc/self/smaps.
std::map<std::string, unsigned long> residentByMapping() {
    std::map<std::string, unsigned long> kb;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return kb;
    char line[4096];
    std::string current;
    while (std::fgets(line, sizeof(line), smaps)) {
        unsigned long value = 0;
        if (std::sscanf(line, "Rss: %lu kB", &value) == 1) {
            kb[current] += value;
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode [path]".
        char range[64];
        char perms[8];
        int pathAt = 0;
        if (std::sscanf(line, "%63s %7s %*s %*s %*s %n", range, perms, &pathAt) >= 2 &&
            std::strchr(range, '-') && pathAt > 0) {
            current = line + pathAt;
            while (!current.empty() && (current.back() == '\n' || current.back() == ' '))
                current.pop_back();
        }
    }
    std::fclose(smaps);
    return kb;
}

void printMappings(std::FILE* out) {
    double libraries = 0, fonts = 0, heap = 0, anonymous = 0, other = 0;
    int libraryCount = 0;
    std::vector<std::pair<double, std::string>> fontFiles, libraryFiles;
    for (const auto& [path, kb] : residentByMapping()) {
        const double mb = double(kb) / 1024.0;
        if (path == "[heap]") {
            heap += mb;
        } else if (path.empty() || path.front() == '[' || path.rfind("/memfd:", 0) == 0) {
            anonymous += mb;
        } else if (isFont(path)) {
            fonts += mb;
            fontFiles.emplace_back(mb, baseName(path));
        } else if (isLibrary(path)) {
            libraries += mb;
            ++libraryCount;
            libraryFiles.emplace_back(mb, baseName(path));
        } else {
            other += mb;
        }
    }
    std::fprintf(out,
                 "startup: mapped: libraries %.1f MB (%d files), fonts %.1f MB (%zu files), "
                 "heap %.1f MB, anonymous %.1f MB, other files %.1f MB\n",
                 libraries, libraryCount, fonts, fontFiles.size(), heap, anonymous, other);
    const auto largestFirst = [](const auto& a, const auto& b) { return a.first > b.first; };
    std::sort(fontFiles.begin(), fontFiles.end(), largestFirst);
    std::sort(libraryFiles.begin(), libraryFiles.end(), largestFirst);
    for (const auto& [mb, name] : fontFiles)
        std::fprintf(out, "startup: mapped font %s %.2f MB\n", name.c_str(), mb);
    for (size_t i = 0; i < libraryFiles.size() && i < 12; ++i)
        std::fprintf(out, "startup: mapped library %s %.2f MB\n", libraryFiles[i].second.c_str(),
                     libraryFiles[i].first);
}
#endif

} // namespace

StartupTrace::StartupTrace() : StartupTrace(traceWanted() ? stderr : nullptr) {}

StartupTrace::StartupTrace(std::FILE* out) : _out(out) {
    if (!_out)
        return;
    _elapsed.start();
#ifdef Q_OS_LINUX
    _startOffsetMs = processAgeMs();
#endif
}

double StartupTrace::sinceProcessStart() const {
    return _out ? _startOffsetMs + double(_elapsed.nsecsElapsed()) / 1e6 : 0.0;
}

void StartupTrace::mark(const char* step) {
    if (!_out)
        return;
    std::fprintf(_out, "startup: %8.1f ms %s\n", sinceProcessStart(), step);
    std::fflush(_out);
}

void StartupTrace::memory(const char* when) {
    if (!_out)
        return;
#ifdef Q_OS_LINUX
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(_out,
                 "startup: %8.1f ms memory %s: resident %.1f MB, heap in use %.1f MB (%.1f MB "
                 "of it in mapped blocks), heap arenas %.1f MB\n",
                 sinceProcessStart(), when, residentMb(),
                 double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.hblkhd) / 1048576.0,
                 double(heap.arena) / 1048576.0);
    printMappings(_out);
#else
    std::fprintf(_out, "startup: %8.1f ms memory %s\n", sinceProcessStart(), when);
#endif
    std::fflush(_out);
}

} // namespace qb
