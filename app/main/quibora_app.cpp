#include "quibora_app.h"

namespace qb {

QuiboraApp::QuiboraApp(AppEnvironment env, QObject* parent)
    : QObject(parent), _env(std::move(env)) {
    if (!_env.keepAwake)
        _env.keepAwake = std::make_unique<NullKeepAwake>();
}

QuiboraApp::~QuiboraApp() {
    // Stores go in reverse order of creation; the preference store last, so it can flush.
    if (_timer)
        _timer->dispose();
    _timer.reset();
    if (_prefs)
        _prefs->flush();
}

PreferenceStore& QuiboraApp::prefs() {
    if (!_prefs)
        _prefs = std::make_unique<PreferenceStore>(_env.appSupportDir + QLatin1Char('/') +
                                                       QString::fromUtf8(DataLocation::kFileName),
                                                   *_env.logger);
    return *_prefs;
}

TimerProvider& QuiboraApp::timer() {
    if (!_timer)
        _timer = std::make_unique<TimerProvider>(prefs(), clock(), *_env.keepAwake);
    return *_timer;
}

} // namespace qb
