#include "focus_quiet.h"

namespace qb {

FocusQuiet::FocusQuiet(TimerProvider& timer, DesktopOptions& options, PreferenceStore& prefs,
                       DoNotDisturb& service, QObject* parent)
    : QObject(parent), _timer(timer), _options(options), _prefs(prefs), _service(service) {
    connect(&_service, &DoNotDisturb::leftSilenced, this, [this](bool on) {
        const QString key = QString::fromLatin1(kLeftOnKey);
        if (on)
            _prefs.setBool(key, true);
        else if (_prefs.getBool(key))
            _prefs.remove(key);
    });
    connect(&_service, &DoNotDisturb::ready, this, [this] {
        if (_ready)
            return;
        _ready = true;
        // A run that was killed left the desktop's setting off: given back before anything.
        if (leftOn())
            _service.restoreLeftOver();
        emit availabilityChanged();
        follow();
    });
    connect(&_timer, &TimerProvider::changed, this, &FocusQuiet::follow);
    connect(&_options, &DesktopOptions::changed, this, [this] {
        if (_options.silenceWhileFocusing())
            lookForWay();
        follow();
    });
}

bool FocusQuiet::leftOn() const {
    return _prefs.getBool(QString::fromLatin1(kLeftOnKey)).value_or(false);
}

FocusQuiet::~FocusQuiet() {
    if (_silenced)
        _service.restoreNow();
}

void FocusQuiet::start() {
    if (std::exchange(_started, true))
        return;
    if (_options.silenceWhileFocusing() || leftOn())
        lookForWay();
}

void FocusQuiet::lookForWay() {
    if (!_started || std::exchange(_asked, true))
        return;
    _service.start();
}

void FocusQuiet::follow() {
    const bool want =
        _ready && _options.silenceWhileFocusing() && _timer.isRunning() && !_timer.isBreak();
    if (want == _silenced)
        return;
    _silenced = want;
    if (want)
        _service.silence();
    else
        _service.restore();
}

} // namespace qb
