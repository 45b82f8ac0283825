// The entry of the sound library (data/sound.so): see platform/sound_module.h.
#include "platform/audio_player_qt.h"
#include "platform/sound_module.h"

namespace {

qb::AudioPlayerFactory* createPlayers() {
    return new qb::QtAudioPlayerFactory;
}

const qb::SoundModule kModule{&createPlayers};

} // namespace

extern "C" __attribute__((visibility("default"))) const qb::SoundModule* qb_sound_module() {
    return &kModule;
}
