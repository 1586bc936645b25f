// The pixel test that clicks on images go through: whether a texture's pixel is not fully
// transparent, by the alpha masks when they are loaded, else by the texture's pixel copy in
// system memory, which is made on first need.
#pragma once
#include <cstddef>

#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/PixelSources.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/Types.h"

namespace qe {

// _frame -1 reads the texture's first part. Pixels outside the texture are transparent.
bool IsTexturePixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame);

// Makes the texture's pixel copy now when it has none and its surface is on the device; a
// surface not loadable yet gets none (a zeroed copy kept from such a moment would make the
// texture transparent for the rest of the run). True when a copy was made.
bool MakeTexturePixelCopy(const vq::graphics::CTexture& _texture);

// IsTexturePixelOpaque for one object hit-tested again and again: whether the masks answer
// and where the frame lies in the pixel copy are kept, and worked out again only when the
// texture or the frame changed or any pixel source did (a texture's surface or data, a pixel
// copy, the masks: see CPixelSources).
class CTexturePixelTest {
 public:
  bool IsOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame) {
    if (&_texture != m_Texture || _frame != m_Frame || m_Generation != vq::graphics::CPixelSources::Generation())
      Refresh(_texture, _frame);
    if (m_Masks) return MaskOpaque(_texture, _x, _y);
    const vq::u32* pixel = m_Pixels.At(_x, _y);
    return pixel ? IsAlphaAboveZero(*pixel) : CopiedPixelOpaque(_texture, _x, _y, _frame);
  }
  // Whether what is kept answers for the texture's only frame without a call: worked out for
  // a texture that was not animated, read through the pixel copy, and the pixel sources
  // (which a texture's declaration data changes with) still stand. The texture is the one
  // last asked about: an owner whose texture changes calls Forget.
  bool KeepsStillPixels() const { return m_Still.generation == vq::graphics::CPixelSources::Generation(); }
  // With KeepsStillPixels: 1 opaque, 0 transparent, -1 when IsOpaque must answer (a pixel
  // off the frame, or no pixel copy yet).
  int KeptAnswer(vq::s32 _x, vq::s32 _y) const {
    if (vq::u32(_x) >= m_Still.width || vq::u32(_y) >= m_Still.height) return -1;
    return IsAlphaAboveZero(m_Still.origin[std::size_t(vq::u32(_y)) * m_Still.stride + vq::u32(_x)]);
  }
  void Forget() { *this = CTexturePixelTest(); }

 private:
  // What KeptAnswer reads, in 24 bytes: a frame whose pixels on the surface start at its
  // pixel (0, 0), as every frame of a declaration that fits its surface does; others go
  // through IsOpaque.
  struct StillWindow {
    // 0 is never a generation: nothing kept.
    vq::u32 generation = 0;
    vq::u32 stride = 0;
    vq::u32 width = 0, height = 0;
    const vq::u32* origin = nullptr;
  };

  static bool IsAlphaAboveZero(vq::u32 _argb) { return (_argb >> 24) != 0; }
  static bool MaskOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y);
  // The pixel once a copy was made for it, if the texture had none.
  bool CopiedPixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame);
  void Refresh(const vq::graphics::CTexture& _texture, vq::s32 _frame);

  // First: a hit test that finds it standing reads nothing else.
  StillWindow m_Still;
  const vq::graphics::CTexture* m_Texture = nullptr;
  vq::s32 m_Frame = -1;
  // 0 is never a generation: a new test refreshes at its first use.
  vq::u32 m_Generation = 0;
  bool m_Masks = false;
  vq::graphics::CFramePixels m_Pixels;
};

}  // namespace qe
