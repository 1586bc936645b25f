// Internal pixel formats of surfaces. The numbers are stored in the texture declarations
// and come from the PVR container, so they never change.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics {

enum InternalFormat : u8 {
  InternalFormatNone = 0,
  InternalFormatARGB8888 = 1,
  InternalFormatRGBA8888 = 2,
  InternalFormatARGB4444 = 3,
  InternalFormatRGBA4444 = 4,
  InternalFormatRGB565 = 5,
  InternalFormatARGB1555 = 6,
  InternalFormatRGBA5551 = 7,
  InternalFormatPVRTC4 = 8,
  InternalFormatPVRTC2 = 9,
  InternalFormatETC1 = 10,
  InternalFormatDXT1 = 11,
  InternalFormatUnused12 = 12,
  InternalFormatDXT3 = 13,
  InternalFormatUnused14 = 14,
  InternalFormatDXT5 = 15,
  InternalFormatCount = 16
};

// Bits per pixel of an internal format; 0 for numbers outside the table.
u32 GetBitsPerPixel(u32 _internalFormat);

// DXT formats are stored as rows of 4x4 blocks.
bool IsBlockCompressed(u32 _internalFormat);

// The format a declared surface holds on this platform: the OpenGL-order RGBA formats, which
// no device texture takes, are turned into their ARGB twins when their files load.
u8 GetLoadedFormat(u32 _internalFormat);

// Bytes of one full image of the format: bits per pixel x width x height / 8, computed
// wide enough that no size fits in fewer bytes than it needs.
u64 GetImageBytes(u32 _internalFormat, u32 _width, u32 _height);

}  // namespace vq::graphics
