/*
 * Drives two audio players from one small set of state and announces changes through changed().
 * Starting, or switching sound while playback is wanted, goes through _loadAndPlay unless a paused
 * source can simply be resumed. Stopping hands control to a timer-driven chain of fadeStep calls
 * that ends in endFade. _ambientWanted records what the caller asked for, _isPlaying what is
 * believed to be happening, and _playingSoundId which choice the ambient player was last given.
 * Stored preferences must be read before they are used or saved, so the entry points that need
 * them call withPreferences first.
 */
#include "providers/sound_playback.h"

#include <algorithm>
#include <exception>

namespace qb {

namespace {

QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

SoundPlayback::SoundPlayback(PreferenceStore& prefs, Logger& log, AudioPlayerFactory& players,
                             const SoundLibrary& library, QObject* parent)
    : QObject(parent), _prefs(prefs), _log(log), _library(library),
      _ambientPlayer(players.create()), _notificationPlayer(players.create()) {
    // Each fade step arms the timer for the next one, so a step that ends the fade leaves nothing
    // pending.
    _fadeTimer.setSingleShot(true);
    connect(&_fadeTimer, &QTimer::timeout, this, &SoundPlayback::fadeStep);
    // Player errors can arrive through this signal as well as by exceptions, so both routes are
    // handled.
    connect(_ambientPlayer.get(), &AudioPlayer::failed, this, &SoundPlayback::onAmbientFailed);
    connect(_notificationPlayer.get(), &AudioPlayer::failed, this, [this](const QString& error) {
        _log.line(QStringLiteral("Error playing notification sound: ") + error);
    });
}

SoundPlayback::~SoundPlayback() {
    dispose();
}

// Later calls find null players and skip the audio work. Running it twice does no harm, which
// matters because the destructor calls it again after an explicit dispose.
void SoundPlayback::dispose() {
    _fadeTimer.stop();
    _fadeStepIndex.reset();
    _ambientPlayer.reset();
    _notificationPlayer.reset();
    disconnect(this, &SoundPlayback::changed, nullptr, nullptr);
}

void SoundPlayback::prepareAlert() {
    // Decoding loads the whole media stack, which an idle program should not carry; a session
    // that has begun will need the alert, and it should sound the moment the session ends.
    if (_notificationPlayer && !_alertPrepared) {
        _alertPrepared = true;
        _notificationPlayer->preload(_library.assetPath(QString::fromLatin1(kAlertAsset)));
    }
}

void SoundPlayback::loadPreferences() {
    withPreferences();
    emit changed();
}

// Const so that the getters can trigger the first read; the cast lets that read fill in the
// members. Later calls return at once, so a value set since then is not overwritten from the
// store.
const SoundPlayback& SoundPlayback::withPreferences() const {
    if (_preferencesLoaded)
        return *this;
    auto* self = const_cast<SoundPlayback*>(this);
    self->_preferencesLoaded = true;
    self->_selectedSoundId = _prefs.getString(QString::fromLatin1(kSelectedSoundKey));
    BoundedReader read{_prefs, {}};
    self->_volume = read.number(QString::fromLatin1(kVolumeKey), 0.0, 1.0, kDefaultVolume)
                        .value_or(kDefaultVolume);
    read.logFixes();
    return *this;
}

// Writes both keys together, with no choice stored as a missing key. Calling it before
// withPreferences would replace the stored values with the member defaults.
void SoundPlayback::_savePreferences() {
    if (_selectedSoundId)
        _prefs.setString(QString::fromLatin1(kSelectedSoundKey), *_selectedSoundId);
    else
        _prefs.remove(QString::fromLatin1(kSelectedSoundKey));
    _prefs.setDouble(QString::fromLatin1(kVolumeKey), _volume);
}

bool SoundPlayback::selectSound(const std::optional<QString>& id) {
    withPreferences();
    if (id == _selectedSoundId)
        return true;
    _selectedSoundId = id;
    _savePreferences();
    // While playback is paused or stopped only the choice is saved; the next startAmbientSound
    // sees that it differs from _playingSoundId and loads it.
    if (_ambientWanted) {
        if (!id) {
            stop();
            _playingSoundId.reset();
        } else {
            _playingSoundId = id;
            if (!_loadAndPlay(*id))
                return false;
        }
    }
    emit changed();
    return true;
}

// Returns false only when the library is empty or the player is gone. An exception while loading
// is logged and clears _isPlaying, but the result is still true.
bool SoundPlayback::_loadAndPlay(const QString& id) {
    const QList<SoundItem>& sounds = _library.sounds();
    if (sounds.isEmpty() || !_ambientPlayer)
        return false;
    // An id that is not listed falls back to the first sound; the emptiness check above guarantees
    // there is one.
    auto it =
        std::find_if(sounds.begin(), sounds.end(), [&](const SoundItem& s) { return s.id == id; });
    const SoundItem& item = it != sounds.end() ? *it : sounds.first();
    // A new load takes over from a fade that is still running.
    cancelFade();
    try {
        _log.line(QStringLiteral("Loading audio: ") + item.filePath);
        _ambientPlayer->stop();
        _ambientPlayer->setSource(item.filePath);
        _ambientPlayer->setLoop(true);
        _ambientPlayer->setVolume(_volume);
        _ambientPlayer->play();
        _isPlaying = true;
        _log.line(QStringLiteral("Audio playing successfully: ") + item.name);
    } catch (const std::exception& e) {
        _log.line(QStringLiteral("Error playing audio: ") + errorText(e));
        _isPlaying = false;
    }
    emit changed();
    return true;
}

// _ambientWanted stays as it was, so choosing another sound during a session tries playback again.
void SoundPlayback::onAmbientFailed(const QString& error) {
    _log.line(QStringLiteral("Error playing audio: ") + error);
    _isPlaying = false;
    emit changed();
}

bool SoundPlayback::startAmbientSound() {
    withPreferences();
    _ambientWanted = true;
    if (!_selectedSoundId || !_ambientPlayer)
        return true;
    // Resuming keeps the position in the loop. It needs the same choice, a player that is not
    // playing and a known duration; anything else is loaded from the start.
    if (_playingSoundId == _selectedSoundId && !_ambientPlayer->isPlaying() &&
        _ambientPlayer->durationMs() > 0) {
        try {
            _ambientPlayer->play();
        } catch (const std::exception&) {
            return false;
        }
        // A pause during a fade can leave a step pending and the volume lowered, so the fade is
        // dropped and the level restored.
        cancelFade();
        _isPlaying = true;
    } else {
        _playingSoundId = _selectedSoundId;
        if (!_loadAndPlay(*_selectedSoundId))
            return false;
    }
    emit changed();
    return true;
}

// _playingSoundId is kept, which is what lets startAmbientSound resume instead of reloading.
void SoundPlayback::pauseAmbientSound() {
    _ambientWanted = false;
    pause();
    emit changed();
}

void SoundPlayback::pause() {
    if (_ambientPlayer) {
        try {
            _ambientPlayer->pause();
        } catch (const std::exception& e) {
            _log.line(QStringLiteral("Error pausing player: ") + errorText(e));
        }
    }
    _isPlaying = false;
    emit changed();
}

void SoundPlayback::stop() {
    if (_ambientPlayer) {
        try {
            _ambientPlayer->stop();
        } catch (const std::exception& e) {
            _log.line(QStringLiteral("Error stopping player: ") + errorText(e));
        }
    }
    _isPlaying = false;
    emit changed();
}

void SoundPlayback::stopAmbientSound() {
    const bool playerPlaying = _ambientPlayer && _ambientPlayer->isPlaying();
    _log.line(QStringLiteral("stopAmbientSound called - _isPlaying: ") + boolText(_isPlaying) +
              QStringLiteral(", _ambientPlayer.playing: ") + boolText(playerPlaying));
    _ambientWanted = false;
    // A fade already under way finishes this stop; a second one would fight it over the volume.
    if (_fadeStepIndex)
        return;
    if (_isPlaying || playerPlaying) {
        _log.line(QStringLiteral("Starting fade out..."));
        // The first step runs immediately at full volume. With _volume at 0.5 the levels are 0.5,
        // 0.475, 0.45 and so on down to 0.
        _fadeStepIndex = kFadeSteps;
        fadeStep();
        return;
    }
    // A paused loop is silent already; letting go of it frees its decoded audio.
    if (_playingSoundId && _ambientPlayer) {
        try {
            _ambientPlayer->stop();
        } catch (const std::exception& e) {
            _log.line(QStringLiteral("Error stopping player: ") + errorText(e));
        }
    }
    _isPlaying = false;
    // With no playing id, the next start has to load the source again.
    _playingSoundId.reset();
    emit changed();
}

// One step of the fade: check the player, set the next volume, wait. After the wait that
// follows silence, the fade ends.
void SoundPlayback::fadeStep() {
    if (!_fadeStepIndex || !_ambientPlayer)
        return;
    const int i = *_fadeStepIndex;
    if (i < 0) {
        finishFade();
        return;
    }
    try {
        // A player that was paused or stopped during the fade ends it early.
        if (!_ambientPlayer->isPlaying()) {
            finishFade();
            return;
        }
        // The product is formed in floating point before the division, so the fraction is not
        // lost: 0.5 * 10 / 20 gives 0.25.
        _ambientPlayer->setVolume(_volume * i / kFadeSteps);
    } catch (const std::exception& e) {
        _log.line(QStringLiteral("Error during fade out: ") + errorText(e));
        stopQuietly();
        endFade();
        return;
    }
    // After step 0 the index becomes -1, which gives silence its own 50 ms wait before finishFade;
    // 21 waits make about 1.05 seconds.
    _fadeStepIndex = i - 1;
    _fadeTimer.start(kFadeStepMs);
}

// Relies on fadeStep having checked that the player exists.
void SoundPlayback::finishFade() {
    try {
        _ambientPlayer->stop();
        // The next load plays at the chosen level.
        _ambientPlayer->setVolume(_volume);
    } catch (const std::exception& e) {
        _log.line(QStringLiteral("Error during fade out: ") + errorText(e));
        stopQuietly();
    }
    endFade();
}

void SoundPlayback::stopQuietly() {
    try {
        _ambientPlayer->stop();
    } catch (const std::exception&) {
    }
}

void SoundPlayback::endFade() {
    _fadeTimer.stop();
    _fadeStepIndex.reset();
    _isPlaying = false;
    _playingSoundId.reset();
    emit changed();
}

// Leaves playback running and only undoes the lowered volume, unlike endFade, which also marks the
// sound as ended.
void SoundPlayback::cancelFade() {
    if (!_fadeStepIndex)
        return;
    _fadeTimer.stop();
    _fadeStepIndex.reset();
    try {
        _ambientPlayer->setVolume(_volume);
    } catch (const std::exception&) {
    }
}

void SoundPlayback::setVolume(double volume) {
    // Loading first keeps the save below from removing a stored sound choice that has not been
    // read yet.
    withPreferences();
    _volume = volume;
    // While fading, the next step applies the new level; setting it now would jump back up.
    if (_ambientPlayer && !_fadeStepIndex)
        _ambientPlayer->setVolume(volume);
    _savePreferences();
    emit changed();
}

// The source is set on every call, so the alert does not depend on prepareAlert having run. Its
// level is fixed and ignores the user's ambient volume.
void SoundPlayback::playNotificationSound() {
    if (!_notificationPlayer)
        return;
    try {
        _notificationPlayer->setSource(_library.assetPath(QString::fromLatin1(kAlertAsset)));
        _notificationPlayer->setLoop(false);
        _notificationPlayer->setVolume(kAlertVolume);
        _notificationPlayer->play();
    } catch (const std::exception& e) {
        _log.line(QStringLiteral("Error playing notification sound: ") + errorText(e));
    }
}

} // namespace qb
