#pragma once

#include "platform/display_enumerator.h"
#include "platform/window_manager.h"
#include "platform/window_sight.h"
#include "root/quibora_app.h"
#include "screens/break_screen.h"

#include <QFont>
#include <QWidget>

#include <memory>

namespace qb {

class TimerScreen;

// The root view: applies the appearance (palette, text direction, the script's font) to the
// whole program and shows the timer screen.
class AppRoot final : public QWidget {
    Q_OBJECT
public:
    // The window manager and the display enumerator must outlive the view.
    AppRoot(QuiboraApp& app, WindowManager& windowManager, DisplayEnumerator& displays,
            QWidget* parent = nullptr);
    ~AppRoot() override;

    // The work that runs once after the first frame: the sound library's preparation, then the
    // timer screen's own start-up work; then watching whether the window can be seen and what
    // the desktop says about motion.
    void afterFirstFrame();

    TimerScreen* screen() const { return _screen; }
    // Whether the mascot can be seen (none before the first frame).
    const WindowSight* sight() const { return _sight.get(); }

private:
    // The mascot animates and paints only where it can be seen.
    void showSeen(bool seen);
    void applyMotion();

    QuiboraApp& _app;
    // The application font before the language's font replaced it; put back on destruction,
    // so that a later view (a gallery's next picture) does not start from this language.
    QFont _baseFont;
    TimerScreen* _screen;
    std::unique_ptr<WindowSight> _sight;
    // The break screen on every screen during a break (when "breakScreen" asks for it).
    std::unique_ptr<BreakCover> _breakCover;
    bool _firstFrameDone = false;
};

} // namespace qb
