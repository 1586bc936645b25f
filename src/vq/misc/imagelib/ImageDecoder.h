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

// What a decode may allocate for: a size the file's header must give (0 x 0: any size).
// The header's size is kept, so a caller can say what a refused file held.
struct SizeGate {
  u32 ExpectedWidth = 0;
  u32 ExpectedHeight = 0;
  u32 HeaderWidth = 0;
  u32 HeaderHeight = 0;

  // Records the header's size; false when it is not the expected one.
  bool Admit(u32 _width, u32 _height) {
    HeaderWidth = _width;
    HeaderHeight = _height;
    return (ExpectedWidth == 0 && ExpectedHeight == 0) || (_width == ExpectedWidth && _height == ExpectedHeight);
  }
};

class CImageDecoder {
 public:
  virtual ~CImageDecoder() = default;

  // Later decodes refuse, before taking any pixel memory, a file whose header gives another
  // size than this one.
  void ExpectSize(u32 _width, u32 _height) {
    m_Gate.ExpectedWidth = _width;
    m_Gate.ExpectedHeight = _height;
  }
  // The size the last decode's header gave (0 x 0 when it could not be read).
  u32 GetHeaderWidth() const { return m_Gate.HeaderWidth; }
  u32 GetHeaderHeight() const { return m_Gate.HeaderHeight; }

  virtual bool ReadSizeFromMemory(const void* _data, std::size_t _size, u32& _width, u32& _height);
  virtual bool ReadSize(const char* _path, u32& _width, u32& _height);
  // On failure _image is left empty.
  virtual bool DecodeFromMemory(const void* _data, std::size_t _size, ImageData& _image);
  virtual bool Decode(const char* _path, ImageData& _image);

 protected:
  MemorySource m_Source;
  SizeGate m_Gate;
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
