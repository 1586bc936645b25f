// The PowerVR version 2 texture container (.pvr) and its LZO1X-compressed form (.pvrlzo):
// sizes, pixel formats and the top mip level's pixels, ready for upload to a surface.
#pragma once
#include <functional>

#include "vq/misc/Types.h"

namespace vq::graphics {

class CSurface;

// The pixels of a container as a surface takes them (SetData): a view into the file's
// bytes, valid while they are.
struct PVRPixels {
  const u8* Data = nullptr;
  u32 Size = 0;
  u32 Width = 0;
  u32 Height = 0;
  u8 InternalFormat = 0;
};

class CPVRImageContainer {
 public:
  static constexpr u32 HeaderSize = 52;
  static constexpr u32 StaticBufferSize = 0x40000;
  // A bigger declared size is taken for a damaged file: no texture of the program gets near it.
  static constexpr u32 MaximumDecompressedSize = 64u * 1024 * 1024 + HeaderSize;

  // The path forms take the file from the game pack and decompress it first when the path
  // contains ".pvrlzo".
  static bool ReadHeader(const char* _path, u32* _width, u32* _height, u8* _format);
  // Hands the file's checked pixels to _use (a surface's upload) and returns its result;
  // false for an empty or missing path or a file that does not hold what it declares.
  // OpenGL-order RGBA pixels arrive converted to their ARGB twin (GetLoadedFormat).
  static bool UsePixels(const char* _path, const std::function<bool(const PVRPixels&)>& _use);

  // Uploads the file's pixels into the surface (its SetData); false for an empty path, a
  // missing or damaged file, or an upload the surface refuses.
  static bool Load(const char* _path, CSurface* _surface);

  // Size and internal format from a container's header; false without the "PVR!" tag, for
  // an unsupported pixel type or a file shorter than the header. Out pointers may be null.
  static bool ReadHeaderFromMemory(const void* _data, u32 _size, u32* _width, u32* _height, u8* _format);
  // The pixels of the top level; false as ReadHeaderFromMemory, and when the file does not
  // hold the bytes that width, height and format need.
  static bool GetPixels(const void* _data, u32 _size, PVRPixels& _pixels);
  // Bytes of the top level: PVRTC from its block counts, the others from bits per pixel.
  static u32 GetDataSize(u32 _pixelType, u32 _width, u32 _height);
  // Internal format of a PVR pixel type; 0 when the type is not supported.
  static u8 MapPixelType(u32 _pixelType);

  // Decompresses the bytes of a .pvrlzo file. _size gives the compressed size and gets the
  // decompressed one. Up to StaticBufferSize bytes land in a buffer shared by all calls
  // (_allocated false); larger files in a new block for FreeDecompressed. False, with
  // nothing to free, for a short file, a wrong trailer, a size above the maximum or data
  // that does not decompress to exactly the declared size.
  static bool Decompress(const void* _lzoData, u32* _size, void** _data, bool* _allocated);
  static void FreeDecompressed(void* _data, bool _allocated);
};

// Trailer word of a .pvrlzo file, before the decompressed size.
extern const u32 g_LzoMagicNumber;

}  // namespace vq::graphics
