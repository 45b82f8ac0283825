#include "appearance_controller.h"

namespace qb {

AppearanceController::AppearanceController(SettingsProvider& settings, QObject* parent)
    : QObject(parent), _settings(settings), _theme(settings.currentTheme()),
      _colors(AppTheme::colorsFor(_theme)), _from(_colors), _to(_colors),
      _settingsWereLoaded(settings.isLoaded()), _language(settings.effectiveLocale()) {
    _transition.setDuration(kTransitionMs);
    _transition.setStartValue(0.0);
    _transition.setEndValue(1.0);
    connect(&_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const AppColors next = lerpColors(_from, _to, v.toDouble());
        if (next == _colors)
            return;
        _colors = next;
        emit colorsChanged();
    });
    connect(&_transition, &QVariantAnimation::finished, this, [this] {
        if (_colors == _to)
            return;
        _colors = _to;
        emit colorsChanged();
    });
    connect(&_settings, &SettingsProvider::changed, this, &AppearanceController::onSettingsChanged);
}

bool AppearanceController::isTransitioning() const {
    return _transition.state() == QAbstractAnimation::Running;
}

Qt::LayoutDirection AppearanceController::layoutDirection() const {
    return _language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

void AppearanceController::onSettingsChanged() {
    const bool justLoaded = !_settingsWereLoaded && _settings.isLoaded();
    _settingsWereLoaded = _settings.isLoaded();

    const AppThemeType theme = _settings.currentTheme();
    if (theme != _theme) {
        _theme = theme;
        _transition.stop();
        _to = AppTheme::colorsFor(theme);
        if (justLoaded) {
            // The stored theme replaces the start-up default before the user has seen much of
            // it: no fade from a theme that was never chosen.
            _from = _to;
            _colors = _to;
            emit colorsChanged();
        } else {
            // From wherever the colours are now, so a change during a transition does not jump.
            _from = _colors;
            _transition.start();
        }
    }

    const QString language = _settings.effectiveLocale();
    if (language != _language) {
        _language = language;
        emit languageChanged();
    }
}

} // namespace qb
