#include "quest/TexturePixels.h"

#include "vq/graphics/Surface.h"

namespace qe {

bool MakeTexturePixelCopy(const vq::graphics::CTexture& _texture) {
  vq::graphics::CSurface* surface = _texture.GetSurface();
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
  if (!MakeTexturePixelCopy(_texture)) return false;
  const vq::u32* pixel = Pixels(_texture, _frame).At(_x, _y);
  return pixel && IsAlphaAboveZero(*pixel);
}

void CTexturePixelTest::Refresh(const vq::graphics::CTexture& _texture, vq::s32 _frame) {
  m_Texture = &_texture;
  m_Surface = _texture.GetSurface();
  m_Buffer = m_Surface ? m_Surface->GetBuffer() : nullptr;
  m_Data = _texture.GetData();
  m_Frame = _frame;
  m_Pixels = _texture.GetFramePixels(_frame);
}

}  // namespace qe
