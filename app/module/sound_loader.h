#pragma once

#include "platform/audio_player.h"

#include <QString>

namespace qb {

// Players whose work is done by the sound library at `libraryPath` (platform/sound_module.h),
// loaded when a player first gets a source or plays, or a file is first opened: the players
// exist from the start, their library only from the first sound. When it cannot be loaded,
// setSource() and play() fail with the loader's reason, and so does openStream.
std::unique_ptr<AudioPlayerFactory> createLoadedPlayers(QString libraryPath);

} // namespace qb
