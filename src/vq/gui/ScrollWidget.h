// The scroll bar: a track with a draggable thumb between two arrow buttons, vertical or
// horizontal, holding a value between 0 and the maximum less the page size. The thumb's length
// shows the page, its place the value; dragging it, clicking the track (a page), the arrows (a
// step, at the release) and the wheel change the value, and every change is told to the parent
// as "value_changed". Lists, trees, tables, the timeline and the edit widget embed it.
#pragma once
#include "vq/graphics/Image.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ImageWidget.h"

namespace vq::gui {

class CScrollWidget : public CWidget {
 public:
  // The bar hears every move and release while its thumb is dragged, wherever they happen.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;
  // Below this the thumb has no room to travel and a drag does nothing.
  static constexpr float MinThumbTravel = 0.01f;

  CScrollWidget(const graphics::CImage& _back, const graphics::CImage& _thumb, const graphics::CImage& _top,
                const graphics::CImage& _bottom, bool _vertical, const IdT& _id, u32 _layer, u32 _broadcastMask);

  // Held in 0..maximum-page; then the thumb moves and OnValueChanged runs, changed or not.
  void SetValue(float _value);
  float GetValue() const { return m_Value; }
  // At least 1; the value is scaled with it (without an event), the page held below it.
  void SetMaxValue(float _maxValue);
  float GetMaxValue() const { return m_MaxValue; }
  // Between 1 and the maximum.
  void SetPageSize(float _pageSize);
  float GetPageSize() const { return m_PageSize; }
  // The step of one arrow click and of one wheel notch.
  void SetButtonValue(float _value);
  float GetButtonValue() const { return m_ButtonValue; }
  void SetMouseWheelK(float _k);
  float GetMouseWheelK() const { return m_MouseWheelK; }
  // "value_changed" to the parent.
  virtual void OnValueChanged();
  // The thumb's length from the page, then its place.
  void UpdateThumbSize();
  void UpdateThumbPosition();

  bool IsVertical() const { return m_Vertical; }
  const CButtonWidgetPtrT& GetThumb() const { return m_Thumb; }
  const CButtonWidgetPtrT& GetTopButton() const { return m_TopButton; }
  const CButtonWidgetPtrT& GetBottomButton() const { return m_BottomButton; }
  const CImageWidgetPtrT& GetBack() const { return m_Back; }
  const String<char, 88>& GetSoundOnDragAndDrop() const { return m_SoundOnDragAndDrop; }
  const String<char, 88>& GetSoundOnButtonPress() const { return m_SoundOnButtonPress; }
  const String<char, 88>& GetSoundOnSetValue() const { return m_SoundOnSetValue; }

  // A vertical bar keeps its width, a horizontal one its height, once they have one.
  void SetSize(float _width, float _height) override;
  // From the buttons' and the track texture's sizes.
  misc::Vector<float> GetPreferredSize() const override;
  // Drags the thumb.
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Grabs the thumb, or pages toward the position on the track.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // An arrow's click steps the value.
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Turning the wheel away from the user scrolls toward 0.
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;
  // New children from the template "scroll_template", then the values and the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  void CreateChildren(const graphics::CImage& _back, const graphics::CImage& _thumb, const graphics::CImage& _top,
                      const graphics::CImage& _bottom);
  // Places the children for a track of length _track and adds them.
  void LayOut(float _track);
  // Along the bar's axis, and across it.
  float Along(const misc::Vector<float>& _v) const { return m_Vertical ? _v.y : _v.x; }
  float Along(const misc::Vector<int>& _v) const { return static_cast<float>(m_Vertical ? _v.y : _v.x); }
  float Across(const misc::Vector<float>& _v) const { return m_Vertical ? _v.x : _v.y; }
  // A vector from its length along the axis and its breadth across.
  misc::Vector<float> Axial(float _along, float _across) const;

  CButtonWidgetPtrT m_Thumb;
  CButtonWidgetPtrT m_TopButton;
  CButtonWidgetPtrT m_BottomButton;
  CImageWidgetPtrT m_Back;
  float m_DragOffset = 0.0f;
  float m_Value = 0.0f;
  float m_MaxValue = 1.0f;
  float m_PageSize = 1.0f;
  float m_ButtonValue = 1.0f;
  float m_MouseWheelK = 1.0f;
  bool m_Vertical;
  String<char, 88> m_SoundOnDragAndDrop;
  String<char, 88> m_SoundOnButtonPress;
  String<char, 88> m_SoundOnSetValue;
};

using CScrollWidgetPtrT = boost::intrusive_ptr<CScrollWidget>;

}  // namespace vq::gui
