// The timeline editor of the development tools: a column of bar labels, a frame scale with
// time labels and a thumb on the current frame, one animation bar per row (key points joined
// by spans) and two scroll bars, laid out from the panels its settings provide. It tells its
// parent of the user's edits, and drags key points in groups when Control is held.
#pragma once
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vq/gui/LabelWidget.h"
#include "vq/gui/ScrollWidget.h"
#include "vq/misc/TrackedList.h"

namespace vq::graphics {
class CFont;
}

namespace vq::gui {

class CTimeLineWidget : public CWidget {
 public:
  // Bars, key points and spans (TimeLineBar.h); the frame scale (TimeLineScale.h).
  class CSelectable;
  class CKeyPointWidget;
  class CAnimationWidget;
  class CAnimationBarWidget;
  class CScaleDrawerWidget;
  class CScaleBarWidget;
  using AnimationBarPtrT = boost::intrusive_ptr<CAnimationBarWidget>;
  using AnimationBarsT = misc::CTrackedList<std::pair<AnimationBarPtrT, CLabelWidgetPtrT>>;

  // The panel is dragged by its background, wherever the mouse goes.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;
  static constexpr float DefaultScaleOffset = 20.0f;
  // What a "frames_per_second" of 0 means; a count of frames per second or pixels per frame
  // that is not positive (a script may construct one) divides as this and as 1.
  static constexpr int DefaultFramesPerSecond = 20;
  static constexpr float DefaultStepDivisor = 1.0f;
  // The children the settings must provide.
  static const char* const RequiredChildren[6];

  CTimeLineWidget(const IdT& _id, int _totalFrames, int _framesPerSecond, float _stepLine);
  ~CTimeLineWidget() override;

  int GetCurrentFrame() const { return m_CurrentFrame; }
  // No range check; with _fire "value_changed" goes to the parent, also when unchanged.
  void SetCurrentFrame(int _frame, bool _fire);
  int GetFramesPerSecond() const { return m_FramesPerSecond; }
  int GetTotalFrames() const { return m_TotalFrames; }
  float GetStepLine() const { return m_StepLine; }
  float GetScaleOffset() const { return m_ScaleOffset; }
  bool IsDraggable() const { return m_Draggable; }
  void SetDraggable(bool _draggable) { m_Draggable = _draggable; }
  graphics::CFont* GetFont() const { return m_Font; }
  // The texture id of a role ("keypoint", "anim_normal", "anim_assigned", "anim_bar"); empty
  // when the settings gave none.
  IdT GetImageId(const char* _role) const;

  // Milliseconds in whole steps of one frame: at 30 frames a second frame 30 is 990 ms.
  int FrameToTime(int _frame) const;
  int TimeToFrame(int _ms) const;
  // Pixels of the scale and the bars, frame 0 lying the scale offset from their left edge.
  int GetFrameByPos(float _x) const;
  float GetPosByFrame(int _frame) const;
  // The full width of the frames in pixels, the scale offset included.
  float GetContentWidth() const;

  // A new bar below the others with its label; null before Load.
  CAnimationBarWidget* AddAnimationBar(const std::u16string& _text, int _userData);
  // False for a bar of another timeline.
  bool RemoveAnimationBar(CAnimationBarWidget& _bar);
  void Clear();
  u32 EnumAnimationBars() const { return static_cast<u32>(m_AnimationBars.size()); }
  const AnimationBarsT& GetAnimationBars() const { return m_AnimationBars; }
  // What the scripts' writable iterator walks; its entries stay read-only all the same, since
  // no operation here puts another bar in a row.
  AnimationBarsT& GetAnimationBars() { return m_AnimationBars; }
  CAnimationBarWidget* GetAnimationBarByUserData(int _userData) const;
  // The selection of the first bar that has one.
  CKeyPointWidget* GetSelectedKeyPoint() const;
  CAnimationWidget* GetSelectedAnimation() const;
  // The vertical bar scrolls pixels, the horizontal one frames; before Load nothing and 0.
  void SetScrollValue(bool _vertical, float _value);
  float GetScrollValue(bool _vertical) const;
  CScrollWidget* GetScroll(bool _vertical) const;
  CScaleBarWidget* GetScaleBar() const;

  void OnChildAction(const char* _event, CWidget* _child) override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Numbers, font and pictures from the attributes, the panels from the child widgets and
  // the scroll bars from the named groups "vertical_scroll" and "horizontal_scroll".
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  struct GroupFollower {
    CKeyPointWidget* KeyPoint;
    int Distance;  // frames after the dragged key point
  };
  // Per bar, in the order of the bars.
  using GroupFollowersT = std::vector<std::pair<CAnimationBarWidget*, std::vector<GroupFollower>>>;

  int FramesPerSecondDivisor() const;
  float StepLineDivisor() const;
  float GetBarsHeight() const;
  // Finds the required children and lays out the panels and scroll bars; false (logged)
  // when a child is missing.
  bool LayOutPanels(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates);
  CScrollWidgetPtrT LoadScroll(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates,
                               bool _vertical);
  void UpdateBarSizes();
  void UpdateVerticalScroll();
  void UpdateHorizontalScroll();
  void ApplyHorizontalScroll();
  void UpdateBarPositions();
  void OnBarSelection(const char* _event, CWidget& _child);
  // A Control press on a key point: which key points follow it, and how near it may come
  // to the key point before it.
  void PrepareGroupDrag(CAnimationBarWidget& _bar, CKeyPointWidget& _keyPoint);
  void MoveGroupFollowers();
  // Forgets the group drag: bars or key points it names may be going away.
  void ResetGroupDrag();
  // A position of this widget in its parent's coordinates.
  misc::Vector<float> ToParent(const misc::Vector<int>& _pos) const;
  void DragTo(const misc::Vector<int>& _pos);

  int m_TotalFrames;
  int m_FramesPerSecond;
  float m_StepLine;
  int m_CurrentFrame = 0;
  bool m_Draggable = true;
  graphics::CFont* m_Font = nullptr;
  WidgetPtrT m_ScalePanel;
  WidgetPtrT m_BarsContainer;
  WidgetPtrT m_LabelsContainer;
  boost::intrusive_ptr<CScaleBarWidget> m_ScaleBar;
  AnimationBarsT m_AnimationBars;
  CScrollWidgetPtrT m_HorizontalScroll;
  CScrollWidgetPtrT m_VerticalScroll;
  std::map<IdT, IdT> m_Images;
  bool m_Dragging = false;
  misc::Vector<float> m_DragStart;
  misc::Vector<float> m_DragOrigin;
  GroupFollowersT m_GroupFollowers;
  CAnimationBarWidget* m_GroupBar = nullptr;
  CKeyPointWidget* m_GroupKeyPoint = nullptr;
  float m_ScaleOffset = DefaultScaleOffset;
};

using CTimeLineWidgetPtrT = boost::intrusive_ptr<CTimeLineWidget>;

}  // namespace vq::gui
