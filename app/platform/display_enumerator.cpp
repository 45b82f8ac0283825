/*
 * Turns Qt's live screen list into plain Display values and funnels the screen events it connects
 * to into one displaysChanged signal without data. Nothing is cached, so a listener calls
 * displays() again to get the current state.
 */
#include "display_enumerator.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

namespace qb {

QRect Display::bounds() const {
    const QPointF corner = visiblePosition.value_or(QPointF(0, 0));
    return QRect(qRound(corner.x()), qRound(corner.y()), int(size.width()), int(size.height()));
}

QtDisplayEnumerator::QtDisplayEnumerator(QObject* parent) : DisplayEnumerator(parent) {
    // Without a GUI application there are no screens to follow, so nothing is connected.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // Without watch() here, geometry changes of a display attached later would go unnoticed.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit displaysChanged();
    });
    // No disconnecting is needed: Qt drops a screen's connections when the QScreen is destroyed.
    connect(app, &QGuiApplication::screenRemoved, this, &DisplayEnumerator::displaysChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &DisplayEnumerator::displaysChanged);
}

void QtDisplayEnumerator::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &DisplayEnumerator::displaysChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &DisplayEnumerator::displaysChanged);
}

QList<Display> QtDisplayEnumerator::displays() const {
    QList<QScreen*> screens = QGuiApplication::screens();
    // Qt lists the primary first already; make sure of it without disturbing the others' order.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        const qsizetype at = screens.indexOf(primary);
        if (at > 0)
            screens.move(at, 0);
    }
    QList<Display> out;
    QSet<QString> seen;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens[i];
        // Names identify a display across calls; an unnamed or repeated one gets its position.
        QString id = screen->name();
        // The position counts after the primary's move: two screens both named "A" become "A" and
        // "display-1".
        if (id.isEmpty() || seen.contains(id))
            id = QStringLiteral("display-%1").arg(i);
        seen.insert(id);
        // The size is the full screen's, while the corner leaves out task bars.
        out.append(Display{id, QSizeF(screen->geometry().size()),
                           QPointF(screen->availableGeometry().topLeft())});
    }
    return out;
}

} // namespace qb
