/*
 * Answers whether a texture's pixel is opaque for clicks. The free functions make a one-off
 * CTexturePixelTest or a system-memory pixel copy. A kept test refreshes its cached frame and
 * still window from the masks' availability and the frame's pixels.
 */
#include "quest/TexturePixels.h"

#include "vq/graphics/Surface.h"

namespace qe {

bool MakeTexturePixelCopy(const vq::graphics::CTexture& _texture) {
  vq::graphics::CSurface* surface = _texture.GetSurface();
  // Returns false when there is no surface or a buffer already exists, so an existing copy is
  // never rebuilt or reported as made.
  if (!surface || surface->GetBuffer()) return false;
  if (!surface->GetDeviceTexture()) return false;
  surface->CreateBuffer();
  if (surface->LoadBuffer()) return true;
  surface->DropBuffer();
  return false;
}

bool IsTexturePixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame) {
  return CTexturePixelTest().IsOpaque(_texture, _x, _y, _frame);
}

bool CTexturePixelTest::MaskOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y) {
  return vq::graphics::CAlphaMasks::Instance()->IsOpaque(&_texture, _x, _y);
}

bool CTexturePixelTest::CopiedPixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y,
                                          vq::s32 _frame) {
  // Reached only when the kept frame had no pixel there. If a copy already existed, nothing new is
  // made, so a pixel off the frame reads as transparent.
  if (!MakeTexturePixelCopy(_texture)) return false;
  Refresh(_texture, _frame);
  const vq::u32* pixel = m_Pixels.At(_x, _y);
  return pixel && IsAlphaAboveZero(*pixel);
}

void CTexturePixelTest::Refresh(const vq::graphics::CTexture& _texture, vq::s32 _frame) {
  m_Texture = &_texture;
  m_Frame = _frame;
  m_Generation = vq::graphics::CPixelSources::Generation();
  m_Masks = vq::graphics::CAlphaMasks::Instance()->IsAvailable();
  // With masks loaded, MaskOpaque answers every query, so no frame pixels are fetched.
  m_Pixels = m_Masks ? vq::graphics::CFramePixels() : _texture.GetFramePixels(_frame);
  const vq::u32* origin = m_Pixels.OriginPixel();
  // The still window is filled only for a copy-based, single-frame, non-animated texture whose
  // frame has an origin pixel; otherwise it is reset to generation 0.
  const bool still = !m_Masks && _frame == -1 && !_texture.IsAnimated() && origin;
  m_Still = still ? StillWindow{m_Generation, m_Pixels.Stride(), m_Pixels.Width(), m_Pixels.Height(), origin}
                  : StillWindow();
}

}  // namespace qe
