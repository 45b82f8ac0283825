#pragma once

#include "platform/audio_player.h"
#include "platform/logger.h"
#include "providers/preference_store.h"
#include "providers/sound_library.h"

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

namespace qb {

// Playback of the sounds: the chosen ambient sound looped while a focus session runs, paused
// with it and faded out at its end, the chosen sound and the volume kept in the preference
// store, and the alert at the end of every session. Two players, so the alert sounds while the
// loop fades.
class SoundPlayback final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAlertAsset = "assets/sounds/notification.m4a";
    static constexpr const char* kSelectedSoundKey = "selectedSoundId";
    static constexpr const char* kVolumeKey = "soundVolume";
    static constexpr double kDefaultVolume = 0.5;
    static constexpr double kAlertVolume = 0.8;
    static constexpr int kFadeSteps = 20; // 21 volume settings, from full to silence
    static constexpr int kFadeStepMs = 50;

    // Plays the library's sounds; the library must outlive it.
    SoundPlayback(PreferenceStore& prefs, Logger& log, AudioPlayerFactory& players,
                  const SoundLibrary& library, QObject* parent = nullptr);
    ~SoundPlayback() override;

    // Reads the stored choice and volume.
    void loadPreferences();

    // The stored choice; read from the store first if the library's start has not got that far.
    const std::optional<QString>& selectedSoundId() const {
        return withPreferences()._selectedSoundId;
    }
    double volume() const { return withPreferences()._volume; }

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
    // Releases both players; playback is inert afterwards.
    void dispose();

    bool ambientWanted() const { return _ambientWanted; }
    bool isPlaying() const { return _isPlaying; }
    const std::optional<QString>& playingSoundId() const { return _playingSoundId; }
    bool isFading() const { return _fadeStepIndex.has_value(); }

signals:
    void changed();

private:
    // The stored choice and volume are read once, by loadPreferences or by the first call that
    // needs them, whichever comes first; nothing is saved before they are read.
    const SoundPlayback& withPreferences() const;
    void _savePreferences();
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
    const SoundLibrary& _library;

    std::unique_ptr<AudioPlayer> _ambientPlayer;
    std::unique_ptr<AudioPlayer> _notificationPlayer;
    std::optional<QString> _selectedSoundId;
    std::optional<QString> _playingSoundId;
    double _volume = kDefaultVolume;
    bool _preferencesLoaded = false;
    bool _isPlaying = false;
    bool _ambientWanted = false;
    bool _alertPrepared = false;

    QTimer _fadeTimer;
    std::optional<int> _fadeStepIndex; // the next step's i (20 down to 0); -1: the last wait is on
};

} // namespace qb
