/*
 * Builds a scroll bar from four children laid along one axis chosen by m_Vertical: a track image,
 * a thumb and two end buttons. The value stays in 0..max - page. UpdateThumbSize makes the thumb
 * page / max of the track long, and UpdateThumbPosition places it value / max along the track.
 * Dragging the thumb, pressing the track, clicking the end buttons and turning the wheel all go
 * through SetValue, which raises "value_changed" each time. Load throws the children away and
 * rebuilds them from "scroll_template".
 */
#include "vq/gui/ScrollWidget.h"

#include <algorithm>
#include <cmath>

#include "vq/core/Settings.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/gui/WidgetSound.h"

namespace vq::gui {

CScrollWidget::CScrollWidget(const graphics::CImage& _back, const graphics::CImage& _thumb,
                             const graphics::CImage& _top, const graphics::CImage& _bottom, bool _vertical,
                             const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask | OwnBroadcasts), m_Vertical(_vertical) {
  CreateChildren(_back, _thumb, _top, _bottom);
  const misc::Vector<float>& top = m_TopButton->GetSize();
  const misc::Vector<float>& bottom = m_BottomButton->GetSize();
  const misc::Vector<float>& track = m_Back->GetSize();
  // The track is at least as long as the thumb. For example, a vertical bar with a 16 x 100 track,
  // a 16 x 20 thumb and 16 x 16 buttons becomes 16 x 132.
  const float trackLength = std::max(Along(track), Along(m_Thumb->GetSize()));
  const misc::Vector<float> size =
      Axial(trackLength + Along(top) + Along(bottom), std::max({Across(top), Across(bottom), Across(track)}));
  CScrollWidget::SetSize(size.x, size.y);
  LayOut(trackLength);
  UpdateThumbSize();
}

// Turns a length along the axis and a length across it into x and y; for a vertical bar, along is
// y.
misc::Vector<float> CScrollWidget::Axial(float _along, float _across) const {
  return m_Vertical ? misc::Vector<float>(_across, _along) : misc::Vector<float>(_along, _across);
}

void CScrollWidget::CreateChildren(const graphics::CImage& _back, const graphics::CImage& _thumb,
                                   const graphics::CImage& _top, const graphics::CImage& _bottom) {
  m_Thumb = new CButtonWidget(_thumb, nullptr, IdT(), LayerTop, 0);
  m_TopButton = new CButtonWidget(_top, nullptr, IdT(), LayerTop, 0);
  m_BottomButton = new CButtonWidget(_bottom, nullptr, IdT(), LayerTop, 0);
  m_Back = new CImageWidget(_back, IdT(), LayerTop, 0);
}

void CScrollWidget::LayOut(float _track) {
  const float breadth = Across(GetSize());
  const float topLength = Along(m_TopButton->GetSize());
  // The track image is a box stretched over the whole track.
  m_Back->DrawAsBox();
  // The track stretches with the bar along its axis, and the bottom button follows the trailing
  // edge.
  m_Back->SetAnchors(m_Vertical ? AnchorTop | AnchorBottom : AnchorLeft | AnchorRight);
  const misc::Vector<float> trackOffset = Axial(topLength, 0.0f);
  m_Back->SetOffset(trackOffset.x, trackOffset.y);
  const misc::Vector<float> trackSize = Axial(_track, breadth);
  m_Back->SetSize(trackSize.x, trackSize.y);

  const u32 leading = m_Vertical ? AnchorTop : AnchorLeft;
  const u32 trailing = m_Vertical ? AnchorBottom : AnchorRight;
  auto place = [&](CButtonWidget& _button, u32 _anchors, float _along) {
    _button.SetAnchors(_anchors);
    // Each button is centred across the bar: a button 12 wide on a bar 16 wide gets an offset of
    // 2.
    const misc::Vector<float> offset = Axial(_along, (breadth - Across(_button.GetSize())) / 2);
    _button.SetOffset(offset.x, offset.y);
  };
  place(*m_Thumb, leading, topLength);
  place(*m_TopButton, leading, 0.0f);
  place(*m_BottomButton, trailing, topLength + _track);
  // The children are added here rather than when they are made, so the ones Load creates join the
  // bar here too.
  AddWidget(m_Back);
  AddWidget(m_Thumb);
  AddWidget(m_TopButton);
  AddWidget(m_BottomButton);
}

void CScrollWidget::SetValue(float _value) {
  float value = FiniteValue(_value);
  // With max 10 and page 4, a value of 8 becomes 6. The event is raised even when the value is
  // unchanged.
  if (value < 0.0f)
    value = 0.0f;
  else if (value > m_MaxValue - m_PageSize)
    value = m_MaxValue - m_PageSize;
  m_Value = value;
  UpdateThumbPosition();
  OnValueChanged();
}

void CScrollWidget::SetMaxValue(float _maxValue) {
  const float maxValue = std::max(FiniteValue(_maxValue), 1.0f);
  // The value is scaled with the maximum, so 5 of 10 becomes 10 of 20 and the thumb keeps its
  // place. No event is raised here.
  m_Value *= maxValue / m_MaxValue;
  m_MaxValue = maxValue;
  // A page longer than the new maximum shrinks to it, which keeps max - page at 0 or above.
  if (m_MaxValue < m_PageSize) SetPageSize(m_MaxValue);
  UpdateThumbSize();
}

void CScrollWidget::SetPageSize(float _pageSize) {
  m_PageSize = std::min(std::max(FiniteValue(_pageSize), 1.0f), m_MaxValue);
  UpdateThumbSize();
}

void CScrollWidget::SetButtonValue(float _value) { m_ButtonValue = FiniteValue(_value); }

void CScrollWidget::SetMouseWheelK(float _k) { m_MouseWheelK = FiniteValue(_k); }

void CScrollWidget::OnValueChanged() { RaiseEvent("value_changed"); }

void CScrollWidget::UpdateThumbSize() {
  // A track 100 long with page 4 and max 10 gives a thumb 40 long.
  const float length = std::ceil(Along(m_Back->GetSize()) * m_PageSize / m_MaxValue);
  const misc::Vector<float> size = Axial(length, Across(m_Thumb->GetSize()));
  m_Thumb->SetSize(size.x, size.y);
  UpdateThumbPosition();
}

void CScrollWidget::UpdateThumbPosition() {
  // With the track at offset 16 and 100 long, a value of 3 of 10 starts the thumb at 46.
  const float along = Along(m_Back->GetOffset()) + Along(m_Back->GetSize()) * m_Value / m_MaxValue;
  const misc::Vector<float> offset = Axial(along, Across(m_Thumb->GetOffset()));
  m_Thumb->SetOffset(offset.x, offset.y);
}

void CScrollWidget::SetSize(float _width, float _height) {
  float width = FiniteValue(_width);
  float height = FiniteValue(_height);
  // Once the breadth is non-zero it is kept, so only the length follows later resizes; while the
  // breadth is 0, the given one is taken.
  if (m_Vertical && GetSize().x != 0.0f) width = GetSize().x;
  if (!m_Vertical && GetSize().y != 0.0f) height = GetSize().y;
  CWidget::SetSize(width, height);
  UpdateThumbSize();
}

misc::Vector<float> CScrollWidget::GetPreferredSize() const {
  const misc::Vector<float> top = m_TopButton->GetPreferredSize();
  const misc::Vector<float> bottom = m_BottomButton->GetPreferredSize();
  // The track is measured by its texture, not by its current size.
  const misc::Vector<float> track(m_Back->GetImage().GetTextureSize());
  const float along = std::max(Along(track), Along(m_Thumb->GetPreferredSize())) + Along(top) + Along(bottom);
  return Axial(along, std::max({Across(top), Across(bottom), Across(track)}));
}

bool CScrollWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  // The children see the move first, and only a pressed thumb drags.
  CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
  if (m_Thumb->GetButtonState() != CButtonWidget::StatePressed) return false;
  const float travel = Along(m_Back->GetSize()) - Along(m_Thumb->GetSize());
  // A thumb that fills the track has no travel to divide by.
  if (std::fabs(travel) < MinThumbTravel) return false;
  // With travel 60, max 10, page 4, drag offset 5, track at 16 and the pointer at 51: (51 - 5 -
  // 16) x 6 / 60 = 3.
  SetValue((Along(_pos) - m_DragOffset - Along(m_Back->GetOffset())) * (m_MaxValue - m_PageSize) / travel);
  return true;
}

