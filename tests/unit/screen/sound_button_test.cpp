// The sound menu at the bottom of the timer screen, over the real sound store with fake players
// and the shipped assets (six built-in sounds).
#include "screens/sound_button.h"

#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/audio_provider.h"
#include "root/quibora_app.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include "support/test_support.h"
#include "unit/audio/audio_fakes.h"

#include <QAccessible>
#include <QDateTime>
#include <QEnterEvent>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the sound button over a real app in a temporary folder. SetUp() builds the app and loads
// the sounds, but each test calls make() itself, so it can choose a sound first and see how a new
// row starts from that choice.
class SoundButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qb::AppEnvironment env;
        env.logger = &log;
        env.clock = &clock;
        env.appSupportDir = dir.path();
        env.syncTime = false;
        env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
        env.assetsDir = qbtest::sourceDir() + QStringLiteral("/assets");
        env.audioPlayers = std::make_unique<qbtest::FakeAudioPlayerFactory>();
        auto picker = std::make_unique<qbtest::FakeFilePicker>();
        // Ownership moves into the app with env below. This plain pointer stays behind so that a
        // test can count the openings, and it is good until TearDown() resets the app.
        filePicker = picker.get();
        env.filePicker = std::move(picker);
        app = std::make_unique<qb::QuiboraApp>(std::move(env));
        qbtest::drainEvents();
        ASSERT_TRUE(audio().init());
    }

    void TearDown() override {
        // The button was built on the app's appearance and audio provider, so it has to go before
        // the app does.
        button.reset();
        app.reset();
    }

    qb::AudioProvider& audio() { return app->audio(); }

    qb::SoundButton& make() {
        button = std::make_unique<qb::SoundButton>(app->appearance(), audio());
        button->resize(button->sizeHint());
        button->show();
        qbtest::drainEvents();
        return *button;
    }

    // A file of the user's, put in the sounds folder by hand.
    void addByHand(const QString& name) {
        QFile f(*audio().soundsDir() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QStringList names() const {
        QStringList out;
        for (qb::IconButton* b : button->buttons())
            out << b->accessibleName();
        return out;
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<qb::QuiboraApp> app;
    qbtest::FakeFilePicker* filePicker = nullptr;
    std::unique_ptr<qb::SoundButton> button;
};

TEST_F(SoundButtonTest, OffersOffFourBuiltInsTheUsersSoundAndAdd) {
    qb::SoundButton& b = make();
    // Six built-ins are shipped; the first four in manifest order are offered.
    EXPECT_EQ(names(), QStringList({"Off", "Rain", "Ocean_waves", "Campfire", "Forest_birds"}));
    EXPECT_EQ(b.addButton()->accessibleName(), "Add sound");
    EXPECT_EQ(b.buttons().at(1)->glyph(),
              char32_t(qb::soundIconGlyph(qb::SoundIcon::kThunderstorm).unicode()));

    // Two user sounds (only possible by hand): the first by name, or the chosen one, with the
    // note icon.
    addByHand("b side.mp3");
    // Added second but expected first: the order goes by name, not by the time a file arrived.
    addByHand("A side.ogg");
    // SetUp() has already loaded the sounds once. The two files came later, so the store has to
    // load again before the row can show them.
    audio().init();
    qbtest::drainEvents();
    EXPECT_EQ(names().last(), "A side");
    EXPECT_EQ(b.buttons().last()->glyph(), qb::Icons::musicNote);
    audio().selectSound(QStringLiteral("b_side"));
    qbtest::drainEvents();
    EXPECT_EQ(names().last(), "B side");
    // Off, four built-ins and one place for a user sound make six. Choosing the other user sound
    // changes who holds that place and does not add a button.
    EXPECT_EQ(names().size(), 6);
}

TEST_F(SoundButtonTest, ChoosingShowsTheBarAndOffHidesItAtOnce) {
    qb::SoundButton& b = make();
    ASSERT_EQ(audio().selectedSoundId(), std::nullopt);
    EXPECT_TRUE(b.isHighlighted(0));
    EXPECT_FALSE(b.volumeWanted());

    click(b.buttons().at(1));
    qbtest::drainEvents();
    EXPECT_EQ(audio().selectedSoundId(), "rain");
    EXPECT_TRUE(b.isHighlighted(1));
    EXPECT_FALSE(b.isHighlighted(0));
    EXPECT_TRUE(b.volumeWanted());
    // The bar stays for 2000 ms. The check allows 100 ms for the time that passes between the
    // click and this line.
    EXPECT_GT(b.hideTimerRemainingMs(), 1900);
    // volumeWanted() changes with the click, while volumeBarShown() follows the animation. Ending
    // the animation by hand lets the test check the second without waiting for it.
    b.finishAnimation();
    EXPECT_TRUE(b.volumeBarShown());

    click(b.buttons().at(0));
    qbtest::drainEvents();
    EXPECT_EQ(audio().selectedSoundId(), std::nullopt);
    EXPECT_FALSE(b.volumeWanted());
    EXPECT_FALSE(b.hideTimerActive()); // nothing pending reopens or closes it later
    b.finishAnimation();
    EXPECT_FALSE(b.volumeBarShown());
}

TEST_F(SoundButtonTest, TappingTheChosenSoundAgainOnlyRestartsTheBarsTime) {
    audio().selectSound(QStringLiteral("rain"));
    qb::SoundButton& b = make();
    EXPECT_FALSE(b.volumeWanted()); // a new row starts with the bar hidden
    int notified = 0;
    QObject::connect(&audio(), &qb::AudioProvider::changed, [&] { ++notified; });
    click(b.buttons().at(1));
    EXPECT_EQ(notified, 0); // selectSound was not called
    EXPECT_TRUE(b.volumeWanted());
    QTest::qWait(300);
    click(b.buttons().at(2)); // another choice restarts the period
    // At least 300 ms have passed since the first click. Without a restart no more than 1700 ms
    // would remain, so a value above 1900 proves that the period began again.
    EXPECT_GT(b.hideTimerRemainingMs(), 1900);
}

TEST_F(SoundButtonTest, TheBarStaysWhileHoveredAndClosesHalfASecondAfterTheLeave) {
    audio().selectSound(QStringLiteral("rain"));
    qb::SoundButton& b = make();
    click(b.buttons().at(1));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b.volumeBar(), &enter);
    // Waits 200 ms past the moment at which the bar would have closed had the pointer not been
    // over it.
    QTest::qWait(qb::SoundButton::kShowMs + 200);
    EXPECT_TRUE(b.volumeWanted());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b.volumeBar(), &leave);
    EXPECT_TRUE(b.volumeWanted());
    // The leave starts the short period: the bar is still wanted, but for no longer than kLeaveMs,
    // and then it closes without another event.
    EXPECT_LE(b.hideTimerRemainingMs(), qb::SoundButton::kLeaveMs);
    EXPECT_TRUE(qbtest::waitUntil([&] { return !b.volumeWanted(); }, 2000));
}

