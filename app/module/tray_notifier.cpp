#include "module/tray_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace qb {

TrayNotifier::TrayNotifier(QObject* parent) : Notifier(parent) {
    _hideOwn.setSingleShot(true);
    connect(&_hideOwn, &QTimer::timeout, this, [this] {
        if (_own)
            _own->hide();
    });
}

TrayNotifier::~TrayNotifier() = default;

void TrayNotifier::show(const Notice& notice) {
    QSystemTrayIcon* icon = trayIcon ? trayIcon() : nullptr;
    if (icon && icon->isVisible()) {
        _hideOwn.stop();
        if (_own)
            _own->hide();
    } else {
        if (!_own) {
            _own = new QSystemTrayIcon(QApplication::windowIcon(), this);
            _own->setToolTip(QStringLiteral("Quibora"));
        }
        _own->setIcon(QApplication::windowIcon());
        _own->show();
        _hideOwn.start(kShownMs);
        icon = _own;
    }
    // Only the latest balloon's click is its action: a new notice replaces the one before.
    disconnect(_clicked);
    _clicked = connect(icon, &QSystemTrayIcon::messageClicked, this, [this] {
        disconnect(_clicked);
        _hideOwn.stop();
        if (_own)
            _own->hide();
        emit actionInvoked();
    });
    _lastIcon = icon;
    icon->showMessage(notice.title, notice.body, QApplication::windowIcon(), kShownMs);
}

} // namespace qb
