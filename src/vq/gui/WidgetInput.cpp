// The base routing of keyboard and mouse events to a widget's children. Keys go to every
// child that asked for them; a mouse event goes either to the top-most child under the
// position that takes it (hit testing) or, as a broadcast, to every widget whose mask asks for
// that event wherever the position is.
#include "vq/gui/BaseWidget.h"
#include "vq/gui/ChildWalk.h"
#include "vq/gui/Widget.h"

namespace vq::gui {

// Filters on the subtree mask, not the child's own. A container that wants no keys itself is
// therefore still called and passes them on to descendants that do. The call always passes true as
// the broadcast flag.
template <class Call>
void CBaseWidget::RouteKeyEvent(u32 _mask, const Call& _call) {
  // A child that refuses input is skipped, and none of its descendants are reached through it.
  for (CWidget* child : CChildWalk(m_Children))
    if (!child->IsRefusingInput() && (child->GetChildrenBroadcastMask() & _mask)) _call(*child);
}

// Has two modes. Hit testing stops at the first child that contains the point and handles the
// event. Broadcast visits every child whose subtree wants the event and ORs their results.
template <class Handler, class Dispatcher>
bool CBaseWidget::RouteMouseEvent(const misc::Vector<int>& _pos, u32 _mask, bool _broadcast, const Handler& _handler,
                                  const Dispatcher& _dispatcher) {
  // The walk is built once and used by whichever loop runs.
  const CChildWalk children(m_Children);
  if (!_broadcast) {
    const float x = static_cast<float>(_pos.x);
    const float y = static_cast<float>(_pos.y);
    for (CWidget* child : children) {
      // The polygon test uses the position as given, in this widget's coordinates. The handler
      // receives it converted by the child's AdaptPos.
      if (child->IsRefusingInput() || !child->GetPoly().IsContains(x, y)) continue;
      // A child that returns false lets the search go on to the next child under the point, so
      // overlapping children each get a chance in walk order.
      if (_handler(*child, child->AdaptPos(_pos))) return true;
    }
    // Returns false when no child under the point handled the event, including when there are no
    // children.
    return false;
  }
  // Every matching child is visited even after one has handled the event; the result is true if
  // any did.
  bool handled = false;
  for (CWidget* child : children) {
    if (child->IsRefusingInput() || !(child->GetChildrenBroadcastMask() & _mask)) continue;
    const misc::Vector<int> local = child->AdaptPos(_pos);
    // A child that only passes the event on to its own children is not bothered with it.
    if (child->GetBroadcastMask() & _mask)
      handled |= _handler(*child, local);
    else
      handled |= _dispatcher(*child, local);
  }
  return handled;
}

// The base key handlers never consume a key. They forward it to the children and return false
// whatever the children return.
bool CBaseWidget::OnChar(char16_t _char, int _modifiers, int _keyData, bool) {
  RouteKeyEvent(CWidget::BroadcastOnChar, [&](CWidget& _child) { _child.OnChar(_char, _modifiers, _keyData, true); });
  return false;
}

bool CBaseWidget::OnKeyDown(int _key, int _modifiers, int _keyData, bool) {
  RouteKeyEvent(CWidget::BroadcastOnKeyDown,
                [&](CWidget& _child) { _child.OnKeyDown(_key, _modifiers, _keyData, true); });
  return false;
}

bool CBaseWidget::OnKeyUp(int _key, int _modifiers, int _keyData, bool) {
  RouteKeyEvent(CWidget::BroadcastOnKeyUp, [&](CWidget& _child) { _child.OnKeyUp(_key, _modifiers, _keyData, true); });
  return false;
}

// The base mouse handlers only dispatch to children. A widget that overrides one can still reach
// its children through the matching Dispatch method.
bool CBaseWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return DispatchMouseMove(_pos, _modifiers, _broadcast);
}

bool CBaseWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  return DispatchMouseDown(_pos, _button, _modifiers, _broadcast);
}

bool CBaseWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  return DispatchMouseUp(_pos, _button, _modifiers, _broadcast);
}

bool CBaseWidget::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return DispatchDoubleClick(_pos, _modifiers, _broadcast);
}

bool CBaseWidget::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  return DispatchMouseWheel(_pos, _delta, _modifiers, _broadcast);
}

// The handler calls the child's OnMouseMove. The dispatcher skips that call and recurses straight
// into the child's own children. Both carry the broadcast flag down unchanged.
bool CBaseWidget::DispatchMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return RouteMouseEvent(
      _pos, CWidget::BroadcastOnMouseMove, _broadcast,
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.OnMouseMove(_local, _modifiers, _broadcast);
      },
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.DispatchMouseMove(_local, _modifiers, _broadcast);
      });
}

// Follows the same pattern as the move, plus the button; the Dispatch methods differ only in the
// mask bit and the arguments they forward.
bool CBaseWidget::DispatchMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                    bool _broadcast) {
  return RouteMouseEvent(
      _pos, CWidget::BroadcastOnMouseDown, _broadcast,
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.OnMouseDown(_local, _button, _modifiers, _broadcast);
      },
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.DispatchMouseDown(_local, _button, _modifiers, _broadcast);
      });
}

bool CBaseWidget::DispatchMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                  bool _broadcast) {
  return RouteMouseEvent(
      _pos, CWidget::BroadcastOnMouseUp, _broadcast,
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.OnMouseUp(_local, _button, _modifiers, _broadcast);
      },
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.DispatchMouseUp(_local, _button, _modifiers, _broadcast);
      });
}

bool CBaseWidget::DispatchDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return RouteMouseEvent(
      _pos, CWidget::BroadcastOnDoubleClick, _broadcast,
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.OnDoubleClick(_local, _modifiers, _broadcast);
      },
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.DispatchDoubleClick(_local, _modifiers, _broadcast);
      });
}

// The wheel's step count is passed through unchanged at every level.
bool CBaseWidget::DispatchMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  return RouteMouseEvent(
      _pos, CWidget::BroadcastOnMouseWheel, _broadcast,
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.OnMouseWheel(_local, _delta, _modifiers, _broadcast);
      },
      [&](CWidget& _child, const misc::Vector<int>& _local) {
        return _child.DispatchMouseWheel(_local, _delta, _modifiers, _broadcast);
      });
}

}  // namespace vq::gui
