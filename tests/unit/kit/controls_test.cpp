/*
 * Checks the kit's controls by what they paint and by what they emit. Painting tests render a
 * control into an off-screen image and search its pixels for colours or for the span of columns
 * that hold ink, so they need no reference pictures. Behaviour tests send mouse and key events to
 * shown widgets and count the signals with spies. The icon test loads the shipped font from the
 * test's binary directory, looks up the named glyphs and measures where one of them lands.
 */
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include "support/test_support.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const qb::AppColors kColors = qb::AppTheme::colorsFor(qb::AppThemeType::midnight);

// Polishing comes first so that style and font are settled before the size hint is read. The image
// starts transparent and the window background is left out of the render flags, so a pixel the
// control does not paint keeps alpha 0; the corner check relies on that.
QImage grab(QWidget& w) {
    w.ensurePolished();
    w.resize(w.sizeHint());
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The colour drawn most often in the image (the background of a filled control).
QRgb dominant(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = 0;
    // The comparison is strict, so of two equally frequent colours the one the hash yields first
    // wins. That order is not fixed, which makes the result meaningful only when one colour
    // clearly leads. An image without pixels gives 0.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// Each channel may differ by up to 15 and the pixel must be opaque. Text has softened edges, so an
// exact match could miss it; for white, channels from 240 to 255 count. The alpha of the colour
// searched for is ignored.
bool containsColourNear(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 16 && qAbs(qGreen(p) - qGreen(colour)) < 16 &&
                qAbs(qBlue(p) - qBlue(colour)) < 16 && qAlpha(p) == 255)
                return true;
        }
    return false;
}

// The columns where anything was drawn, as [first, last]; {-1, -1} when nothing was.
std::pair<int, int> inkColumns(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0) {
                // Columns are visited from left to right, so first is set once and last moves on
                // with each column that has ink. One inked pixel settles a column, hence the
                // break.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(ListTile, RightToLeftRowsStartAtTheRightEdge) {
    // A settings row in Arabic: the title at the reading start (the right edge, under the
    // heading), the value and its chevron at the other end.
    const auto drawn = [](const QString& title, const QString& value) {
        // Title and value are drawn in separate tiles, because the column span of a single picture
        // could not tell which of the two made the ink.
        qb::ListTile tile(title, kColors);
        tile.setLayoutDirection(Qt::RightToLeft);
        tile.setContentPadding(QMargins(24, 12, 24, 12));
        if (!value.isEmpty())
            tile.setValue(value);
        tile.resize(600, tile.sizeHint().height());
        QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        tile.render(&image, {}, {}, QWidget::DrawChildren);
        return inkColumns(image);
    };
    const QString title =
        QStringLiteral("\u0645\u062f\u0629 \u0627\u0644\u062a\u0631\u0643\u064a\u0632");
    const auto titleOnly = drawn(title, {});
    // The right padding ends the content at 600 - 24 = 576, and 3 px are allowed for the gap
    // between the glyph and its box: ink must reach column 573 or beyond.
    EXPECT_GE(titleOnly.second, 600 - 24 - 3);
    EXPECT_GT(titleOnly.first, 300);
    const auto valueOnly = drawn(QString(), QStringLiteral("25"));
    // inkColumns answers -1 for an empty picture, which would pass the upper bound below; this
    // line makes sure that something was drawn.
    EXPECT_GE(valueOnly.first, 0);
    EXPECT_LT(valueOnly.second, 300);
}

