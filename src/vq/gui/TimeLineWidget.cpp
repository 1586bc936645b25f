/*
 * Lays out and runs the timeline window. Load reads the frame rate, length, step and images, then
 * finds the required panels and places the close button, both scroll bars, the scale and the
 * containers for bars and their labels. Animation bars are kept as bar and label pairs in a list
 * whose order is the row order. Each change to that list is followed by resizing, a vertical
 * scroll reset and restacking. Vertical scroll values are in pixels and horizontal ones in frames,
 * and both become container offsets. Child events keep one selection across all bars and move the
 * current frame. With Ctrl, they also drag later key points along with the pressed one.
 */
#include "vq/gui/TimeLineWidget.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "vq/core/Settings.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/FontManager.h"
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineScale.h"
#include "vq/gui/WidgetSettings.h"

namespace vq::gui {

namespace {

// Cleared with RemFlags to show and enable a child.
constexpr u32 Shown = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
constexpr int MillisecondsPerSecond = 1000;
// One arrow click of the horizontal bar scrolls this part of all frames.
constexpr float HorizontalButtonSteps = 20.0f;

// Products of frames and rates are worked out in s64 and pinned to the int range here instead of
// wrapping.
int ToInt(s64 _value) {
  return static_cast<int>(std::clamp<s64>(_value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool Is(const char* _event, const char* _name) { return std::string(_event) == _name; }

}  // namespace

// Index 0 must be the close button, which is searched among direct children only. LayOutPanels
// reads the first five by position. The last one only has to exist; each new bar takes its height.
const char* const CTimeLineWidget::RequiredChildren[6] = {"button_close", "panel_labels",     "panel_main",
                                                          "panel_scale",  "panel_animations", "panel_animation_bar"};

CTimeLineWidget::CTimeLineWidget(const IdT& _id, int _totalFrames, int _framesPerSecond, float _stepLine)
    : CWidget(_id, LayerTop, OwnBroadcasts),
      m_TotalFrames(_totalFrames),
      m_FramesPerSecond(_framesPerSecond),
      m_StepLine(FiniteValue(_stepLine)) {}

CTimeLineWidget::~CTimeLineWidget() {
  // Scripts may hold bars beyond the timeline's life.
  for (const auto& [bar, label] : m_AnimationBars) bar->DetachTimeLine();
  if (m_ScaleBar) m_ScaleBar->DetachTimeLine();
}

void CTimeLineWidget::SetCurrentFrame(int _frame, bool _fire) {
  // There is no range check, and with _fire "value_changed" goes out even when the frame is
  // unchanged.
  m_CurrentFrame = _frame;
  if (_fire) RaiseEvent("value_changed");
}

CWidget::IdT CTimeLineWidget::GetImageId(const char* _role) const {
  const auto found = m_Images.find(IdT(_role));
  // An unknown role gives an empty id.
  return found != m_Images.end() ? found->second : IdT();
}

int CTimeLineWidget::FramesPerSecondDivisor() const {
  // Falls back to the default when the rate is zero or negative, so the divisions that use it
  // never divide by zero.
  return m_FramesPerSecond > 0 ? m_FramesPerSecond : DefaultFramesPerSecond;
}

float CTimeLineWidget::StepLineDivisor() const { return m_StepLine > 0 ? m_StepLine : DefaultStepDivisor; }

int CTimeLineWidget::FrameToTime(int _frame) const {
  // Whole milliseconds per frame come first. At 30 frames a second a frame counts 33 ms, so frame
  // 90 gives 2970; at 25 a frame is exactly 40 ms, and frame 90 gives 3600.
  return ToInt(s64(MillisecondsPerSecond / FramesPerSecondDivisor()) * _frame);
}

// Truncates: 2970 ms at 30 frames a second gives 89100 / 1000 = 89.
int CTimeLineWidget::TimeToFrame(int _ms) const { return ToInt(s64(_ms) * m_FramesPerSecond / MillisecondsPerSecond); }

int CTimeLineWidget::GetFrameByPos(float _x) const {
  // The inverse of GetPosByFrame: with step 4 and scale offset 20, x 60 gives frame 10, and frame
  // 10 gives x 60.
  return misc::ScalarCast<int>((_x - m_ScaleOffset) / StepLineDivisor());
}

float CTimeLineWidget::GetPosByFrame(int _frame) const {
  return static_cast<float>(_frame) * m_StepLine + m_ScaleOffset;
}

float CTimeLineWidget::GetContentWidth() const {
  // All frames plus the space before frame 0: 250 frames at step 4 with offset 20 give 1020.
  return static_cast<float>(m_TotalFrames) * m_StepLine + m_ScaleOffset;
}

float CTimeLineWidget::GetBarsHeight() const {
  if (m_AnimationBars.empty()) return 0.0f;
  // Each bar takes the model panel's height in AddAnimationBar, so the first bar's height times
  // the count is the total.
  return static_cast<float>(m_AnimationBars.size()) * m_AnimationBars.front().first->GetSize().y;
}

void CTimeLineWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  int length = 0;
  // Length is read in seconds and turned into frames below.
  _settings.ReadInt("length", length);
  ReadFiniteFloat(_settings, "step_line", m_StepLine);
  _settings.ReadInt("frames_per_second", m_FramesPerSecond);
  if (m_FramesPerSecond < 0 || length < 0)
    VQ_LOG("gui", diag::LogWarning, "time line \"%s\": length %d at %d frames a second; counted as at least 0 and 1",
           _settings.GetValue("id"), length, m_FramesPerSecond);
  if (m_FramesPerSecond <= 0) m_FramesPerSecond = DefaultFramesPerSecond;
  ReadFiniteFloat(_settings, "scale_offset", m_ScaleOffset);
  _settings.ReadBool("draggable", m_Draggable);
  // 10 seconds at 25 frames a second give 250 frames; a negative length counts as 0.
  m_TotalFrames = ToInt(s64(std::max(length, 0)) * m_FramesPerSecond);
  m_Font = core::CFontManager::Instance()->GetItem(_settings.GetValue("font").c_str());

  // Cleared so that a second load keeps no roles from the first.
  m_Images.clear();
  const char* const images[][2] = {{"keypoint", "keypoint_image"},
                                   {"anim_normal", "anim_image_normal"},
                                   {"anim_assigned", "anim_image_assigned"},
                                   {"anim_bar", "anim_bar_image"}};
  for (const auto& image : images) m_Images[IdT(image[0])] = IdT(_settings.GetValue(image[1]).c_str());

  // The background is added before the settings' children and is sized from the timeline's size
  // once CWidget::Load has run.
  const CImageWidgetPtrT back(new CImageWidget(IdT(_settings.GetValue("back_image").c_str()), IdT(), LayerTop, 0));
  back->SetAnchors(AllAnchors);
  back->DrawAsBox();
  AddWidget(back);
  CWidget::Load(_settings, _templates);
  back->SetSize(GetSize().x, GetSize().y);

  // Without all required panels, layout stops here and the scroll and bar updates are skipped.
  if (!LayOutPanels(_settings, _templates)) return;
  // The order matters. Bar sizes give the vertical range. The horizontal range is reset before it
  // is applied to the scale bar. The positions, read last, depend on both scroll values.
  UpdateBarSizes();
  UpdateVerticalScroll();
  UpdateHorizontalScroll();
  ApplyHorizontalScroll();
  UpdateBarPositions();
}

CScrollWidgetPtrT CTimeLineWidget::LoadScroll(const core::CSettingsGroup& _settings,
                                              const core::CSettingsGroup& _templates, bool _vertical) {
  const graphics::CImage none;
  const CScrollWidgetPtrT scroll(new CScrollWidget(none, none, none, none, _vertical, IdT(), LayerTop, 0));
  scroll->Load(_settings.GetNamedChild(_vertical ? "vertical_scroll" : "horizontal_scroll"), _templates);
  scroll->SetMouseWheelK(0);
  return scroll;
}

bool CTimeLineWidget::LayOutPanels(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  WidgetPtrT found[6];
  std::string missing;
  for (int i = 0; i < 6; ++i) {
    // The close button is one of the timeline's own children; the panels may lie deeper.
    found[i] = GetWidget(RequiredChildren[i], i != 0);
    if (found[i]) continue;
#ifdef VQ_DEV
    const std::string name = RequiredChildren[i];
    // Development builds also report each missing child as a failed assertion.
    diag::AssertionFailed(std::u16string(name.begin(), name.end()).c_str(), u"" __FILE__, __LINE__);
#endif
    // Joined with ", " for the single log line.
    missing += std::string(missing.empty() ? "" : ", ") + RequiredChildren[i];
  }
  if (!missing.empty()) {
    VQ_LOG("gui", diag::LogError, "time line \"%s\": its settings lack %s; it shows no bars", GetId().c_str(),
           missing.c_str());
    return false;
  }
  CWidget& close = *found[0];
  CWidget& labels = *found[1];
  CWidget& main = *found[2];
  CWidget& scale = *found[3];
  CWidget& animations = *found[4];
  const misc::Vector<float> size = GetSize();

  // The close button goes to the top right, and the vertical scroll sits at the right edge below
  // the scale's height.
  close.SetOffset(size.x - close.GetSize().x, 0);
  m_VerticalScroll = LoadScroll(_settings, _templates, true);
  m_VerticalScroll->SetOffset(size.x - m_VerticalScroll->GetSize().x, scale.GetSize().y);
  AddWidget(m_VerticalScroll);
  // Main reaches to whichever of the close button and the vertical scroll starts further left. The
  // scale, and the horizontal scroll under it, take main's width less the scale's own offset.
  main.SetSize(std::min(close.GetOffset().x, m_VerticalScroll->GetOffset().x) - main.GetOffset().x, size.y);
  main.RemFlags(Shown);
  main.AddFlags(FlagClipDraw);
  scale.SetSize(main.GetSize().x - scale.GetOffset().x, scale.GetSize().y);

  m_HorizontalScroll = LoadScroll(_settings, _templates, false);
  m_HorizontalScroll->SetOffset(scale.GetOffset().x + main.GetOffset().x, size.y - m_HorizontalScroll->GetSize().y);
  m_HorizontalScroll->SetSize(scale.GetSize().x, m_HorizontalScroll->GetSize().y);
  AddWidget(m_HorizontalScroll);
  // Main, and then the vertical scroll, are shortened only once the horizontal scroll exists,
  // since its height is what they give up.
  main.SetSize(main.GetSize().x, main.GetSize().y - m_HorizontalScroll->GetSize().y);
  m_VerticalScroll->SetSize(m_VerticalScroll->GetSize().x, main.GetSize().y - scale.GetSize().y);
  // The animations panel fills main below the scale.
  animations.SetOffset(0, scale.GetSize().y);
  animations.SetSize(main.GetSize().x, main.GetSize().y - animations.GetOffset().y);

  // A scale bar from an earlier load no longer reaches this timeline.
  if (m_ScaleBar) m_ScaleBar->DetachTimeLine();
  m_ScaleBar = new CScaleBarWidget(this, IdT(_settings.GetValue("scale_bar_image").c_str()));
  m_ScaleBar->SetSize(scale.GetSize().x, scale.GetSize().y);
  m_ScaleBar->RemFlags(Shown);
  m_ScaleBar->Load(_settings, _templates);
  scale.AddWidget(m_ScaleBar);
  animations.RemFlags(Shown);
  animations.AddFlags(FlagClipDraw);
  // Kept for UpdateDrawerRange and for the horizontal page size.
  m_ScalePanel = found[3];

  // As wide as the content and moved by both scrolls; all its flags are cleared.
  m_BarsContainer = new CWidget(IdT(), LayerTop, 0);
  m_BarsContainer->SetFlags(0);
  animations.AddWidget(m_BarsContainer);
  // Labels sit left of main, level with the animations panel, and their container moves only
  // vertically.
  labels.SetOffset(0, animations.GetOffset().y);
  labels.SetSize(main.GetOffset().x, animations.GetSize().y);
  labels.RemFlags(Shown);
  labels.AddFlags(FlagClipDraw);
  m_LabelsContainer = new CWidget(IdT(), LayerTop, 0);
  m_LabelsContainer->SetFlags(0);
  m_LabelsContainer->SetSize(main.GetOffset().x, 0);
  labels.AddWidget(m_LabelsContainer);
  return true;
}

void CTimeLineWidget::UpdateBarSizes() {
  // Does nothing before a successful layout.
  if (!m_BarsContainer || !m_LabelsContainer) return;
  const float width = GetContentWidth();
  const float height = GetBarsHeight();
  m_BarsContainer->SetSize(width, height);
  m_LabelsContainer->SetSize(m_LabelsContainer->GetSize().x, height);
  for (const auto& [bar, label] : m_AnimationBars) {
    bar->SetSize(width, bar->GetSize().y);
    label->SetSize(m_LabelsContainer->GetSize().x, label->GetSize().y);
  }
}

void CTimeLineWidget::UpdateVerticalScroll() {
  if (!m_VerticalScroll) return;
  // One arrow click scrolls one bar, and the value goes back to the top whenever bars change.
  if (!m_AnimationBars.empty()) m_VerticalScroll->SetButtonValue(m_AnimationBars.front().first->GetSize().y);
  m_VerticalScroll->SetMaxValue(GetBarsHeight());
  m_VerticalScroll->SetValue(0);
  if (const WidgetPtrT animations = GetWidget("panel_animations", true))
    m_VerticalScroll->SetPageSize(animations->GetSize().y);
}

void CTimeLineWidget::UpdateHorizontalScroll() {
  if (!m_HorizontalScroll) return;
  // Take 250 frames with offset 20 at step 4. The maximum is then 255, an arrow step is 12.75, and
  // a page is the scale panel's width over 4.
  const float maxValue = static_cast<float>(m_TotalFrames) + m_ScaleOffset / StepLineDivisor();
  m_HorizontalScroll->SetMaxValue(maxValue);
  m_HorizontalScroll->SetButtonValue(maxValue / HorizontalButtonSteps);
  m_HorizontalScroll->SetValue(0);
  if (m_ScalePanel) m_HorizontalScroll->SetPageSize(m_ScalePanel->GetSize().x / StepLineDivisor());
}

void CTimeLineWidget::ApplyHorizontalScroll() {
  if (!m_HorizontalScroll || !m_ScaleBar) return;
  const float width = GetContentWidth();
  // The scroll value's share of its maximum becomes that share of the content width: value 51 of
  // 255 with width 1020 shifts the scale bar to -204.
  const float x = m_HorizontalScroll->GetValue() * -width / m_HorizontalScroll->GetMaxValue();
  m_ScaleBar->SetSize(width, m_ScaleBar->GetSize().y);
  m_ScaleBar->SetOffset(x, m_ScaleBar->GetOffset().y);
}

void CTimeLineWidget::UpdateBarPositions() {
  if (!m_VerticalScroll || !m_HorizontalScroll || !m_BarsContainer || !m_LabelsContainer || !m_ScalePanel) return;
  // The same shift as the scale bar, plus the scale panel's x, so the bars line up under the
  // scale.
  const float x = -GetContentWidth() * m_HorizontalScroll->GetValue() / m_HorizontalScroll->GetMaxValue();
  const float y = -GetBarsHeight() * m_VerticalScroll->GetValue() / m_VerticalScroll->GetMaxValue();
  m_BarsContainer->SetOffset(x + m_ScalePanel->GetOffset().x, y);
  m_LabelsContainer->SetOffset(0, y);
  // Rows stack in list order, so each bar and its label share a y.
  float row = 0;
  for (const auto& [bar, label] : m_AnimationBars) {
    bar->SetOffset(bar->GetOffset().x, row);
    label->SetOffset(label->GetOffset().x, row);
    row += bar->GetSize().y;
  }
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::AddAnimationBar(const std::u16string& _text, int _userData) {
  // Null before a successful layout.
  if (!m_BarsContainer || !m_LabelsContainer) return nullptr;
  const WidgetPtrT model = GetWidget("panel_animation_bar", true);
  const AnimationBarPtrT bar(new CAnimationBarWidget(this, GetImageId("anim_bar"), _userData));
  // Width 0 until UpdateBarSizes below gives it the content width. Height comes from the
  // "panel_animation_bar" model, or is 0 without it.
  bar->SetSize(0, model ? model->GetSize().y : 0.0f);
  bar->RemFlags(Shown);
  m_BarsContainer->AddWidget(bar);
  const CLabelWidgetPtrT label(new CLabelWidget(m_Font, _text, IdT(), LayerTop, 0));
  label->SetJustifications(CLabelWidget::JustifyCenterH, CLabelWidget::JustifyCenterV);
  m_LabelsContainer->AddWidget(label);
  m_AnimationBars.emplace_back(bar, label);
  UpdateBarSizes();
  UpdateVerticalScroll();
  UpdateBarPositions();
  return bar.get();
}

bool CTimeLineWidget::RemoveAnimationBar(CAnimationBarWidget& _bar) {
  // Found by identity; a bar this timeline does not hold gives false.
  const auto found = std::find_if(m_AnimationBars.begin(), m_AnimationBars.end(),
                                  [&](const auto& _pair) { return _pair.first.get() == &_bar; });
  if (found == m_AnimationBars.end()) return false;
  // Detached first, since scripts may still hold the bar.
  found->first->DetachTimeLine();
  m_BarsContainer->RemoveWidget(found->first);
  m_LabelsContainer->RemoveWidget(found->second);
  m_AnimationBars.erase(found);
  // A group drag could list followers on the removed bar.
  ResetGroupDrag();
  UpdateBarSizes();
  UpdateVerticalScroll();
  UpdateBarPositions();
  return true;
}

void CTimeLineWidget::Clear() {
  for (const auto& [bar, label] : m_AnimationBars) {
    // Each bar is emptied of its key points and spans and detached before it leaves the
    // containers.
    bar->Clear();
    bar->DetachTimeLine();
    m_BarsContainer->RemoveWidget(bar);
    m_LabelsContainer->RemoveWidget(label);
  }
  m_AnimationBars.clear();
  ResetGroupDrag();
  // With no bars, the vertical range drops to 0.
  UpdateVerticalScroll();
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int _userData) const {
  // The first bar in row order whose user data matches.
  for (const auto& [bar, label] : m_AnimationBars)
    if (bar->GetUserData() == _userData) return bar.get();
  return nullptr;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::GetSelectedKeyPoint() const {
  // OnBarSelection clears the other bars' selections, so the first key point found is the one
  // selected last.
  for (const auto& [bar, label] : m_AnimationBars)
    if (CKeyPointWidget* keyPoint = bar->GetSelectedKeyPoint()) return keyPoint;
  return nullptr;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::GetSelectedAnimation() const {
  for (const auto& [bar, label] : m_AnimationBars)
    if (CAnimationWidget* span = bar->GetSelectedAnimation()) return span;
  return nullptr;
}

CScrollWidget* CTimeLineWidget::GetScroll(bool _vertical) const {
  return (_vertical ? m_VerticalScroll : m_HorizontalScroll).get();
}

CTimeLineWidget::CScaleBarWidget* CTimeLineWidget::GetScaleBar() const { return m_ScaleBar.get(); }

void CTimeLineWidget::SetScrollValue(bool _vertical, float _value) {
  CScrollWidget* scroll = GetScroll(_vertical);
  // VQ_ASSERT_TEXT flags a scroll bar that was never laid out; without it the call does nothing.
  VQ_ASSERT_TEXT(scroll, "scroll");
  if (scroll) scroll->SetValue(_value);
}

float CTimeLineWidget::GetScrollValue(bool _vertical) const {
  const CScrollWidget* scroll = GetScroll(_vertical);
  VQ_ASSERT_TEXT(scroll, "scroll");
  // 0 without that scroll bar.
  return scroll ? scroll->GetValue() : 0.0f;
}

void CTimeLineWidget::OnChildAction(const char* _event, CWidget* _child) {
  if (!_child) return;
  if (Is(_event, "key_point_selected") || Is(_event, "animation_selected")) {
    OnBarSelection(_event, *_child);
  } else if (Is(_event, "key_point_changed")) {
    // Followers move only while the group's key point is the selected one. During
    // MoveGroupFollowers it is not, so the moves made there do not start the walk again.
    if (m_GroupKeyPoint && m_GroupKeyPoint == GetSelectedKeyPoint()) MoveGroupFollowers();
    RaiseEvent("key_point_changed");
  } else if (Is(_event, "key_point_changing_ended")) {
    RaiseEvent("key_point_changing_ended");
  } else if (Is(_event, "value_changed")) {
    // A horizontal scroll moves the scale bar, and either scroll moves the bars; "value_changed"
    // from other children is ignored.
    if (_child == m_HorizontalScroll.get()) ApplyHorizontalScroll();
    if (_child == m_HorizontalScroll.get() || _child == m_VerticalScroll.get()) UpdateBarPositions();
  } else if (Is(_event, "pressed") && _child->GetId() == "button_close") {
    RaiseEvent("timeline_close");
  }
}

void CTimeLineWidget::OnBarSelection(const char* _event, CWidget& _child) {
  // Only children with the "animation_bar" id are taken for bars; the event goes up in every case.
  if (_child.GetId() == "animation_bar") {
    auto* bar = dynamic_cast<CAnimationBarWidget*>(&_child);
    VQ_ASSERT_TEXT(bar, "dynamic_cast<CAnimationBarWidget*>(_child)");
    if (bar) {
      // One selection in the whole timeline.
      for (const auto& [other, label] : m_AnimationBars)
        if (other.get() != bar) other->ClearSelection();
      // Each new key point selection drops any earlier group drag; Ctrl held at the press starts a
      // new one.
      if (Is(_event, "key_point_selected")) {
        ResetGroupDrag();
        if (CKeyPointWidget* keyPoint = bar->GetSelectedKeyPoint()) {
          // Selecting a key point moves the current frame to it and reports the change.
          SetCurrentFrame(keyPoint->GetFrame(), true);
          if (keyPoint->GetModifiers() & ControlPressed) PrepareGroupDrag(*bar, *keyPoint);
        }
      }
    }
  }
  RaiseEvent(_event);
}

void CTimeLineWidget::PrepareGroupDrag(CAnimationBarWidget& _bar, CKeyPointWidget& _keyPoint) {
  // Alt limits the group to the pressed key point's bar; without it, every bar takes part.
  const bool allBars = !(_keyPoint.GetModifiers() & AltPressed);
  m_GroupKeyPoint = &_keyPoint;
  m_GroupBar = &_bar;
  std::optional<int> minGap;
  auto updateGap = [&](int _gap) {
    if (!minGap || _gap < *minGap) minGap = _gap;
  };
  // In each bar, the gap runs from the first key point at or after the frame back to the one
  // before it. The smallest gap over all bars bounds the drag. Say the key point is at 50, bar A
  // has 30, 50 and 70, and bar B has 45 and 60. The gaps are 20 and 15, so the low frame is 35,
  // and B's 60 can come down to 46, still after 45.
  const int frame = _keyPoint.GetFrame();
  for (const auto& [bar, label] : m_AnimationBars) {
    if (!allBars && bar.get() != &_bar) continue;
    const CKeyPointWidget* previous = nullptr;
    bool firstFound = false;
    std::vector<GroupFollower> followers;
    for (const auto& keyPoint : bar->GetKeyPoints()) {
      if (keyPoint.get() == &_keyPoint) {
        firstFound = true;
        if (previous) updateGap(keyPoint->GetFrame() - previous->GetFrame());
      } else if (const int distance = keyPoint->GetFrame() - frame; distance >= 0) {
        followers.push_back({keyPoint.get(), distance});
        if (!firstFound) {
          firstFound = true;
          if (previous) updateGap(keyPoint->GetFrame() - previous->GetFrame());
        }
      }
      previous = keyPoint.get();
    }
    // Appends, so ResetGroupDrag must run first, as OnBarSelection does.
    if (!followers.empty()) m_GroupFollowers.emplace_back(bar.get(), std::move(followers));
  }
  // When no bar has an earlier key point, the bar's own bounds stay.
  if (minGap) _bar.SelectKeyPoint(&_keyPoint, true, frame - *minGap, nullptr);
}

void CTimeLineWidget::MoveGroupFollowers() {
  // Copied because the parent's reaction to a move may reset these members.
  CAnimationBarWidget* groupBar = m_GroupBar;
  CKeyPointWidget* groupKeyPoint = m_GroupKeyPoint;
  // The group's bar drops its selection for the walk, and the selection is restored at the end.
  groupBar->SelectKeyPoint(nullptr, true, -1, nullptr);
  groupKeyPoint->SetSelected(false, false);
  const int base = groupKeyPoint->GetFrame();
  // Each follower's move is told to the parent, which may remove bars or key points and so
  // end the group drag: the walk goes over a copy and stops there.
  const GroupFollowersT followers = m_GroupFollowers;
  for (const auto& [bar, keyPoints] : followers) {
    for (const GroupFollower& follower : keyPoints) {
      if (m_GroupKeyPoint != groupKeyPoint) return;
      bar->SelectKeyPoint(follower.KeyPoint, false, -1, nullptr);
      follower.KeyPoint->SetSelected(true, false);
      // Measured from the group's new frame: a group at 40 and a distance of 20 put the follower
      // at 60.
      follower.KeyPoint->SetFrame(base + follower.Distance, true);
      follower.KeyPoint->SetSelected(false, false);
    }
    if (m_GroupKeyPoint != groupKeyPoint) return;
    // Each bar lets go of its last follower before the next bar starts.
    bar->SelectKeyPoint(nullptr, true, -1, nullptr);
  }
  // Selected again without bounds, and its pressed look returns without firing OnSelected.
  groupBar->SelectKeyPoint(groupKeyPoint, false, -1, nullptr);
  groupKeyPoint->SetSelected(true, false);
}

void CTimeLineWidget::ResetGroupDrag() {
  m_GroupFollowers.clear();
  m_GroupBar = nullptr;
  m_GroupKeyPoint = nullptr;
}

misc::Vector<float> CTimeLineWidget::ToParent(const misc::Vector<int>& _pos) const {
  // Maps a local point into the parent's coordinates through the rotation and the offset.
  return misc::Vector<float>(_pos) * GetRotation() + GetOffset();
}

void CTimeLineWidget::DragTo(const misc::Vector<int>& _pos) {
  const misc::Vector<float> p = ToParent(_pos);
  // The offset at the press plus how far the pointer has moved in the parent. A press at (100, 50)
  // with offset (10, 10), and the pointer now at (130, 40), give (40, 0).
  SetOffset(p.x - m_DragStart.x + m_DragOrigin.x, p.y - m_DragStart.y + m_DragOrigin.y);
}

bool CTimeLineWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                  bool _broadcast) {
  // Children take the press first. Only a press none of them handles drags the window, and only
  // when it is draggable and has a parent.
  if (CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast)) return true;
  if (!m_Draggable || !GetParentWidget()) return false;
  m_Dragging = true;
  m_DragStart = ToParent(_pos);
  m_DragOrigin = GetOffset();
  return true;
}

bool CTimeLineWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  // Plain moves are ignored. Broadcast moves reach the children and then the drag, so the drag
  // follows the mouse outside the window.
  if (!_broadcast) return false;
  CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
  if (m_Dragging) DragTo(_pos);
  return true;
}

bool CTimeLineWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                bool _broadcast) {
  // Children get every release; only the broadcast release ends the drag, at the release position.
  CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
  if (!_broadcast) return false;
  if (m_Dragging) {
    DragTo(_pos);
    m_Dragging = false;
  }
  return true;
}

}  // namespace vq::gui
