#include "app_root.h"

#include "l10n/language_fonts.h"
#include "screens/timer_screen.h"
#include "widgets/kit/icon_font.h"

#include <QApplication>
#include <QVBoxLayout>

namespace qb {

namespace {
// The whole program follows the appearance: palette, text direction and the script's font.
void applyAppearance(AppearanceController& appearance, const QFont& baseFont) {
    QApplication::setPalette(AppTheme::paletteFor(appearance.colors()));
    QApplication::setLayoutDirection(appearance.layoutDirection());
    QApplication::setFont(fontForLanguage(baseFont, appearance.languageCode()));
}
} // namespace

AppRoot::AppRoot(QuiboraApp& app, WindowManager& windowManager, DisplayEnumerator& displays,
                 QWidget* parent)
    : QWidget(parent), _app(app) {
    // The shipped icon font, so that every symbol looks the same on every system.
    IconFont::load(_app.environment().assetsDir);
    const QFont baseFont = QApplication::font();
    AppearanceController& appearance = _app.appearance();
    applyAppearance(appearance, baseFont);
    // Connected before the screen exists, so the screen sees the new font and direction.
    connect(&appearance, &AppearanceController::colorsChanged, this,
            [&appearance] { QApplication::setPalette(AppTheme::paletteFor(appearance.colors())); });
    connect(&appearance, &AppearanceController::languageChanged, this,
            [&appearance, baseFont] { applyAppearance(appearance, baseFont); });
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _screen = new TimerScreen(appearance, _app.timer(), _app.settings(), _app.history(),
                              _app.achievements(), _app.audio(), _app.sessionRecorder(),
                              windowManager, displays, this);
    if (_app.environment().systemLanguages)
        _screen->setSystemLanguages(_app.environment().systemLanguages);
    layout->addWidget(_screen);
    setFocusProxy(_screen);
}

void AppRoot::afterFirstFrame() {
    if (_firstFrameDone)
        return;
    _firstFrameDone = true;
    _app.audio().init();
    _screen->afterFirstFrame();
}

} // namespace qb
