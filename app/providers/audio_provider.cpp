#include "providers/audio_provider.h"

namespace qb {

AudioProvider::AudioProvider(PreferenceStore& prefs, Logger& log, AudioPlayerFactory& players,
                             FilePicker& picker, QString appSupportDir, QString assetsDir,
                             QObject* parent)
    : QObject(parent), _log(log),
      _library(prefs, log, picker, players, std::move(appSupportDir), std::move(assetsDir)),
      _playback(prefs, log, players, _library) {
    connect(&_library, &SoundLibrary::changed, this, &AudioProvider::changed);
    connect(&_playback, &SoundPlayback::changed, this, &AudioProvider::changed);
    // A sound the user has just added becomes the chosen one.
    connect(&_library, &SoundLibrary::soundAdded, &_playback,
            [this](const QString& id) { _playback.selectSound(id); });
}

AudioProvider::~AudioProvider() {
    dispose();
}

bool AudioProvider::init() {
    if (!_library.init())
        return false;
    _playback.loadPreferences();
    const std::optional<QString>& chosen = _playback.selectedSoundId();
    const std::optional<QString> playing = soundToPlay();
    if (chosen && playing && playing != chosen) {
        const QString name = sounds().first().name;
        _log.line(QStringLiteral("Chosen sound missing: ") + *chosen +
                  QStringLiteral(", playing ") + name + QStringLiteral(" instead"));
        emit chosenSoundMissing(name);
    }
    return true;
}

std::optional<QString> AudioProvider::soundToPlay() const {
    const std::optional<QString>& chosen = selectedSoundId();
    if (!chosen || sounds().isEmpty())
        return std::nullopt;
    for (const SoundItem& s : sounds())
        if (s.id == *chosen)
            return chosen;
    return sounds().first().id;
}

void AudioProvider::dispose() {
    _playback.dispose();
    disconnect(this, &AudioProvider::changed, nullptr, nullptr);
}

} // namespace qb
