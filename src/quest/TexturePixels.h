// The pixel test that clicks on images go through: whether a texture's pixel is not fully
// transparent, by the alpha masks when they are loaded, else by the texture's pixel copy in
// system memory, which is made on first need.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics {
class CTexture;
}

namespace qe {

// _frame -1 reads the texture's first part. Pixels outside the texture are transparent.
bool IsTexturePixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame);

// Makes the texture's pixel copy now when it has none and its surface is on the device; a
// surface not loadable yet gets none (a zeroed copy kept from such a moment would make the
// texture transparent for the rest of the run). True when a copy was made.
bool MakeTexturePixelCopy(const vq::graphics::CTexture& _texture);

}  // namespace qe
