// The rows of the timeline: an animation bar holds key points sorted by frame and, between
// each two neighbours, an animation span. Key points and spans are buttons that stay pressed
// while selected; key points are dragged along the bar between their neighbours.
#pragma once
#include <list>
#include <map>

#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/TimeLineWidget.h"
#include "vq/misc/TrackedList.h"

namespace vq::graphics {
class CTexture;
}

namespace vq::gui {

// A button that is selected by a press and keeps its pressed look while selected.
class CTimeLineWidget::CSelectable : public CButtonWidget {
 public:
  // _image holds the four state pictures side by side.
  CSelectable(const graphics::CImage& _image, const IdT& _id);

  // Selected: the pressed picture, and with _fire OnSelected. Not selected: the normal one.
  void SetSelected(bool _selected, bool _fire);
  bool IsSelected() const { return m_Selected; }
  // The modifiers of the press that last selected it.
  u32 GetModifiers() const { return m_Modifiers; }
  // "selected" to the parent.
  virtual void OnSelected();

  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // A release neither clicks nor lets the press go: the element stays pressed.
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;

 private:
  bool m_Selected = false;
  u32 m_Modifiers = 0;
};

class CTimeLineWidget::CKeyPointWidget : public CSelectable {
 public:
  explicit CKeyPointWidget(const graphics::CImage& _image);

  // A locked key point keeps its frame. With _fire "value_changed" goes to the bar, also
  // when the frame is the same.
  void SetFrame(int _frame, bool _fire);
  int GetFrame() const { return m_Frame; }
  // Whether the span that starts here is assigned.
  void SetInterpolate(bool _interpolate) { m_Interpolate = _interpolate; }
  bool IsInterpolate() const { return m_Interpolate; }
  void SetLock(bool _lock) { m_Lock = _lock; }
  bool IsLock() const { return m_Lock; }
  // The state picture drawn over the key point; -1 (or a state without picture) draws none.
  void SetState(int _state) { m_State = _state; }
  int GetState() const { return m_State; }
  // Nothing for a texture id that names no texture.
  void AddStateImage(int _state, const char* _textureId);
  void ClearStates() { m_StateTextures.clear(); }
  void SetUserValue(int _value) { m_UserValue = _value; }
  int GetUserValue() const { return m_UserValue; }

  // Centred on x, at the top of the bar.
  void SetOffset(float _x, float _y) override;
  void DoDraw(graphics::CRenderer* _renderer) const override;

 private:
  int m_UserValue = 0;
  bool m_Interpolate = false;
  int m_Frame = 0;
  bool m_Lock = false;
  int m_State = -1;
  // The textures belong to the texture manager.
  std::map<int, graphics::CTexture*> m_StateTextures;
};

class CTimeLineWidget::CAnimationWidget : public CSelectable {
 public:
  using KeyPointPtrT = boost::intrusive_ptr<CKeyPointWidget>;

  CAnimationWidget(const KeyPointPtrT& _left, const KeyPointPtrT& _right, const graphics::CImage& _normalImage,
                   const graphics::CImage& _assignedImage);

  const KeyPointPtrT& GetLeft() const { return m_Left; }
  const KeyPointPtrT& GetRight() const { return m_Right; }
  void SetLeft(const KeyPointPtrT& _keyPoint) { m_Left = _keyPoint; }
  void SetRight(const KeyPointPtrT& _keyPoint) { m_Right = _keyPoint; }
  // Also the left key point's interpolate flag; the picture follows.
  void SetAssigned(bool _assigned);
  bool IsAssigned() const { return m_Assigned; }
  // From the centre of the left key point to the centre of the right one, as tall as the
  // picture; nothing without both key points and both pictures.
  void UpdatePlacement();
  // The assigned or the normal picture, in the state the selection shows.
  void UpdateImage();

  // Follows the key points, and the left one's interpolate flag.
  void DoUpdate() override;

