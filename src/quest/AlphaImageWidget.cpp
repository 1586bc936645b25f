/*
 * Gives an image widget hit testing that follows its pixels. IsOpaque reads the texture's pixel
 * copy, which Load makes after the image widget has loaded its image. The mouse handlers take or
 * pass on each event by that test. OnMouseMove first lets the image widget handle the move, and
 * only when that declines and the point is opaque does it tell the parent and claim the move. A
 * broadcast event is never claimed by the shape test.
 */
#include "quest/AlphaImageWidget.h"

#include "quest/TexturePixels.h"

namespace qe {

using vq::misc::Vector;

CAlphaImageWidget::CAlphaImageWidget(const std::string& _imageId, const std::string& _id, vq::u32 _layer,
                                     vq::u32 _broadcastMask)
    : CImageWidget(IdT(_imageId.c_str()), IdT(_id.c_str()), _layer, _broadcastMask) {
  // Cleared after the base constructor has run, so it overrides whatever flags that constructor
  // set.
  RemFlags(FlagDisabled);
}

CAlphaImageWidget::CAlphaImageWidget(const vq::graphics::CImage& _image, const std::string& _id, vq::u32 _layer,
                                     vq::u32 _broadcastMask)
    : CImageWidget(_image, IdT(_id.c_str()), _layer, _broadcastMask) {
  RemFlags(FlagDisabled);
}

CAlphaImageWidget::~CAlphaImageWidget() = default;

bool CAlphaImageWidget::IsOpaque(const Vector<int>& _pos) const {
  const vq::graphics::CTexture* texture = GetImage().GetTexture();
  // Without a texture, no point counts as opaque.
  return texture && IsTexturePixelOpaque(*texture, _pos.x, _pos.y, -1);
}

bool CAlphaImageWidget::OnMouseMove(const Vector<int>& _pos, int _modifiers, bool _broadcast) {
  if (CImageWidget::OnMouseMove(_pos, _modifiers, _broadcast)) return true;
  if (_broadcast || !IsOpaque(_pos)) return false;
  if (vq::gui::CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(MouseMoveEvent, this);
  return true;
}

bool CAlphaImageWidget::OnMouseDown(const Vector<int>& _pos, MouseButtons, int, bool _broadcast) {
  return !_broadcast && IsOpaque(_pos);
}

bool CAlphaImageWidget::OnMouseUp(const Vector<int>& _pos, MouseButtons, int, bool _broadcast) {
  return !_broadcast && IsOpaque(_pos);
}

void CAlphaImageWidget::Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) {
  CImageWidget::Load(_settings, _templates);
  if (const vq::graphics::CTexture* texture = GetImage().GetTexture()) MakeTexturePixelCopy(*texture);
}

}  // namespace qe
