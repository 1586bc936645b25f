// A decoded image: 32-bit pixels as A8R8G8B8 values (alpha in bits 24-31, red 16-23,
// green 8-15, blue 0-7; in memory the bytes B, G, R, A), rows top to bottom, no padding.
// Both decoders deliver this one layout, which is what a surface uploads unchanged.
#pragma once
#include <cstdlib>

#include "vq/misc/Types.h"

namespace vq::misc::imagelib {

struct ImageData {
  ImageData() = default;
  ~ImageData() { std::free(Pixels); }
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  // Takes over a block from std::malloc; the old pixels are freed.
  void Adopt(u32* _pixels, u32 _width, u32 _height) {
    std::free(Pixels);
    Pixels = _pixels;
    Width = _width;
    Height = _height;
  }
  void Clear() { Adopt(nullptr, 0, 0); }
  bool Empty() const { return Pixels == nullptr; }

  u32 Width = 0;
  u32 Height = 0;
  u32* Pixels = nullptr;
};

// Larger images are refused before any pixel memory is taken: no device of the program
// samples them, and a forged header must not drive a huge allocation.
constexpr u32 MaximumImageSide = 16384;
// And no more pixels than a 8192 x 8192 image (256 MiB decoded).
constexpr u64 MaximumImagePixels = 8192ull * 8192ull;

}  // namespace vq::misc::imagelib
