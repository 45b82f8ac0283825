#include "widgets/achievements_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/achievements_sheet_parts.h"
#include "widgets/kit/icon_font.h"

#include "sheet_fixtures.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace qb::achieve;
using qbtest::near;
using qbtest::over;

const qb::AppColors kSunset = qb::AppTheme::colorsFor(qb::AppThemeType::sunset);

TEST(AchievementsGeometry, ColumnsAndGapsFollowTheGridsWidth) {
    struct Case {
        double width;
        int columns;
        double gap;
    };
    const Case cases[] = {
        {340, 3, 8}, {400, 3, 8}, {401, 3, 12}, {500, 3, 12}, {501, 4, 12}, {1240, 4, 12},
    };
    for (const Case& c : cases) {
        const GridMetrics m = gridMetrics(c.width);
        EXPECT_EQ(m.columns, c.columns) << c.width;
        EXPECT_EQ(m.gap, c.gap) << c.width;
        // The columns and their gaps fill the width; cards are 0.75 as wide as high.
        EXPECT_NEAR(m.columns * m.cardWidth + (m.columns - 1) * m.gap, c.width, 1e-9);
        EXPECT_NEAR(m.cardWidth / m.cardHeight, 0.75, 1e-12);
    }
    // Nine cards in three columns make three rows; in four, three rows with one card on the last.
    const GridMetrics three = gridMetrics(340);
    EXPECT_EQ(three.rowsFor(9), 3);
    EXPECT_NEAR(three.heightFor(9), 3 * three.cardHeight + 2 * 8, 1e-9);
    EXPECT_EQ(gridMetrics(600).rowsFor(9), 3);
    EXPECT_EQ(gridMetrics(600).cardRect(8).topLeft(),
              QPointF(0, 2 * (gridMetrics(600).cardHeight + 12)));
}

TEST(AchievementsGeometry, CardSizesScaleWithTheWindowAndAreClamped) {
    struct Case {
        double window;
        CardMetrics expected;
    };
    const Case cases[] = {
        {380, {22.8, 10, 8, 12, 7.6}}, {1000, {40, 16, 12, 20, 16}}, {500, {30, 12.5, 9, 15, 10}},
        {200, {20, 10, 8, 12, 6}},     {4000, {40, 16, 12, 20, 16}},
    };
    for (const Case& c : cases) {
        const CardMetrics m = cardMetrics(c.window);
        EXPECT_NEAR(m.emoji, c.expected.emoji, 1e-9) << c.window;
        EXPECT_NEAR(m.name, c.expected.name, 1e-9) << c.window;
        EXPECT_NEAR(m.description, c.expected.description, 1e-9) << c.window;
        EXPECT_NEAR(m.check, c.expected.check, 1e-9) << c.window;
        EXPECT_NEAR(m.padding, c.expected.padding, 1e-9) << c.window;
    }
}

// The sheet's content in a window of a given width, as the bottom sheet holds it.
struct SheetInWindow {
    SheetInWindow(qb::AchievementsProvider& store, const qb::S& s, int windowWidth) {
        sheet = new qb::AchievementsSheet(store, kSunset, s, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sheet);
        window.resize(windowWidth, sheet->heightForWidth(windowWidth));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    qb::AchievementsSheet* sheet;
};

TEST(AchievementsSheet, NothingUnlockedReadsZeroOfNineWithAllCardsFaded) {
    qbtest::SheetStores stores;
    const auto en = qb::lookupS(QStringLiteral("en"));
    SheetInWindow w(stores.achievements(), *en, 380);

    EXPECT_EQ(w.sheet->title()->text(), QStringLiteral("Achievements"));
    EXPECT_EQ(w.sheet->count()->text(), QStringLiteral("0/9"));
    const auto& cards = w.sheet->grid()->cards();
    ASSERT_EQ(cards.size(), 9);
    for (AchievementCard* card : cards) {
        EXPECT_FALSE(card->isUnlocked());
        EXPECT_TRUE(card->checkRect().isEmpty());
    }
    EXPECT_EQ(cards[0]->name(), QStringLiteral("First Steps"));
    EXPECT_EQ(cards[8]->description(), QStringLiteral("Start focusing before 7 AM"));

    // 380 wide: three columns with gaps of 8, emoji 22.8.
    EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right() - 1, 8);
    EXPECT_EQ(cards[3]->y() - cards[0]->geometry().bottom() - 1, 8);
    EXPECT_EQ(cards[3]->x(), cards[0]->x());
    EXPECT_NEAR(double(cards[0]->width()) / cards[0]->height(), 0.75, 0.01);
    EXPECT_NEAR(cards[0]->metrics().emoji, 22.8, 1e-9);
}

