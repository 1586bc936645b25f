/*
 * Drags the toolbar with the pointer. A press that no child takes records the grab point in the
 * bar's local coordinates. Each broadcast move or release then shifts the offset so that point
 * stays under the pointer. Load replaces the background image and sizes the bar to it before the
 * common settings load.
 */
#include "vq/gui/ToolbarWidget.h"

#include "vq/core/Settings.h"

namespace vq::gui {

CToolbarWidget::CToolbarWidget() : CWidget(IdT(), LayerTop, OwnBroadcasts) {}

void CToolbarWidget::FollowPointer(const misc::Vector<int>& _pos) {
  // _pos is local to the bar, so the offset grows by pointer minus grab point: grabbed at (10,5)
  // with the pointer now at (14,5), the bar moves 4 pixels right.
  SetOffset(static_cast<float>(_pos.x) + GetOffset().x - m_GrabPoint.x,
            static_cast<float>(_pos.y) + GetOffset().y - m_GrabPoint.y);
}

bool CToolbarWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  if (m_Dragging) FollowPointer(_pos);
  return CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
}

bool CToolbarWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                 bool _broadcast) {
  if (CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast)) return true;
  if (!m_Draggable) return false;
  m_Dragging = true;
  m_GrabPoint = misc::Vector<float>(static_cast<float>(_pos.x), static_cast<float>(_pos.y));
  return true;
}

bool CToolbarWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  if (m_Dragging) FollowPointer(_pos);
  m_Dragging = false;
  return CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
}

void CToolbarWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  // Drops the previous background so that a repeated Load does not stack images.
  if (m_BackImage && RemoveWidget(m_BackImage)) DetachDeadChildren();
  _settings.ReadBool("draggable", m_Draggable);
  m_BackImage = new CImageWidget(_settings.GetValue("back_image").c_str(), IdT(), LayerTop, 0);
  m_BackImage->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
  m_BackImage->SetOffset(0.0f, 0.0f);
  m_BackImage->SetAnchors(AllAnchors);
  // The bar takes the image's size before the common keys load, and the image stays anchored on
  // all sides.
  SetSize(m_BackImage->GetSize().x, m_BackImage->GetSize().y);
  AddWidget(m_BackImage);
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui
