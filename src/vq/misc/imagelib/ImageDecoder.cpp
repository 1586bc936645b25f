/*
 * Reads bytes from a memory block and loads image files from the game pack. ReadSize and Decode
 * fetch a file's bytes, pass them to the memory forms of the decoder, and hand the bytes back to
 * the pack.
 */
#include "vq/misc/imagelib/ImageDecoder.h"

#include <cstring>

#include "vq/misc/GamePack.h"

namespace vq::misc::imagelib {

std::size_t MemorySource::Read(void* _dest, std::size_t _count) {
  if (!Data || Position >= Size || _count == 0) return 0;
  // The copy is cut to what is left: with Size 10, Position 8 and a count of 5, 2 bytes are
  // copied.
  const std::size_t n = _count < Size - Position ? _count : Size - Position;
  std::memcpy(_dest, Data + Position, n);
  Position += n;
  return n;
}

bool CImageDecoder::ReadSizeFromMemory(const void*, std::size_t, u32&, u32&) { return false; }

bool CImageDecoder::DecodeFromMemory(const void*, std::size_t, ImageData& _image) {
  _image.Clear();
  return false;
}

bool CImageDecoder::ReadSize(const char* _path, u32& _width, u32& _height) {
  CGamePack& pack = g_GamePack::Instance();
  u32 size = 0;
  const void* data = _path ? pack.GetFile(_path, &size) : nullptr;
  // A null path or a missing file leaves _width and _height untouched.
  if (!data) return false;
  const bool result = ReadSizeFromMemory(data, size, _width, _height);
  pack.Release(data);
  return result;
}

bool CImageDecoder::Decode(const char* _path, ImageData& _image) {
  CGamePack& pack = g_GamePack::Instance();
  u32 size = 0;
  const void* data = _path ? pack.GetFile(_path, &size) : nullptr;
  // The image is cleared even here, so on failure it never holds an earlier picture.
  if (!data) {
    _image.Clear();
    return false;
  }
  const bool result = DecodeFromMemory(data, size, _image);
  // The data is released whether decoding succeeded or not.
  pack.Release(data);
  return result;
}

}  // namespace vq::misc::imagelib
