// Entry points for the readers of texture data from outside (PVR and LZO containers, the
// texture declarations and alpha mask bindumps), shared by the libFuzzer targets and the
// corpus-replay test. Each feeds one input to a reader, reads back everything the reader
// hands out, so sanitizers see any byte it should not touch, and returns whether the
// reader accepted the input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/PVRImageContainer.h"
#include "vq/graphics/Texture.h"

namespace k47fuzz {

inline std::uint32_t TouchBytes(const std::uint8_t* _data, std::uint32_t _size) {
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < _size; ++i) sum += _data[i];
  return sum;
}

// A .pvr file, or a .pvrlzo when it carries the LZO trailer.
inline bool FuzzPvrReader(const std::uint8_t* _data, std::size_t _size) {
  using vq::graphics::CPVRImageContainer;
  const vq::u32 size = _size > 0xFFFFFFFFu ? 0xFFFFFFFFu : vq::u32(_size);
  vq::graphics::PVRPixels pixels;
  vq::u32 w = 0, h = 0;
  vq::u8 format = 0;
  bool accepted = CPVRImageContainer::ReadHeaderFromMemory(_data, size, &w, &h, &format) &&
                  CPVRImageContainer::GetPixels(_data, size, pixels);
  if (accepted) TouchBytes(pixels.Data, pixels.Size);
  vq::u32 unpackedSize = size;
  void* unpacked = nullptr;
  bool allocated = false;
  if (CPVRImageContainer::Decompress(_data, &unpackedSize, &unpacked, &allocated)) {
    TouchBytes(static_cast<const std::uint8_t*>(unpacked), unpackedSize);
    if (CPVRImageContainer::GetPixels(unpacked, unpackedSize, pixels)) {
      TouchBytes(pixels.Data, pixels.Size);
      accepted = true;
    }
    CPVRImageContainer::FreeDecompressed(unpacked, allocated);
  }
  return accepted;
}

inline bool FuzzTextureBindump(const std::uint8_t* _data, std::size_t _size) {
  using vq::core::CTextureDeclarationsLoader;
  if (_size > 0xFFFFFFFFu) return false;
  CTextureDeclarationsLoader loader;
  if (!loader.LoadBindumpFromMemory(_data, vq::u32(_size))) return false;
  const auto& header = loader.GetHeader();
  for (vq::u32 i = 0; i < header.surfaces_amount; ++i) TouchBytes(reinterpret_cast<const std::uint8_t*>(loader.GetSurfaces()[i].path.c_str()), 1);
  for (vq::u32 i = 0; i < header.textures_amount; ++i) {
    const auto& record = loader.GetTextureRecords()[i];
    loader.Find(record.id);
    const auto* desc = loader.GetDesc(record);
    vq::graphics::CTexture texture;
    texture.SetDeclaredData(desc);
    for (vq::s32 t : {0, 1, 99, 1000, 65535}) texture.GetFrameByTime(t);
    for (vq::u32 f = 0; f <= 32; ++f) {
      texture.GetTimeByFrame(f);
      texture.GetFrameSurfaceRect(vq::s32(f));
    }
  }
  return true;
}

inline bool FuzzAlphaBindump(const std::uint8_t* _data, std::size_t _size) {
  using vq::graphics::CAlphaMasks;
  if (_size > 0xFFFFFFFFu) return false;
  CAlphaMasks masks;
  if (!masks.LoadFromMemory(_data, vq::u32(_size))) return false;
  vq::u32 count = 0;
  std::memcpy(&count, _data + 4, 4);
  const auto* descriptors = reinterpret_cast<const CAlphaMasks::Descriptor*>(_data + sizeof(CAlphaMasks::Header));
  for (vq::u32 i = 0; i < count; ++i) {
    CAlphaMasks::Descriptor d;
    std::memcpy(static_cast<void*>(&d), &descriptors[i], sizeof(d));
    for (vq::s32 y : {-1, 0, 1, vq::s32(d.height) - 1, vq::s32(d.height)})
      for (vq::s32 x : {-1, 0, 1, vq::s32(d.width) - 1, vq::s32(d.width)}) masks.IsOpaque(d.id, x, y);
  }
  return true;
}

}  // namespace k47fuzz
