// Iterators over the GUI's lists for scripts: a widget's children, and a timeline's bars with
// their labels, a bar's key points and its animations. Get hands out the list's own entry (a
// holder or a pair) in place; Get and Next at the end are script errors.
#include <stdexcept>

#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineWidget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/vexbind/IteratorAdapters.h"

namespace vq::lua::gui_bind {

using gui::CTimeLineWidget;
using vexbind::i::DeclareConstGenericIterator;
using vexbind::i::DeclareGenericIterator;

namespace {

using Children = gui::CBaseWidget::WidgetsT;

// The widget whose children _list is, found through the links of its children back up (a
// child taken by another widget later links there instead). Null when no child links here.
gui::CBaseWidget* OwnerOf(const Children& _list, gui::CWidget* _first) {
  auto linkedHere = [&_list](gui::CWidget* _child) -> gui::CBaseWidget* {
    gui::CBaseWidget* parent = _child ? _child->GetParentWidget() : nullptr;
    return parent && &parent->GetChildWidgets() == &_list ? parent : nullptr;
  };
  if (gui::CBaseWidget* owner = linkedHere(_first)) return owner;
  for (const gui::WidgetPtrT& child : _list) {
    if (gui::CBaseWidget* owner = linkedHere(child.get())) return owner;
  }
  return nullptr;
}

bool HoldsList(const gui::CBaseWidget& _widget, const Children& _list) {
  if (&_widget.GetChildWidgets() == &_list) return true;
  for (const gui::WidgetPtrT& child : _widget.GetChildWidgets()) {
    if (HoldsList(*child, _list)) return true;
  }
  return false;
}

// A widget that the list's owner lies within would become its own ancestor: every walk down
// the tree would never end. Gives the owner, found while the links are as they were.
void* CheckChild(const Children& _list, Children::const_iterator _at, gui::CWidget* _incoming) {
  gui::CBaseWidget* owner = OwnerOf(_list, _at->get());
  if (owner ? owner->LiesWithin(*_incoming) : HoldsList(*_incoming, _list))
    throw std::invalid_argument("the widget cannot become a child of itself or of a widget within it");
  return owner;
}

// As AddWidget and the removal of a child link them: the new child up to the owner, and the
// child that left, unless it is still a child, no longer (its link would outlive the owner).
void SettleChild(const Children& _list, Children::const_iterator _at, gui::CWidget* _old, void* _owner) {
  auto* owner = static_cast<gui::CBaseWidget*>(_owner);
  if (!owner) return;
  gui::CWidget& child = **_at;
  if (child.GetParentWidget() != owner) child.SetParentWidget(owner);
  if (_old && _old->GetParentWidget() == owner && !owner->IsChild(*_old)) {
    _old->ResetParentWidget();
    owner->OnChildDead(_old);
  }
}

}  // namespace

void DeclareWidgetIterators(vexbind::Namespace& _baseWidget) {
  vexbind::i::EntryRules<Children>::Check = &CheckChild;
  vexbind::i::EntryRules<Children>::Settle = &SettleChild;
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
