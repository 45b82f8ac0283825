#pragma once

#include "platform/audio_player.h"
#include "platform/file_picker.h"
#include "platform/logger.h"
#include "providers/preference_store.h"
#include "providers/sound_library.h"
#include "providers/sound_playback.h"

#include <optional>

#include <QList>
#include <QObject>
#include <QString>

namespace qb {

// The sound store as the rest of the program sees it: the library of ambient sounds
// (SoundLibrary: the sounds folder, the built-ins, the user's sound) and their playback
// (SoundPlayback: the loop that follows the focus timer, its fade, the alert). It owns both,
// forwards to them and notifies after a change in either.
class AudioProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kManifestAsset = SoundLibrary::kManifestAsset;
    static constexpr const char* kHashKeyPrefix = SoundLibrary::kHashKeyPrefix;
    static constexpr const char* kAlertAsset = SoundPlayback::kAlertAsset;
    static constexpr const char* kSelectedSoundKey = SoundPlayback::kSelectedSoundKey;
    static constexpr const char* kVolumeKey = SoundPlayback::kVolumeKey;
    static constexpr double kDefaultVolume = SoundPlayback::kDefaultVolume;
    static constexpr double kAlertVolume = SoundPlayback::kAlertVolume;
    static constexpr int kFadeSteps = SoundPlayback::kFadeSteps;
    static constexpr int kFadeStepMs = SoundPlayback::kFadeStepMs;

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

    const QList<SoundItem>& sounds() const { return _library.sounds(); }
    const std::optional<QString>& selectedSoundId() const { return _playback.selectedSoundId(); }
    // What plays for that choice: the chosen sound, or the library's first one when the chosen
    // one's file is gone; nothing for no sound.
    std::optional<QString> soundToPlay() const;
    double volume() const { return _playback.volume(); }
    std::optional<QString> soundsDir() const { return _library.soundsDir(); }

    // Lets the user pick an audio file and makes it the user's sound (replacing the previous
    // one) and the chosen sound. Finishes when the dialog answers.
    void addSound() { _library.addSound(); }
    // The picked file is still being copied into the library.
    bool isAddingSound() const { return _library.isAddingSound(); }

    // Chooses a sound, or no sound. Returns false when playback should have switched but the
    // library is empty.
    bool selectSound(const std::optional<QString>& id) { return _playback.selectSound(id); }
    // Follow the focus timer. startAmbientSound returns false when nothing could be started
    // (empty library, or the resume failed).
    bool startAmbientSound() { return _playback.startAmbientSound(); }
    void pauseAmbientSound() { _playback.pauseAmbientSound(); }
    // Fades the loop out over about a second (asynchronously), then stops it.
    void stopAmbientSound() { _playback.stopAmbientSound(); }
    // Pause or stop the ambient player only.
    void pause() { _playback.pause(); }
    void stop() { _playback.stop(); }
    void setVolume(double volume) { _playback.setVolume(volume); }
    void playNotificationSound() { _playback.playNotificationSound(); }
    // Gets the alert decoded ahead (once), so that it sounds at once when a session ends.
    void prepareAlert() { _playback.prepareAlert(); }
    void playFocusCompleteSound() { _playback.playNotificationSound(); }
    // Releases both players; the store is inert afterwards.
    void dispose();

    // The playback state (wanted, playing, loaded id), for views that show it and for tests.
    bool ambientWanted() const { return _playback.ambientWanted(); }
    bool isPlaying() const { return _playback.isPlaying(); }
    const std::optional<QString>& playingSoundId() const { return _playback.playingSoundId(); }
    bool isFading() const { return _playback.isFading(); }

    // The two halves, for code that needs only one of them.
    SoundLibrary& library() { return _library; }
    SoundPlayback& playback() { return _playback; }

    static int _getIconForSound(const QString& baseName) {
        return SoundLibrary::_getIconForSound(baseName);
    }
    static QString baseNameOf(const QString& path) { return SoundLibrary::baseNameOf(path); }
    static QString _computeHash(const QByteArray& bytes) {
        return SoundLibrary::_computeHash(bytes);
    }
    static QString _capitalize(const QString& text) { return SoundLibrary::_capitalize(text); }

signals:
    void changed();
    // At start, the chosen sound's file was gone: `playingInstead` (a name) plays instead.
    void chosenSoundMissing(const QString& playingInstead);

private:
    Logger& _log;
    SoundLibrary _library;
    SoundPlayback _playback;
};

} // namespace qb
