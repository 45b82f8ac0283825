#pragma once

#include <exception>

#include <QString>
#include <QStringList>

namespace qb {

// The program's log: one line of text per message on standard output, no levels, no time stamps.
class Logger {
public:
    virtual ~Logger() = default;
    virtual void line(const QString& text) = 0;
};

class StdoutLogger final : public Logger {
public:
    void line(const QString& text) override;
};

// Keeps the lines in memory; for tests and for tools that inspect what was logged.
class RecordingLogger final : public Logger {
public:
    void line(const QString& text) override { lines.append(text); }
    bool contains(const QString& prefix) const {
        for (const auto& l : lines)
            if (l.startsWith(prefix))
                return true;
        return false;
    }
    QStringList lines;
};

// A caught exception's message, for a log line.
inline QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace qb
