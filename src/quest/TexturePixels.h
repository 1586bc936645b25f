// The pixel test that clicks on images go through: whether a texture's pixel is not fully
// transparent, by the alpha masks when they are loaded, else by the texture's pixel copy in
// system memory, which is made on first need.
#pragma once
#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/Types.h"

namespace qe {

// _frame -1 reads the texture's first part. Pixels outside the texture are transparent.
bool IsTexturePixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame);

// Makes the texture's pixel copy now when it has none and its surface is on the device; a
// surface not loadable yet gets none (a zeroed copy kept from such a moment would make the
// texture transparent for the rest of the run). True when a copy was made.
bool MakeTexturePixelCopy(const vq::graphics::CTexture& _texture);

// IsTexturePixelOpaque for one object hit-tested again and again: where the frame lies in
// the pixel copy is kept, and worked out again only when the texture, its surface, its copy,
// its data or the frame changed.
class CTexturePixelTest {
 public:
  bool IsOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame) {
    if (MasksAvailable()) return MaskOpaque(_texture, _x, _y);
    const vq::u32* pixel = Pixels(_texture, _frame).At(_x, _y);
    return pixel ? IsAlphaAboveZero(*pixel) : CopiedPixelOpaque(_texture, _x, _y, _frame);
  }

 private:
  static bool IsAlphaAboveZero(vq::u32 _argb) { return (_argb >> 24) != 0; }
  // Inline: asked at every test; the masks are loaded on the first use.
  static bool MasksAvailable() {
    static const vq::graphics::CAlphaMasks& masks = *vq::graphics::CAlphaMasks::Instance();
    return masks.IsAvailable();
  }
  static bool MaskOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y);
  // The pixel once a copy was made for it, if the texture had none.
  bool CopiedPixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame);

  const vq::graphics::CFramePixels& Pixels(const vq::graphics::CTexture& _texture, vq::s32 _frame) {
    const vq::graphics::CSurface* surface = _texture.GetSurface();
    const vq::u32* buffer = surface ? surface->GetBuffer() : nullptr;
    if (&_texture != m_Texture || surface != m_Surface || buffer != m_Buffer || _texture.GetData() != m_Data ||
        _frame != m_Frame) {
      Refresh(_texture, _frame);
    }
    return m_Pixels;
  }
  void Refresh(const vq::graphics::CTexture& _texture, vq::s32 _frame);

  const vq::graphics::CTexture* m_Texture = nullptr;
  const vq::graphics::CSurface* m_Surface = nullptr;
  const vq::u32* m_Buffer = nullptr;
  const vq::graphics::CTexture::TextureDesc* m_Data = nullptr;
  vq::s32 m_Frame = -1;
  vq::graphics::CFramePixels m_Pixels;
};

}  // namespace qe
