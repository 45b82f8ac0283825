#pragma once

#include "l10n/app_localizations.h"
#include "providers/settings_provider.h"
#include "theme/app_theme.h"

#include <QObject>
#include <QString>
#include <QVariantAnimation>

namespace qb {

// What the whole program is drawn with right now, the one channel through which views get their
// colours and texts: follows the settings store, recolours with a short transition when the
// current category's theme changes, and tracks the language in effect, its catalog and its
// layout direction. Views hold a reference to it and subscribe to its two signals.
class AppearanceController final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 200;

    // The language follows the settings' effective locale: the chosen one, else the system's.
    explicit AppearanceController(SettingsProvider& settings, QObject* parent = nullptr);

    // The palette to draw with now; between two themes while a transition runs.
    const AppColors& colors() const { return _colors; }
    // The theme being shown, or being moved to while a transition runs.
    AppThemeType theme() const { return _theme; }
    // Theme data for the colours of this moment (Qt palette, button look, text styles).
    AppThemeData themeData() const { return AppTheme::themeFromColors(_colors); }
    bool isTransitioning() const;

    QString languageCode() const { return _language; }
    Qt::LayoutDirection layoutDirection() const;
    // The catalog of the language in effect. Catalogs live for the whole run, so a view may
    // keep the reference; after languageChanged it asks again for the new one.
    const S& strings() const { return catalogFor(_language); }

signals:
    // Emitted on every step of a transition and when it ends; views repaint.
    void colorsChanged();
    // The language in effect changed, and with it the catalog and the direction.
    void languageChanged();

private:
    void onSettingsChanged();

    SettingsProvider& _settings;
    QVariantAnimation _transition;
    AppThemeType _theme;
    AppColors _colors;
    AppColors _from;
    AppColors _to;
    bool _settingsWereLoaded;
    QString _language;
};

} // namespace qb
