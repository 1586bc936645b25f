// Tunes of sine notes encoded as Ogg Vorbis.
#pragma once
#include <string>

#include "Description.h"

namespace k47demogen {

// The whole file; empty when the encoder refuses the settings.
std::string EncodeSound(const SoundItem& _sound);

}  // namespace k47demogen
