/*
 * The constructors and SetSize keep the frame image covering the box through FitFrame. Load reads
 * the template insets, the frame texture and the stretch name, then sizes the box. Drawing clips
 * the content to the box minus its insets, and updating steps the content together with the
 * children.
 */
#include "vq/gui/ImageBoxWidget.h"

#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/Geometry.h"

namespace vq::gui {

namespace {

// Indexed by StretchModes value, so "fit" is mode 1.
const char* const StretchModeNames[CImageBoxWidget::StretchModeCount] = {"no", "fit", "width", "height", "fill"};

}  // namespace

CImageBoxWidget::CImageBoxWidget(const IdT& _textureId, const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CImageBoxWidget(graphics::CImage(_textureId.c_str()), _id, _layer, _broadcastMask) {}

CImageBoxWidget::CImageBoxWidget(const graphics::CImage& _frame, const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask), m_FrameImage(_frame) {
  m_FrameImage.SetFlags(graphics::CImage::FlagBoxImage);
  // The box starts at the frame image's own size.
  CImageBoxWidget::SetSize(m_FrameImage.GetRect().Width, m_FrameImage.GetRect().Height);
}

void CImageBoxWidget::FitFrame() { m_FrameImage.SetRect(misc::Rect<float>(0.0f, 0.0f, GetSize().x, GetSize().y)); }

void CImageBoxWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(_width, _height);
  FitFrame();
}

void CImageBoxWidget::SetStretchMode(int _mode) {
  if (_mode >= StretchModeCount) return;
  m_StretchMode = _mode;
  FitFrame();
}

// The content is centred once, from the current sizes. Later calls to SetSize only refit the
// frame. A 200x100 box with 50x20 content puts the content at offset (75, 40).
void CImageBoxWidget::SetContent(const WidgetPtrT& _content) {
  m_Content = _content;
  if (m_Content)
    m_Content->SetOffset(GetSize().x / 2.0f - m_Content->GetSize().x / 2.0f,
                         GetSize().y / 2.0f - m_Content->GetSize().y / 2.0f);
  FitFrame();
}

bool CImageBoxWidget::OnMouseMove(const misc::Vector<int>& /*_pos*/, int /*_modifiers*/, bool /*_broadcast*/) {
  return true;
}

bool CImageBoxWidget::OnMouseWheel(const misc::Vector<int>& /*_pos*/, int /*_delta*/, int /*_modifiers*/,
                                   bool /*_broadcast*/) {
  return true;
}

bool CImageBoxWidget::OnMouseDown(const misc::Vector<int>& /*_pos*/, MouseButtons /*_button*/, int /*_modifiers*/,
                                  bool /*_broadcast*/) {
  RaiseEvent("on_mouse_down");
  return true;
}

void CImageBoxWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& boxTemplate = FindWidgetTemplate(_settings, _templates, "imagebox_template");
  SetInsets(ReadInsets(FindSettingsGroup(boxTemplate, "insets"), Insets<float>()));
  m_FrameImage.SetTexture(_settings.GetValue("frame_image").c_str());
  m_FrameImage.SetFlags(graphics::CImage::FlagBoxImage);
  const std::string& stretch = _settings.GetValue("stretch");
  // Names must match exactly; a missing or unknown name keeps the current mode.
  for (int mode = 0; mode < StretchModeCount; ++mode)
    if (stretch == StretchModeNames[mode]) SetStretchMode(mode);
  // This size predates the common keys, which CWidget::Load reads last.
  float width = GetSize().x;
  float height = GetSize().y;
  if (width == 0.0f) width = m_FrameImage.GetRect().Width;
  if (height == 0.0f) height = m_FrameImage.GetRect().Height;
  SetSize(width, height);
  CWidget::Load(_settings, _templates);
}

void CImageBoxWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  if (!_renderer) return;
  m_FrameImage.Draw(*_renderer);
  const Insets<float>& insets = GetInsets();
  // The clip spans the box minus its insets. A 100-wide box with left and right insets of 8 clips
  // to x 8, width 84.
  _renderer->SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(insets.Left, insets.Top,
                                                                 GetSize().x - insets.Right - insets.Left,
                                                                 GetSize().y - insets.Bottom - insets.Top)));
  if (m_Content) m_Content->Draw(_renderer);
}

void CImageBoxWidget::DoUpdate() {
  CWidget::DoUpdate();
  if (m_Content) m_Content->Update();
}

}  // namespace vq::gui
