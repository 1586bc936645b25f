/*
 * Builds the bar from two image children, the frame and the fill, both added at construction, and
 * keeps a value in 0..1. Every change of images, value or size goes through UpdateProgress, which
 * resizes the fill to the value's share of the bar's width.
 */
#include "vq/gui/ProgressBarWidget.h"

#include <cmath>

#include "vq/core/Settings.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::gui {

namespace {

// Below this a loaded size counts as not given.
constexpr float NoSize = 0.001f;

void SetBoxImage(CImageWidget& _widget, const graphics::CImage& _image) {
  _widget.SetImage(_image);
  _widget.GetImage().SetFlags(graphics::CImage::FlagBoxImage);
}

}  // namespace

CProgressBarWidget::CProgressBarWidget(const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask),
      m_Frame(new CImageWidget(graphics::CImage(), IdT(), LayerTop, 0)),
      m_Progress(new CImageWidget(graphics::CImage(), IdT(), LayerTop, 0)) {
  // The fill is clipped to its own size, and that clip is what hides the right part of its
  // full-width picture.
  m_Progress->AddFlags(FlagClipDraw);
  AddWidget(m_Frame);
  AddWidget(m_Progress);
}

void CProgressBarWidget::SetImages(const graphics::CImage& _frame, const graphics::CImage& _progress) {
  SetBoxImage(*m_Frame, _frame);
  SetBoxImage(*m_Progress, _progress);
  UpdateProgress();
}

void CProgressBarWidget::SetValue(float _value) {
  // A value of 1.5 is held as 1, and -2 as 0.
  m_Value = misc::Clamp(FiniteValue(_value), 0.0f, 1.0f);
  UpdateProgress();
}

void CProgressBarWidget::UpdateProgress() {
  const misc::Vector<float>& size = GetSize();
  // For a bar 200 wide at value 0.25, the fill is 50 wide while its picture stays 200 wide.
  m_Progress->SetSize(size.x * m_Value, size.y);
  // The picture keeps the bar's size: the fill's clip reveals its left part.
  m_Progress->GetImage().SetRect(misc::Rect<float>(0.0f, 0.0f, size.x, size.y));
}

void CProgressBarWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(_width, _height);
  m_Frame->SetSize(_width, _height);
  UpdateProgress();
}

void CProgressBarWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  SetImages(graphics::CImage(_settings.GetValue("frame").c_str()),
            graphics::CImage(_settings.GetValue("progress").c_str()));
  // The size fallback comes after the common keys, since the loaded size is known only after them.
  CWidget::Load(_settings, _templates);
  float width = GetSize().x;
  float height = GetSize().y;
  const misc::Vector<int> texture = m_Progress->GetImage().GetTextureSize();
  // A bar loaded without a width and with a 128 x 16 progress texture becomes 128 wide.
  if (std::fabs(width) < NoSize) width = static_cast<float>(texture.x);
  if (std::fabs(height) < NoSize) height = static_cast<float>(texture.y);
  SetSize(width, height);
}

}  // namespace vq::gui
