#include "app_theme.h"

#include <cmath>

namespace qb {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kWhiteDim = 0x80FFFFFF;
constexpr QRgb kGreen = 0xFF22C55E;
constexpr QRgb kAmber = 0xFFF59E0B;
constexpr QRgb kRed = 0xFFEF4444;

// background, surface, card and accent differ per theme; the rest follows from them.
constexpr AppColors make(QRgb background, QRgb surface, QRgb card, QRgb accent) {
    return AppColors{background, surface, card,   kWhite, kWhiteDim,
                     accent,     (accent & 0x00FFFFFF) | 0x4D000000,
                     kGreen,     kAmber,  kRed};
}

constexpr std::array<AppColors, kThemeCount> kPalettes = {
    make(0xFF0A0A0F, 0xFF14141F, 0xFF1E1E2E, 0xFF6366F1), // midnight
    make(0xFF0C1929, 0xFF132D4A, 0xFF1A3D5C, 0xFF0EA5E9), // ocean
    make(0xFF0A1A0F, 0xFF0F2A17, 0xFF143A1F, 0xFF22C55E), // forest
    make(0xFF1A0A0F, 0xFF2A1015, 0xFF3A151A, 0xFFF97316), // sunset
    make(0xFF1A0A1F, 0xFF2A1035, 0xFF3A154A, 0xFFA855F7), // lavender
    make(0xFF1A0A14, 0xFF2A1020, 0xFF3A152C, 0xFFF43F5E), // rose
    make(0xFF1A1410, 0xFF2A201A, 0xFF3A2C24, 0xFFD97706), // coffee
    make(0xFF0A1419, 0xFF102029, 0xFF162C39, 0xFF38BDF8), // arctic
    make(0xFF0A0A14, 0xFF10101F, 0xFF16162A, 0xFF00FF88), // neon
    make(0xFF140A0A, 0xFF1F1010, 0xFF2A1616, 0xFFDC2626), // cherry
    // black & white is the only theme whose status colours are white as well
    AppColors{0xFF000000, 0xFF1A1A1A, 0xFF2A2A2A, kWhite, kWhiteDim, kWhite, 0x4DFFFFFF, kWhite,
              kWhite, kWhite},
};

double linearize(int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(QRgb color) {
    return 0.2126 * linearize(qRed(color)) + 0.7152 * linearize(qGreen(color)) +
           0.0722 * linearize(qBlue(color));
}

QRgb AppColors::eyeTextColor() const {
    return relativeLuminance(accent) > 0.5 ? 0xFF1A1A1A : 0xFFFFFFFF;
}

AppColors AppTheme::colorsFor(AppThemeType theme) {
    return kPalettes[static_cast<size_t>(theme)];
}

} // namespace qb
