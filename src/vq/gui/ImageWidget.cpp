/*
 * The constructors and every setter that changes the size, stretch type or image call
 * ApplyStretch, which recomputes the image's rectangle inside the widget. Load reads the common
 * keys before the image, and drawing puts the image under the children.
 */
#include "vq/gui/ImageWidget.h"

#include <algorithm>

#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"

namespace vq::gui {

CImageWidget::CImageWidget(const IdT& _imageId, const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CImageWidget(graphics::CImage(_imageId.c_str()), _id, _layer, _broadcastMask) {}

CImageWidget::CImageWidget(const graphics::CImage& _image, const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask), m_Image(_image) {
  // A disabled widget lets clicks fall through to whatever is behind it.
  AddFlags(FlagDisabled);
  const misc::Rect<float>& rect = m_Image.GetRect();
  CImageWidget::SetSize(rect.Width, rect.Height);
}

void CImageWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(_width, _height);
  ApplyStretch();
}

misc::Vector<float> CImageWidget::GetPreferredSize() const {
  if (m_StretchType != StretchNo) return misc::Vector<float>();
  const misc::Rect<float>& rect = m_Image.GetRect();
  return misc::Vector<float>(rect.Width, rect.Height);
}

void CImageWidget::SetStretchType(StretchType _type) {
  m_StretchType = _type;
  ApplyStretch();
}

void CImageWidget::SetImage(const IdT& _textureId) {
  m_Image.SetTexture(_textureId.c_str(), true);
  ApplyStretch();
}

void CImageWidget::SetImage(const graphics::CImage& _image) {
  m_Image = _image;
  ApplyStretch();
}

// Take a 100x50 widget and a 40x40 image. Natural places it at (30, 5, 40, 40). Proportional uses
// s = min(2.5, 1.25) = 1.25, giving 50x50 at (25, 0). OnlyDecrease keeps natural here because the
// image fits.
void CImageWidget::ApplyStretch() {
  const float width = GetSize().x;
  const float height = GetSize().y;
  const float w = m_Image.GetRect().Width;
  const float h = m_Image.GetRect().Height;
  const misc::Rect<float> natural((width - w) / 2, (height - h) / 2, w, h);
  auto proportional = [&] {
    // An image of zero width or height keeps its natural rectangle, which avoids dividing by zero.
    if (w == 0 || h == 0) return natural;
    const float s = std::min(width / w, height / h);
    return misc::Rect<float>((width - s * w) / 2, (height - s * h) / 2, s * w, s * h);
  };
  switch (m_StretchType) {
    case StretchMaximum: m_Image.SetRect(misc::Rect<float>(0, 0, width, height)); break;
    case StretchNo: m_Image.SetRect(natural); break;
    case StretchProportional: m_Image.SetRect(proportional()); break;
    case StretchOnlyDecrease: m_Image.SetRect(w <= width && h <= height ? natural : proportional()); break;
  }
}

// The common keys come first, so any size they give stays; only a zero width or height takes the
// image's.
void CImageWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  CWidget::Load(_settings, _templates);
  m_Image.SetTexture(_settings.GetValue("image").c_str(), true);
  float width = GetSize().x;
  float height = GetSize().y;
  if (width == 0) width = m_Image.GetRect().Width;
  if (height == 0) height = m_Image.GetRect().Height;
  SetSize(width, height);
}

void CImageWidget::DoDraw(graphics::CRenderer* _renderer) const {
  if (_renderer) m_Image.Draw(*_renderer);
  CWidget::DoDraw(_renderer);
}

}  // namespace vq::gui
