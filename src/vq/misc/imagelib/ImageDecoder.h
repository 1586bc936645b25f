// The decoders of image files: each reads a file's size or its pixels from memory; the
// path forms take the file from the game pack.
#pragma once
#include <cstddef>

#include "vq/misc/Types.h"
#include "vq/misc/imagelib/ImageData.h"

namespace vq::misc::imagelib {

// The bytes of one file and a read position; the decoders pull their input from it.
struct MemorySource {
  const u8* Data = nullptr;
  std::size_t Size = 0;
  std::size_t Position = 0;

  // Copies up to _count bytes from the position and advances; 0 at the end or without data.
  std::size_t Read(void* _dest, std::size_t _count);
};

class CImageDecoder {
 public:
  virtual ~CImageDecoder() = default;

  virtual bool ReadSizeFromMemory(const void* _data, std::size_t _size, u32& _width, u32& _height);
  virtual bool ReadSize(const char* _path, u32& _width, u32& _height);
  // On failure _image is left empty.
  virtual bool DecodeFromMemory(const void* _data, std::size_t _size, ImageData& _image);
  virtual bool Decode(const char* _path, ImageData& _image);

 protected:
  MemorySource m_Source;
};

class CPNGDecoder : public CImageDecoder {
 public:
  bool ReadSizeFromMemory(const void* _data, std::size_t _size, u32& _width, u32& _height) override;
  bool DecodeFromMemory(const void* _data, std::size_t _size, ImageData& _image) override;
};

class CJPEGDecoder : public CImageDecoder {
 public:
  bool ReadSizeFromMemory(const void* _data, std::size_t _size, u32& _width, u32& _height) override;
  bool DecodeFromMemory(const void* _data, std::size_t _size, ImageData& _image) override;
};

}  // namespace vq::misc::imagelib
