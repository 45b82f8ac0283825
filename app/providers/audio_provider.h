#pragma once

#include "platform/audio_player.h"
#include "platform/file_picker.h"
#include "platform/logger.h"
#include "providers/preference_store.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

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

// The sound store: the library of ambient sounds in the per-user sounds folder (built-ins
// installed from the assets, one sound of the user's), looping playback of the chosen sound
// with a fade-out, and the alert sound.
class AudioProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kManifestAsset = "assets/sounds/manifest.json";
    static constexpr const char* kAlertAsset = "assets/sounds/notification.m4a";
    static constexpr const char* kHashKeyPrefix = "soundHash_";
    static constexpr const char* kSelectedSoundKey = "selectedSoundId";
    static constexpr const char* kVolumeKey = "soundVolume";
    static constexpr double kDefaultVolume = 0.5;
    static constexpr double kAlertVolume = 0.8;
    static constexpr int kFadeSteps = 20; // 21 volume settings, from full to silence
    static constexpr int kFadeStepMs = 50;

    // appSupportDir: the per-user folder that holds the preference file; the sounds live in its
    // "sounds" folder. assetsDir: the folder that the application's "assets/" paths point into.
    AudioProvider(PreferenceStore& prefs, Logger& log, AudioPlayerFactory& players,
                  FilePicker& picker, QString appSupportDir, QString assetsDir,
                  QObject* parent = nullptr);
    ~AudioProvider() override;

    // Prepares the sounds folder, installs the built-ins, lists the library and loads the
    // stored choice, in that order. Returns false when a step failed (the later ones then did
    // not run).
    bool init();

    const QList<SoundItem>& sounds() const { return _sounds; }
    const std::optional<QString>& selectedSoundId() const { return _selectedSoundId; }
    double volume() const { return _volume; }
    std::optional<QString> soundsDir() const { return _soundsDir; }

    // Lets the user pick an audio file and makes it the user's sound (replacing the previous
    // one) and the chosen sound. Finishes when the dialog answers.
    void addSound();

    // Chooses a sound, or no sound. Returns false when playback should have switched but the
    // library is empty.
    bool selectSound(const std::optional<QString>& id);
    // Follow the focus timer. startAmbientSound returns false when nothing could be started
    // (empty library, or the resume failed).
    bool startAmbientSound();
    void pauseAmbientSound();
    // Fades the loop out over about a second (asynchronously), then stops it.
    void stopAmbientSound();
    // Pause or stop the ambient player only.
    void pause();
    void stop();
    void setVolume(double volume);
    void playNotificationSound();
    // Gets the alert decoded ahead (once), so that it sounds at once when a session ends.
    void prepareAlert();
    void playFocusCompleteSound() { playNotificationSound(); }
    // Releases both players; the store is inert afterwards.
    void dispose();

    // The playback state (wanted, playing, loaded id), for views that show it and for tests.
    bool ambientWanted() const { return _ambientWanted; }
    bool isPlaying() const { return _isPlaying; }
    const std::optional<QString>& playingSoundId() const { return _playingSoundId; }
    bool isFading() const { return _fadeStep.has_value(); }

    // The icon code point for a sound's base name, by the keyword table.
    static int _getIconForSound(const QString& baseName);
    // Last path component ("/" or "\" separated) without its last extension.
    static QString baseNameOf(const QString& path);
    // The digest that the hash records hold: MD5 as 32 lower-case hex digits.
    static QString _computeHash(const QByteArray& bytes);
    // The first character upper-cased; an empty text stays empty.
    static QString _capitalize(const QString& text);

signals:
    void changed();

private:
    using Manifest = std::vector<std::pair<QString, QString>>; // name -> ext, in order

    QString assetPath(const QString& asset) const;
    Manifest _loadSoundsManifest();
    bool _setupSoundsDirectory(QString& error);
    bool _copyDefaultSounds(QString& error);
    void _loadSounds();
    void _loadPreferences();
    void _savePreferences();
    void finishAddSound(const FilePickResult& picked);
    bool _loadAndPlay(const QString& id);
    void fadeStep();
    void finishFade();
    // A stop whose failure has already been reported.
    void stopQuietly();
    // Nothing plays any more: the end of every fade, whether it ran out or failed.
    void endFade();
    void cancelFade();
    void onAmbientFailed(const QString& error);

    PreferenceStore& _prefs;
    Logger& _log;
    FilePicker& _picker;
    QString _appSupportDir;
    QString _assetsDir;

    std::optional<QString> _soundsDir;
    QList<SoundItem> _sounds;

    std::unique_ptr<AudioPlayer> _ambientPlayer;
    std::unique_ptr<AudioPlayer> _notificationPlayer;
    std::optional<QString> _selectedSoundId;
    std::optional<QString> _playingSoundId;
    double _volume = kDefaultVolume;
    bool _isPlaying = false;
    bool _ambientWanted = false;
    bool _alertPrepared = false;

    QTimer _fadeTimer;
    std::optional<int> _fadeStep; // the next step's i (20 down to 0); -1: the last wait is on
};

} // namespace qb
