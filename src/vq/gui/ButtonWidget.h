// The push button: four state images cut from one texture strip (Normal, Over, Pressed,
// Disabled, left to right), an optional label coloured by the state, a cross-fade between the
// idle and the hover image driven by a timer, sounds on hover, click and click while
// disabled, and the events "overed", "lost_over" and "pressed" sent to its parent. Scroll bars,
// combo boxes, tabs and the timeline build on it.
#pragma once
#include <string>

#include "vq/core/TimerWrapper.h"
#include "vq/graphics/Color.h"
#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"

namespace vq::gui {

class CButtonWidget : public CWidget {
 public:
  enum ButtonState { StateNormal = 0, StateOver = 1, StatePressed = 2, StateDisabled = 3 };
  static constexpr int StateCount = 4;
  // A button follows the pointer wherever it goes, to see it leave and to see every release.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;

  // An image without texture gives a button without state images; the label may be null.
  CButtonWidget(const graphics::CImage& _image, const CLabelWidgetPtrT& _label, const IdT& _id, u32 _layer,
                u32 _broadcastMask);
  ~CButtonWidget() override;

  // Nothing without a label; empty without one.
  void SetText(const std::u16string& _text);
  std::u16string GetText() const;
  // Shown at the next change of state; a state outside 0..3 is ignored.
  void SetLabelColor(int _state, const graphics::Color& _color);
  const graphics::Color& GetLabelColor(int _state) const;
  void DisableButton(bool _disable);
  ButtonState GetButtonState() const { return static_cast<ButtonState>(m_ButtonState); }
  int GetButtonStateInt() const { return m_ButtonState; }
  // The click: the press sound, then "pressed" to the parent.
  virtual void OnButtonPressed();

  // The image widget of a state (null when the button has no images), and the label.
  const CImageWidgetPtrT& GetStateImage(int _state) const { return m_StateImages[_state]; }
  const CLabelWidgetPtrT& GetLabel() const { return m_Label; }
  float GetImageFadeTime() const { return m_ImageFadeTime; }
  const misc::Vector<int>& GetTileStep() const { return m_TileStep; }
  const String<char, 88>& GetSoundOnPress() const { return m_SoundOnPress; }
  const String<char, 88>& GetSoundOnOver() const { return m_SoundOnOver; }
  const String<char, 88>& GetSoundOnDisabledPress() const { return m_SoundOnDisabledPress; }

  // With a tile step, the middle of the Normal image's box holds whole steps.
  void SetSize(float _width, float _height) override;
  // The label's size, at least one frame of the strip.
  misc::Vector<float> GetPreferredSize() const override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Any mouse button presses it.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // A release inside after a press on it is a click; the broadcast of a release elsewhere
  // lets the press go without one.
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // One more press.
  bool OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Template "button_template" (images, label, colours, sounds, fade, tile step), then "text",
  // "disabled" and the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The cross-fade between the idle and the hover image (and their label colours).
  void DoUpdate() override;

 protected:
  // Cuts the texture into the four state images; false (and nothing changes) without one.
  bool SetImage(const graphics::CImage& _image);
  // The idle image shows when the fade timer has run forward to its end, the hover image
  // when it is back at 0; the timer starts running back.
  void SetImageState(int _idle, int _hover);

 private:
  void SetFadeDirection(float _k);
  void ReplaceLabel(const CLabelWidgetPtrT& _label);
  bool IsInside(const misc::Vector<int>& _pos) const;

  int m_ButtonState = StateNormal;
  CImageWidgetPtrT m_StateImages[StateCount];
  CLabelWidgetPtrT m_Label;
  graphics::Color m_LabelColors[StateCount];
  float m_ImageFadeTime = 0.0f;
  core::TimerPtr m_FadeTimer;
  int m_IdleImageState = StateNormal;
  int m_HoverImageState = StateOver;
  String<char, 88> m_SoundOnPress;
  String<char, 88> m_SoundOnOver;
  String<char, 88> m_SoundOnDisabledPress;
  misc::Vector<int> m_TileStep;
};

using CButtonWidgetPtrT = boost::intrusive_ptr<CButtonWidget>;

}  // namespace vq::gui
