#pragma once

#include "main/quibora_app.h"
#include "platform/display_enumerator.h"
#include "platform/window_manager.h"

#include <QWidget>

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

    // The work that runs once after the first frame: the sound library's preparation, then the
    // timer screen's own start-up work.
    void afterFirstFrame();

    TimerScreen* screen() const { return _screen; }

private:
    QuiboraApp& _app;
    TimerScreen* _screen;
    bool _firstFrameDone = false;
};

} // namespace qb