 private:
  const graphics::CImage& CurrentImage() const { return m_Assigned ? m_AssignedImage : m_NormalImage; }
  bool HasBothEnds() const;

  KeyPointPtrT m_Left;
  KeyPointPtrT m_Right;
  bool m_Assigned = false;
  graphics::CImage m_NormalImage;
  graphics::CImage m_AssignedImage;
};

class CTimeLineWidget::CAnimationBarWidget : public CImageWidget {
 public:
  using KeyPointPtrT = boost::intrusive_ptr<CKeyPointWidget>;
  using AnimationPtrT = boost::intrusive_ptr<CAnimationWidget>;
  using KeyPointsT = misc::CTrackedList<KeyPointPtrT>;
  using AnimationsT = misc::CTrackedList<AnimationPtrT>;

  // A key point dragged by the bar hears every move and the release.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;
  // Spans lie over the bar, key points over the spans, later ones over earlier ones.
  static constexpr u32 FirstSpanLayer = 100;
  static constexpr u32 FirstKeyPointLayer = 200;

  CAnimationBarWidget(CTimeLineWidget* _timeLine, const IdT& _imageId, int _userData);

  u32 EnumKeyPoints() const { return static_cast<u32>(m_KeyPoints.size()); }
  // The key point of that frame: the one already there, or a new one joined to its
  // neighbours by spans.
  CKeyPointWidget* InsertKeyPoint(int _frame, bool _interpolate, int _userValue);
  // The spans around it merge into one; false when it is not a key point of this bar.
  bool RemoveKeyPoint(CKeyPointWidget* _keyPoint);
  const KeyPointsT& GetKeyPoints() const { return m_KeyPoints; }
  const AnimationsT& GetAnimations() const { return m_Animations; }
  // What the scripts' writable iterators walk; their entries stay read-only all the same, since
  // no operation here puts another key point or span in one's place.
  KeyPointsT& GetKeyPoints() { return m_KeyPoints; }
  AnimationsT& GetAnimations() { return m_Animations; }
  CKeyPointWidget* GetKeyPointByFrame(int _frame) const;
  // The key point at or before the frame; null when the first one lies after it.
  CKeyPointWidget* GetNearestKeyPointByFrame(int _frame) const;
  bool IsKeyPointSelected() const { return m_SelectedKeyPoint != nullptr; }
  CKeyPointWidget* GetSelectedKeyPoint() const { return m_SelectedKeyPoint.get(); }
  CAnimationWidget* GetSelectedAnimation() const;
  void Clear();
  int GetUserData() const { return m_UserData; }
  void SetUserData(int _userData) { m_UserData = _userData; }
  void ClearSelection();
  // Selects the key point; with _computeBounds it may be dragged above _lowFrame (-1: the
  // frame of the key point before it) and below _next (null: the key point after it).
  void SelectKeyPoint(CKeyPointWidget* _keyPoint, bool _computeBounds, int _lowFrame, CKeyPointWidget* _next);
  void UpdateLayers();
  // The timeline lets its bars go before it dies, and when it removes them.
  void DetachTimeLine() { m_TimeLine = nullptr; }
  CTimeLineWidget* GetTimeLine() const { return m_TimeLine; }

  void OnChildAction(const char* _event, CWidget* _child) override;
  // Drags the selected key point (broadcast moves only).
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Key points move to their frames' places.
  void DoUpdate() override;

 private:
  void RemoveSpan(AnimationsT::iterator _span);
  void TellTimeLine(const char* _event, CWidget* _child);

  CTimeLineWidget* m_TimeLine;
  KeyPointsT m_KeyPoints;
  AnimationsT m_Animations;
  // Held: SelectKeyPoint takes any key point, also one this bar does not list.
  KeyPointPtrT m_SelectedKeyPoint;
  int m_LowFrame = -1;
  KeyPointPtrT m_NextKeyPoint;
  bool m_DraggingKeyPoint = false;
  int m_UserData;
};

}  // namespace vq::gui
