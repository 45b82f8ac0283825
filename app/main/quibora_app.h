#pragma once

#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/preference_store.h"
#include "providers/timer_provider.h"

#include <memory>

#include <QObject>
#include <QString>

namespace qb {

// What the root needs from the outside world; the embedding entry point fills it with the real
// services, tests with fakes.
struct AppEnvironment {
    Logger* logger = nullptr;
    Clock* clock = nullptr;
    QString appSupportDir; // per-user folder for the preference file and the sounds
    QString assetsDir;     // the application's assets (data/assets)
    std::unique_ptr<KeepAwake> keepAwake;
};

// The root object: owns the stores, one of each for the whole run, each created at its first
// lookup and disposed with the root.
class QuiboraApp final : public QObject {
    Q_OBJECT
public:
    explicit QuiboraApp(AppEnvironment env, QObject* parent = nullptr);
    ~QuiboraApp() override;

    PreferenceStore& prefs();
    TimerProvider& timer();

    Logger& logger() { return *_env.logger; }
    Clock& clock() { return *_env.clock; }
    const AppEnvironment& environment() const { return _env; }

private:
    AppEnvironment _env;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<TimerProvider> _timer;
};

} // namespace qb
