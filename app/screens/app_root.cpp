#include "app_root.h"

#include "l10n/language_fonts.h"
#include "screens/timer_screen.h"
#include "widgets/kit/icon_font.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_ring.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

namespace qb {

namespace {
// The whole program follows the appearance: palette, text direction and the script's font.
// The toolkit's theme for the colours in effect (mid-transition too).
void applyTheme(AppearanceController& appearance) {
    QApplication::setPalette(AppTheme::themeFromColors(appearance.colors()).palette);
}

void applyAppearance(AppearanceController& appearance, const QFont& baseFont) {
    applyTheme(appearance);
    QApplication::setLayoutDirection(appearance.layoutDirection());
    QApplication::setFont(fontForLanguage(baseFont, appearance.languageCode()));
}
} // namespace

AppRoot::AppRoot(QuiboraApp& app, WindowManager& windowManager, DisplayEnumerator& displays,
                 QWidget* parent)
    : QWidget(parent), _app(app) {
    // The shipped icon font, so that every symbol looks the same on every system.
    const AppEnvironment& env = _app.environment();
    if (!IconFont::load(env.assetsDir) && env.logger)
        env.logger->line(QStringLiteral("Error loading the icon font: ") +
                         QDir(env.assetsDir).filePath(QLatin1String(IconFont::kRelativePath)));
    StartupTrace& trace = _app.startupTrace();
    trace.mark("icon font loaded");
    _baseFont = QApplication::font();
    AppearanceController& appearance = _app.appearance();
    trace.mark("stores loaded (appearance)");
    applyAppearance(appearance, _baseFont);
    trace.mark("appearance applied (palette, fonts)");
    // Connected before the screen exists, so the screen sees the new font and direction.
    connect(&appearance, &AppearanceController::colorsChanged, this,
            [&appearance] { applyTheme(appearance); });
    connect(&appearance, &AppearanceController::languageChanged, this,
            [this, &appearance] { applyAppearance(appearance, _baseFont); });
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _screen =
        new TimerScreen(TimerScreen::Stores::of(_app), _app.logo(), windowManager, displays, this);
    if (_app.environment().systemLanguages)
        _screen->setSystemLanguages(_app.environment().systemLanguages);
    _screen->setFocusQuiet(_app.focusQuiet(), _app.desktopOptions());
    _screen->setAwayWatcher(_app.awayWatcher());
    layout->addWidget(_screen);
    trace.mark("timer screen built");
    setFocusProxy(_screen);
    connect(&_app.motion(), &MotionProvider::changed, this, &AppRoot::applyMotion);
    applyMotion();
}

AppRoot::~AppRoot() {
    _breakCover.reset();
    if (_firstFrameDone)
        _app.sessionNotices().userIsLooking = nullptr;
    QApplication::setFont(_baseFont);
}

void AppRoot::afterFirstFrame() {
    if (_firstFrameDone)
        return;
    _firstFrameDone = true;
    _app.afterFirstFrame();
    _app.audio().init();
    _screen->afterFirstFrame();
    _app.desktopMotion().start();
    _app.screenLock().start();
    _app.sleepMonitor().start();
    _app.remoteControl();
    _app.focusQuiet().start();
    _app.awayWatcher().start();
    _breakCover = std::make_unique<BreakCover>(
        _app.appearance(), _app.timer(), [this] { return _app.desktopOptions().breakScreen(); },
        [this] { return _app.settings().focusDuration(); },
        [this] { _app.remoteControl().run(RemoteCommand::skip); });
    // A notification is for a user who is not looking at the window.
    _app.sessionNotices().userIsLooking = [this] {
        const QWidget* w = window();
        return w->isVisible() && !w->isMinimized() && w->isActiveWindow() &&
               (!_sight || _sight->isSeen());
    };
    if (QWindow* native = window()->windowHandle()) {
        _sight = std::make_unique<WindowSight>(*native, _app.screenLock());
        connect(_sight.get(), &WindowSight::seenChanged, this, &AppRoot::showSeen);
        showSeen(_sight->isSeen());
    }
}

void AppRoot::showSeen(bool seen) {
    _screen->setSeen(seen);
}

void AppRoot::applyMotion() {
    _screen->face()->setReduceMotion(_app.motion().reduceMotion());
}

} // namespace qb
