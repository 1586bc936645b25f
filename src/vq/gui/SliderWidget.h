// The horizontal slider: a thumb dragged, or moved by a press, along a track between the
// widget's left and right insets. It holds a value from 0 to 1 and tells its parent every
// change as "value_changed".
#pragma once
#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"
#include "vq/misc/Rect.h"

namespace vq::gui {

class CSliderWidget : public CWidget {
 public:
  // The slider hears every move and release while its thumb is dragged, wherever they happen.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;

  CSliderWidget(const graphics::CImage& _slider, const graphics::CImage& _thumb, const IdT& _id, u32 _layer,
                u32 _broadcastMask);

  // Held in 0..1 (not a number counts as 0); the thumb follows; _notify tells the parent,
  // changed or not.
  void SetValue(float _value, bool _notify);
  float GetValue() const { return m_Value; }
  // Places the thumb for the value.
  void UpdateThumb();
  // The value whose thumb is centred on that x, told to the parent.
  void MoveThumbTo(float _x);
  misc::Rect<float> GetThumbRect() const;
  // "value_changed" to the parent.
  virtual void OnValueChanged();

  const CImageWidgetPtrT& GetThumb() const { return m_Thumb; }
  const CImageWidgetPtrT& GetTrack() const { return m_Track; }
  bool IsDragging() const { return m_Dragging; }
  const String<char, 88>& GetSound() const { return m_Sound; }

  // The height is always the preferred one.
  void SetSize(float _width, float _height) override;
  // The track texture's width; the taller of the track and thumb textures.
  misc::Vector<float> GetPreferredSize() const override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // The thumb starts a drag; the track moves the thumb to the pointer.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Any release ends a drag, at the release's place.
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Template "slider_template" ("sound", "insets", "slider_image", "thumb_image"), then
  // "value" (told to the parent) and the common keys. The parts made before stay children.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  // How far the thumb's left edge travels.
  float GetRange() const;
  // Track and thumb centred on the slider's height.
  void CentreVertically(CImageWidget& _part) const;

  float m_Value = 0.0f;
  CImageWidgetPtrT m_Thumb;
  CImageWidgetPtrT m_Track;
  bool m_Dragging = false;
  String<char, 88> m_Sound;
};

using CSliderWidgetPtrT = boost::intrusive_ptr<CSliderWidget>;

}  // namespace vq::gui