TEST(PillChip, SelectedChipUsesAccentAndEyeTextOthersCardAndWhite) {
    // Arctic's light accent takes dark text, Midnight's takes white.
    for (const qb::AppThemeType theme : {qb::AppThemeType::midnight, qb::AppThemeType::arctic}) {
        const qb::AppColors colors = qb::AppTheme::colorsFor(theme);
        qb::PillChip selected(QStringLiteral("Study"), colors, true);
        qb::PillChip plain(QStringLiteral("Study"), colors, false);
        const QImage sel = grab(selected);
        const QImage pl = grab(plain);
        // The fill covers far more pixels than the short word on it, so the most frequent colour
        // is the chip's background and can be compared exactly. The text colour is only searched
        // for by nearness.
        EXPECT_EQ(dominant(sel), colors.accent);
        EXPECT_TRUE(containsColourNear(sel, colors.eyeTextColor()));
        EXPECT_EQ(dominant(pl), colors.card);
        EXPECT_TRUE(containsColourNear(pl, 0xFFFFFFFF));
        // Fully rounded ends: the corner pixel stays clear.
        EXPECT_EQ(qAlpha(sel.pixel(0, 0)), 0);
    }
}

TEST(KitText, AControlAtItsOwnWidthShowsItsWholeText) {
    // A width rounded to the nearest pixel left short words a fraction short, and elided.
    for (const int px : {13, 14, 15, 16, 20})
        for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold}) {
            const QFont font = qb::kitFont(px, weight);
            const QFontMetricsF metrics(font);
            for (const char* word : {"Study", "Work", "Exercise", "Yoga", "Two lines", "Later"}) {
                const QString text = QString::fromLatin1(word);
                // elidedText returns its input unchanged only if the given width is enough. A word
                // 37.4 px wide that was given 37 px would come back with an ellipsis, so
                // textAdvance must not fall below the true width.
                EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, qb::textAdvance(font, text)),
                          text)
                    << word << " at " << px;
            }
        }
}

TEST(PillChip, LongPressReplacesTheClickOnlyWhenSomeoneListens) {
    qb::PillChip chip(QStringLiteral("Work"), kColors);
    chip.resize(chip.sizeHint());
    chip.show();
    QSignalSpy clicked(&chip, &QAbstractButton::clicked);

    // Nobody listens for long presses: a slow click is still a click.
    QTest::mousePress(&chip, Qt::LeftButton);
    // Holds the button 100 ms past the threshold, so the press counts as long even if the timer
    // runs a little late.
    QTest::qWait(qb::PillChip::kLongPressMs + 100);
    QTest::mouseRelease(&chip, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    // Creating the spy connects to longPressed, and that connection is what makes the chip treat
    // somebody as listening. It must therefore come after the slow click above.
    QSignalSpy longPressed(&chip, &qb::PillChip::longPressed);
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(longPressed.count(), 0);

    QTest::mousePress(&chip, Qt::LeftButton);
    QTest::qWait(qb::PillChip::kLongPressMs + 100);
    // A small move inside the chip must not cancel the long press. The release afterwards must not
    // add a click either, so the count stays at 2.
    QTest::mouseMove(&chip, QPoint(3, 3));
    QTest::mouseRelease(&chip, Qt::LeftButton);
    EXPECT_EQ(longPressed.count(), 1);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(KitButtons, ClickAndKeyboardActivation) {
    qb::FilledButton filled(QStringLiteral("Set"), kColors);
    qb::IconButton icon(qb::Icons::settings, Qt::white);
    qb::TextButton text(QStringLiteral("Cancel"));
    qb::ListTile tile(QStringLiteral("Focus Duration"), kColors);
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{&filled, &icon, &text, &tile}) {
        SCOPED_TRACE(b->metaObject()->className());
        // At least 200 px wide, whatever the size hint says; the mouse click then aims at the
        // centre of that rectangle.
        b->resize(b->sizeHint().expandedTo(QSize(200, 10)));
        b->show();
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        EXPECT_EQ(clicked.count(), 1);
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
        QTest::keyClick(b, Qt::Key_Return);
        // One click by mouse, one by Space and one by Return make three. The count is awaited
        // because activation by key may finish after keyClick returns.
        EXPECT_TRUE(qbtest::waitUntil([&] { return clicked.count() == 3; }));
        b->hide();
    }
}

TEST(ListTile, DrawsValueAndChevronOnTheEndSideOfTheLayoutDirection) {
    qb::ListTile tile(QStringLiteral("Theme"), kColors);
    tile.setValue(QStringLiteral("MIDNIGHT"));
    tile.setChevron(true);
    tile.setLeadingIcon(qb::Icons::monitor, QColor::fromRgba(kColors.accent));
    tile.resize(360, tile.sizeHint().height());
    EXPECT_EQ(tile.sizeHint().height(), 24 + 24) << "12 above and below a 24 px chevron";

    // Lists the columns holding the exact accent colour in ascending order, so first and last are
    // the outer edges. Blended edge pixels do not match and are left out.
    const auto accentColumns = [&](const QImage& image) {
        QList<int> xs;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) == kColors.accent) {
                    xs << x;
                    break;
                }
        return xs;
    };
    const auto render = [&] {
        QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        tile.render(&image);
        return image;
    };
    const QList<int> ltr = accentColumns(render());
    ASSERT_FALSE(ltr.isEmpty());
    // As the last column is tested, this also proves that no accent pixel appears further along
    // the row. The mirrored bound below is 360 - 30 = 330, tested on the first column.
    EXPECT_LT(ltr.last(), 30) << "the leading symbol sits at the start";
    tile.setLayoutDirection(Qt::RightToLeft);
    const QList<int> rtl = accentColumns(render());
    ASSERT_FALSE(rtl.isEmpty());
    EXPECT_GT(rtl.first(), 330);
}

