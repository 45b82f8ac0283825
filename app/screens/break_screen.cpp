#include "break_screen.h"

#include "providers/appearance_controller.h"
#include "providers/timer_provider.h"
#include "widgets/kit/controls.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_ring.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace qb {

namespace {
constexpr int kNextPx = 20;
constexpr int kHintPx = 14;
constexpr int kGap = 24;
constexpr int kButtonWidth = 220;
} // namespace

BreakScreen::BreakScreen(AppearanceController& appearance, TimerProvider& timer, BreakHold hold,
                         int nextFocusMinutes, QWidget* parent)
    : QWidget(parent), _appearance(appearance), _timer(timer), _hold(hold),
      _nextFocusMinutes(nextFocusMinutes), _ring(new QuiboRing(this)), _face(new QuiboFace(this)),
      _next(makeText(QString(), kNextPx, Qt::white, QFont::Medium)),
      _hint(makeText(QString(), kHintPx, Qt::white)),
      _skip(new FilledButton(QString(), appearance.colors(), this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    _ring->setMaskedToOutline(true);
    _face->setBreak(true);
    _face->setRunning(true);
    // The mascot only shows the time here: a tap on it starts or stops nothing.
    _face->setAttribute(Qt::WA_TransparentForMouseEvents);
    _next->setParent(this);
    _next->setAlignment(Qt::AlignCenter);
    _hint->setParent(this);
    _hint->setAlignment(Qt::AlignCenter);
    _skip->setFocusPolicy(Qt::NoFocus);
    connect(_skip, &FilledButton::clicked, this, &BreakScreen::skipRequested);

    // Firm: the way out by a click comes after a while; the held Escape is there at once.
    _skip->setVisible(_hold != BreakHold::Firm);
    _hint->setVisible(_hold == BreakHold::Firm);
    _skipDelay.setSingleShot(true);
    _skipDelay.setInterval(kSkipDelayMs);
    connect(&_skipDelay, &QTimer::timeout, this, [this] {
        _skip->show();
        resizeEvent(nullptr);
    });
    _escapeHold.setSingleShot(true);
    _escapeHold.setInterval(kEscapeHoldMs);
    connect(&_escapeHold, &QTimer::timeout, this, &BreakScreen::dismissed);
    _escapeLetGo.setSingleShot(true);
    _escapeLetGo.setInterval(letGoMs(kEscapeHoldMs));
    connect(&_escapeLetGo, &QTimer::timeout, &_escapeHold, &QTimer::stop);

    connect(&_appearance, &AppearanceController::colorsChanged, this, &BreakScreen::followColors);
    connect(&_appearance, &AppearanceController::languageChanged, this,
            &BreakScreen::followLanguage);
    connect(&_timer, &TimerProvider::changed, this, &BreakScreen::followTimer);
    followColors();
    followLanguage();
    followTimer();
}

void BreakScreen::setDelays(int skipDelayMs, int escapeHoldMs) {
    _skipDelay.setInterval(skipDelayMs);
    _escapeHold.setInterval(escapeHoldMs);
    _escapeLetGo.setInterval(letGoMs(escapeHoldMs));
}

int BreakScreen::letGoMs(int escapeHoldMs) {
    return std::min(kEscapeLetGoMs, escapeHoldMs / 4);
}

void BreakScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_hold == BreakHold::Firm && !_skip->isVisible() && !_skipDelay.isActive())
        _skipDelay.start();
    setFocus();
}

void BreakScreen::followColors() {
    const AppColors& c = _appearance.colors();
    const QColor accent = rgba(c.accent);
    _ring->setColor(accent);
    _face->setColor(accent);
    _face->setTextColor(rgba(c.eyeTextColor()));
    for (QLabel* label : {_next, _hint}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, rgba(label == _next ? c.text : c.textDim));
        label->setPalette(p);
    }
    _skip->setColors(c);
    update();
}

void BreakScreen::followLanguage() {
    const S& s = _appearance.strings();
    setLayoutDirection(_appearance.layoutDirection());
    _skip->setText(s.traySkipBreak());
    _skip->setAccessibleName(s.traySkipBreak());
    _hint->setText(s.breakScreenHoldEscape());
    followTimer();
}

void BreakScreen::followTimer() {
    _ring->setProgress(_timer.progress());
    _face->setMinutes(_timer.formattedMinutes());
    _face->setSeconds(_timer.formattedSeconds());
    // What comes after the break: the next focus session's length.
    const QString next = _appearance.strings().noticeNextFocus(_nextFocusMinutes);
    if (_next->text() != next)
        _next->setText(next);
    setAccessibleName(_appearance.strings().breakTime() + QStringLiteral(", ") +
                      _timer.formattedMinutes() + QLatin1Char(':') + _timer.formattedSeconds());
}

