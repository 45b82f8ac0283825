/*
 * Holds the colour palettes of the themes and derives from one of them what the interface needs: a
 * QPalette, a colour scheme, fonts and the raised button style. getTheme looks up the palette and
 * passes it to themeFromColors, which calls paletteFor and picks a readable button text by
 * contrast. Because themeFromColors takes colours and not a theme, a blend made by lerpColors can
 * go through the same path. RaisedButtonStyle offers its look both as a style sheet and as direct
 * painting.
 */
#include "app_theme.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace qb {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
// QRgb is written alpha first, so 0x80 makes this white about half opaque and lets it take on the
// tint of the background.
constexpr QRgb kWhiteDim = 0x80FFFFFF;
constexpr QRgb kGreen = 0xFF22C55E;
constexpr QRgb kAmber = 0xFFF59E0B;
constexpr QRgb kRed = 0xFFEF4444;

// background, surface, card and accent differ per theme; the rest follows from them.
constexpr AppColors make(QRgb background, QRgb surface, QRgb card, QRgb accent) {
    // The dim accent keeps red, green and blue and replaces the alpha with 0x4D, 77 of 255 or
    // about 30 percent: 0xFF6366F1 becomes 0x4D6366F1.
    return AppColors{
        background, surface, card, kWhite, kWhiteDim, accent, (accent & 0x00FFFFFF) | 0x4D000000,
        kGreen,     kAmber,  kRed};
}

// colorsFor indexes this table with the enum value, so the rows must stay in the order of
// AppThemeType. A missing row would still compile and leave a default entry at the end.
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
    // Undoes the sRGB gamma so that light can be added up linearly. Channels up to 10 take the
    // straight segment (10 / 255 is 0.0392), higher ones the power curve.
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

// The weights add up to 1, so black gives 0 and white 1. Green counts most because the eye is most
// sensitive to it; alpha is ignored.
double relativeLuminance(QRgb color) {
    return 0.2126 * linearize(qRed(color)) + 0.7152 * linearize(qGreen(color)) +
           0.0722 * linearize(qBlue(color));
}

double contrastRatio(QRgb a, QRgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Lighter over darker makes the order of the arguments irrelevant. The 0.05 avoids a division
    // by zero for black and bounds the result: 1 for equal colours, 1.05 / 0.05 = 21 for black on
    // white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Picks the text colour for an accent fill: white or a soft near-black if the better one is
// readable, pure black or white otherwise. The midnight accent gives 4.47 on white and 3.90 on
// near-black, both short of 4.5, so it falls through and gets black at 4.70.
QRgb AppColors::eyeTextColor() const {
    constexpr QRgb kNearBlack = 0xFF1A1A1A;
    constexpr double kReadable = 4.5; // for text under 18 px
    const double onWhite = contrastRatio(accent, kWhite);
    const double onDark = contrastRatio(accent, kNearBlack);
    if (std::max(onWhite, onDark) >= kReadable)
        return onWhite >= onDark ? kWhite : kNearBlack;
    // The ratios against black and white always multiply to 21, so when white stays under 4.5 pure
    // black comes to more than 4.6.
    return contrastRatio(accent, 0xFF000000) > onWhite ? 0xFF000000 : kWhite;
}

AppColors AppTheme::colorsFor(AppThemeType theme) {
    // The index is not range checked, so the value must be one of the enum's themes, below
    // kThemeCount.
    return kPalettes[static_cast<size_t>(theme)];
}

QRgb lerpColor(QRgb from, QRgb to, double t) {
    const auto mix = [t](int a, int b) {
        // Rounds to the nearest step, so 20 to 31 at 0.5 gives 26. The clamp keeps a t outside 0
        // to 1 from pushing a channel out of its byte: 0 to 255 at 1.1 stays 255.
        return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
    };
    // Alpha is blended too, so translucent colours such as textDim and accentDim move smoothly
    // between themes.
    return qRgba(mix(qRed(from), qRed(to)), mix(qGreen(from), qGreen(to)),
                 mix(qBlue(from), qBlue(to)), mix(qAlpha(from), qAlpha(to)));
}

AppColors lerpColors(const AppColors& from, const AppColors& to, double t) {
    // The values are positional and must follow the member order of AppColors; a colour added
    // there needs its line here as well.
    return AppColors{lerpColor(from.background, to.background, t),
                     lerpColor(from.surface, to.surface, t),
                     lerpColor(from.card, to.card, t),
                     lerpColor(from.text, to.text, t),
                     lerpColor(from.textDim, to.textDim, t),
                     lerpColor(from.accent, to.accent, t),
                     lerpColor(from.accentDim, to.accentDim, t),
                     lerpColor(from.success, to.success, t),
                     lerpColor(from.warning, to.warning, t),
                     lerpColor(from.danger, to.danger, t)};
}

qreal RaisedButtonStyle::cornerRadiusFor(const QSizeF& size) const {
    // Half of the shorter side is the limit, where the ends become semicircles: with a
    // cornerRadius of 20, a button 100 by 30 gets 15. An empty size gives 0.
    return std::max<qreal>(0, std::min({qreal(cornerRadius), size.height() / 2, size.width() / 2}));
}

QSizeF RaisedButtonStyle::sizeFor(const QSizeF& labelSize) const {
    return {labelSize.width() + 2 * paddingHorizontal, labelSize.height() + 2 * paddingVertical};
}

QString RaisedButtonStyle::styleSheet(int buttonHeight) const {
    // The integer counterpart of cornerRadiusFor, which knows only the height: 31 gives at most
    // 15. cornerRadius must not be negative, as std::clamp needs its lower bound not to exceed the
    // upper.
    const int radius = std::clamp(buttonHeight / 2, 0, cornerRadius);
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; "
                          "padding: %3px %4px; border-radius: %5px; }")
        .arg(QColor(background).name(QColor::HexArgb), QColor(foreground).name(QColor::HexArgb))
        .arg(paddingVertical)
        .arg(paddingHorizontal)
        .arg(radius);
}

