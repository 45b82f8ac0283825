/*
 * Runs the sound library against temporary folders. A test writes a manifest, its assets and
 * perhaps some user files, then start() opens a run over them, and the outcome is read from the
 * sounds folder, the stored preferences and the log. Files have to be in place before start(),
 * which installs the built-ins and then lists what the folder holds. Later starts in one test see
 * the files and records that earlier ones left. The tests at the end need no such folders: they
 * check the icon choice, the JSON form, the name helpers and the shipped assets.
 */
#include "audio_test_support.h"
#include "screens/sound_button.h"
#include "support/test_support.h"
#include "widgets/kit/icon_font.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>

#include <gmock/gmock.h>

using qb::AudioProvider;
using qb::SoundIcon::kMusicNote;
using testing::ElementsAre;
using testing::IsEmpty;

namespace qbtest {
namespace {

// Gives lower-case hex, the form in which the library stores a record, so the two can be compared
// as strings.
QString md5(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

// Adds nothing to the shared fixture but a suite name. The library's own class has the same name,
// so the tests here must write qb::SoundLibrary when they mean that one.
class SoundLibrary : public AudioFolders {};

TEST_F(SoundLibrary, FirstStartInstallsEveryBuiltInWithItsRecordInManifestOrder) {
    // The order is deliberately not alphabetical: a list sorted by name would start with campfire
    // and fail the check of the ids below.
    writeManifest({{"rain", "ogg"}, {"ocean_waves", "ogg"}, {"campfire", "flac"}});
    AudioRun& r = start();

    EXPECT_TRUE(QDir(soundsDir()).exists());
    EXPECT_EQ(r.audio.soundsDir(), soundsDir());
    EXPECT_THAT(r.ids(), ElementsAre("rain", "ocean_waves", "campfire"));
    EXPECT_EQ(sound("campfire.flac"), "campfire v1");
    // The record is a hash of the asset's bytes, stored under "soundHash_" and the name without
    // its extension.
    EXPECT_EQ(r.prefs.getString("soundHash_campfire"), md5("campfire v1"));
    EXPECT_THAT(r.log.lines, ElementsAre("Updated default sound: rain.ogg",
                                         "Updated default sound: ocean_waves.ogg",
                                         "Updated default sound: campfire.flac",
                                         "Loaded 3 sounds from storage"));
    const qb::SoundItem& rain = r.audio.sounds().first();
    EXPECT_EQ(rain.name, "Rain");
    EXPECT_EQ(rain.filePath, soundsDir() + "/rain.ogg");
    EXPECT_EQ(rain.iconCodePoint, qb::SoundIcon::kThunderstorm);
    EXPECT_TRUE(rain.isBuiltIn);
}

TEST_F(SoundLibrary, LaterStartsCompareRecordsOnlyAndRewriteWhatChanged) {
    writeManifest({{"rain", "ogg"}, {"wind", "ogg"}});
    start();

    // Unchanged assets: nothing is written, not even over a file altered on disk, because only
    // the stored record is compared.
    writeSound("wind.ogg", "edited by hand");
    // The hash of the asset still equals the record from the first start, so the library has no
    // reason to touch the folder.
    AudioRun& second = start();
    EXPECT_THAT(second.linesStartingWith("Updated default sound: "), IsEmpty());
    EXPECT_EQ(sound("wind.ogg"), "edited by hand");

    // A new version of one asset: that file alone is rewritten and its record renewed.
    writeAsset("rain.ogg", "rain v2");
    // Now md5("rain v2") meets a stored md5("rain v1"), while wind's record still matches. That is
    // why the hand-edited wind.ogg survives this start too.
    AudioRun& third = start();
    EXPECT_THAT(third.linesStartingWith("Updated default sound: "),
                ElementsAre("Updated default sound: rain.ogg"));
    EXPECT_EQ(sound("rain.ogg"), "rain v2");
    EXPECT_EQ(third.prefs.getString("soundHash_rain"), md5("rain v2"));
    EXPECT_EQ(sound("wind.ogg"), "edited by hand");

    // A deleted built-in whose record is still there is written again.
    QFile::remove(soundsDir() + "/rain.ogg");
    // Here the record does match the asset, so the missing file alone has to cause the write. A
    // check of records only would leave rain without a sound.
    AudioRun& fourth = start();
    EXPECT_THAT(fourth.linesStartingWith("Updated default sound: "),
                ElementsAre("Updated default sound: rain.ogg"));
    EXPECT_EQ(sound("rain.ogg"), "rain v2");
}

// Between the two starts wind leaves the manifest and chime changes from wav to mp3. The first
// must lose its file and its record, the second only the file in the old format.
TEST_F(SoundLibrary, RetiresDroppedBuiltInsAndStaleFormats) {
    writeManifest({{"rain", "ogg"}, {"chime", "wav"}, {"wind", "ogg"}});
    start();
    // The name begins like the retired built-in "wind", so a removal that matched by prefix would
    // wrongly take it along.
    writeSound("Wind Song.mp3"); // the user's: no record, stays

    writeManifest({{"rain", "ogg"}, {"chime", "mp3"}});
    AudioRun& r = start();

    EXPECT_THAT(filesInSounds(), ElementsAre("Wind Song.mp3", "chime.mp3", "rain.ogg"));
    EXPECT_FALSE(r.prefs.contains("soundHash_wind"));
    EXPECT_TRUE(r.log.contains("Removed old default sound: wind.ogg"));
    EXPECT_TRUE(r.log.contains("Removed old format: chime.wav"));
    // rain.ogg is not in the list: writing the manifest again left its asset with the same bytes,
    // so its record still matches.
    EXPECT_THAT(r.linesStartingWith("Updated default sound: "),
                ElementsAre("Updated default sound: chime.mp3"));
}

TEST_F(SoundLibrary, UserFilesFollowTheBuiltInsByNameAndOtherFilesAreNotListed) {
    writeManifest({{"rain", "ogg"}, {"ocean_waves", "ogg"}});
    writeSound("Night Crickets.mp3");
    writeSound("ambient.ogg");
    writeSound("notes.txt");
    // A folder with a sound's extension: a filter on the name alone would list it.
    QDir().mkpath(soundsDir() + "/folder.mp3");
    AudioRun& r = start();

    // User sounds are ordered by the name shown, not by the file name. As files, "Night Crickets"
    // would come before "ambient", since capitals have lower codes; shown as "Ambient", it comes
    // first.
    EXPECT_THAT(r.ids(), ElementsAre("rain", "ocean_waves", "ambient", "night_crickets"));
    const qb::SoundItem& ambient = r.audio.sounds().at(2);
    const qb::SoundItem& crickets = r.audio.sounds().at(3);
    EXPECT_EQ(ambient.name, "Ambient");
    EXPECT_EQ(crickets.name, "Night Crickets");
    EXPECT_EQ(crickets.filePath, soundsDir() + "/Night Crickets.mp3");
    EXPECT_EQ(crickets.iconCodePoint, qb::SoundIcon::kNight);
    EXPECT_FALSE(crickets.isBuiltIn);
    // Two built-ins and two user sounds; the text file and the folder are not counted.
    EXPECT_TRUE(r.log.contains("Loaded 4 sounds from storage"));
}

TEST_F(SoundLibrary, UserNamesSortByCharacterCodes) {
    // With no built-ins the list holds user sounds alone, so the ids show nothing but their
    // sorting.
    writeManifest({});
    writeSound("ocean breeze.wav");
    writeSound("Ocean Deep.flac");
    // The extension is matched without regard to case.
    writeSound("Ambient.M4A");
    AudioRun& r = start();
    // "Ocean Deep" before "Ocean breeze": upper-case letters come before lower-case ones.
    EXPECT_THAT(r.ids(), ElementsAre("ambient", "ocean_deep", "ocean_breeze"));
}

TEST_F(SoundLibrary, AddedSoundReplacesThePreviousUserSoundAndIsChosen) {
    writeManifest({{"rain", "ogg"}});
    writeSound("ambient.ogg");
    writeSound("notes.txt");
    AudioRun& r = start();
    QTemporaryDir picked;
    writeFile(picked.path() + "/My Rain.mp3", wav());
    // An answer holds the file's name, its path and an error text, which is empty when the pick
    // succeeded.
    r.picker.answer = {"My Rain.mp3", picked.path() + "/My Rain.mp3", {}};
    r.log.lines.clear();

    // Unlike the provider's own addSound(), this returns when the copy has ended, so the checks
    // can follow directly.
    r.addSound();

    EXPECT_THAT(r.picker.extensions, ElementsAre("mp3", "wav", "aac", "m4a", "ogg", "flac"));
    // The order matters. The old user files go before the new one is written, and the folder is
    // listed again last, so the count of 2 is rain plus the new sound. notes.txt goes as well,
    // though it was never listed: whatever is not a built-in makes room.
    EXPECT_THAT(r.log.lines,
                ElementsAre("Opening file picker for new sound...",
                            "Selected file: My Rain.mp3, path: " + picked.path() + "/My Rain.mp3",
                            "Removed old custom sound: ambient.ogg",
                            "Removed old custom sound: notes.txt",
                            "Copied sound to: " + soundsDir() + "/My Rain.mp3",
                            "Cleared file picker temporary cache", "Loaded 2 sounds from storage"));
    EXPECT_EQ(r.picker.cleared, 1);
    EXPECT_THAT(filesInSounds(), ElementsAre("My Rain.mp3", "rain.ogg"));
    EXPECT_EQ(sound("My Rain.mp3"), wav());
    const qb::SoundItem& mine = r.audio.sounds().at(1);
    EXPECT_EQ(mine.id, "my_rain");
    EXPECT_EQ(mine.name, "My Rain");
    // The name contains "rain", so the user's file gets the same icon as the built-in.
    EXPECT_EQ(mine.iconCodePoint, qb::SoundIcon::kThunderstorm);
    EXPECT_EQ(r.audio.selectedSoundId(), "my_rain");
    // The choice is stored as well as held in memory, so that a later start finds it.
    EXPECT_EQ(r.prefs.getString("selectedSoundId"), "my_rain");
}

TEST_F(SoundLibrary, TheCopyRunsOffTheWindowsThreadAndASecondAddWaitsForIt) {
    writeManifest({{"rain", "ogg"}});
    AudioRun& r = start();
    QTemporaryDir picked;
    // 4 << 20 is 4,194,304, large enough that the copy is still running when the next lines look
    // at the provider.
    writeFile(picked.path() + "/Long.wav", wav(4 << 20));
    r.picker.answer = {"Long.wav", picked.path() + "/Long.wav", {}};
    QSignalSpy added(&r.audio, &AudioProvider::changed);
    r.log.lines.clear();

    // Called on the provider itself, which returns without waiting for the copy.
    r.audio.addSound(); // the dialog answers at once; the copy is still under way
    EXPECT_TRUE(r.audio.isAddingSound());
    r.audio.addSound(); // ignored: no second dialog
    EXPECT_EQ(r.log.lines.count("Opening file picker for new sound..."), 1);
    // An ASSERT, since the file and the choice below are settled only once the copy has ended.
    ASSERT_TRUE(qbtest::waitUntil([&] { return !r.audio.isAddingSound(); }));
    EXPECT_EQ(sound("Long.wav").size(), wav(4 << 20).size());
    EXPECT_EQ(r.audio.selectedSoundId(), "long");
    EXPECT_GE(added.count(), 1);
}

TEST_F(SoundLibrary, AUserFileNamedLikeABuiltInKeepsANameOfItsOwn) {
    writeManifest({{"rain", "ogg"}, {"ocean_waves", "ogg"}});
    AudioRun& r = start();
    QTemporaryDir picked;
    // The name picked, the file name it is stored under and the id that follows from it.
    // "Rain.mp3" would have the id "rain", which is taken, so " 2" goes in before the extension
    // and the id becomes "rain_2".
    struct Case {
        QString picked, kept, id;
    };
    // Compared as ids: without case, blanks as "_". Each pick replaces the previous one.
    for (const Case& c : {Case{"Rain.mp3", "Rain 2.mp3", "rain_2"},
                          Case{"ocean waves.ogg", "ocean waves 2.ogg", "ocean_waves_2"},
                          Case{"RAIN.ogg", "RAIN 2.ogg", "rain_2"}}) {
        SCOPED_TRACE(c.picked.toStdString());
        writeFile(picked.path() + "/" + c.picked, wav());
        r.picker.answer = {c.picked, picked.path() + "/" + c.picked, {}};
        r.addSound();
        // The kept file sorts first in each round: "R" comes before "o", and in "ocean waves
        // 2.ogg" the blank comes before the "_" of "ocean_waves.ogg". A leftover from the round
        // before would add a fourth name.
        EXPECT_THAT(filesInSounds(), ElementsAre(c.kept, "ocean_waves.ogg", "rain.ogg"));
        EXPECT_EQ(sound(c.kept), wav());
        // The built-in must keep both its bytes and its record; had the pick overwritten it, a
        // start that compares records only would not put it back.
        EXPECT_EQ(sound("rain.ogg"), "rain v1");
        EXPECT_EQ(r.prefs.getString("soundHash_rain"), md5("rain v1"));
        EXPECT_THAT(r.ids(), ElementsAre("rain", "ocean_waves", c.id));
        EXPECT_FALSE(r.audio.sounds().last().isBuiltIn);
        EXPECT_EQ(r.audio.selectedSoundId(), c.id);
    }
}

TEST_F(SoundLibrary, AddSoundCancelledOrFailingChangesNothing) {
    writeManifest({{"rain", "ogg"}});
    writeSound("ambient.ogg");
    AudioRun& r = start();
    // Counts over all three attempts below and is checked once at the end, so one stray signal
    // from any of them fails the test.
    QSignalSpy changed(&r.audio, &AudioProvider::changed);
    r.log.lines.clear();

    r.addSound(); // cancelled: the answer is empty
    // Cancelling is no error: nothing is logged after the opening line.
    EXPECT_THAT(r.log.lines, ElementsAre("Opening file picker for new sound..."));

    r.picker.answer = {{}, {}, "dialog broke"};
    r.addSound();
    EXPECT_EQ(r.log.lines.last(), "Error adding sound: dialog broke");

    // An unreadable pick fails before the earlier user sound is removed.
    r.picker.answer = {"gone.mp3", tmp.path() + "/gone.mp3", {}};
    r.addSound();
    EXPECT_TRUE(r.log.lines.last().startsWith("Error adding sound: Cannot read "));
    EXPECT_THAT(filesInSounds(), ElementsAre("ambient.ogg", "rain.ogg"));
    EXPECT_EQ(changed.count(), 0);
    // No sound was chosen before, and a failed add must not choose one.
    EXPECT_EQ(r.audio.selectedSoundId(), std::nullopt);
}

TEST_F(SoundLibrary, AFileThatIsNoSoundIsRefusedAndTheUserSoundStays) {
    writeManifest({{"rain", "ogg"}});
    writeSound("Mine.wav", wav(4800, 7));
    AudioRun& r = start();
    // Chosen up front, so that each refusal can be shown to leave the choice alone as well as the
    // file.
    r.audio.selectSound(QStringLiteral("mine"));
    QSignalSpy refused(&r.audio.library(), &qb::SoundLibrary::soundRefused);
    QTemporaryDir picked;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Three ways of being no sound: no bytes at all, plain text under a sound's extension, and a
    // WAV cut to 44 bytes, the length of a plain PCM header, so that no samples follow.
    for (const Case& c : {Case{"empty.mp3", {}}, Case{"notes.ogg", "my notes, not a sound"},
                          Case{"cut.wav", wav(4800).left(44)}}) {
        SCOPED_TRACE(c.name);
        writeFile(picked.path() + "/" + c.name, c.bytes);
        r.picker.answer = {c.name, picked.path() + "/" + c.name, {}};
        r.log.lines.clear();
        r.addSound();
        EXPECT_TRUE(r.log.lines.last().startsWith("Error adding sound: "))
            << r.log.lines.last().toStdString();
        EXPECT_THAT(filesInSounds(), ElementsAre("Mine.wav", "rain.ogg"));
        EXPECT_EQ(sound("Mine.wav"), wav(4800, 7));
        EXPECT_EQ(r.audio.selectedSoundId(), "mine");
        // An ASSERT, because takeLast() must not be called on an empty list. Taking the signal out
        // also keeps it from standing in for one that the next round fails to send.
        ASSERT_FALSE(refused.isEmpty());
        EXPECT_EQ(refused.takeLast().at(0).toString(), c.name);
    }
}

TEST_F(SoundLibrary, AChosenSoundWhoseFileIsGoneShowsWhatPlaysInsteadAndSaysSo) {
    writeManifest({{"rain", "ogg"}, {"ocean_waves", "ogg"}});
    QDir().mkpath(supportDir());
    // Written before the first start, as if left by an earlier run. In the file the key carries
    // the prefix "qb.", which callers of the store leave out.
    writeFile(supportDir() + "/preferences.json", "{\"qb.selectedSoundId\": \"mine\"}");
    AudioRun& r = start();
    EXPECT_TRUE(r.log.contains("Chosen sound missing: mine, playing Rain instead"));
    EXPECT_EQ(r.audio.selectedSoundId(), "mine") << "the choice itself is kept";
    EXPECT_EQ(r.audio.soundToPlay(), "rain");
    // The row marks what will play.
    const QList<qb::SoundChoice> choices = qb::soundChoices(r.audio, "Off");
    // Guards the indexing below. Entry 0 is the one for no sound, so the first sound is entry 1.
    ASSERT_GE(choices.size(), 2);
    EXPECT_FALSE(choices[0].highlighted);
    EXPECT_EQ(choices[1].name, "Rain");
    EXPECT_TRUE(choices[1].highlighted);
}

TEST_F(SoundLibrary, PickingTheUserSoundAlreadyInTheFolderKeepsIt) {
    writeManifest({{"rain", "ogg"}});
    writeSound("Mine.ogg", wav());
    AudioRun& r = start();
    // Source and target are the same file. Clearing out the old user sound before copying would
    // delete the very file that was picked.
    r.picker.answer = {"Mine.ogg", soundsDir() + "/Mine.ogg", {}};
    r.addSound();
    EXPECT_EQ(sound("Mine.ogg"), wav());
    EXPECT_EQ(r.audio.selectedSoundId(), "mine");
}

TEST_F(SoundLibrary, UnusableManifestsInstallNothing) {
    // Bears a built-in's name but has no record, so it counts as the user's and has to outlast
    // every manifest below.
    writeSound("rain.ogg");
    writeManifest({});
    AudioRun& empty = start();
    EXPECT_TRUE(empty.log.contains("No sounds in manifest"));
    EXPECT_THAT(empty.linesStartingWith("Updated default sound"), IsEmpty());

    // Text that is not JSON, a "sounds" that is no list, and an entry without its "ext". Each must
    // fail as a whole, not yield a half-read list.
    for (const QByteArray& text : {QByteArray("{not json"), QByteArray("{\"sounds\": 3}"),
                                   QByteArray("{\"sounds\": [{\"name\": \"rain\"}]}")}) {
        writeManifestText(text);
        AudioRun& bad = start();
        ASSERT_GE(bad.log.lines.size(), 2);
        EXPECT_TRUE(bad.log.lines[0].startsWith("Error loading sounds manifest: ")) << text.data();
        // After the error an unreadable manifest is treated like an empty one, so start-up goes on
        // and the user's sounds are still listed.
        EXPECT_EQ(bad.log.lines[1], "No sounds in manifest");
        ASSERT_EQ(bad.audio.sounds().size(), 1);
        EXPECT_FALSE(bad.audio.sounds().first().isBuiltIn);
    }
}

TEST_F(SoundLibrary, AMissingAssetIsSkippedAndTheOthersInstalled) {
    writeManifest({{"rain", "ogg"}, {"wind", "ogg"}});
    // Removed after the manifest is written, so the entry stays while its asset is gone.
    QFile::remove(assetsDir() + "/sounds/rain.ogg");
    AudioRun& r = start();
    EXPECT_TRUE(r.log.contains("Error copying default sound rain: Cannot read "));
    // The list shows what is in the folder, not what the manifest promises, so rain is absent.
    EXPECT_THAT(r.ids(), ElementsAre("wind"));
}

TEST_F(SoundLibrary, AFailingStepEndsInit) {
    writeManifest({{"rain", "ogg"}});
    // A file where the per-user folder should be: the sounds folder cannot be made.
    writeFile(supportDir(), "in the way");
    qb::RecordingLogger log;
    // The parts are put together by hand here. The preferences lie beside the support folder,
    // since that path is now a file and can hold nothing.
    qb::PreferenceStore prefs(tmp.path() + "/prefs.json", log);
    FakeAudioPlayerFactory players;
    FakeFilePicker picker;
    AudioProvider audio(prefs, log, players, picker, supportDir(), assetsDir());
    EXPECT_FALSE(audio.init());
    EXPECT_TRUE(log.contains("Error initializing sounds: Cannot create folder "));
    EXPECT_THAT(audio.sounds(), IsEmpty());
}

// A keyword may stand anywhere in the name, in either case. The constants do not follow the words:
// "Rainstorm" gets kThunderstorm because it contains "rain", while "thunderstorm", which does not,
// gets kFlash. A new keyword must be placed so that it does not catch names meant for a later one.
TEST(SoundIcons, KeywordsAreTestedInOrder) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"Rainstorm", qb::SoundIcon::kThunderstorm},
        {"thunderstorm", qb::SoundIcon::kFlash},
        {"ocean_waves", qb::SoundIcon::kWaterDrop},
        {"Waterfall", qb::SoundIcon::kWaterDrop},
        {"campfire", qb::SoundIcon::kFire},
        {"forest_birds", qb::SoundIcon::kPark},
        {"Nature Walk", qb::SoundIcon::kPark},
        {"wind", qb::SoundIcon::kAir},
        {"Coffee Shop", qb::SoundIcon::kCoffee},
        {"night_crickets", qb::SoundIcon::kNight},
        {"piano", kMusicNote},
        {"", kMusicNote}};
    for (const auto& [name, icon] : cases)
        EXPECT_EQ(AudioProvider::_getIconForSound(name), icon) << name;
}

// The stored code points are numbered differently from the shipped icon font: each must draw as
// a glyph that the font has, each sound kind as its own glyph, and anything unknown as the note.
TEST(SoundIcons, EveryStoredIconDrawsAsItsOwnGlyphOfTheShippedFont) {
    const QString assets = qbtest::binDir() + QStringLiteral("/data/assets");
    // Without the font every glyph would count as missing, so the test stops here with the path it
    // tried.
    ASSERT_TRUE(qb::IconFont::load(assets)) << "missing " << qPrintable(assets);
    namespace I = qb::SoundIcon;
    const int stored[] = {I::kThunderstorm, I::kWaterDrop, I::kFire,  I::kPark,     I::kAir,
                          I::kFlash,        I::kCoffee,    I::kNight, I::kMusicNote};
    QSet<char16_t> seen;
    for (const int codePoint : stored) {
        // A glyph fits in one UTF-16 unit, while a stored code point such as 0xF07CB does not.
        // Stored values therefore have to be translated and cannot be drawn as they are.
        const char16_t glyph = qb::soundIconGlyph(codePoint).unicode();
        EXPECT_TRUE(qb::IconFont::hasGlyph(glyph)) << std::hex << codePoint;
        EXPECT_FALSE(seen.contains(glyph)) << "two kinds share a glyph: " << std::hex << codePoint;
        seen.insert(glyph);
    }
    // Neither 0x1234 nor 0 is a stored icon, so both fall back to the note.
    EXPECT_EQ(qb::soundIconGlyph(0x1234), qb::soundIconGlyph(I::kMusicNote));
    EXPECT_EQ(qb::soundIconGlyph(0), qb::soundIconGlyph(I::kMusicNote));
}

TEST(SoundItems, JsonFormHasExactlyTheFiveKeys) {
    // 0xF07CB is the 985035 in the text below. QJsonObject keeps its keys sorted, so the order of
    // the fields here does not matter and the whole text can be compared.
    const qb::SoundItem item{"my_rain", "My Rain", "/s/My Rain.mp3", 0xF07CB, false};
    EXPECT_EQ(QJsonDocument(item.toJson()).toJson(QJsonDocument::Compact),
              R"({"filePath":"/s/My Rain.mp3","iconCodePoint":985035,"id":"my_rain",)"
              R"("isBuiltIn":false,"name":"My Rain"})");
}

TEST(SoundItems, BaseNamesAndCapitals) {
    // Backslashes separate folders on every platform, and only the last extension is cut, so ".v2"
    // stays.
    EXPECT_EQ(AudioProvider::baseNameOf("C:\\Music\\Deep Rain.v2.mp3"), "Deep Rain.v2");
    // A final dot has no extension after it and is kept; a name that is only an extension leaves
    // nothing.
    EXPECT_EQ(AudioProvider::baseNameOf("/x/notes."), "notes.");
    EXPECT_EQ(AudioProvider::baseNameOf("/x/.ogg"), "");
    EXPECT_EQ(AudioProvider::_capitalize("élan"), "Élan");
    EXPECT_EQ(AudioProvider::_capitalize(""), "");
}

