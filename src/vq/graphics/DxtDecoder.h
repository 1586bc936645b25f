// Software decoding of DXT1/3/5 blocks, for drivers without S3TC texture support.
#pragma once
#include "vq/graphics/DeviceTypes.h"

namespace vq::graphics {

// Decodes a whole image given as rows of 4x4 blocks (FormatPitch bytes each) into
// 0xAARRGGBB words, _width per row. False for a format that is not DXT.
bool DecodeDxt(TextureFormat _format, const u8* _blocks, u32 _width, u32 _height, u32* _pixels);

}  // namespace vq::graphics
