#pragma once

#include "platform/audio_player.h"
#include "platform/file_picker.h"
#include "platform/logger.h"
#include "providers/preference_store.h"

#include <optional>
#include <utility>
#include <vector>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace qb {

// One ambient sound of the library.
struct SoundItem {
    QString id;       // base name, lower-cased, blanks as "_"
    QString name;     // base name with its first character upper-cased
    QString filePath; // full path in the sounds folder
    int iconCodePoint = 0;
    bool isBuiltIn = false;

    QJsonObject toJson() const;
    bool operator==(const SoundItem&) const = default;
};

// Icons of sounds, by the code points that the library stores and reports.
namespace SoundIcon {
inline constexpr int kThunderstorm = 0xF07CB;
inline constexpr int kWaterDrop = 0xF05A2;
inline constexpr int kFire = 0xE392;
inline constexpr int kPark = 0xE478;
inline constexpr int kAir = 0xE064;
inline constexpr int kFlash = 0xE293;
inline constexpr int kCoffee = 0xE178;
inline constexpr int kNight = 0xE430;
inline constexpr int kMusicNote = 0xE415;
} // namespace SoundIcon

// Which ambient sounds exist: the per-user sounds folder, the built-ins installed there from the
// assets by their digests, and the one sound of the user's. The list is rebuilt from the folder,
// never stored.
class SoundLibrary final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kManifestAsset = "assets/sounds/manifest.json";
    static constexpr const char* kHashKeyPrefix = "soundHash_";
    // Beside each hash record: the asset's size and times when it was last read, so that an
    // unchanged asset is neither read nor hashed again.
    static constexpr const char* kStampKeyPrefix = "soundStamp_";

    // appSupportDir: the per-user folder that holds the preference file; the sounds live in its
    // "sounds" folder. assetsDir: the folder that the application's "assets/" paths point into.
    // A file the user adds must open with the players' decoders.
    SoundLibrary(PreferenceStore& prefs, Logger& log, FilePicker& picker,
                 AudioPlayerFactory& players, QString appSupportDir, QString assetsDir,
                 QObject* parent = nullptr);

    // Prepares the sounds folder, installs the built-ins and lists the library, in that order.
    // Returns false when a step failed (the later ones then did not run).
    bool init();

    const QList<SoundItem>& sounds() const { return _sounds; }
    std::optional<QString> soundsDir() const { return _soundsDir; }
    // The file behind an application asset path ("assets/…").
    QString assetPath(const QString& asset) const;

    // Lets the user pick an audio file and makes it the user's sound (replacing the previous
    // one); soundAdded follows once it is listed. The files are copied off the user-interface
    // thread; a second add while one is under way is ignored.
    void addSound();
    bool isAddingSound() const { return _adding; }

    // The icon code point for a sound's base name, by the keyword table.
    static int _getIconForSound(const QString& baseName);
    // Last path component ("/" or "\" separated) without its last extension.
    static QString baseNameOf(const QString& path);
    // The digest that the hash records hold: MD5 as 32 lower-case hex digits.
    static QString _computeHash(const QByteArray& bytes);
    // The first character upper-cased; an empty text stays empty.
    static QString _capitalize(const QString& text);

    using Manifest = std::vector<std::pair<QString, QString>>; // name -> ext, in order
    // The sounds manifest's names and extensions in order; throws std::runtime_error with the
    // reason when the text is not a manifest.
    static Manifest parseSoundsManifest(const QByteArray& bytes);

signals:
    // The list was rebuilt.
    void changed();
    // The user's new sound is in the list, under this id.
    void soundAdded(const QString& id);
    // The picked file is no sound this program can play; the library is as it was.
    void soundRefused(const QString& fileName);
    // An add has ended, whether with a new sound, cancelled or with an error.
    void addSoundFinished();

private:
    Manifest _loadSoundsManifest();
    bool _setupSoundsDirectory(QString& error);
    bool _copyDefaultSounds(QString& error);
    void _loadSounds();
    void finishAddSound(const FilePickResult& picked);
    void endAddSound();

    PreferenceStore& _prefs;
    Logger& _log;
    FilePicker& _picker;
    AudioPlayerFactory& _players;
    QString _appSupportDir;
    QString _assetsDir;

    std::optional<QString> _soundsDir;
    QList<SoundItem> _sounds;
    bool _adding = false;
};

} // namespace qb