bool CScrollWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                bool _broadcast) {
  // Read before the children see the press, so the drag sound and the drag offset are set only
  // when this press starts the drag.
  const bool thumbWasPressed = m_Thumb->GetButtonState() == CButtonWidget::StatePressed;
  if (!CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast)) {
    if (!m_Back->GetPoly().IsContains(_pos.x, _pos.y)) return false;
    // A page toward the pointer; at the thumb's leading edge, forward.
    PlayWidgetSound(m_SoundOnSetValue);
    const float direction = Along(m_Thumb->GetOffset()) <= Along(_pos) ? 1.0f : -1.0f;
    SetValue(m_Value + direction * m_PageSize);
    return true;
  }
  if (!thumbWasPressed && m_Thumb->GetButtonState() == CButtonWidget::StatePressed) {
    PlayWidgetSound(m_SoundOnDragAndDrop);
    // Records where in the thumb the pointer grabbed, so dragging does not make the thumb jump to
    // the pointer.
    m_DragOffset = Along(_pos) - Along(m_Thumb->GetOffset());
  }
  return true;
}

bool CScrollWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  auto pressed = [](const CButtonWidget& _b) { return _b.GetButtonState() == CButtonWidget::StatePressed; };
  // The button states are read before the release. A button that was pressed and no longer is has
  // been clicked.
  const bool topWasPressed = pressed(*m_TopButton);
  const bool bottomWasPressed = pressed(*m_BottomButton);
  const bool thumbWasPressed = pressed(*m_Thumb);
  if (!CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast)) return false;
  if (topWasPressed && !pressed(*m_TopButton)) {
    PlayWidgetSound(m_SoundOnButtonPress);
    SetValue(m_Value - m_ButtonValue);
  } else if (bottomWasPressed && !pressed(*m_BottomButton)) {
    PlayWidgetSound(m_SoundOnButtonPress);
    SetValue(m_Value + m_ButtonValue);
  } else if (thumbWasPressed && !pressed(*m_Thumb)) {
    PlayWidgetSound(m_SoundOnDragAndDrop);
  }
  return true;
}

