/*
 * Pins every theme palette to a table of literal values, then checks what is computed from those
 * palettes: the text colour on the accent, the theme data with its QPalette, the raised button's
 * geometry and painting, and colour blending. Three tests walk the whole table, so a new theme
 * needs a row here before they cover it. The others take one or two themes picked for their accent
 * or simply as a sample. Nothing is shared between tests but constant data, so they can run in any
 * order.
 */
#include "theme/app_theme.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// The values are filled in by position, so the order of the numbers in a row must follow the order
// of the fields in AppColors.
struct ThemeRow {
    AppThemeType theme;
    AppColors colors;
    // Kept beside the palette because eyeTextColor() is a result worked out by AppColors, not one
    // of the values in the row.
    QRgb eyeText;
};

// QRgb is 0xAARRGGBB. The leading FF matters, because the comparisons below include alpha.
constexpr QRgb kDark = 0xFF1A1A1A;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Written out in full rather than derived, so a wrong derivation of any field shows.
const ThemeRow kRows[] = {
    {AppThemeType::midnight,
     {0xFF0A0A0F, 0xFF14141F, 0xFF1E1E2E, 0xFFFFFFFF, 0x80FFFFFF, 0xFF6366F1, 0x4D6366F1,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kBlack},
    {AppThemeType::ocean,
     {0xFF0C1929, 0xFF132D4A, 0xFF1A3D5C, 0xFFFFFFFF, 0x80FFFFFF, 0xFF0EA5E9, 0x4D0EA5E9,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kDark},
    {AppThemeType::forest,
     {0xFF0A1A0F, 0xFF0F2A17, 0xFF143A1F, 0xFFFFFFFF, 0x80FFFFFF, 0xFF22C55E, 0x4D22C55E,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kDark},
    {AppThemeType::sunset,
     {0xFF1A0A0F, 0xFF2A1015, 0xFF3A151A, 0xFFFFFFFF, 0x80FFFFFF, 0xFFF97316, 0x4DF97316,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kDark},
    {AppThemeType::lavender,
     {0xFF1A0A1F, 0xFF2A1035, 0xFF3A154A, 0xFFFFFFFF, 0x80FFFFFF, 0xFFA855F7, 0x4DA855F7,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kBlack},
    {AppThemeType::rose,
     {0xFF1A0A14, 0xFF2A1020, 0xFF3A152C, 0xFFFFFFFF, 0x80FFFFFF, 0xFFF43F5E, 0x4DF43F5E,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kDark},
    {AppThemeType::coffee,
     {0xFF1A1410, 0xFF2A201A, 0xFF3A2C24, 0xFFFFFFFF, 0x80FFFFFF, 0xFFD97706, 0x4DD97706,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kDark},
    {AppThemeType::arctic,
     {0xFF0A1419, 0xFF102029, 0xFF162C39, 0xFFFFFFFF, 0x80FFFFFF, 0xFF38BDF8, 0x4D38BDF8,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kDark},
    {AppThemeType::neon,
     {0xFF0A0A14, 0xFF10101F, 0xFF16162A, 0xFFFFFFFF, 0x80FFFFFF, 0xFF00FF88, 0x4D00FF88,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kDark},
    {AppThemeType::cherry,
     {0xFF140A0A, 0xFF1F1010, 0xFF2A1616, 0xFFFFFFFF, 0x80FFFFFF, 0xFFDC2626, 0x4DDC2626,
      0xFF22C55E, 0xFFF59E0B, 0xFFEF4444},
     kWhite},
    {AppThemeType::blackWhite,
     {0xFF000000, 0xFF1A1A1A, 0xFF2A2A2A, 0xFFFFFFFF, 0x80FFFFFF, 0xFFFFFFFF, 0x4DFFFFFF,
      0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
     kDark},
};

} // namespace

TEST(AppTheme, EveryThemeHasItsPaletteAndEyeTextColourAtItsPosition) {
    // The loop indexes kAllThemes with the row number, so a wrong count has to stop the test here.
    ASSERT_EQ(std::size(kRows), size_t(kThemeCount));
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const ThemeRow& row = kRows[i];
        SCOPED_TRACE(i);
        // The rows must stand in the order of kAllThemes; moving a theme changes the meaning of
        // numbers already stored.
        EXPECT_EQ(kAllThemes[i], row.theme) << "the position is what a category stores";
        EXPECT_TRUE(AppTheme::colorsFor(row.theme) == row.colors);
        EXPECT_EQ(AppTheme::colorsFor(row.theme).eyeTextColor(), row.eyeText);
    }
}

TEST(AppTheme, TextOnTheAccentIsReadableInEveryTheme) {
    // 4.5:1, the usual guideline for text under 18 px.
    for (const ThemeRow& row : kRows) {
        const AppColors& c = row.colors;
        // The choice is tight for some accents. By the WCAG formula cherry's 0xFFDC2626 gives
        // about 4.83 with white, 4.35 with black and 3.6 with kDark, so only white passes there.
        EXPECT_GE(contrastRatio(c.eyeTextColor(), c.accent), 4.5) << static_cast<int>(row.theme);
    }
    // The two ends of the scale check the formula itself: (1 + 0.05) / (0 + 0.05) = 21 for white
    // on black, and 1 for a colour on itself.
    EXPECT_NEAR(contrastRatio(kWhite, kBlack), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
}

TEST(AppTheme, ThemeDataFollowsThePaletteForEveryTheme) {
    for (const ThemeRow& row : kRows) {
        SCOPED_TRACE(static_cast<int>(row.theme));
        const AppColors& c = row.colors;
        const AppThemeData d = AppTheme::getTheme(row.theme);
        EXPECT_TRUE(d.dark);
        EXPECT_EQ(d.pageBackground, c.background);

        EXPECT_EQ(d.scheme.primary, c.accent);
        EXPECT_EQ(d.scheme.secondary, c.accent);
        // Black in every theme, unlike the button label at the end of the loop: cherry expects
        // black here and white there.
        EXPECT_EQ(d.scheme.onPrimary, 0xFF000000u);
        EXPECT_EQ(d.scheme.onSecondary, 0xFF000000u);
        EXPECT_EQ(d.scheme.error, c.danger);
        EXPECT_EQ(d.scheme.onError, 0xFF000000u);
        EXPECT_EQ(d.scheme.surface, c.surface);
        EXPECT_EQ(d.scheme.onSurface, kWhite);
        // A fixed grey, not the palette's background; that one is in pageBackground and in the
        // Window and Base roles.
        EXPECT_EQ(d.scheme.background, 0xFF121212u);
        EXPECT_EQ(d.scheme.onBackground, kWhite);

        // QPalette keeps separate colours per group, and Inactive is what a window uses after
        // losing focus.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(d.palette.color(group, QPalette::Window).rgba(), c.background);
            EXPECT_EQ(d.palette.color(group, QPalette::Base).rgba(), c.background);
            EXPECT_EQ(d.palette.color(group, QPalette::WindowText).rgba(), kWhite);
            EXPECT_EQ(d.palette.color(group, QPalette::Text).rgba(), kWhite);
            // textDim is half transparent (0x80FFFFFF), so the comparison needs rgba(); rgb()
            // would report full alpha.
            EXPECT_EQ(d.palette.color(group, QPalette::PlaceholderText).rgba(), c.textDim);
            EXPECT_EQ(d.palette.color(group, QPalette::Highlight).rgba(), c.accent);
            EXPECT_EQ(d.palette.color(group, QPalette::HighlightedText).rgba(), 0xFF000000u);
            EXPECT_EQ(d.palette.color(group, QPalette::Button).rgba(), c.accent);
            EXPECT_EQ(d.palette.color(group, QPalette::ButtonText).rgba(), 0xFF000000u);
        }

        // 16 is the vertical padding; the two 50s are the horizontal padding and the largest
        // corner radius.
        EXPECT_TRUE(d.raisedButton == (RaisedButtonStyle{c.accent, row.eyeText, 50, 16, 50}));
    }
}

TEST(AppTheme, TextStylesAskForTheDisplayFamilyAndFallBackToAnInstalledFace) {
    const TextStyles text = AppTheme::getTheme(AppThemeType::midnight).text;
    for (const QFont* font : {&text.displayLarge, &text.bodyLarge}) {
        ASSERT_FALSE(font->families().isEmpty());
        EXPECT_EQ(font->families().first(), ".SF Pro Display");
        // QFontInfo reports the face that is really used, not the one asked for. The test
        // therefore passes without the first family, as long as the substitute is also in the
        // list.
        EXPECT_TRUE(AppTheme::displayFamilies().contains(QFontInfo(*font).family()))
            << "drawn with " << QFontInfo(*font).family().toStdString();
    }
    EXPECT_EQ(text.displayLarge.weight(), 300);
    EXPECT_EQ(text.bodyLarge.weight(), QFont::Normal);
    EXPECT_GT(text.displayLarge.pixelSize(), text.bodyLarge.pixelSize());
}

TEST(RaisedButtonStyle, EndsAreHalfCirclesWhateverTheHeight) {
    const RaisedButtonStyle style = AppTheme::getTheme(AppThemeType::blackWhite).raisedButton;
    struct Case {
        // The radius is half the shorter side, at most 50: 40 / 2 = 20, 140 / 2 = 70 cut to 50,
        // and 30 / 2 = 15 where the width is the shorter side.
        QSizeF size;
        qreal radius;
    } cases[] = {{{200, 40}, 20}, {{300, 140}, 50}, {{30, 60}, 15}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(style.cornerRadiusFor(c.size), c.radius);
    // Padding is added on both sides: 20 + 2 * 50 = 120 and 10 + 2 * 16 = 42.
    EXPECT_EQ(style.sizeFor({20, 10}), QSizeF(120, 42));

    // Qt ignores a style-sheet radius above half the height, so the rule carries the clamp.
    EXPECT_TRUE(style.styleSheet(49).contains("border-radius: 24px;"));
    EXPECT_TRUE(style.styleSheet(49).contains("padding: 16px 50px;"));
    // Half of 120 is 60, so the limit of 50 applies. For 49 the half is 24.5 and must round down,
    // as 25 would already be too large for Qt.
    EXPECT_TRUE(style.styleSheet(120).contains("border-radius: 50px;"));
    // The colour is written as #aarrggbb, hence the ff in front.
    EXPECT_TRUE(style.styleSheet(49).contains("color: #ff1a1a1a;")) << "dark label on white";
}

TEST(RaisedButtonStyle, PaintsAnAccentPillWithTheLabelInTheEyeTextColour) {
    const RaisedButtonStyle style = AppTheme::getTheme(AppThemeType::neon).raisedButton;
    QImage img(200, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the corner check below relies on alpha 0 where
    // nothing is painted.
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        QFont font = AppTheme::getTheme(AppThemeType::neon).text.bodyLarge;
        font.setPixelSize(24);
        style.paint(p, QRectF(0, 0, 200, 40), QStringLiteral("Set"), font);
    }
    // The round end has its centre at (20, 20) and radius 20; the corner is about 28 away from it.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "corner outside the round end";
    EXPECT_EQ(img.pixel(20, 20), 0xFF00FF88u) << "inside the round end";
    EXPECT_EQ(img.pixel(100, 1), 0xFF00FF88u);
    // Only exact matches count, so antialiased glyph edges, which are blends with the accent, are
    // left out. The large font leaves enough fully covered pixels to pass whatever face is
    // installed.
    int labelPixels = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 60; x < 140; ++x)
            labelPixels += img.pixel(x, y) == 0xFF1A1A1Au;
    EXPECT_GT(labelPixels, 10);
}

TEST(AppTheme, ColoursBlendChannelByChannelIncludingAlpha) {
    EXPECT_EQ(lerpColor(0xFF000000, 0x00FFFFFF, 0.0), 0xFF000000u);
    EXPECT_EQ(lerpColor(0xFF000000, 0x00FFFFFF, 1.0), 0x00FFFFFFu);
    // Alpha falls from 255 to 0 while the colours rise from 0 to 255, so each channel meets at
    // 127.5, rounded up to 0x80.
    EXPECT_EQ(lerpColor(0xFF000000, 0x00FFFFFF, 0.5), 0x80808080u);
    // A quarter of the way: red 0x10 + 8 = 0x18, green stays 0x20, blue 0x30 - 8 = 0x28.
    EXPECT_EQ(lerpColor(0xFF102030, 0xFF302010, 0.25), 0xFF182028u);

    const AppColors a = AppTheme::colorsFor(AppThemeType::ocean);
    const AppColors b = AppTheme::colorsFor(AppThemeType::blackWhite);
    EXPECT_TRUE(lerpColors(a, b, 0) == a);
    EXPECT_TRUE(lerpColors(a, b, 1) == b);
    // danger differs between these two themes, so the midpoint is a real blend.
    EXPECT_EQ(lerpColors(a, b, 0.5).danger, lerpColor(a.danger, b.danger, 0.5));
}
