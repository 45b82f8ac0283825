#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

namespace qb {

// Wakes its owner at each local midnight of a clock, so that "today" moves on while the program
// runs. The timer that waits for midnight counts monotonic time, which stands still while the
// computer sleeps; so it also wakes at least once a minute, and a sleep across midnight is seen
// within a minute of waking. The owner compares its own day each time: a wake is a question,
// not an answer.
class DayWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLongestWaitMs = 60'000;

    // `nowMs` gives the time whose local midnight counts (milliseconds since the epoch).
    explicit DayWatcher(std::function<qint64()> nowMs, QObject* parent = nullptr);

    // How long to wait from a moment until the next check.
    static qint64 waitFrom(qint64 nowMs);

signals:
    void wake();

private:
    void schedule();

    std::function<qint64()> _nowMs;
    QTimer _timer;
};

} // namespace qb
