#pragma once

#include "platform/clock.h"
#include "platform/logger.h"
#include "root/quibora_app.h"

#include "support/test_support.h"
#include "unit/audio/audio_fakes.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qbtest {

// The whole root, with fakes for the clock and the players, and no view at all.
class RootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        dataDir = dir.path();
        start();
    }

    void start() {
        qb::AppEnvironment env;
        env.logger = &log;
        env.clock = &clock;
        env.appSupportDir = dataDir;
        env.assetsDir = qbtest::sourceDir() + QStringLiteral("/assets");
        env.syncTime = false;
        env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
        auto factory = std::make_unique<qbtest::FakeAudioPlayerFactory>();
        players = factory.get();
        env.audioPlayers = std::move(factory);
        env.filePicker = std::make_unique<qbtest::FakeFilePicker>();
        customize(env);
        app = std::make_unique<qb::QuiboraApp>(std::move(env));
        qbtest::drainEvents();
    }

    // Starts the current session and lets it run to its end.
    void runSession() {
        qb::TimerProvider& t = app->timer();
        t.toggleTimer();
        ASSERT_TRUE(t.isRunning());
        clock.advanceMs(qint64(t.totalSeconds()) * 1000);
        t.tick();
        qbtest::drainEvents();
    }

    // Further fakes for a test's own needs.
    virtual void customize(qb::AppEnvironment&) {}

    QTemporaryDir dir;
    QString dataDir;
    qb::RecordingLogger log;
    qb::FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0)).toMSecsSinceEpoch()};
    qbtest::FakeAudioPlayerFactory* players = nullptr;
    std::unique_ptr<qb::QuiboraApp> app;
};

} // namespace qbtest
