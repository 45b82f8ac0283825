#include "app_root.h"

#include <QKeyEvent>
#include <QPainter>

namespace qb {

AppRoot::AppRoot(QuiboraApp& app, QWidget* parent) : QWidget(parent), _app(app) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&_app.timer(), &TimerProvider::changed, this, qOverload<>(&QWidget::update));
}

void AppRoot::afterFirstFrame() {
    if (_firstFrameDone)
        return;
    _firstFrameDone = true;
    setFocus();
}

void AppRoot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF000000));
    const TimerProvider& t = _app.timer();
    QFont f = font();
    f.setPixelSize(qMax(24, height() / 6));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter,
               t.formattedMinutes() + QLatin1Char(':') + t.formattedSeconds());
}

void AppRoot::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Space)
        _app.timer().toggleTimer();
    else if (event->key() == Qt::Key_R && (!_app.timer().isRunning() || _app.timer().isBreak()))
        _app.timer().resetTimer(25);
    else
        QWidget::keyPressEvent(event);
}

} // namespace qb