bool CScrollWidget::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  // Applies only when no child took the wheel. A positive delta lowers the value, by delta x k.
  if (!CWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast))
    SetValue(m_Value - static_cast<float>(_delta) * m_MouseWheelK);
  return true;
}

void CScrollWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  // The old children are removed before the template makes new ones, which LayOut then adds.
  for (CWidget* child : {static_cast<CWidget*>(m_Back.get()), static_cast<CWidget*>(m_Thumb.get()),
                         static_cast<CWidget*>(m_TopButton.get()), static_cast<CWidget*>(m_BottomButton.get())})
    RemoveWidget(child);
  DetachDeadChildren();

  const core::CSettingsGroup& scrollTemplate = FindWidgetTemplate(_settings, _templates, "scroll_template");
  m_SoundOnDragAndDrop = scrollTemplate.GetValue("sound_on_drag_and_drop").c_str();
  m_SoundOnButtonPress = scrollTemplate.GetValue("sound_on_button_press").c_str();
  m_SoundOnSetValue = scrollTemplate.GetValue("sound_on_set_value").c_str();
  scrollTemplate.ReadBool("vertical", m_Vertical);
  auto image = [&](const char* _key) { return graphics::CImage(scrollTemplate.GetValue(_key).c_str()); };
  CreateChildren(image("back_image"), image("thumb_image"), image("top_image"), image("bottom_image"));

  const misc::Vector<float> preferred = GetPreferredSize();
  SetSize(preferred.x, preferred.y);
  // The track gets the bar's length minus both buttons.
  LayOut(Along(GetSize()) - Along(m_TopButton->GetSize()) - Along(m_BottomButton->GetSize()));

  // The maximum is set before the page and the page before the value, because the page is capped
  // by the maximum and the value by max - page.
  SetMaxValue(_settings.GetFloat("max_value"));
  SetPageSize(_settings.GetFloat("page_size"));
  SetValue(_settings.GetFloat("value"));
  float wheelK = 1.0f;
  _settings.ReadFloat("mouse_wheel_k", wheelK);
  SetMouseWheelK(wheelK);
  float buttonValue = 1.0f;
  _settings.ReadFloat("button_value", buttonValue);
  SetButtonValue(buttonValue);
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui
