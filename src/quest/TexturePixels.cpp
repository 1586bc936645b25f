#include "quest/TexturePixels.h"

#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/Texture.h"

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
  const vq::graphics::CAlphaMasks& masks = *vq::graphics::CAlphaMasks::Instance();
  if (masks.IsAvailable()) return masks.IsOpaque(&_texture, _x, _y);
  const vq::u32* pixel = _texture.GetPixelPtr(_x, _y, _frame);
  if (!pixel && MakeTexturePixelCopy(_texture)) pixel = _texture.GetPixelPtr(_x, _y, _frame);
  return pixel && (*pixel >> 24) != 0;
}

}  // namespace qe
