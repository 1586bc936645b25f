// Makes the alpha masks file for declared textures from their surfaces' pixels (a tool's
// job; the game only reads the result).
#pragma once
#include <string>

#include "vq/core/TextureDeclarationsLoader.h"

namespace vq::graphics {

// The bytes of texturesalpha.bindump covering each declared texture whose surface file can
// be read as 32-bit pixels (PNG, JPEG, ARGB 8888 PVR); the first frame of an animation gives
// the mask. _skipped counts textures left out.
std::string BuildAlphaMasks(const core::CTextureDeclarationsLoader& _declarations, u32* _skipped);

}  // namespace vq::graphics
