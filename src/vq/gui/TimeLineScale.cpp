/*
 * Draws and drives the frame scale. A painter child draws a tick for each frame and time labels
 * for the frames the horizontal scroll leaves in view. The scale bar turns presses and drags into
 * the timeline's current frame. The bar owns the painter and a thumb, and Load rebuilds both. Each
 * SetOffset from the horizontal scroll recomputes the painter's frame range, and each update moves
 * the thumb to the current frame. Both read the timeline's step, frame rate, font and scale offset
 * through a raw pointer. DetachTimeLine clears that pointer, after which the painter draws nothing
 * and presses set no frame.
 */
#include "vq/gui/TimeLineScale.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vq/core/Settings.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"

namespace vq::gui {

namespace {

// The widest text a label is expected to take; its width decides how far apart labels must be.
constexpr char16_t WidestLabel[] = u"00:00";
constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;
// A view that starts this close to a whole frame starts at that frame.
constexpr float WholeFrameTolerance = 0.001f;
const graphics::Color White(0xFFFFFFFFu);
const graphics::Color Transparent(0u);

// Values below 10 gain a leading zero, others stay as they are: 7 gives "07", 123 gives "123".
std::u16string TwoDigits(int _value) {
  const std::string digits = (_value < 10 ? "0" : "") + std::to_string(_value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

CThumbWidget::CThumbWidget(const graphics::CImage& _image) : CImageWidget(_image, "thumb", LayerTop, 0) {}

void CThumbWidget::SetOffset(float _x, float _y) { CImageWidget::SetOffset(_x - GetSize().x / 2, _y); }

// Only raises the event; the scale bar starts its drag on it, and the frame changes on the next
// move.
bool CThumbWidget::OnMouseDown(const misc::Vector<int>&, MouseButtons, int, bool) {
  RaiseEvent("selected");
  return true;
}

CTimeLineWidget::CScaleDrawerWidget::CScaleDrawerWidget(CTimeLineWidget* _timeLine)
    : CWidget("drawer", LayerTop, 0), m_TimeLine(_timeLine) {}

void CTimeLineWidget::CScaleDrawerWidget::SetRange(int _first, int _last) {
  m_FirstFrame = _first;
  m_LastFrame = _last;
}

std::u16string CTimeLineWidget::CScaleDrawerWidget::FormatTime(float _seconds) {
  // For 125 seconds, minutes are 125 / 60, giving 2, and seconds are 125 % 3600 % 60, giving 5, so
  // "02:05". 3725 seconds give "62:05".
  const int minutes = misc::ScalarCast<int>(_seconds / SecondsPerMinute);
  const int seconds = misc::ScalarCast<int>(_seconds) % SecondsPerHour % SecondsPerMinute;
  return TwoDigits(minutes) + u":" + TwoDigits(seconds);
}

int CTimeLineWidget::CScaleDrawerWidget::GetLabelWidth() const {
  const graphics::CFont* font = m_TimeLine ? m_TimeLine->GetFont() : nullptr;
  return font ? font->GetStringWidth(WidestLabel) : 0;
}

int CTimeLineWidget::CScaleDrawerWidget::GetLabelEvery() const {
  if (!m_TimeLine) return 0;
  const int framesPerSecond = m_TimeLine->m_FramesPerSecond;
  const int pixelsPerSecond = misc::ScalarCast<int>(static_cast<float>(framesPerSecond) * m_TimeLine->m_StepLine);
  const int pixelsPerFrame = misc::ScalarCast<int>(m_TimeLine->m_StepLine);
  if (framesPerSecond < 1 || pixelsPerSecond < 1 || pixelsPerFrame < 1) return 0;
  // Whole seconds that fit one label, plus one. At 25 frames a second and a step of 4, a second is
  // 100 pixels. A 36-pixel label then gives (0 + 1) * 25 = 25 frames, and a 150-pixel one gives
  // 50.
  return (GetLabelWidth() / pixelsPerSecond + 1) * framesPerSecond;
}

void CTimeLineWidget::CScaleDrawerWidget::DoDraw(graphics::CRenderer* _renderer) const {
  if (!m_TimeLine || !_renderer) return;
  const CTimeLineWidget& timeLine = *m_TimeLine;
  // Positive only when a frame has at least one whole pixel, which keeps the divisor used for
  // start non-zero.
  const int labelEvery = GetLabelEvery();
  const int labelWidth = GetLabelWidth();
  // Labels left of the view whose text reaches into it are drawn too.
  const int start = labelEvery > 0 ? m_FirstFrame - labelWidth / misc::ScalarCast<int>(timeLine.m_StepLine)
                                   : m_FirstFrame;
  // The end is exclusive and never goes past the timeline's last frame, even when the view reaches
  // further.
  const int end = std::min(m_LastFrame, timeLine.m_TotalFrames);
  const float height = GetSize().y;
  // x is relative to the painter, which Load places at the scale offset. Frames before
  // m_FirstFrame get only their label; ticks are drawn for visible frames alone.
  for (int frame = start; frame < end; ++frame) {
    const float x = static_cast<float>(frame) * timeLine.m_StepLine;
    const bool visible = frame >= m_FirstFrame;
    // Long ticks take half the height, with the label centred under them; short ticks take a
    // third.
    if (labelEvery > 0 && frame % labelEvery == 0) {
      if (visible) _renderer->RenderLine(misc::Vector<float>(x, 0), misc::Vector<float>(x, height / 2), White);
      if (timeLine.m_Font) {
        const std::u16string text =
            FormatTime(static_cast<float>(frame) / static_cast<float>(timeLine.m_FramesPerSecond));
        const float textWidth = static_cast<float>(timeLine.m_Font->GetStringWidth(text));
        _renderer->RenderString(timeLine.m_Font, text, x - textWidth / 2, height / 2, -1, -1, 1.0f, White,
                                Transparent);
      }
    } else if (visible) {
      _renderer->RenderLine(misc::Vector<float>(x, 0), misc::Vector<float>(x, height / 3), White);
    }
  }
}

CTimeLineWidget::CScaleBarWidget::CScaleBarWidget(CTimeLineWidget* _timeLine, const IdT& _imageId)
    : CImageWidget(_imageId, "scale_bar", LayerTop, OwnBroadcasts), m_TimeLine(_timeLine) {}

// Null when no child is called "drawer" or that child is not a painter, as before the first Load.
CTimeLineWidget::CScaleDrawerWidget* CTimeLineWidget::CScaleBarWidget::GetDrawer() const {
  return dynamic_cast<CScaleDrawerWidget*>(GetWidget("drawer").get());
}

void CTimeLineWidget::CScaleBarWidget::DetachTimeLine() {
  m_TimeLine = nullptr;
  // The painter keeps its own pointer to the timeline, so that pointer is cleared as well.
  if (CScaleDrawerWidget* drawer = GetDrawer()) drawer->DetachTimeLine();
}

void CTimeLineWidget::CScaleBarWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup&) {
  if (!m_TimeLine) return;
  // A second load replaces the painter and the thumb.
  if (CScaleDrawerWidget* drawer = GetDrawer()) {
    drawer->DetachTimeLine();
    RemoveWidget(drawer);
  }
  if (m_Thumb) RemoveWidget(m_Thumb);
  DetachDeadChildren();

  const float scaleOffset = m_TimeLine->m_ScaleOffset;
  const boost::intrusive_ptr<CScaleDrawerWidget> drawer(new CScaleDrawerWidget(m_TimeLine));
  // The painter starts at the scale offset, so its frame 0 lies where GetPosByFrame(0) points.
  drawer->SetSize(GetSize().x - scaleOffset, GetSize().y);
  drawer->SetOffset(scaleOffset, 0);
  AddWidget(drawer);
  m_Thumb = new CThumbWidget(graphics::CImage(_settings.GetValue("thumb_image").c_str()));
  m_Thumb->SetOffset(scaleOffset, 0);
  // Shown and enabled, so the thumb can be pressed.
  m_Thumb->RemFlags(FlagHidden | FlagDisabled);
  AddWidget(m_Thumb);
}

void CTimeLineWidget::CScaleBarWidget::SetSize(float _width, float _height) {
  CImageWidget::SetSize(_width, _height);
  if (CScaleDrawerWidget* drawer = GetDrawer()) drawer->SetSize(_width, _height);
}

void CTimeLineWidget::CScaleBarWidget::SetOffset(float _x, float _y) {
  CImageWidget::SetOffset(_x, _y);
  // The horizontal scroll moves the bar through here, so the drawn frames follow each scroll.
  UpdateDrawerRange();
}

void CTimeLineWidget::CScaleBarWidget::UpdateDrawerRange() {
  CScaleDrawerWidget* drawer = GetDrawer();
  if (!drawer || !m_TimeLine) return;
  const CWidget* panel = m_TimeLine->m_ScalePanel.get();
  const float panelX = panel ? panel->GetOffset().x : 0.0f;
  const float panelWidth = panel ? panel->GetSize().x : 0.0f;
  const float scaleOffset = m_TimeLine->m_ScaleOffset;
  const float step = m_TimeLine->StepLineDivisor();
  const float x = GetOffset().x;
  const float hidden = misc::Clamp(-(x + panelX + scaleOffset), 0.0f, GetSize().x - panelX - scaleOffset);
  const float margin = misc::Clamp(-x, 0.0f, panelX + scaleOffset);
  // Take step 4, scale offset 20, a panel at x 10 that is 398 wide, and the bar at x -110. Then
  // hidden is 80, margin is 30, s is 20 and first is 20, and last is (398 + 30) / 4 + 20 = 127. At
  // x -111, s is 20.25, so the partly hidden frame 20 is skipped and first becomes 21.
  const float s = hidden / step;
  const float whole = std::trunc(s);
  // When s lies within the tolerance of a whole frame, that frame is kept; otherwise the range
  // starts at the next whole frame.
  const float first = std::fabs(whole - s) < WholeFrameTolerance ? s : whole + 1;
  const int last = misc::ScalarCast<int>((panelWidth + margin) / step + first);
  drawer->SetRange(misc::ScalarCast<int>(first), last);
}

void CTimeLineWidget::CScaleBarWidget::DoUpdate() {
  CImageWidget::DoUpdate();
  // Runs on every update, so the thumb follows SetCurrentFrame from any caller; the thumb's
  // SetOffset centres it on the frame.
  if (m_Thumb && m_TimeLine) m_Thumb->SetOffset(m_TimeLine->GetPosByFrame(m_TimeLine->m_CurrentFrame), 0);
}

int CTimeLineWidget::CScaleBarWidget::FrameAt(int _x) const {
  // With 250 frames, a press left of frame 0 gives 0 and a press past the end gives 249.
  const s64 last = s64(m_TimeLine->m_TotalFrames) - 1;
  return static_cast<int>(misc::Clamp<s64>(m_TimeLine->GetFrameByPos(static_cast<float>(_x)), 0, last));
}

bool CTimeLineWidget::CScaleBarWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button,
                                                   int _modifiers, bool _broadcast) {
  // The base handler's result is ignored: while the timeline is attached, a press always moves the
  // current frame and starts a drag.
  CImageWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
  if (!m_TimeLine) return false;
  m_TimeLine->SetCurrentFrame(FrameAt(_pos.x), true);
  m_Dragging = true;
  return true;
}

bool CTimeLineWidget::CScaleBarWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  // Only broadcast moves count, so the drag goes on outside the bar.
  if (!_broadcast) return false;
  if (m_Dragging && m_TimeLine) m_TimeLine->SetCurrentFrame(FrameAt(_pos.x), true);
  return CImageWidget::OnMouseMove(_pos, _modifiers, _broadcast);
}

bool CTimeLineWidget::CScaleBarWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                                 bool _broadcast) {
  if (!_broadcast) return false;
  // Only the broadcast release ends the drag, wherever the mouse is.
  m_Dragging = false;
  return CImageWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
}

void CTimeLineWidget::CScaleBarWidget::OnChildAction(const char* _event, CWidget* _child) {
  // A thumb press only starts the drag, and the frame changes on the next move. Other child events
  // are not passed on.
  if (_child && std::string(_event) == "selected" && _child->GetId() == "thumb") m_Dragging = true;
}

}  // namespace vq::gui