TEST_F(SoundButtonTest, TheSliderSetsTheVolumeAndShowsSilenceCrossedOut) {
    audio().selectSound(QStringLiteral("rain"));
    qb::SoundButton& b = make();
    click(b.buttons().at(1));
    b.finishAnimation();
    QSlider* slider = b.volumeBar()->slider();
    EXPECT_EQ(slider->accessibleName(), "Volume");
    EXPECT_EQ(slider->value(), 500); // the stored 0.5

    // A drag: the hide waits while it lasts, every step is saved, the release restarts 2 s.
    slider->setSliderDown(true);
    emit slider->sliderPressed();
    EXPECT_FALSE(b.hideTimerActive());
    slider->setValue(0);
    EXPECT_EQ(audio().volume(), 0.0);
    EXPECT_EQ(app->prefs().getDouble("soundVolume"), 0.0);
    EXPECT_EQ(b.volumeBar()->speaker()->glyph(), qb::Icons::volumeOff);
    slider->setSliderDown(false);
    emit slider->sliderReleased();
    EXPECT_GT(b.hideTimerRemainingMs(), 1900);

    // The arrow keys, when the slider has the focus.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    // The slider counts 1000 for a volume of 1.0, as the 500 for 0.5 above shows. One key press
    // from 0 therefore moves it by 50, which is stored as 0.05 and brings back the normal speaker
    // icon.
    EXPECT_DOUBLE_EQ(audio().volume(), 0.05);
    EXPECT_EQ(b.volumeBar()->speaker()->glyph(), qb::Icons::volumeUp);
}

TEST_F(SoundButtonTest, AddAsksTheStoreForAFile) {
    qb::SoundButton& b = make();
    click(b.addButton());
    EXPECT_EQ(filePicker->opened, 1);
}

} // namespace
