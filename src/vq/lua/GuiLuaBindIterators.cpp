// Iterators over the GUI's lists for scripts: a widget's children, and a timeline's bars with
// their labels, a bar's key points and its animations. Get hands out the list's own entry (a
// holder or a pair) in place; Get and Next at the end are script errors. A child entry is
// written the widget's way (CBaseWidget::ReplaceEntry); the timeline hands its lists out without
// an owner, so their entries are read-only: it has no replacement of a bar, key point or span
// that keeps its frames in order and its spans joined.
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineWidget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/vexbind/IteratorAdapters.h"

namespace vq::lua::gui_bind {

using gui::CTimeLineWidget;
using vexbind::i::DeclareConstGenericIterator;
using vexbind::i::DeclareGenericIterator;

void DeclareWidgetIterators(vexbind::Namespace& _baseWidget) {
  using Children = gui::CBaseWidget::WidgetsT;
  _baseWidget.AddClass(DeclareGenericIterator<Children>("WidgetIteratorT"))
      .AddClass(DeclareConstGenericIterator<Children>("ConstWidgetIteratorT"));
}

void DeclareTimeLineIterators(vexbind::Namespace& _timeLine) {
  using KeyPoints = CTimeLineWidget::CAnimationBarWidget::KeyPointsT;
  using Animations = CTimeLineWidget::CAnimationBarWidget::AnimationsT;
  using Bars = CTimeLineWidget::AnimationBarsT;
  _timeLine.AddClass(DeclareGenericIterator<KeyPoints>("KeyPointIteratorT"))
      .AddClass(DeclareConstGenericIterator<KeyPoints>("ConstKeyPointIteratorT"))
      .AddClass(DeclareGenericIterator<Animations>("AnimationIteratorT"))
      .AddClass(DeclareConstGenericIterator<Animations>("ConstAnimationIteratorT"))
      .AddClass(DeclareGenericIterator<Bars>("AnimationBarIteratorT"))
      .AddClass(DeclareConstGenericIterator<Bars>("ConstAnimationBarIteratorT"));
}

}  // namespace vq::lua::gui_bind
