/*
 * Shows an animation clip inside the widget tree. The clip is updated every frame, drawn shifted
 * by half its size, and sized with the widget. Attaching the widget to a parent stops and replays
 * the clip. Load takes the size from the clip's view size.
 */
#include "vq/gui/ClipWidget.h"

#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::gui {

CClipWidget::CClipWidget(const IdT& _id, u32 _layer, u32 _broadcastMask) : CWidget(_id, _layer, _broadcastMask) {}

void CClipWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(_width, _height);
  m_Clip.SetSize(GetSize());
}

misc::Vector<float> CClipWidget::GetPreferredSize() const { return m_Clip.GetViewSize(); }

void CClipWidget::SetParentWidget(CBaseWidget* _parent) {
  // Stop then Play sets the clip running again each time the widget gets a parent.
  m_Clip.Stop();
  m_Clip.Play();
  CWidget::SetParentWidget(_parent);
}

void CClipWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const std::string& id = _settings.GetValue("clip");
  // An empty "clip" value leaves the current clip in place.
  if (!id.empty()) m_Clip.Load(misc::anim::CClip::Id(id.c_str()), true);
  const misc::Vector<float> size = GetPreferredSize();
  // The widget takes the clip's view size, and SetSize passes it on to the clip.
  SetSize(size.x, size.y);
  CWidget::Load(_settings, _templates);
}

void CClipWidget::DoDraw(graphics::CRenderer* _renderer) const {
  if (!_renderer) return;
  // The clip draws centred on its position.
  _renderer->ApplyMatrix(misc::MatrixTranslation(m_Clip.GetSize().x / 2.0f, m_Clip.GetSize().y / 2.0f));
  m_Clip.Draw(_renderer);
}

void CClipWidget::DoUpdate() { m_Clip.Update(); }

}  // namespace vq::gui
