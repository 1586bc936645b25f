// The timeline with its bars, animations and key points, and the transformation widget, for
// scripts. Scripts walk the engine's lists through the generic iterators made here. The const
// twins of the searches give read-only objects, an animation's ends are read-only key points,
// and the scroll values of a timeline without its bars read 0 and are ignored when set.
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineWidget.h"
#include "vq/gui/TransformationWidget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/GuiLuaBindWrappers.h"
#include "vq/misc/GenericIterator.h"

namespace vq::lua::gui_bind {

namespace {

using gui::CTimeLineWidget;
using gui::CTransformationWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using Animation = CTimeLineWidget::CAnimationWidget;
using Bars = CTimeLineWidget::AnimationBarsT;
using KeyPoints = Bar::KeyPointsT;
using Animations = Bar::AnimationsT;
using vexbind::Overload;

// A walk over a writable timeline or bar hands out the list's own entries in place, writable
// (views that read as gone once they left the list): the bars' pairs, the key points' and the
// spans' holders; over a read-only one they are read-only.
template <class List>
misc::CGenericIterator<List> Walk(List& _list) {
  // The iterator keeps the list's address, not a copy, which is why a walk hands out the
  // timeline's own entries in place.
  return misc::CGenericIterator<List>(&_list);
}
// The const twin: a const list selects this template over the one above, which gives a
// CConstGenericIterator.
template <class List>
misc::CConstGenericIterator<List> Walk(const List& _list) {
  return misc::CConstGenericIterator<List>(&_list);
}

// The writable getter and its const twin are registered under the same script name, so a writable
// timeline gets writable pair entries and a read-only one gets read-only pairs.
misc::CGenericIterator<Bars> GetAnimationBars(CTimeLineWidget& _timeLine) { return Walk(_timeLine.GetAnimationBars()); }
misc::CConstGenericIterator<Bars> GetAnimationBarsConst(const CTimeLineWidget& _timeLine) {
  return Walk(_timeLine.GetAnimationBars());
}
// A bar's key points and its spans are paired the same way: each script name is bound to both
// twins below it.
misc::CGenericIterator<KeyPoints> GetKeyPoints(Bar& _bar) { return Walk(_bar.GetKeyPoints()); }
misc::CConstGenericIterator<KeyPoints> GetKeyPointsConst(const Bar& _bar) { return Walk(_bar.GetKeyPoints()); }
misc::CGenericIterator<Animations> GetAnimations(Bar& _bar) { return Walk(_bar.GetAnimations()); }
misc::CConstGenericIterator<Animations> GetAnimationsConst(const Bar& _bar) { return Walk(_bar.GetAnimations()); }

// The engine's const and non-const searches share one name, so each gets its own wrapper to have a
// distinct function to register. The const twin returns a const key point, which is read-only for
// scripts.
KeyPoint* GetKeyPointByFrame(Bar& _bar, int _frame) { return _bar.GetKeyPointByFrame(_frame); }
const KeyPoint* GetKeyPointByFrameConst(const Bar& _bar, int _frame) { return _bar.GetKeyPointByFrame(_frame); }
// The nearest-frame search is split the same way.
KeyPoint* GetNearestKeyPointByFrame(Bar& _bar, int _frame) { return _bar.GetNearestKeyPointByFrame(_frame); }
const KeyPoint* GetNearestKeyPointByFrameConst(const Bar& _bar, int _frame) {
  return _bar.GetNearestKeyPointByFrame(_frame);
}
// These three are bound only in their writable form, so a read-only bar refuses them.
KeyPoint* GetBarSelectedKeyPoint(Bar& _bar) { return _bar.GetSelectedKeyPoint(); }
Animation* GetBarSelectedAnimation(Bar& _bar) { return _bar.GetSelectedAnimation(); }
u32 EnumKeyPoints(Bar& _bar) { return _bar.EnumKeyPoints(); }

// These are also writable-only. They reach the timeline's own selection and the conversions
// between an x position and a frame.
KeyPoint* GetTimeLineSelectedKeyPoint(CTimeLineWidget& _timeLine) { return _timeLine.GetSelectedKeyPoint(); }
Animation* GetTimeLineSelectedAnimation(CTimeLineWidget& _timeLine) { return _timeLine.GetSelectedAnimation(); }
int GetFrameByPos(CTimeLineWidget& _timeLine, float _x) { return _timeLine.GetFrameByPos(_x); }
float GetPosByFrame(CTimeLineWidget& _timeLine, int _frame) { return _timeLine.GetPosByFrame(_frame); }
// The value is set only when the timeline has a scroll bar for that axis. For example, on a
// timeline without a vertical one, SetScrollValue(true, 5) changes nothing.
void SetTimeLineScrollValue(CTimeLineWidget& _timeLine, bool _vertical, float _value) {
  if (_timeLine.GetScroll(_vertical)) _timeLine.SetScrollValue(_vertical, _value);
}
// Mirrors the setter: with no scroll bar for the axis, GetScrollValue(true) reads 0.0 and never
// reaches the engine's getter.
float GetTimeLineScrollValue(CTimeLineWidget& _timeLine, bool _vertical) {
  return _timeLine.GetScroll(_vertical) ? _timeLine.GetScrollValue(_vertical) : 0.0f;
}

// The ends are stored as holders. get() hands on the raw pointer without taking a count, and const
// makes the key point read-only for scripts.
const KeyPoint* GetLeft(const Animation& _animation) { return _animation.GetLeft().get(); }
const KeyPoint* GetRight(const Animation& _animation) { return _animation.GetRight().get(); }

// The engine takes a C string, so the script's string is passed through c_str(), which stays valid
// for the length of the call.
void AddStateImage(KeyPoint& _keyPoint, int _state, const std::string& _textureId) {
  _keyPoint.AddStateImage(_state, _textureId.c_str());
}

// Builds the widget with a default-constructed id, giving scripts a constructor with no arguments
// beside the one that takes an id.
CTransformationWidget MakeTransformation() { return CTransformationWidget(CTransformationWidget::IdT()); }

}  // namespace

// No constructor is registered, so scripts work only on timelines they did not construct. Each
// read that has a const twin is registered twice under one name and chosen by the timeline's
// constness.
ClassRecord DeclareTimeLineWidget() {
  return vexbind::Class<CTimeLineWidget>("CTimeLineWidget")
      .Base<gui::CWidget>()
      .Method("GetCurrentFrame", &CTimeLineWidget::GetCurrentFrame)
      .Method("SetCurrentFrame", &CTimeLineWidget::SetCurrentFrame)
      .Method("GetFramesPerSecond", &CTimeLineWidget::GetFramesPerSecond)
      .Method("GetTotalFrames", &CTimeLineWidget::GetTotalFrames)
      .Method("IsDraggable", &CTimeLineWidget::IsDraggable)
      .Method("SetDraggable", &CTimeLineWidget::SetDraggable)
      .Method("FrameToTime", &CTimeLineWidget::FrameToTime)
      .Method("TimeToFrame", &CTimeLineWidget::TimeToFrame)
      .Method("GetFrameByPos", &GetFrameByPos)
      .Method("GetPosByFrame", &GetPosByFrame)
      .Method("EnumAnimationBars", &CTimeLineWidget::EnumAnimationBars)
      .Method("AddAnimationBar", &AddAnimationBar)
      .Method("GetAnimationBarByUserData", &GetAnimationBarByUserData)
      .Method("GetAnimationBarByUserData", &GetAnimationBarByUserDataConst)
      .Method("GetSelectedKeyPoint", &GetTimeLineSelectedKeyPoint)
      .Method("GetSelectedAnimation", &GetTimeLineSelectedAnimation)
      .Method("RemoveAnimationBar", &CTimeLineWidget::RemoveAnimationBar)
      .Method("Clear", &CTimeLineWidget::Clear)
      .Method("GetAnimationBars", &GetAnimationBars)
      .Method("GetAnimationBars", &GetAnimationBarsConst)
      .Method("SetScrollValue", &SetTimeLineScrollValue)
      .Method("GetScrollValue", &GetTimeLineScrollValue);
}

// Declared with no base and no constructor, so bars reach scripts only from the timeline's list
// and searches.
ClassRecord DeclareAnimationBar() {
  return vexbind::Class<Bar>("CAnimationBarWidget")
      .Method("EnumKeyPoints", &EnumKeyPoints)
      .Method("InsertKeyPoint", &InsertKeyPoint)
      .Method("RemoveKeyPoint", &Bar::RemoveKeyPoint)
      .Method("GetKeyPoints", &GetKeyPoints)
      .Method("GetKeyPoints", &GetKeyPointsConst)
      .Method("GetKeyPointByFrame", &GetKeyPointByFrame)
      .Method("GetKeyPointByFrame", &GetKeyPointByFrameConst)
      .Method("GetNearestKeyPointByFrame", &GetNearestKeyPointByFrame)
      .Method("GetNearestKeyPointByFrame", &GetNearestKeyPointByFrameConst)
      .Method("IsKeyPointSelected", &Bar::IsKeyPointSelected)
      .Method("GetAnimations", &GetAnimations)
      .Method("GetAnimations", &GetAnimationsConst)
      .Method("Clear", &Bar::Clear)
      .Method("GetSelectedKeyPoint", &GetBarSelectedKeyPoint)
      .Method("GetSelectedAnimation", &GetBarSelectedAnimation)
      .Method("GetUserData", &GetAnimationBarUserData);
}

// Only three members are bound: SetAssigned and the two read-only ends.
ClassRecord DeclareAnimation() {
  return vexbind::Class<Animation>("CAnimationWidget")
      .Method("SetAssigned", &Animation::SetAssigned)
      .Method("GetLeft", &GetLeft)
      .Method("GetRight", &GetRight);
}

// Overload picks IsSelected as the const member taking no arguments, out of the engine's overloads
// of that name.
ClassRecord DeclareKeyPoint() {
  return vexbind::Class<KeyPoint>("CKeyPointWidget")
      .Method("SetInterpolate", &KeyPoint::SetInterpolate)
      .Method("IsInterpolate", &KeyPoint::IsInterpolate)
      .Method("SetFrame", &KeyPoint::SetFrame)
      .Method("GetFrame", &KeyPoint::GetFrame)
      .Method("SetLock", &KeyPoint::SetLock)
      .Method("IsLock", &KeyPoint::IsLock)
      .Method("IsSelected", Overload<bool(KeyPoint::*)() const>(&KeyPoint::IsSelected))
      .Method("SetState", &KeyPoint::SetState)
      .Method("AddStateImage", &AddStateImage)
      .Method("ClearStates", &KeyPoint::ClearStates);
}

// The constants carry the Flag and Drag enumerators as the engine's own values, not cast to int as
// the list's colour roles are.
ClassRecord DeclareTransformationWidget() {
  using T = CTransformationWidget;
  // Both constructors are registered: a call with no arguments goes to MakeTransformation and its
  // default id, and a call with one argument goes to the id constructor.
  return vexbind::Class<T>("CTransformationWidget")
      .Base<gui::CWidget>()
      .Constant("FlagCanResize", T::FlagCanResize)
      .Constant("FlagCanRotate", T::FlagCanRotate)
      .Constant("FlagCanDistort", T::FlagCanDistort)
      .Constant("FlagMaintainRatio", T::FlagMaintainRatio)
      .Constant("NoDrag", T::NoDrag)
      .Constant("DragResizePoint", T::DragResizePoint)
      .Constant("DragRotatePoint", T::DragRotatePoint)
      .Constant("DragPivotPoint", T::DragPivotPoint)
      .Constant("DragAll", T::DragAll)
      .FactoryConstructor(&MakeTransformation)
      .Constructor<const T::IdT&>()
      .Method("SetLocation", &T::SetLocation)
      .Method("GetLocation", &T::GetLocation)
      .Method("AdaptTransformingLocations", &T::AdaptTransformingLocations)
      .Method("FitLocation", &T::FitLocation)
      .Method("SetPivot", &T::SetPivot)
      .Method("GetPivot", &T::GetPivot)
      .Method("PivotToCenter", &T::PivotToCenter)
      .Method("SetTransformFlags", &T::SetTransformFlags)
      .Method("GetTransformFlags", &T::GetTransformFlags)
      .Method("BeginMoving", &T::BeginMoving)
      .Method("EndMoving", &T::EndMoving)
      .Method("Move", &T::Move)
      .Method("ResetTransformingLocations", &T::ResetTransformingLocations)
      .Method("AddTransformingLocation", &T::AddTransformingLocation)
      .Method("GetFirstTransformingLocation", &T::GetFirstTransformingLocation)
      .Method("GetNextTransformingLocation", &T::GetNextTransformingLocation)
      .Method("GetDragType", &T::GetDragType);
}

}  // namespace vq::lua::gui_bind