void BreakScreen::keyPressEvent(QKeyEvent* event) {
    // The keyboard's way to the button: the focus stays on the screen, where Escape is heard.
    const int k = event->key();
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && !_skip->isHidden()) {
        if (!event->isAutoRepeat())
            _skip->click();
        return;
    }
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->isAutoRepeat())
        return;
    // A press right after a release is the held key repeating, seen as a new press when the
    // toolkit read the release before the repeat had arrived (a busy machine): the hold goes on.
    if (_escapeLetGo.isActive()) {
        _escapeLetGo.stop();
        return;
    }
    if (_hold == BreakHold::Firm)
        _escapeHold.start();
    else
        emit dismissed();
}

void BreakScreen::keyReleaseEvent(QKeyEvent* event) {
    // Let go before the hold is over: the screen stays, unless the key comes back at once.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && _escapeHold.isActive())
        _escapeLetGo.start();
    QWidget::keyReleaseEvent(event);
}

void BreakScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), rgba(_appearance.colors().background));
}

void BreakScreen::resizeEvent(QResizeEvent*) {
    // The mascot takes up to 40 % of the shorter side; the lines and the button go below it.
    const int side = std::clamp(std::min(width(), height()) * 2 / 5, 120, 420);
    const int nextH = _next->sizeHint().height();
    const int hintH = !_hint->isHidden() ? _hint->sizeHint().height() + kGap / 2 : 0;
    const int buttonH = !_skip->isHidden() ? _skip->sizeHint().height() + kGap : 0;
    const int total = side + kGap + nextH + hintH + buttonH;
    int y = (height() - total) / 2;
    const int x = (width() - side) / 2;
    _ring->setSize(side);
    _face->setSize(side);
    _ring->setGeometry(x, y, side, side);
    _face->setGeometry(x, y, side, side);
    y += side + kGap;
    _next->setGeometry(0, y, width(), nextH);
    y += nextH;
    if (!_hint->isHidden()) {
        y += kGap / 2;
        _hint->setGeometry(0, y, width(), _hint->sizeHint().height());
        y += _hint->sizeHint().height();
    }
    if (!_skip->isHidden()) {
        y += kGap;
        const int w = std::max(kButtonWidth, _skip->sizeHint().width());
        _skip->setGeometry((width() - w) / 2, y, w, _skip->sizeHint().height());
    }
}

// --- one on every screen

BreakCover::BreakCover(AppearanceController& appearance, TimerProvider& timer,
                       std::function<BreakHold()> hold, std::function<int()> nextFocusMinutes,
                       std::function<void()> skip, QObject* parent)
    : QObject(parent), _appearance(appearance), _timer(timer), _holdOf(std::move(hold)),
      _nextFocus(std::move(nextFocusMinutes)), _skip(std::move(skip)) {
    connect(&_timer, &TimerProvider::changed, this, &BreakCover::follow);
    // A screen that comes or goes: the old windows go, the new set is covered.
    const auto recover = [this] {
        if (_screens.isEmpty())
            return;
        uncover();
        cover();
    };
    connect(qApp, &QGuiApplication::screenAdded, this, recover);
    connect(qApp, &QGuiApplication::screenRemoved, this, recover);
    follow();
}

BreakCover::~BreakCover() {
    uncover();
}

void BreakCover::setDelays(int skipDelayMs, int escapeHoldMs) {
    _skipDelayMs = skipDelayMs;
    _escapeHoldMs = escapeHoldMs;
}

void BreakCover::follow() {
    const bool inBreak = _timer.isBreak() && _timer.isRunning();
    if (inBreak == _inBreak)
        return;
    _inBreak = inBreak;
    if (!inBreak) {
        uncover();
        return;
    }
    // A new break: its hold is the user's choice now.
    _dismissed = false;
    _hold = _holdOf ? _holdOf() : BreakHold::Off;
    if (_hold != BreakHold::Off)
        cover();
}

void BreakCover::cover() {
    if (!_inBreak || _dismissed || _hold == BreakHold::Off)
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* view = new BreakScreen(_appearance, _timer, _hold, _nextFocus ? _nextFocus() : 25);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        view->setDelays(_skipDelayMs, _escapeHoldMs);
        // One full-screen surface per output, on X11 and Wayland alike.
        view->setScreen(screen);
        view->setGeometry(screen->geometry());
        connect(view, &BreakScreen::dismissed, this, [this] {
            _dismissed = true;
            uncover();
        });
        connect(view, &BreakScreen::skipRequested, this, [this] {
            if (_skip)
                _skip();
        });
        view->showFullScreen();
        _screens.append(view);
    }
    emit coveredChanged(true);
}

void BreakCover::uncover() {
    if (_screens.isEmpty())
        return;
    const QList<QPointer<BreakScreen>> screens = std::exchange(_screens, {});
    for (const QPointer<BreakScreen>& view : screens)
        if (view)
            view->close();
    emit coveredChanged(false);
}

} // namespace qb
