#pragma once

#include "platform/audio_player.h"

namespace qb {

// What the sound library (data/sound.so on Linux) gives the module that loads it: the players
// over Qt Multimedia and their decoders. In a library of its own so that the module, and the
// way to its first frame, load neither Qt Multimedia, the sound server's client nor the codecs;
// it is loaded at the first sound.
struct SoundModule {
    // The library's players (QtAudioPlayerFactory); the caller owns it.
    AudioPlayerFactory* (*createPlayers)();
};

} // namespace qb

// The library's one exported function.
extern "C" const qb::SoundModule* qb_sound_module();
