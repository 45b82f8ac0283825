#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace qbtest {

// Runs queued events (loads, deferred saves) until nothing is left.
inline void drainEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the event loop until the condition holds or the time runs out; returns the condition.
inline bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline QString sourceDir() {
    return QStringLiteral(QB_SOURCE_DIR);
}
inline QString binDir() {
    return QStringLiteral(QB_BIN_DIR);
}
inline QString testBinDir() {
    return QStringLiteral(QB_TEST_BIN_DIR);
}

} // namespace qbtest
