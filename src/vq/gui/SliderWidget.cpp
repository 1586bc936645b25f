/*
 * Builds a horizontal slider from a track image, stretched as a box, and a thumb image, both
 * centred on the slider's height. The value maps linearly onto the thumb's left edge, which runs
 * from the left inset to the width less the right inset and the thumb's width. A press on the
 * thumb starts a drag, and later moves and the release carry the thumb's centre to the pointer. A
 * press elsewhere on the track's band jumps the thumb there at once. Load builds a new track and
 * thumb from a template and adds them as children.
 */
#include "vq/gui/SliderWidget.h"

#include <algorithm>

#include "vq/core/Settings.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/gui/WidgetSound.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::gui {

namespace {

constexpr u32 TopLeftAnchors = CWidget::AnchorLeft | CWidget::AnchorTop;

// The track stretches with the slider as a box drawn on whole pixels.
CImageWidgetPtrT MakeTrack(const graphics::CImage& _image) {
  const CImageWidgetPtrT track(new CImageWidget(_image, CWidget::IdT(), CWidget::LayerTop, 0));
  track->SetAnchors(CWidget::AllAnchors);
  return track;
}

// Anchored top-left, so the thumb keeps its size and is placed only by UpdateThumb.
CImageWidgetPtrT MakeThumb(const graphics::CImage& _image) {
  const CImageWidgetPtrT thumb(new CImageWidget(_image, CWidget::IdT(), CWidget::LayerTop, 0));
  thumb->SetAnchors(TopLeftAnchors);
  graphics::CImage& image = thumb->GetImage();
  image.SetFlags(image.GetFlags() | graphics::CImage::FlagIntDest);
  return thumb;
}

misc::Vector<float> TextureSize(const CImageWidget& _part) {
  const misc::Vector<int> size = _part.GetImage().GetTextureSize();
  return misc::Vector<float>(static_cast<float>(size.x), static_cast<float>(size.y));
}

}  // namespace

CSliderWidget::CSliderWidget(const graphics::CImage& _slider, const graphics::CImage& _thumb, const IdT& _id,
                             u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask | OwnBroadcasts), m_Thumb(MakeThumb(_thumb)), m_Track(MakeTrack(_slider)) {
  // The width comes from the track texture; SetSize swaps in the preferred height, which must be
  // known before either part is centred on it.
  const misc::Vector<float> track = TextureSize(*m_Track);
  CSliderWidget::SetSize(track.x, track.y);
  CentreVertically(*m_Thumb);
  m_Track->DrawAsBox();
  CentreVertically(*m_Track);
  AddWidget(m_Track);
  AddWidget(m_Thumb);
  UpdateThumb();
}

void CSliderWidget::CentreVertically(CImageWidget& _part) const {
  _part.SetOffset(0.0f, (GetSize().y - _part.GetSize().y) / 2.0f);
}

// For example, a width of 200, insets of 10 and 10 and a thumb 20 wide give a range of 160, so a
// value of 0.5 puts the thumb's left edge at 90.
float CSliderWidget::GetRange() const {
  return GetSize().x - GetInsets().Left - GetInsets().Right - m_Thumb->GetSize().x;
}

void CSliderWidget::SetValue(float _value, bool _notify) {
  m_Value = misc::Clamp(FiniteValue(_value), 0.0f, 1.0f);
  UpdateThumb();
  if (_notify) OnValueChanged();
}

void CSliderWidget::UpdateThumb() {
  m_Thumb->SetOffset(GetInsets().Left + GetRange() * m_Value, m_Thumb->GetOffset().y);
}

// Half the thumb's width is taken off, so the thumb's centre lands on _x: with the numbers above,
// x = 100 gives 80 of 160 travelled, a value of 0.5.
void CSliderWidget::MoveThumbTo(float _x) {
  const float range = GetRange();
  const float travelled = misc::Clamp(_x - GetInsets().Left - m_Thumb->GetSize().x / 2.0f, 0.0f, range);
  // A slider without room for its thumb to travel has nowhere but the start.
  SetValue(range == 0.0f ? 0.0f : travelled / range, true);
}

misc::Rect<float> CSliderWidget::GetThumbRect() const {
  return misc::Rect<float>(m_Thumb->GetOffset().x, m_Thumb->GetOffset().y, m_Thumb->GetSize().x,
                           m_Thumb->GetSize().y);
}

void CSliderWidget::OnValueChanged() { RaiseEvent("value_changed"); }

void CSliderWidget::SetSize(float _width, float /*_height*/) {
  CWidget::SetSize(_width, GetPreferredSize().y);
  UpdateThumb();
}

misc::Vector<float> CSliderWidget::GetPreferredSize() const {
  const misc::Vector<float> track = TextureSize(*m_Track);
  return misc::Vector<float>(track.x, std::max(track.y, TextureSize(*m_Thumb).y));
}

// The base handler runs first whether or not a drag is under way; the broadcast mask lets moves
// outside the slider still reach a drag.
bool CSliderWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
  if (!m_Dragging) return false;
  MoveThumbTo(static_cast<float>(_pos.x));
  return true;
}

bool CSliderWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
  // The thumb's rect is in the slider's own coordinates, from the thumb's offset, so the test
  // needs no translation.
  if (GetThumbRect().IsContains(static_cast<float>(_pos.x), static_cast<float>(_pos.y))) {
    m_Dragging = true;
    PlayWidgetSound(m_Sound);
    return true;
  }
  // The band is the full width across the track's vertical extent, so a press above or below the
  // track is left to others.
  const misc::Rect<float> band(0.0f, m_Track->GetOffset().y, GetSize().x, m_Track->GetSize().y);
  if (!band.IsContains(static_cast<float>(_pos.x), static_cast<float>(_pos.y))) return false;
  // A press on the track moves and notifies once but does not start a drag.
  MoveThumbTo(static_cast<float>(_pos.x));
  PlayWidgetSound(m_Sound);
  return true;
}

bool CSliderWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
  if (!m_Dragging) return false;
  m_Dragging = false;
  // The release sets the value once more at the release point, which notifies the parent even when
  // the thumb did not move.
  MoveThumbTo(static_cast<float>(_pos.x));
  PlayWidgetSound(m_Sound);
  return true;
}

void CSliderWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& sliderTemplate = FindWidgetTemplate(_settings, _templates, "slider_template");
  m_Sound = sliderTemplate.GetValue("sound").c_str();
  SetInsets(ReadInsets(FindSettingsGroup(sliderTemplate, "insets"), Insets<float>()));

  // The height set here still counts the thumb held so far.
  m_Track = MakeTrack(graphics::CImage(sliderTemplate.GetValue("slider_image").c_str()));
  const misc::Vector<float> track = TextureSize(*m_Track);
  SetSize(track.x, track.y);
  m_Thumb = MakeThumb(graphics::CImage(sliderTemplate.GetValue("thumb_image").c_str()));
  CentreVertically(*m_Thumb);
  m_Track->DrawAsBox();
  CentreVertically(*m_Track);
  AddWidget(m_Track);
  AddWidget(m_Thumb);

  // Set after the new thumb is in place, so the thumb is placed for the loaded value; the parent
  // is told even if the value is unchanged.
  SetValue(_settings.GetFloat("value"), true);
  UpdateThumb();
  // The common keys load last and may change what the template set.
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui
