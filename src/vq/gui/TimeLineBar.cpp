/*
 * Runs a time line's animation bar: key points sit at frames in frame order, and a span widget
 * joins each pair of neighbouring key points. Key points and spans are buttons that raise
 * "selected" when pressed. The bar then clears the other selections and passes
 * "key_point_selected", "animation_selected" or "key_point_changed" to the time line. A pressed
 * key point can be dragged by mouse moves, its frame clamped between its neighbours' frames. On
 * each update the bar places the key points from the time line's frame-to-position mapping, and
 * spans follow their two ends.
 */
#include "vq/gui/TimeLineBar.h"

#include <algorithm>
#include <iterator>

#include "vq/core/TextureManager.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::gui {

namespace {

// A span whose key points share one place still has a width.
constexpr float MinSpanWidth = 0.001f;
// The renderer draws the first frame for this frame index.
constexpr u32 FirstFrame = static_cast<u32>(-1);

}  // namespace

// A button widget on LayerTop with no broadcast mask.
CTimeLineWidget::CSelectable::CSelectable(const graphics::CImage& _image, const IdT& _id)
    : CButtonWidget(_image, nullptr, _id, LayerTop, 0) {}

// A selected widget shows the pressed image state and a deselected one the normal state. Only a
// selection can raise "selected", and only when _fire is set.
void CTimeLineWidget::CSelectable::SetSelected(bool _selected, bool _fire) {
  m_Selected = _selected;
  if (!_selected) {
    SetImageState(GetButtonStateInt(), StateNormal);
    return;
  }
  SetImageState(GetButtonStateInt(), StatePressed);
  if (_fire) OnSelected();
}

void CTimeLineWidget::CSelectable::OnSelected() { RaiseEvent("selected"); }

bool CTimeLineWidget::CSelectable::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                               bool _broadcast) {
  const bool handled = CButtonWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
  // Selects only when the base took the press and left the button pressed. The modifiers are kept
  // so that a drag can read Control.
  if (handled && GetButtonState() == StatePressed) {
    m_Modifiers = static_cast<u32>(_modifiers);
    SetSelected(true, true);
  }
  return handled;
}

// Swallows the release without base handling, so the pressed look set by SetSelected stays until
// deselection.
bool CTimeLineWidget::CSelectable::OnMouseUp(const misc::Vector<int>&, MouseButtons, int, bool) { return true; }

CTimeLineWidget::CKeyPointWidget::CKeyPointWidget(const graphics::CImage& _image) : CSelectable(_image, "keypoint") {}

void CTimeLineWidget::CKeyPointWidget::SetFrame(int _frame, bool _fire) {
  // A locked key point keeps its frame and raises nothing.
  if (m_Lock) return;
  m_Frame = _frame;
  if (_fire) RaiseEvent("value_changed");
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int _state, const char* _textureId) {
  // An unknown texture id leaves the state's image unchanged.
  if (graphics::CTexture* texture = core::CTextureManager::Instance()->GetItem(_textureId))
    m_StateTextures[_state] = texture;
}

// x names the centre and y is ignored. Example: width 10 at x 100 gives a left edge of 95 at the
// top.
void CTimeLineWidget::CKeyPointWidget::SetOffset(float _x, float) { CSelectable::SetOffset(_x - GetSize().x / 2, 0); }

void CTimeLineWidget::CKeyPointWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CSelectable::DoDraw(_renderer);
  const auto state = m_StateTextures.find(m_State);
  // A state without a texture gets only the button's own drawing.
  if (!_renderer || state == m_StateTextures.end()) return;
  graphics::CTexture* texture = state->second;
  // The state texture is centred in the button.
  _renderer->RenderTexture(texture, (GetSize().x - static_cast<float>(texture->GetWidth())) / 2,
                           (GetSize().y - static_cast<float>(texture->GetHeight())) / 2, FirstFrame,
                           graphics::Color());
}

CTimeLineWidget::CAnimationWidget::CAnimationWidget(const KeyPointPtrT& _left, const KeyPointPtrT& _right,
                                                    const graphics::CImage& _normalImage,
                                                    const graphics::CImage& _assignedImage)
    : CSelectable(graphics::CImage(), "animation"),
      m_Left(_left),
      m_Right(_right),
      m_NormalImage(_normalImage),
      m_AssignedImage(_assignedImage) {
  UpdatePlacement();
  UpdateImage();
}

