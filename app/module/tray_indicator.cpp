#include "tray_indicator.h"

#include "widgets/quibo_ring.h"

#include <cmath>
#include <tuple>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace qb {

TrayIndicator::TrayIndicator(AppearanceController& appearance, TimerProvider& timer,
                             DesktopOptions& options, RemoteControl& control, WindowActions window,
                             QObject* parent)
    : QObject(parent), _appearance(appearance), _timer(timer), _options(options), _control(control),
      _window(std::move(window)), _menu(std::make_unique<QMenu>()),
      _icon(std::make_unique<QSystemTrayIcon>()) {
    _toggle = _menu->addAction(QString(), this, [this] { _control.run(RemoteCommand::toggle); });
    _resetOrSkip = _menu->addAction(QString(), this, [this] {
        _control.run(_timer.isBreak() ? RemoteCommand::skip : RemoteCommand::reset);
    });
    _moreTime = _menu->addAction(QString(), this,
                                 [this] { _control.extend(TimerProvider::kMoreTimeMinutes); });
    _menu->addSeparator();
    _keepRunning = _menu->addAction(QString());
    _keepRunning->setCheckable(true);
    connect(_keepRunning, &QAction::toggled, this,
            [this](bool on) { _options.setKeepRunningInTray(on); });
    _notify = _menu->addAction(QString());
    _notify->setCheckable(true);
    connect(_notify, &QAction::toggled, this, [this](bool on) { _options.setNotifications(on); });
    _menu->addSeparator();
    _show = _menu->addAction(QString(), this, [this] {
        if (_window.show)
            _window.show();
    });
    _quit = _menu->addAction(QString(), this, [this] {
        if (_window.quit)
            _window.quit();
    });
    _icon->setContextMenu(_menu.get());
    connect(_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && _window.toggle)
                    _window.toggle();
            });
    // The timer may notify several times a second while running; the menu, icon and tooltip
    // change at most once a second.
    connect(&_timer, &TimerProvider::changed, this, [this] {
        const std::tuple<int, bool, bool> glance{_timer.remainingSeconds(), _timer.isRunning(),
                                                 _timer.isBreak()};
        if (glance == _shownGlance)
            return;
        _shownGlance = glance;
        refresh();
    });
    connect(&_appearance, &AppearanceController::colorsChanged, this, &TrayIndicator::refresh);
    connect(&_appearance, &AppearanceController::languageChanged, this,
            &TrayIndicator::retranslate);
    connect(&_options, &DesktopOptions::changed, this, &TrayIndicator::retranslate);
    retranslate();
    _icon->show();
}

TrayIndicator::~TrayIndicator() {
    _icon->hide();
}

bool TrayIndicator::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QImage TrayIndicator::headIcon(double progress, QColor accent, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Thicker than the window's ring, in proportion: a tray icon is a few dozen pixels wide.
    const double width = side / 9.0;
    const double outline = side - width;
    const QPointF centre(side / 2.0, side / 2.0);
    const QPainterPath head = QuiboRingPainter::createQuiboHeadPath(centre, outline);
    QColor track = accent;
    track.setAlphaF(0.3);
    p.setPen(QPen(track, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(head);
    p.setPen(QPen(accent, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPainterPath& arm :
         QuiboRingPainter(progress, accent, outline).generateProgressPaths(centre, outline))
        p.drawPath(arm);
    return image;
}

QString TrayIndicator::toolTip() const {
    const S& s = _appearance.strings();
    const QString word = !_timer.isRunning() ? s.trayPaused()
                         : _timer.isBreak()  ? s.trayBreak()
                                             : s.trayFocus();
    return QStringLiteral("Quibora\n%1 · %2:%3")
        .arg(word, _timer.formattedMinutes(), _timer.formattedSeconds());
}

void TrayIndicator::refresh() {
    const S& s = _appearance.strings();
    _toggle->setText(_timer.isRunning() ? s.trayPause() : s.trayStart());
    _resetOrSkip->setText(_timer.isBreak() ? s.traySkipBreak() : s.trayReset());
    _moreTime->setText(s.moreMinutes(TimerProvider::kMoreTimeMinutes));
    // Offered only while there is a running or just-ended session to give the minutes to.
    _moreTime->setEnabled(_timer.canExtend());
    // The icon is sent to the desktop whole: only when its fill moved by a step.
    const int step = int(std::lround(_timer.progress() * kIconSteps));
    const QRgb accent = _appearance.colors().accent;
    if (step != _shownStep || accent != _shownAccent) {
        _shownStep = step;
        _shownAccent = accent;
        QIcon icon;
        for (const int side : {22, 32, 48, 64})
            icon.addPixmap(QPixmap::fromImage(
                headIcon(double(step) / kIconSteps, QColor::fromRgb(accent), side)));
        _icon->setIcon(icon);
    }
    const QString tip = toolTip();
    if (tip != _shownTip) {
        _shownTip = tip;
        _icon->setToolTip(tip);
    }
}

void TrayIndicator::retranslate() {
    const S& s = _appearance.strings();
    _keepRunning->setText(s.trayKeepRunning());
    _notify->setText(s.trayNotify());
    _show->setText(s.trayShow());
    _quit->setText(s.trayQuit());
    {
        const QSignalBlocker a(_keepRunning);
        const QSignalBlocker b(_notify);
        _keepRunning->setChecked(_options.keepRunningInTray());
        _notify->setChecked(_options.notifications());
    }
    _shownTip.clear();
    refresh();
}

} // namespace qb
