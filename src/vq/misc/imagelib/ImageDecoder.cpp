#include "vq/misc/imagelib/ImageDecoder.h"

#include <cstring>

namespace vq::misc::imagelib {

std::size_t MemorySource::Read(void* _dest, std::size_t _count) {
  if (!Data || Position >= Size || _count == 0) return 0;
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

}  // namespace vq::misc::imagelib