TEST(AchievementsSheet, WideWindowGivesFourColumnsAndFollowsTheWindowsWidth) {
    qbtest::SheetStores stores;
    const auto en = qb::lookupS(QStringLiteral("en"));
    SheetInWindow w(stores.achievements(), *en, 1000);
    const auto& cards = w.sheet->grid()->cards();
    EXPECT_EQ(cards[3]->y(), cards[0]->y());
    EXPECT_GT(cards[4]->y(), cards[0]->y());
    EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right() - 1, 12);
    EXPECT_DOUBLE_EQ(cards[0]->metrics().emoji, 40);

    w.window.resize(450, w.sheet->heightForWidth(450));
    ASSERT_TRUE(qbtest::waitUntil([&] { return cards[3]->y() > cards[0]->y(); }));
    EXPECT_DOUBLE_EQ(cards[0]->metrics().emoji, 27);
}

TEST(AchievementsSheet, UnlockingWhileOpenTurnsTheCardAndTheCount) {
    qbtest::SheetStores stores;
    stores.prefs.setInt(QStringLiteral("totalPomodoros"), 9);
    qb::AchievementsProvider& store = stores.achievements();
    const auto en = qb::lookupS(QStringLiteral("en"));
    SheetInWindow w(store, *en, 800);
    store.checkAchievements(); // first_focus
    EXPECT_EQ(w.sheet->count()->text(), QStringLiteral("1/9"));

    store.incrementPomodoros();
    store.checkAchievements(); // pomo_10
    EXPECT_EQ(w.sheet->count()->text(), QStringLiteral("2/9"));
    const auto& cards = w.sheet->grid()->cards();
    QStringList unlocked;
    for (AchievementCard* card : cards)
        if (card->isUnlocked())
            unlocked.append(card->id());
    EXPECT_EQ(unlocked, (QStringList{"first_focus", "pomo_10"}));
    EXPECT_FALSE(cards[4]->checkRect().isEmpty());

    // Screen readers hear the name, the description and whether it is unlocked.
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(cards[4]);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Focused"));
    EXPECT_EQ(focused->text(QAccessible::Description),
              QStringLiteral("Complete 10 focus sessions. Unlocked"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cards[5])->text(QAccessible::Description),
              QStringLiteral("Complete 50 focus sessions. Locked"));
}

// A pixel inside a flat area of the emoji: the same colour as its neighbours and unlike the
// background, so it is fully covered by the glyph.
std::optional<QPoint> solidEmojiPixel(const QImage& image, const QRect& area, QRgb background) {
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        for (int x = area.left() + 1; x < area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (near(p, background, 60))
                continue;
            if (p == image.pixel(x - 1, y) && p == image.pixel(x + 1, y) &&
                p == image.pixel(x, y - 1) && p == image.pixel(x, y + 1))
                return QPoint(x, y);
        }
    return std::nullopt;
}