bool CTimeLineWidget::CAnimationWidget::HasBothEnds() const {
  // Both images must have textures. Without them, placement and image updates do nothing.
  return m_Left && m_Right && m_NormalImage.GetTexture() && m_AssignedImage.GetTexture();
}

void CTimeLineWidget::CAnimationWidget::SetAssigned(bool _assigned) {
  m_Assigned = _assigned;
  // The assigned state is kept on the left key point as its interpolate flag.
  if (m_Left) m_Left->SetInterpolate(_assigned);
  UpdateImage();
}

void CTimeLineWidget::CAnimationWidget::UpdatePlacement() {
  if (!HasBothEnds()) return;
  // Key offsets are left edges, so the span runs between the two centres. Example: offsets 95 and
  // 195 with width 10 start it at 100 with width 100.
  float width = m_Right->GetOffset().x - m_Left->GetOffset().x;
  if (!(width > 0)) width = MinSpanWidth;
  SetOffset(m_Left->GetOffset().x + m_Left->GetSize().x / 2, 0);
  SetSize(width, CurrentImage().GetRect().Height);
}

void CTimeLineWidget::CAnimationWidget::UpdateImage() {
  if (!HasBothEnds()) return;
  SetImage(CurrentImage());
  // Reapplies the current selection state to the new image without raising an event.
  SetSelected(IsSelected(), false);
}

void CTimeLineWidget::CAnimationWidget::DoUpdate() {
  CSelectable::DoUpdate();
  UpdatePlacement();
  // Picks up an interpolate change made directly on the left key point.
  if (m_Left && m_Assigned != m_Left->IsInterpolate()) SetAssigned(m_Left->IsInterpolate());
}

CTimeLineWidget::CAnimationBarWidget::CAnimationBarWidget(CTimeLineWidget* _timeLine, const IdT& _imageId,
                                                          int _userData)
    : CImageWidget(_imageId, "animation_bar", LayerTop, OwnBroadcasts), m_TimeLine(_timeLine), m_UserData(_userData) {}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::InsertKeyPoint(int _frame, bool _interpolate,
                                                                                       int _userValue) {
  // Keeps key points sorted by frame. A frame that already has a key point returns that key point
  // unchanged.
  auto place = m_KeyPoints.begin();
  for (; place != m_KeyPoints.end(); ++place) {
    if ((*place)->GetFrame() == _frame) return place->get();
    if ((*place)->GetFrame() > _frame) break;
  }
  auto image = [&](const char* _role) {
    return graphics::CImage(m_TimeLine ? m_TimeLine->GetImageId(_role).c_str() : "");
  };
  const KeyPointPtrT keyPoint(new CKeyPointWidget(image("keypoint")));
  keyPoint->SetUserValue(_userValue);
  keyPoint->SetFrame(_frame, false);
  keyPoint->SetInterpolate(_interpolate);
  m_KeyPoints.insert(place, keyPoint);
  AddWidget(keyPoint);

  // A span is added from the second key point on. The first span joins the first two key points.
  if (m_KeyPoints.size() >= 2) {
    KeyPointPtrT left = m_KeyPoints.front();
    KeyPointPtrT right = *std::next(m_KeyPoints.begin());
    auto at = m_Animations.begin();
    for (; at != m_Animations.end(); ++at) {
      CAnimationWidget& span = **at;
      const int leftFrame = span.GetLeft()->GetFrame();
      const int rightFrame = span.GetRight()->GetFrame();
      // Example with span 10–30: inserting 5 adds 5–10 before it. Inserting 20 shrinks the span to
      // 20–30 and adds 10–20 before it. Inserting 40 appends 30–40 after the last span.
      if (_frame < leftFrame) {
        left = keyPoint;
        right = span.GetLeft();
        break;
      }
      if (_frame > leftFrame && _frame < rightFrame) {
        left = span.GetLeft();
        right = keyPoint;
        span.SetLeft(keyPoint);
        break;
      }
      if (_frame > rightFrame && std::next(at) == m_Animations.end()) {
        left = span.GetRight();
        right = keyPoint;
      }
    }
    const AnimationPtrT span(new CAnimationWidget(left, right, image("anim_normal"), image("anim_assigned")));
    m_Animations.insert(at, span);
    AddWidget(span);
  }
  UpdateLayers();
  return keyPoint.get();
}

