#pragma once

#include <array>

#include <QColor>
#include <QRgb>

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
    AppThemeType::midnight, AppThemeType::ocean,    AppThemeType::forest, AppThemeType::sunset,
    AppThemeType::lavender, AppThemeType::rose,     AppThemeType::coffee, AppThemeType::arctic,
    AppThemeType::neon,     AppThemeType::cherry,   AppThemeType::blackWhite,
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

    // Colour for text and icons drawn on the accent: near-black on light accents, else white.
    QRgb eyeTextColor() const;

    bool operator==(const AppColors&) const = default;
};

// sRGB relative luminance of a colour, 0 to 1.
double relativeLuminance(QRgb color);

namespace AppTheme {
AppColors colorsFor(AppThemeType theme);
} // namespace AppTheme

} // namespace qb