TEST(AchievementCard, LockedAndUnlockedLooks) {
    const auto en = qb::lookupS(QStringLiteral("en"));
    AchievementCard locked;
    AchievementCard unlocked;
    for (AchievementCard* card : {&locked, &unlocked}) {
        card->resize(150, 200);
        card->setColors(kSunset);
        card->setMetrics(cardMetrics(1000));
        card->setAchievement(QStringLiteral("pomo_10"), QStringLiteral("\U0001F3AF"),
                             card == &unlocked, en->achieveFocused(), en->achieveFocusedDesc());
    }
    const QImage a = qbtest::renderOver(locked, kSunset.surface);
    const QImage b = qbtest::renderOver(unlocked, kSunset.surface);
    const int midY = 100;
    // Backgrounds: the card colour; the accent at 20 % inside a 2-pixel accent border.
    EXPECT_EQ(a.pixel(6, midY), kSunset.card);
    EXPECT_EQ(a.pixel(0, midY), kSunset.card);
    EXPECT_TRUE(near(b.pixel(6, midY), over(kSunset.accent, 0.2, kSunset.surface)));
    EXPECT_EQ(b.pixel(0, midY), kSunset.accent);
    EXPECT_EQ(b.pixel(1, midY), kSunset.accent);

    // The check mark, in the success colour, only on the unlocked card.
    EXPECT_TRUE(locked.checkRect().isEmpty());
    const QRectF check = unlocked.checkRect();
    ASSERT_FALSE(check.isEmpty());
    EXPECT_DOUBLE_EQ(check.width(), 20);
    EXPECT_EQ(b.pixel(check.center().toPoint() + QPoint(0, -int(check.height() * 0.35))),
              kSunset.success);
    // Its parts: 0.3 p under the emoji and above the check, 0.2 p between name and description.
    const double p = unlocked.metrics().padding;
    EXPECT_NEAR(unlocked.nameRect().top() - unlocked.emojiRect().bottom(), 0.3 * p, 1e-9);
    EXPECT_NEAR(unlocked.descriptionRect().top() - unlocked.nameRect().bottom(), 0.2 * p, 1e-9);
    EXPECT_NEAR(check.top() - unlocked.descriptionRect().bottom(), 0.3 * p, 1e-9);

    // Side by side in a row, locked and unlocked cards line up: the same emoji and name places.
    EXPECT_EQ(locked.emojiRect(), unlocked.emojiRect());
    EXPECT_EQ(locked.nameRect(), unlocked.nameRect());
    AchievementCard shortText;
    shortText.setMetrics(locked.metrics());
    shortText.resize(locked.size());
    shortText.setAchievement(QStringLiteral("streak_3"), QStringLiteral("\U0001F525"), false,
                             en->achieveOnFire(), en->achieveOnFireDesc());
    EXPECT_EQ(shortText.emojiRect(), unlocked.emojiRect()) << "a shorter description too";

    // The locked emoji is the same picture at half opacity over the card colour.
    const QRect emojiArea = unlocked.emojiRect().toRect();
    const auto solid = solidEmojiPixel(b, emojiArea, over(kSunset.accent, 0.2, kSunset.surface));
    ASSERT_TRUE(solid.has_value());
    const QRgb full = b.pixel(*solid);
    const QPoint same =
        *solid + (locked.emojiRect().topLeft() - unlocked.emojiRect().topLeft()).toPoint();
    EXPECT_TRUE(near(a.pixel(same), over(full, 0.5, kSunset.card), 3))
        << std::hex << a.pixel(same) << " vs " << over(full, 0.5, kSunset.card);

    // Names: white when unlocked, half-white when locked.
    const auto hasWhite = [](const QImage& img, const QRectF& box) {
        for (int y = int(box.top()); y < int(box.bottom()); ++y)
            for (int x = int(box.left()); x < int(box.right()); ++x)
                if (near(img.pixel(x, y), 0xFFFFFFFF, 10))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasWhite(b, unlocked.nameRect()));
    EXPECT_FALSE(hasWhite(a, locked.nameRect()));
}

TEST(AchievementCard, LongDescriptionsStopAtTwoLinesWithAnEllipsis) {
    AchievementCard card;
    card.resize(110, 150);
    card.setMetrics(cardMetrics(400));
    card.setAchievement(QStringLiteral("x"), QStringLiteral("*"), false, QStringLiteral("Name"),
                        QStringLiteral("one two three four five six seven eight nine ten eleven "
                                       "twelve thirteen fourteen fifteen"));
    const QStringList lines = card.descriptionLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    card.setAchievement(QStringLiteral("x"), QStringLiteral("*"), false, QStringLiteral("Name"),
                        QStringLiteral("Short"));
    EXPECT_EQ(card.descriptionLines(), QStringList{QStringLiteral("Short")});
}

TEST(AchievementsSheet, ArrowKeysMoveThroughTheGridAndRightToLeftMirrorsIt) {
    qbtest::SheetStores stores;
    const auto en = qb::lookupS(QStringLiteral("en"));
    SheetInWindow w(stores.achievements(), *en, 380); // three columns
    w.window.activateWindow();
    const auto& cards = w.sheet->grid()->cards();
    cards[0]->setFocus();
    ASSERT_TRUE(qbtest::waitUntil([&] { return cards[0]->hasFocus(); }));
    QTest::keyClick(cards[0], Qt::Key_Right);
    EXPECT_TRUE(cards[1]->hasFocus());
    QTest::keyClick(cards[1], Qt::Key_Down);
    EXPECT_TRUE(cards[4]->hasFocus());
    QTest::keyClick(cards[4], Qt::Key_Left);
    EXPECT_TRUE(cards[3]->hasFocus());
    QTest::keyClick(cards[3], Qt::Key_Up);
    EXPECT_TRUE(cards[0]->hasFocus());

    w.window.setLayoutDirection(Qt::RightToLeft);
    ASSERT_TRUE(qbtest::waitUntil([&] { return cards[0]->x() > cards[1]->x(); }));
    QTest::keyClick(cards[0], Qt::Key_Left);
    EXPECT_TRUE(cards[1]->hasFocus());
}

} // namespace
