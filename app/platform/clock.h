#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace qb {

// Wall time, and time that really passed. Every store that needs "now" takes one of these, so
// tests can move time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0; // milliseconds since 1970-01-01 UTC
    // Milliseconds since the computer started, its sleeps included. Setting the wall clock does
    // not move it, so a running session counts the time that really passed; only differences
    // of two readings mean something.
    virtual qint64 sinceBootMs() const = 0;
    QDateTime nowLocal() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 sinceBootMs() const override; // CLOCK_BOOTTIME; GetTickCount64 on Windows
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 ms = 0) : _ms(ms) {}
    qint64 nowMs() const override { return _ms; }
    qint64 sinceBootMs() const override { return _bootMs; }
    // Time passes: both clocks move.
    void advanceMs(qint64 ms) {
        _ms += ms;
        _bootMs += ms;
    }
    // The wall clock is set (by the user, or by a time service): only it moves.
    void setMs(qint64 ms) { _ms = ms; }
    // Local wall time, for readable tests.
    void setLocal(const QDateTime& t) { _ms = t.toMSecsSinceEpoch(); }

private:
    qint64 _ms;
    qint64 _bootMs = 1'000'000;
};

// The day key of a local calendar date: year, month and day joined by "-", month and day padded.
inline QString dayKey(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

inline QString dayKeyOfMs(qint64 msSinceEpoch) {
    return dayKey(QDateTime::fromMSecsSinceEpoch(msSinceEpoch).date());
}

} // namespace qb