void RaisedButtonStyle::paint(QPainter& painter, const QRectF& rect, const QString& label,
                              const QFont& font) const {
    // Saving and restoring gives the caller back its own pen, font and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadiusFor(rect.size());
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, QColor::fromRgba(background));
    painter.setPen(QColor::fromRgba(foreground));
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, label);
    painter.restore();
}

// Qt tries the families in list order, so the preferred face has to stay first.
QStringList AppTheme::displayFamilies() {
    // Noto Sans Display is the installed face closest in build to the one asked for; Noto Sans
    // and Segoe UI cover machines without it.
    return {QString::fromUtf8(kDisplayFamily), QStringLiteral("Noto Sans Display"),
            QStringLiteral("Noto Sans"), QStringLiteral("Segoe UI")};
}

QPalette AppTheme::paletteFor(const AppColors& c) {
    const QColor background = QColor::fromRgba(c.background);
    const QColor surface = QColor::fromRgba(c.surface);
    const QColor card = QColor::fromRgba(c.card);
    const QColor text = QColor::fromRgba(c.text);
    const QColor textDim = QColor::fromRgba(c.textDim);
    const QColor accent = QColor::fromRgba(c.accent);
    // Text on accent fills is plain black in the palette; only the raised button style chooses its
    // text by contrast.
    const QColor onAccent = QColor(Qt::black);

    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled widgets differ in four roles: their texts become dim, and the button fill falls
        // back from the accent to the card colour.
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::WindowText, disabled ? textDim : text);
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::AlternateBase, surface);
        p.setColor(group, QPalette::ToolTipBase, surface);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, textDim);
        p.setColor(group, QPalette::Text, disabled ? textDim : text);
        p.setColor(group, QPalette::Button, disabled ? card : accent);
        p.setColor(group, QPalette::ButtonText, disabled ? textDim : onAccent);
        p.setColor(group, QPalette::BrightText, text);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, onAccent);
        p.setColor(group, QPalette::Link, accent);
        p.setColor(group, QPalette::LinkVisited, accent);
        // Bevel shades: the raised panels of the dark scheme, from lightest to darkest.
        p.setColor(group, QPalette::Light, card);
        p.setColor(group, QPalette::Midlight, card);
        p.setColor(group, QPalette::Mid, surface);
        p.setColor(group, QPalette::Dark, background);
        p.setColor(group, QPalette::Shadow, QColor(Qt::black));
    }
    return p;
}

AppThemeData AppTheme::themeFromColors(const AppColors& c) {
    constexpr QRgb kBlack = 0xFF000000;
    constexpr QRgb kSchemeBackground = 0xFF121212;

    AppThemeData data;
    data.colors = c;
    data.dark = true;
    data.pageBackground = c.background;
    // Positional pairs: a fill, then the black or white that goes with it. The scheme background
    // is the same fixed dark grey for every theme, while pageBackground follows the palette.
    data.scheme = ColorScheme{c.accent,  kBlack, c.accent,          kBlack, c.danger, kBlack,
                              c.surface, kWhite, kSchemeBackground, kWhite};
    data.palette = paletteFor(c);
    data.raisedButton.background = c.accent;
    // Computed from the accent in c, so a blended palette gets a text colour that suits its
    // current accent.
    data.raisedButton.foreground = c.eyeTextColor();

    // Sizes and spacing are the stock ones of these two styles; only family and weight change.
    QFont display;
    display.setFamilies(displayFamilies());
    // Sizes are in pixels, so they do not depend on the screen's points-per-inch setting; the
    // absolute letter spacing is in pixels too, and a negative one tightens the text.
    display.setPixelSize(57);
    display.setWeight(QFont::Light);
    display.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
    data.text.displayLarge = display;

    QFont body;
    body.setFamilies(displayFamilies());
    body.setPixelSize(16);
    body.setWeight(QFont::Normal);
    body.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    data.text.bodyLarge = body;
    return data;
}

AppThemeData AppTheme::getTheme(AppThemeType theme) {
    return themeFromColors(colorsFor(theme));
}

} // namespace qb
