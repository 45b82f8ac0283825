#pragma once

#include "providers/appearance_controller.h"
#include "providers/desktop_options.h"
#include "providers/remote_control.h"
#include "providers/timer_provider.h"

#include <functional>
#include <memory>
#include <tuple>

#include <QImage>
#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace qb {

// The status icon beside the clock: the mascot's head filling with the session's progress, the
// time left in its tooltip, and a menu to steer the timer without the window. A click shows or
// hides the window. Built only where the desktop has a tray (StatusNotifierItem or the X tray).
class TrayIndicator final : public QObject {
    Q_OBJECT
public:
    struct WindowActions {
        std::function<void()> toggle; // a click on the icon
        std::function<void()> show;   // "Show Quibora"
        std::function<void()> quit;   // "Quit": ends the program, whatever the close rule
    };

    // All must outlive this object.
    TrayIndicator(AppearanceController& appearance, TimerProvider& timer, DesktopOptions& options,
                  RemoteControl& control, WindowActions window, QObject* parent = nullptr);
    ~TrayIndicator() override;

    // Whether this desktop shows tray icons.
    static bool available();
    // The head outline at `side` pixels: the faint track all round, the progress in `accent`
    // from the top centre down both sides.
    static QImage headIcon(double progress, QColor accent, int side);
    // The steps in which the icon's fill moves: a finer step would change no pixel at tray size.
    static constexpr int kIconSteps = 48;

    QSystemTrayIcon* icon() const { return _icon.get(); }
    QMenu* menu() const { return _menu.get(); }
    QString toolTip() const;

private:
    void refresh();
    void retranslate();

    AppearanceController& _appearance;
    TimerProvider& _timer;
    DesktopOptions& _options;
    RemoteControl& _control;
    WindowActions _window;
    std::unique_ptr<QMenu> _menu;
    std::unique_ptr<QSystemTrayIcon> _icon;
    QAction* _toggle = nullptr;
    QAction* _resetOrSkip = nullptr;
    QAction* _moreTime = nullptr;
    QAction* _keepRunning = nullptr;
    QAction* _notify = nullptr;
    QAction* _show = nullptr;
    QAction* _quit = nullptr;
    int _shownStep = -1;
    QRgb _shownAccent = 0;
    QString _shownTip;
    std::tuple<int, bool, bool> _shownGlance{-1, false, false};
};

} // namespace qb
