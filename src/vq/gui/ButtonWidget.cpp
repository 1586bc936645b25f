/*
 * Implements the push button. SetImage cuts a texture strip into StateCount frames of equal width,
 * one hidden CImageWidget per state. The mouse handlers move m_ButtonState between Normal, Over,
 * Pressed and Disabled. They choose an idle/hover image pair through SetImageState and set the
 * fade timer's direction through the sign of its K. DoUpdate then blends that pair and the label
 * colour from the timer's time on each update. Load rebuilds images and label from a template,
 * sizes the button, and applies colours and the disabled flag.
 */
#include "vq/gui/ButtonWidget.h"

#include <algorithm>

#include "vq/core/Settings.h"
#include "vq/core/TimeManager.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/TileStep.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/gui/WidgetSound.h"
#include "vq/misc/ScalarCast.h"
#include "vq/misc/Unicode.h"

namespace vq::gui {

namespace {

// The fade timer runs forward (the idle image fades in) or back (it fades out).
constexpr float FadeIn = 1.0f;
constexpr float FadeOut = -1.0f;
// Full alpha for image and label colours.
constexpr s16 Opaque = 255;

// Indexed by ButtonState, so the order must match the enum.
const char* const LabelColorKeys[CButtonWidget::StateCount] = {"color_normal", "color_over", "color_pressed",
                                                               "color_disabled"};

bool IsState(int _state) { return _state >= 0 && _state < CButtonWidget::StateCount; }

// idle + (hover - idle) * _part, truncated and held in 0..255.
s16 Blend(s16 _idle, s16 _hover, float _part) {
  // Example: Blend(0, 200, 0.25) gives 0 + 200*0.25 = 50; parts outside 0..1 can leave 0..255,
  // hence the clamp.
  const int value = misc::ScalarCast<int>(static_cast<float>(_idle) + static_cast<float>(_hover - _idle) * _part);
  return static_cast<s16>(std::clamp(value, 0, 255));
}

}  // namespace

// OwnBroadcasts is always OR'ed in, so a caller's mask cannot take away the move and release
// broadcasts the button needs.
CButtonWidget::CButtonWidget(const graphics::CImage& _image, const CLabelWidgetPtrT& _label, const IdT& _id,
                             u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask | OwnBroadcasts),
      m_Label(_label),
      m_FadeTimer(core::CTimeManager::Instance()->AttachTimer(nullptr)) {
  misc::Vector<float> size = m_Label ? m_Label->GetSize() : misc::Vector<float>();
  if (SetImage(_image)) {
    const misc::Vector<int> texture = _image.GetTextureSize();
    // One frame is a quarter of the strip. Example: a 256x32 texture with a 40x20 label gives
    // 64x32.
    size.x = std::max(size.x, static_cast<float>(texture.x) / 4.0f);
    size.y = std::max(size.y, static_cast<float>(texture.y));
  }
  AddWidget(m_Label);
  CButtonWidget::SetSize(size.x, size.y);
  // Shows only the Normal and Over images, with the label in the Normal colour.
  SetImageState(StateNormal, StateOver);
}

CButtonWidget::~CButtonWidget() = default;

bool CButtonWidget::SetImage(const graphics::CImage& _image) {
  const graphics::CTexture* texture = _image.GetTexture();
  // A texture without data or without a surface counts as no image.
  const graphics::CSurface* surface = texture && texture->GetData() ? texture->GetSurface() : nullptr;
  if (!surface) return false;
  const float w = surface->GetWidth();
  const float h = surface->GetHeight();
  const graphics::UVRect& uv = texture->GetSurfaceRect();
  // Example: a 512-pixel surface with u1 = 0 and u2 = 0.5 gives a 256-pixel strip, so each frame
  // is 64 pixels wide.
  const int frameWidth = misc::ScalarCast<int>((uv.u2 - uv.u1) * w) / StateCount;
  misc::Rect<int> frame(misc::ScalarCast<int>(w * uv.u1), misc::ScalarCast<int>(h * uv.v1), frameWidth,
                        misc::ScalarCast<int>((uv.v2 - uv.v1) * h));
  // A button given another strip must not keep drawing the images of the former one.
  bool replaced = false;
  // The old images are removed first, and dead children are detached once for all of them.
  for (const CImageWidgetPtrT& image : m_StateImages) replaced |= image && RemoveWidget(image);
  if (replaced) DetachDeadChildren();
  for (CImageWidgetPtrT& image : m_StateImages) {
    image = new CImageWidget(_image, IdT(), LayerTop, 0);
    // Each image starts at the button's current size and follows it through its anchors.
    image->SetSize(GetSize().x, GetSize().y);
    image->SetAnchors(AllAnchors);
    graphics::CImage& stateImage = image->GetImage();
    stateImage.SetSourceRect(frame);
    image->DrawAsBox();
    image->AddFlags(FlagHidden);
    // Image i gets the i-th frame: with the numbers above, x = 0, 64, 128, 192 for Normal, Over,
    // Pressed, Disabled.
    frame.X += frameWidth;
  }
  // The Normal image lies in front of the others.
  for (int state = StateCount - 1; state >= 0; --state) AddWidget(m_StateImages[state]);
  return true;
}

void CButtonWidget::SetFadeDirection(float _k) {
  // Does nothing when no timer could be attached.
  if (m_FadeTimer) m_FadeTimer->SetK(_k);
}

void CButtonWidget::SetImageState(int _idle, int _hover) {
  m_IdleImageState = _idle;
  m_HoverImageState = _hover;
  SetFadeDirection(FadeOut);
  // Every image is reset to opaque, so a fade cut short leaves no half-transparent image behind.
  for (int state = 0; state < StateCount; ++state) {
    CImageWidget* image = m_StateImages[state].get();
    if (!image) continue;
    graphics::Color color = image->GetColor();
    color.Alpha = Opaque;
    image->SetColor(color);
    if (state == _idle || state == _hover)
      image->RemFlags(FlagHidden);
    else
      image->AddFlags(FlagHidden);
  }
  // The label takes the idle colour at once; DoUpdate blends it afterwards.
  if (m_Label) m_Label->SetColor(m_LabelColors[_idle]);
}

void CButtonWidget::ReplaceLabel(const CLabelWidgetPtrT& _label) {
  // The new label is not added here; Load adds it once it is sized.
  if (m_Label && RemoveWidget(m_Label)) DetachDeadChildren();
  m_Label = _label;
}

void CButtonWidget::SetText(const std::u16string& _text) {
  if (m_Label) m_Label->SetText(_text);
}

std::u16string CButtonWidget::GetText() const { return m_Label ? m_Label->GetText() : std::u16string(); }

void CButtonWidget::SetLabelColor(int _state, const graphics::Color& _color) {
  if (IsState(_state)) m_LabelColors[_state] = _color;
}

const graphics::Color& CButtonWidget::GetLabelColor(int _state) const {
  // A state outside 0..3 gets the Normal colour.
  return m_LabelColors[IsState(_state) ? _state : StateNormal];
}

void CButtonWidget::DisableButton(bool _disable) {
  const int state = _disable ? StateDisabled : StateNormal;
  // Enabling a button that is Over or Pressed also sends it back to Normal.
  if (state == m_ButtonState) return;
  m_ButtonState = state;
  if (!_disable) {
    // Equal idle and hover states show only the Normal image, with no fade.
    SetImageState(StateNormal, StateNormal);
    return;
  }
  // Equal indices stop the cross-fade; a button whose strip did not load has no images.
  m_IdleImageState = m_HoverImageState;
  for (int image = 0; image < StateCount; ++image) {
    if (!m_StateImages[image]) continue;
    if (image == StateDisabled)
      m_StateImages[image]->RemFlags(FlagHidden);
    else
      m_StateImages[image]->AddFlags(FlagHidden);
  }
  // The label turns to the Disabled colour at once.
  if (m_Label) m_Label->SetColor(m_LabelColors[StateDisabled]);
}

void CButtonWidget::OnButtonPressed() {
  PlayWidgetSound(m_SoundOnPress);
  RaiseEvent("pressed");
}

bool CButtonWidget::IsInside(const misc::Vector<int>& _pos) const {
  const float x = static_cast<float>(_pos.x);
  const float y = static_cast<float>(_pos.y);
  // Local coordinates with the right and bottom edges excluded. Example: for a 64x32 button,
  // (63,31) is inside and (64,0) is outside.
  return x >= 0 && y >= 0 && x < GetSize().x && y < GetSize().y;
}

void CButtonWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(_width, _height);
  // Without state images no tile fitting is done.
  if (!m_StateImages[StateNormal]) return;
  misc::Vector<float> tiled;
  // A fitted size is applied by calling SetSize again, which runs the fitting once more on that
  // size.
  if (FitToTileStep(GetSize(), m_StateImages[StateNormal]->GetImage().GetTextureSize(), m_TileStep, tiled))
    SetSize(tiled.x, tiled.y);
}