void CTimeLineWidget::CAnimationBarWidget::RemoveSpan(AnimationsT::iterator _span) {
  RemoveWidget(*_span);
  m_Animations.erase(_span);
}

// Removing the first key point drops the first span, and removing the last drops the last span. A
// middle key point joins its two spans: with spans 10–20 and 20–30, removing 20 leaves 10–30 with
// the left span's assigned state.
bool CTimeLineWidget::CAnimationBarWidget::RemoveKeyPoint(CKeyPointWidget* _keyPoint) {
  const auto found = std::find(m_KeyPoints.begin(), m_KeyPoints.end(), _keyPoint);
  if (!_keyPoint || found == m_KeyPoints.end()) return false;
  const auto following = std::next(found);
  if (found == m_KeyPoints.begin()) {
    if (!m_Animations.empty()) RemoveSpan(m_Animations.begin());
  } else if (following != m_KeyPoints.end()) {
    const auto before = std::find_if(m_Animations.begin(), m_Animations.end(),
                                     [&](const AnimationPtrT& _span) { return _span->GetRight() == *found; });
    if (before != m_Animations.end() && std::next(before) != m_Animations.end()) {
      (*before)->SetRight((*std::next(before))->GetRight());
      RemoveSpan(std::next(before));
    }
  } else if (!m_Animations.empty()) {
    RemoveSpan(std::prev(m_Animations.end()));
  }
  if (m_SelectedKeyPoint == _keyPoint) {
    m_SelectedKeyPoint = nullptr;
    m_DraggingKeyPoint = false;
  }
  // A drag bounded by this key point is bounded by the one after it from now on.
  if (m_NextKeyPoint == _keyPoint) m_NextKeyPoint = following != m_KeyPoints.end() ? *following : nullptr;
  RemoveWidget(_keyPoint);
  m_KeyPoints.erase(found);
  // Any group drag on the time line starts over once the key points change.
  if (m_TimeLine) m_TimeLine->ResetGroupDrag();
  return true;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetKeyPointByFrame(int _frame) const {
  for (const KeyPointPtrT& keyPoint : m_KeyPoints)
    if (keyPoint->GetFrame() == _frame) return keyPoint.get();
  return nullptr;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetNearestKeyPointByFrame(int _frame) const {
  CKeyPointWidget* nearest = nullptr;
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) {
    // Relies on frame order and stops at the first later frame. It is null when every key point is
    // later.
    if (keyPoint->GetFrame() > _frame) break;
    nearest = keyPoint.get();
  }
  return nearest;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::CAnimationBarWidget::GetSelectedAnimation() const {
  for (const AnimationPtrT& span : m_Animations)
    if (span->IsSelected()) return span.get();
  return nullptr;
}

void CTimeLineWidget::CAnimationBarWidget::Clear() {
  while (!m_Animations.empty()) RemoveSpan(m_Animations.begin());
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) RemoveWidget(keyPoint.get());
  m_KeyPoints.clear();
  m_SelectedKeyPoint = nullptr;
  m_NextKeyPoint = nullptr;
  m_DraggingKeyPoint = false;
  if (m_TimeLine) m_TimeLine->ResetGroupDrag();
}

void CTimeLineWidget::CAnimationBarWidget::ClearSelection() {
  // Deselects without events and leaves the drag bounds as they were.
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) keyPoint->SetSelected(false, false);
  for (const AnimationPtrT& span : m_Animations) span->SetSelected(false, false);
  m_SelectedKeyPoint = nullptr;
}

void CTimeLineWidget::CAnimationBarWidget::SelectKeyPoint(CKeyPointWidget* _keyPoint, bool _computeBounds,
                                                          int _lowFrame, CKeyPointWidget* _next) {
  m_SelectedKeyPoint = _keyPoint;
  if (!_keyPoint || !_computeBounds) return;
  m_LowFrame = _lowFrame;
  m_NextKeyPoint = _next;
  const auto found = std::find(m_KeyPoints.begin(), m_KeyPoints.end(), _keyPoint);
  if (found == m_KeyPoints.end()) return;
  // A low frame of -1 takes the previous key point's frame. For the first key point it stays -1,
  // so dragging can reach frame 0.
  if (m_LowFrame == -1 && found != m_KeyPoints.begin()) m_LowFrame = (*std::prev(found))->GetFrame();
  if (!m_NextKeyPoint && std::next(found) != m_KeyPoints.end()) m_NextKeyPoint = *std::next(found);
}

