#include "app_root.h"

#include "l10n/language_fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace qb {

namespace {
// The whole program follows the appearance: palette, text direction and the script's font.
void applyAppearance(AppearanceController& appearance, const QFont& baseFont) {
    QApplication::setPalette(appearance.themeData().palette);
    QApplication::setLayoutDirection(appearance.layoutDirection());
    QApplication::setFont(fontForLanguage(baseFont, appearance.languageCode()));
}
} // namespace

AppRoot::AppRoot(QuiboraApp& app, QWidget* parent) : QWidget(parent), _app(app) {
    const QFont baseFont = QApplication::font();
    AppearanceController& appearance = _app.appearance();
    applyAppearance(appearance, baseFont);
    connect(&appearance, &AppearanceController::colorsChanged, this,
            [&appearance] { QApplication::setPalette(appearance.themeData().palette); });
    connect(&appearance, &AppearanceController::languageChanged, this,
            [&appearance, baseFont] { applyAppearance(appearance, baseFont); });
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&_app.timer(), &TimerProvider::changed, this, qOverload<>(&QWidget::update));
    connect(&_app.appearance(), &AppearanceController::colorsChanged, this,
            qOverload<>(&QWidget::update));
}

void AppRoot::afterFirstFrame() {
    if (_firstFrameDone)
        return;
    _firstFrameDone = true;
    setFocus();
}

void AppRoot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppColors& colors = _app.appearance().colors();
    p.fillRect(rect(), QColor::fromRgba(colors.background));
    const TimerProvider& t = _app.timer();
    QFont f = font();
    f.setPixelSize(qMax(24, height() / 6));
    p.setFont(f);
    p.setPen(QColor::fromRgba(colors.accent));
    p.drawText(rect(), Qt::AlignCenter,
               t.formattedMinutes() + QLatin1Char(':') + t.formattedSeconds());
}

void AppRoot::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Space)
        _app.timer().toggleTimer();
    else if (event->key() == Qt::Key_R && (!_app.timer().isRunning() || _app.timer().isBreak()))
        _app.timer().resetTimer(_app.settings().focusDuration());
    else
        QWidget::keyPressEvent(event);
}

} // namespace qb