misc::Vector<float> CButtonWidget::GetPreferredSize() const {
  misc::Vector<float> size = m_Label ? m_Label->GetPreferredSize() : misc::Vector<float>();
  if (m_StateImages[StateNormal]) {
    const misc::Vector<int> texture = m_StateImages[StateNormal]->GetImage().GetTextureSize();
    // Mirrors the constructor's sizing: one quarter of the strip wide, its full height.
    size.x = std::max(size.x, static_cast<float>(texture.x) / 4.0f);
    size.y = std::max(size.y, static_cast<float>(texture.y));
  }
  return size;
}

bool CButtonWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  // The base handler runs even for a disabled button.
  CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
  if (m_ButtonState == StateDisabled) return false;
  // Only a broadcast is tested against the bounds; a move delivered directly counts as inside.
  if (_broadcast && !IsInside(_pos)) {
    // A pressed button stays Pressed while dragged out, so its release can still be judged.
    if (m_ButtonState != StatePressed) {
      const bool wasOver = m_ButtonState == StateOver;
      m_ButtonState = StateNormal;
      if (wasOver) RaiseEvent("lost_over");
    }
    // The idle image fades back in while the pointer is outside.
    SetFadeDirection(FadeIn);
    return false;
  }
  CCursor::Instance()->SetCursor(CCursor::CursorHand);
  SetFadeDirection(FadeOut);
  // The over sound and "overed" come only on the step from Normal to Over, never while pressed.
  if (m_ButtonState == StateNormal) {
    PlayWidgetSound(m_SoundOnOver);
    m_ButtonState = StateOver;
    RaiseEvent("overed");
  }
  return true;
}