void CTimeLineWidget::CAnimationBarWidget::UpdateLayers() {
  u32 layer = FirstSpanLayer;
  // Spans and key points each get consecutive layers in their list order.
  for (const AnimationPtrT& span : m_Animations) span->SetLayer(layer++);
  layer = FirstKeyPointLayer;
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) keyPoint->SetLayer(layer++);
}

void CTimeLineWidget::CAnimationBarWidget::TellTimeLine(const char* _event, CWidget* _child) {
  if (m_TimeLine) m_TimeLine->OnChildAction(_event, _child);
}

void CTimeLineWidget::CAnimationBarWidget::OnChildAction(const char* _event, CWidget* _child) {
  if (!_child) return;
  const std::string event = _event;
  if (event == "selected") {
    // Any new selection first clears the bar's old one.
    ClearSelection();
    if (_child->GetId() == "keypoint") {
      auto* keyPoint = dynamic_cast<CKeyPointWidget*>(_child);
      VQ_ASSERT_TEXT(keyPoint, "dynamic_cast<CTimeLineWidget::CKeyPointWidget*>(_child)");
      if (!keyPoint) return;
      SelectKeyPoint(keyPoint, true, -1, nullptr);
      keyPoint->SetSelected(true, false);
      // The press that selected the key point starts a drag. The next mouse release ends it.
      m_DraggingKeyPoint = true;
      TellTimeLine("key_point_selected", this);
    } else if (_child->GetId() == "animation") {
      auto* span = dynamic_cast<CAnimationWidget*>(_child);
      VQ_ASSERT_TEXT(span, "dynamic_cast<CTimeLineWidget::CAnimationWidget*>(_child)");
      if (!span) return;
      span->SetSelected(true, false);
      TellTimeLine("animation_selected", this);
    }
  } else if (event == "value_changed" && _child->GetId() == "keypoint") {
    TellTimeLine("key_point_changed", _child);
  }
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseMove(const misc::Vector<int>& _pos, int, bool _broadcast) {
  if (!_broadcast) return false;
  if (!m_DraggingKeyPoint || !m_SelectedKeyPoint || !m_TimeLine) return true;
  // Control lifts the bound of the next key point. The drag can then go up to the last frame of
  // the time line.
  const bool boundedByNext = !(m_SelectedKeyPoint->GetModifiers() & ControlPressed) && m_NextKeyPoint;
  const s64 low = s64(m_LowFrame) + 1;
  // Computed in s64 so that the +1 and -1 cannot overflow int. Example: low 10 and next 30 allow
  // frames 11 to 29.
  const s64 high = s64(boundedByNext ? m_NextKeyPoint->GetFrame() : m_TimeLine->GetTotalFrames()) - 1;
  const int frame =
      static_cast<int>(misc::Clamp<s64>(m_TimeLine->GetFrameByPos(static_cast<float>(_pos.x)), low, high));
  if (frame != m_SelectedKeyPoint->GetFrame()) m_SelectedKeyPoint->SetFrame(frame, true);
  return true;
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button,
                                                     int _modifiers, bool _broadcast) {
  // Only the broadcast release counts. It ends a running drag and reports the dragged key point.
  if (!_broadcast) return false;
  if (m_DraggingKeyPoint) {
    TellTimeLine("key_point_changing_ended", m_SelectedKeyPoint.get());
    m_DraggingKeyPoint = false;
  }
  return CImageWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
}

void CTimeLineWidget::CAnimationBarWidget::DoUpdate() {
  if (m_TimeLine)
    for (const KeyPointPtrT& keyPoint : m_KeyPoints)
      keyPoint->SetOffset(m_TimeLine->GetPosByFrame(keyPoint->GetFrame()), keyPoint->GetOffset().y);
  CImageWidget::DoUpdate();
}

}  // namespace vq::gui
