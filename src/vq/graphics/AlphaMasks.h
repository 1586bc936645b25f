// Whether a pixel of a texture is opaque, answered from properties/texturesalpha.bindump:
// one run-length coded one-bit mask per texture, so hit tests need no pixels in memory.
#pragma once
#include <string>
#include <vector>

#include "vq/misc/String.h"
#include "vq/misc/Types.h"

namespace vq::graphics {

class CTexture;

class CAlphaMasks {
 public:
  static constexpr u32 Magic = 0x01485041;  // 'A', 'P', 'H', revision 1
  static constexpr u32 Revision = 1;
  static constexpr u16 RunOpaque = 0x8000;
  static constexpr u16 RunLengthMask = 0x7FFF;

  struct Header {
    u32 magick;
    u32 count;
  };

  struct Descriptor {
    vq::String<char, 88> id;
    u16 width;
    u16 height;
    u32 runs_offset;
    u32 runs_size;
    u8 uniform;
    u8 uniform_value;
    u8 row_major;
    u8 reserved;
  };

  // The process-wide masks; the file is loaded on first use.
  static CAlphaMasks* Instance();

  CAlphaMasks() = default;
  CAlphaMasks(const CAlphaMasks&) = delete;
  CAlphaMasks& operator=(const CAlphaMasks&) = delete;

  // properties/texturesalpha.bindump from the game pack; true when usable.
  bool Load();
  // A file image, checked whole (descriptors, ids and hashes, runs inside the file) and
  // copied; a wrong magic or a damaged file logs one line and leaves no masks.
  bool LoadFromMemory(const void* _data, u32 _size);
  bool IsAvailable() const { return m_Size != 0; }

  // Pixel (x, y) of the texture with that id, in pixels of the texture. False for a pixel
  // outside the mask, a texture without a mask, or without a file.
  bool IsOpaque(const vq::String<char, 88>& _id, s32 _x, s32 _y) const;
  bool IsOpaque(const CTexture* _texture, s32 _x, s32 _y) const;

 private:
  const u8* Bytes() const { return reinterpret_cast<const u8*>(m_Storage.data()); }
  const Header& GetHeader() const { return *reinterpret_cast<const Header*>(Bytes()); }
  const Descriptor* Descriptors() const { return reinterpret_cast<const Descriptor*>(Bytes() + sizeof(Header)); }
  const Descriptor* Find(const vq::String<char, 88>& _id) const;

  // u32 elements keep the copy aligned for the descriptors' fields.
  std::vector<u32> m_Storage;
  u32 m_Size = 0;
};

static_assert(sizeof(CAlphaMasks::Descriptor) == 112, "alpha mask descriptor");

// One texture's pixels for the writer: A8R8G8B8 values, `Stride` pixels per row.
struct AlphaMaskSource {
  std::string Id;
  u32 Width = 0;
  u32 Height = 0;
  const u32* Pixels = nullptr;
  u32 Stride = 0;
};

// The bytes of a texturesalpha.bindump for these textures, sorted by id; a pixel counts as
// opaque when its alpha is not 0. Textures whose pixels are all one value are stored as
// uniform, the others as row-major runs.
std::string WriteAlphaMasks(std::vector<AlphaMaskSource> _sources);

}  // namespace vq::graphics