bool CButtonWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                bool _broadcast) {
  CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
  // Broadcast presses are ignored, so only a press on the button itself counts.
  if (m_ButtonState == StateDisabled || _broadcast) return false;
  m_ButtonState = StatePressed;
  // Over becomes the idle image and Pressed the hover image, and the fade runs towards Pressed.
  SetImageState(StateOver, StatePressed);
  return true;
}

bool CButtonWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
  const bool inside = IsInside(_pos);
  if (m_ButtonState == StateDisabled) {
    // A release over the button reaches it twice (under the pointer, then as a broadcast):
    // one sound.
    if (inside && !_broadcast) PlayWidgetSound(m_SoundOnDisabledPress);
    return false;
  }
  const bool wasPressed = m_ButtonState == StatePressed;
  if (wasPressed) SetImageState(StateNormal, StateOver);
  // Example: pressed and released inside gives Over and a click; released outside, seen through
  // the broadcast, gives Normal and no click.
  m_ButtonState = inside ? StateOver : StateNormal;
  if (inside && wasPressed) OnButtonPressed();
  // A broadcast release is not reported as handled.
  return !_broadcast;
}

bool CButtonWidget::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  CWidget::OnDoubleClick(_pos, _modifiers, _broadcast);
  // Counts as a left-button press whichever button was doubled.
  return OnMouseDown(_pos, LeftButton, _modifiers, _broadcast);
}

