#pragma once

#include "providers/desktop_options.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QScreen;

namespace qb {

class AppearanceController;
class FilledButton;
class QuiboFace;
class QuiboRing;
class TimerProvider;

// The calm view that covers one screen during a break: the mascot with the time left in its
// eyes, what comes next and, by the rules of its hold, "Skip break". It follows the theme and
// the language; it never does anything to the timer but ask for the skip.
class BreakScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkipDelayMs = 30'000;
    static constexpr int kEscapeHoldMs = 3'000;
    // How soon a released Escape must come back to count as still held.
    static constexpr int kEscapeLetGoMs = 200;

    // `nextFocusMinutes`: the length of the focus session after the break.
    BreakScreen(AppearanceController& appearance, TimerProvider& timer, BreakHold hold,
                int nextFocusMinutes, QWidget* parent = nullptr);

    // Shorter waits, for tests.
    void setDelays(int skipDelayMs, int escapeHoldMs);

    FilledButton* skipButton() const { return _skip; }
    QLabel* nextLine() const { return _next; }
    QLabel* hint() const { return _hint; }
    BreakHold hold() const { return _hold; }

signals:
    // The user closed the screen (Escape, held Escape); the break goes on.
    void dismissed();
    // The user chose "Skip break".
    void skipRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followColors();
    void followLanguage();
    void followTimer();
    static int letGoMs(int escapeHoldMs);

    AppearanceController& _appearance;
    TimerProvider& _timer;
    BreakHold _hold;
    int _nextFocusMinutes;
    QuiboRing* _ring;
    QuiboFace* _face;
    QLabel* _next;
    QLabel* _hint;
    FilledButton* _skip;
    QTimer _skipDelay;
    QTimer _escapeHold;
    QTimer _escapeLetGo;
};

// One break screen on every screen while a break runs, as windows of the program's own (they
// end with it, whatever ends it). Opens when a break starts running with a hold other than Off;
// closes when the break ends, is paused or skipped, when focus starts from anywhere, when the
// user closes one of them, and when a screen comes or goes (then covers the new set).
class BreakCover final : public QObject {
    Q_OBJECT
public:
    // `hold` and `nextFocusMinutes` are asked at each break's start (the user's choice may
    // change meanwhile); `skip` skips the break as the other controls do.
    BreakCover(AppearanceController& appearance, TimerProvider& timer,
               std::function<BreakHold()> hold, std::function<int()> nextFocusMinutes,
               std::function<void()> skip, QObject* parent = nullptr);
    ~BreakCover() override;

    const QList<QPointer<BreakScreen>>& screens() const { return _screens; }
    // Applies to the screens opened from now on.
    void setDelays(int skipDelayMs, int escapeHoldMs);

signals:
    void coveredChanged(bool covered);

private:
    void follow();
    void cover();
    void uncover();

    AppearanceController& _appearance;
    TimerProvider& _timer;
    std::function<BreakHold()> _holdOf;
    std::function<int()> _nextFocus;
    std::function<void()> _skip;
    QList<QPointer<BreakScreen>> _screens;
    bool _inBreak = false;
    bool _dismissed = false;
    BreakHold _hold = BreakHold::Off;
    int _skipDelayMs = BreakScreen::kSkipDelayMs;
    int _escapeHoldMs = BreakScreen::kEscapeHoldMs;
};

} // namespace qb
