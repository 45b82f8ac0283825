#include "providers/audio_provider.h"

namespace qb {

AudioProvider::AudioProvider(PreferenceStore& prefs, Logger& log, AudioPlayerFactory& players,
                             FilePicker& picker, QString appSupportDir, QString assetsDir,
                             QObject* parent)
    : QObject(parent), _library(prefs, log, picker, std::move(appSupportDir), std::move(assetsDir)),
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
    return true;
}

void AudioProvider::dispose() {
    _playback.dispose();
    disconnect(this, &AudioProvider::changed, nullptr, nullptr);
}

} // namespace qb
