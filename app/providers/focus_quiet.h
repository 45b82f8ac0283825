#pragma once

#include "platform/do_not_disturb.h"
#include "providers/desktop_options.h"
#include "providers/preference_store.h"
#include "providers/timer_provider.h"

#include <QObject>

namespace qb {

// Silences the desktop's notifications while a focus session runs, when the user asked for it
// ("silenceWhileFocusing"): on when focus starts running, given back when it pauses, ends or is
// reset, when the option is turned off and when the program ends. A change of the desktop's own
// setting is remembered ("quietLeftOn") until it is given back, so a start after a crash gives
// it back too, and only then.
class FocusQuiet final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLeftOnKey = "quietLeftOn";

    // All must outlive this object.
    FocusQuiet(TimerProvider& timer, DesktopOptions& options, PreferenceStore& prefs,
               DoNotDisturb& service, QObject* parent = nullptr);
    // Gives the desktop back what it had before the program returns.
    ~FocusQuiet() override;

    // From the first frame on, the service may be asked for its way: at once when the option is
    // on or a killed run left the desktop silenced, else when lookForWay asks (no bus before).
    void start();
    // Finds out whether this desktop can be silenced (the settings row wants to know).
    void lookForWay();
    // Whether the desktop can be silenced here; the settings row shows only then.
    bool available() const { return _ready && _service.available(); }
    bool silenced() const { return _silenced; }

signals:
    void availabilityChanged();

private:
    void follow();
    bool leftOn() const;

    TimerProvider& _timer;
    DesktopOptions& _options;
    PreferenceStore& _prefs;
    DoNotDisturb& _service;
    bool _started = false;
    bool _asked = false;
    bool _ready = false;
    bool _silenced = false;
};

} // namespace qb
