#include "quest/TexturePixels.h"

#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/Texture.h"

namespace qe {

namespace {

// The pixel copy of the texture's surface. A surface whose pixels cannot be on the device
// yet (not loadable now) gets no copy: a zeroed one kept from such a moment would make the
// texture transparent for the rest of the run.
bool MakePixelCopy(const vq::graphics::CTexture& _texture) {
  vq::graphics::CSurface* surface = _texture.GetSurface();
  if (!surface || surface->GetBuffer()) return false;
  if (!surface->GetDeviceTexture()) return false;
  surface->CreateBuffer();
  if (surface->LoadBuffer()) return true;
  surface->DropBuffer();
  return false;
}

}  // namespace

bool IsTexturePixelOpaque(const vq::graphics::CTexture& _texture, vq::s32 _x, vq::s32 _y, vq::s32 _frame) {
  const vq::graphics::CAlphaMasks& masks = *vq::graphics::CAlphaMasks::Instance();
  if (masks.IsAvailable()) return masks.IsOpaque(&_texture, _x, _y);
  const vq::u32* pixel = _texture.GetPixelPtr(_x, _y, _frame);
  if (!pixel && MakePixelCopy(_texture)) pixel = _texture.GetPixelPtr(_x, _y, _frame);
  return pixel && (*pixel >> 24) != 0;
}

}  // namespace qe
