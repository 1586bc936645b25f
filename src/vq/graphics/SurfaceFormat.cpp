/*
 * Maps internal format numbers to bits per pixel, block compression, the format a loaded surface
 * holds, and whole-image byte sizes. GetImageBytes builds on GetBitsPerPixel, so a format outside
 * the table gives 0 bytes.
 */
#include "vq/graphics/SurfaceFormat.h"

namespace vq::graphics {

u32 GetBitsPerPixel(u32 _internalFormat) {
  static const u8 bits[InternalFormatCount] = {0, 32, 32, 16, 16, 16, 16, 16, 4, 2, 4, 4, 8, 8, 8, 8};
  return _internalFormat < InternalFormatCount ? bits[_internalFormat] : 0;
}

bool IsBlockCompressed(u32 _internalFormat) {
  return _internalFormat == InternalFormatDXT1 || _internalFormat == InternalFormatDXT3 ||
         _internalFormat == InternalFormatDXT5;
}

u8 GetLoadedFormat(u32 _internalFormat) {
  switch (_internalFormat) {
    case InternalFormatRGBA8888: return InternalFormatARGB8888;
    case InternalFormatRGBA4444: return InternalFormatARGB4444;
    case InternalFormatRGBA5551: return InternalFormatARGB1555;
    default: return u8(_internalFormat);
  }
}

u64 GetImageBytes(u32 _internalFormat, u32 _width, u32 _height) {
  // The product is widened to 64 bits before multiplying. For example, a 32-bit format at 100x50
  // gives 32*5000/8 = 20000 bytes.
  return u64(GetBitsPerPixel(_internalFormat)) * _width * _height / 8;
}

}  // namespace vq::graphics