TEST(IconFont, ShippedFontHasEveryNamedGlyphAndDrawsItCentred) {
    const QString assets = qbtest::binDir() + QStringLiteral("/data/assets");
    // Loading comes before the family and glyph checks, which ask about the font it loaded.
    EXPECT_TRUE(qb::IconFont::load(assets)) << "missing " << qPrintable(assets);
    EXPECT_EQ(qb::IconFont::family(), QStringLiteral("Material Icons"));
    namespace I = qb::Icons;
    for (const char32_t glyph : {I::add,
                                 I::addCircleOutline,
                                 I::air,
                                 I::arrowDropDown,
                                 I::barChart,
                                 I::brush,
                                 I::category,
                                 I::check,
                                 I::checkCircle,
                                 I::chevronLeft,
                                 I::chevronRight,
                                 I::close,
                                 I::code,
                                 I::coffee,
                                 I::desktopWindows,
                                 I::emojiEvents,
                                 I::fitnessCenter,
                                 I::flashOn,
                                 I::fullscreen,
                                 I::fullscreenExit,
                                 I::localCafe,
                                 I::localFireDepartment,
                                 I::menuBook,
                                 I::minimize,
                                 I::cropSquare,
                                 I::filterNone,
                                 I::monitor,
                                 I::musicNote,
                                 I::nightlight,
                                 I::park,
                                 I::school,
                                 I::settings,
                                 I::systemUpdate,
                                 I::thunderstorm,
                                 I::volumeOff,
                                 I::volumeUp,
                                 I::waterDrop,
                                 I::whatshot,
                                 I::workOutline})
        EXPECT_TRUE(qb::IconFont::hasGlyph(glyph)) << std::hex << uint32_t(glyph);

    // A filled square glyph ("stop", E047) shows where the glyph's square lands.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        qb::paintIcon(p, QRectF(0, 0, 64, 64), 0xE047, 48, Qt::red);
    }
    // Grows to the bounding box of the solid pixels; uniting with the initial null rectangle
    // simply gives the first pixel. Alpha up to 128 is skipped so that soft edges do not widen the
    // box.
    QRect ink;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // QRect rounds its centre down: ink from column 20 through 43 reports 31 rather than 31.5,
    // which the tolerance of 1.5 allows for.
    EXPECT_NEAR(ink.center().x(), 32, 1.5);
    EXPECT_NEAR(ink.center().y(), 32, 1.5);
    // 12 of 24 units at a 48 px size make 24 px.
    EXPECT_NEAR(ink.width(), 24, 2) << "stop fills 12 of the 24 units of the em square";
}

} // namespace
