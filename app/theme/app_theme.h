#pragma once

#include <array>

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>

class QPainter;

namespace qb {

// The eleven themes, in their fixed order: the position is what a category stores.
enum class AppThemeType {
    midnight,
    ocean,
    forest,
    sunset,
    lavender,
    rose,
    coffee,
    arctic,
    neon,
    cherry,
    blackWhite,
};

inline constexpr int kThemeCount = 11;

inline constexpr std::array<AppThemeType, kThemeCount> kAllThemes = {
    AppThemeType::midnight, AppThemeType::ocean,  AppThemeType::forest,     AppThemeType::sunset,
    AppThemeType::lavender, AppThemeType::rose,   AppThemeType::coffee,     AppThemeType::arctic,
    AppThemeType::neon,     AppThemeType::cherry, AppThemeType::blackWhite,
};

// The palette every view draws with.
struct AppColors {
    QRgb background;
    QRgb surface;
    QRgb card;
    QRgb text;
    QRgb textDim;
    QRgb accent;
    QRgb accentDim;
    QRgb success;
    QRgb warning;
    QRgb danger;

    // Colour for text and icons drawn on the accent: near-black or white, whichever reads better;
    // pure black where neither reaches 4.5:1.
    QRgb eyeTextColor() const;

    bool operator==(const AppColors&) const = default;
};

// sRGB relative luminance of a colour, 0 to 1.
double relativeLuminance(QRgb color);
// Contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(QRgb a, QRgb b);

// A colour between two others; t = 0 gives `from`, t = 1 gives `to`. Each ARGB channel moves
// on its own, so half-transparent colours fade their alpha as well.
QRgb lerpColor(QRgb from, QRgb to, double t);
AppColors lerpColors(const AppColors& from, const AppColors& to, double t);

// The roles of the dark colour scheme, each with the colour for content drawn on it.
struct ColorScheme {
    QRgb primary;
    QRgb onPrimary;
    QRgb secondary;
    QRgb onSecondary;
    QRgb error;
    QRgb onError;
    QRgb surface;
    QRgb onSurface;
    QRgb background;
    QRgb onBackground;

    bool operator==(const ColorScheme&) const = default;
};

// The look of a raised (filled) button: accent fill, label in the eye text colour, pill shape.
struct RaisedButtonStyle {
    QRgb background;
    QRgb foreground;
    int paddingHorizontal = 50;
    int paddingVertical = 16;
    int cornerRadius = 50; // larger than any button is tall: the ends are half circles

    // The radius actually drawn for a button of this size (never more than half its height or
    // width, so the ends stay round).
    qreal cornerRadiusFor(const QSizeF& size) const;
    // The button's size around a label of the given size.
    QSizeF sizeFor(const QSizeF& labelSize) const;
    // A style sheet rule for QPushButton. Qt draws square corners when a style-sheet radius is
    // more than half the height, so the rule needs the button's height to clamp it.
    QString styleSheet(int buttonHeight) const;
    // Draws the button filling `rect` with the label centred in `font`.
    void paint(QPainter& painter, const QRectF& rect, const QString& label,
               const QFont& font) const;

    bool operator==(const RaisedButtonStyle&) const = default;
};

// The two text styles the program sets itself; every other style is Qt's default font.
struct TextStyles {
    QFont displayLarge; // the largest display style: light weight
    QFont bodyLarge;
};

// Everything the program draws with for one theme: the palette, Qt's QPalette built from it,
// the colour scheme, the raised-button look and the text styles.
struct AppThemeData {
    AppColors colors;
    bool dark = true;
    QRgb pageBackground; // the background of every page
    ColorScheme scheme;
    QPalette palette;
    RaisedButtonStyle raisedButton;
    TextStyles text;
};

// A palette entry (0xAARRGGBB) as a colour; the same with its alpha replaced.
inline QColor rgba(QRgb c) {
    return QColor::fromRgba(c);
}
inline QColor withAlpha(QRgb c, qreal alpha) {
    QColor color = QColor::fromRgba(c);
    color.setAlphaF(alpha);
    return color;
}

namespace AppTheme {
AppColors colorsFor(AppThemeType theme);

// The family the program asks for, then the installed faces drawn when it is missing (the
// first of them that exists wins, per character).
inline constexpr const char* kDisplayFamily = ".SF Pro Display";
QStringList displayFamilies();

// The theme data for one theme.
AppThemeData getTheme(AppThemeType theme);
// The same for any palette, such as one halfway through a change of theme.
AppThemeData themeFromColors(const AppColors& colors);
// QPalette for a palette: dark, background behind windows and fields, accent for selection and
// buttons with black on it.
QPalette paletteFor(const AppColors& colors);
} // namespace AppTheme

} // namespace qb
