// Short Ogg Theora clips: a band sweeping once across a background.
#pragma once
#include <string>

#include "Description.h"

namespace k47demogen {

// The whole file; empty when the encoder refuses the settings.
std::string EncodeVideo(const VideoItem& _video);

}  // namespace k47demogen