void CButtonWidget::DoUpdate() {
  // Equal states (disabled, or enabled through Normal/Normal) mean there is nothing to blend.
  if (m_IdleImageState == m_HoverImageState || !m_FadeTimer) return;
  CImageWidget* idle = m_StateImages[m_IdleImageState].get();
  CImageWidget* hover = m_StateImages[m_HoverImageState].get();
  if (!idle || !hover) return;
  graphics::Color color = idle->GetColor();
  graphics::Color label = m_LabelColors[m_IdleImageState];
  const bool forward = m_FadeTimer->GetK() >= 0;
  // A zero fade time jumps to the end: forward leaves the idle image opaque, backward makes it
  // transparent and gives the label the hover colour.
  if (m_ImageFadeTime == 0.0f) {
    color.Alpha = forward ? Opaque : 0;
    if (!forward) label = m_LabelColors[m_HoverImageState];
  } else {
    // The timer's time is held in 0..fade time, so it cannot run past either end.
    if (m_FadeTimer->GetTime() < 0)
      m_FadeTimer->SetTime(0);
    else if (static_cast<float>(m_FadeTimer->GetTime()) > m_ImageFadeTime)
      m_FadeTimer->SetTime(misc::ScalarCast<int>(m_ImageFadeTime));
    // Example: fade time 200 and time 50 give k = 0.25, idle alpha 63 (0.25*255 = 63.75,
    // truncated), and a label 75% of the way to the hover colour.
    const float k = static_cast<float>(m_FadeTimer->GetTime()) / m_ImageFadeTime;
    color.Alpha = static_cast<s16>(misc::ScalarCast<int>(k * 255.0f));
    color.Clamp();
    const graphics::Color& from = m_LabelColors[m_IdleImageState];
    const graphics::Color& to = m_LabelColors[m_HoverImageState];
    label.Red = Blend(from.Red, to.Red, 1.0f - k);
    label.Green = Blend(from.Green, to.Green, 1.0f - k);
    label.Blue = Blend(from.Blue, to.Blue, 1.0f - k);
    label.Alpha = Blend(from.Alpha, to.Alpha, 1.0f - k);
  }
  idle->SetColor(color);
  // The hover image stays under the idle one until that is opaque again.
  graphics::Color under = hover->GetColor();
  under.Alpha = color.Alpha != Opaque ? Opaque : 0;
  hover->SetColor(under);
  if (m_Label) m_Label->SetColor(label);
}

void CButtonWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& buttonTemplate = FindWidgetTemplate(_settings, _templates, "button_template");
  ReadTileStep(buttonTemplate, "tile_step_x", m_TileStep.x);
  ReadTileStep(buttonTemplate, "tile_step_y", m_TileStep.y);
  ReadFiniteFloat(buttonTemplate, "image_fade_time", m_ImageFadeTime);
  // Sound names go into fixed-capacity strings.
  m_SoundOnPress = buttonTemplate.GetValue("sound_on_press").c_str();
  m_SoundOnOver = buttonTemplate.GetValue("sound_on_over").c_str();
  m_SoundOnDisabledPress = buttonTemplate.GetValue("sound_on_disabled_press").c_str();

  // A template without a loadable image keeps the current state images.
  SetImage(graphics::CImage(buttonTemplate.GetValue("image").c_str()));
  // A new label is built only when the template names a label template.
  if (!buttonTemplate.GetValue("label_template").empty()) {
    const CLabelWidgetPtrT label(new CLabelWidget());
    label->Load(buttonTemplate, _templates);
    label->SetAnchors(AllAnchors);
    ReplaceLabel(label);
    SetText(misc::AnsiToUnicode(_settings.GetValue("text")));
    m_Label->ResizeToFitText(true);
  }
  // The button takes its preferred size first; the label is then stretched to the button's size.
  const misc::Vector<float> preferred = GetPreferredSize();
  SetSize(preferred.x, preferred.y);
  if (m_Label) {
    m_Label->SetSize(GetSize().x, GetSize().y);
    AddWidget(m_Label);
  }

  // Only colours present in the template replace the current ones.
  for (int state = 0; state < StateCount; ++state)
    if (buttonTemplate.IsValue(LabelColorKeys[state]))
      m_LabelColors[state] = buttonTemplate.GetColor(LabelColorKeys[state]);
  SetImageState(StateNormal, StateOver);
  // A loaded button starts on its Normal image (fading it in over the fade time).
  SetFadeDirection(FadeIn);
  // DisableButton(false) on a button already Normal returns early and leaves the fade running.
  DisableButton(_settings.GetBool("disabled"));
  // The common widget keys are read after all of the button's own setup.
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui
