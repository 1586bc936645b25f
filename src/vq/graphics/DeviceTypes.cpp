// Sizes of the texture formats the device layer accepts.
#include "vq/graphics/DeviceTypes.h"

namespace vq::graphics {

bool IsCompressedFormat(TextureFormat _format) {
  return _format == FormatDXT1 || _format == FormatDXT3 || _format == FormatDXT5;
}

// Compressed formats store 4x4 blocks of 8 bytes (DXT1) or 16 bytes (DXT3/5). Width 10 rounds up
// to 3 blocks, giving 24 or 48 bytes. Unlisted formats give 0.
u32 FormatPitch(TextureFormat _format, u32 _width) {
  switch (_format) {
    case FormatA8R8G8B8:
    case FormatX8R8G8B8:
      return _width * 4;
    case FormatR5G6B5:
    case FormatA1R5G5B5:
    case FormatA4R4G4B4:
      return _width * 2;
    case FormatDXT1:
      return ((_width + 3) / 4) * 8;
    case FormatDXT3:
    case FormatDXT5:
      return ((_width + 3) / 4) * 16;
    default:
      return 0;
  }
}

// Height 10 gives 3 block rows for DXT and 10 pixel rows otherwise.
u32 FormatRows(TextureFormat _format, u32 _height) {
  return IsCompressedFormat(_format) ? (_height + 3) / 4 : _height;
}

}  // namespace vq::graphics