// The shipped manifest: every loop is there in a loop-friendly format, and each gets an icon of
// its own rather than the fallback note.
TEST(ShippedSounds, ManifestListsLoopsWithDistinctIcons) {
    const QString dir = qbtest::sourceDir() + "/assets/sounds";
    QFile f(dir + "/manifest.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray sounds = QJsonDocument::fromJson(f.readAll())["sounds"].toArray();
    // Unreadable JSON gives an empty array, so this also catches a broken manifest, which the loop
    // below would pass over in silence.
    ASSERT_GE(sounds.size(), 6);
    QSet<int> icons;
    for (const QJsonValue& s : sounds) {
        const QString name = s["name"].toString();
        const QString ext = s["ext"].toString();
        EXPECT_TRUE(ext == "ogg" || ext == "flac") << name.toStdString();
        EXPECT_TRUE(QFile::exists(dir + "/" + name + "." + ext)) << name.toStdString();
        // The name doubles as the sound's id, so it must already be in the form of one: lower
        // case, with "_" for blanks.
        EXPECT_EQ(name, name.toLower().replace(' ', '_'));
        icons.insert(AudioProvider::_getIconForSound(name));
    }
    // Equal sizes mean that no two loops share an icon. The icon test above lists eight kinds
    // besides the note, so a ninth loop would need a new kind.
    EXPECT_EQ(icons.size(), sounds.size());
    EXPECT_FALSE(icons.contains(kMusicNote));
    // Lies in the same folder but is not a loop; listed in the manifest, its m4a extension would
    // fail the check above.
    EXPECT_TRUE(QFile::exists(dir + "/notification.m4a"));
}

} // namespace
} // namespace qbtest
