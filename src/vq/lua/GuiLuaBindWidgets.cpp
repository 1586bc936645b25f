// The two root classes of the widget tree for scripts: vq.gui.CBaseWidget (every widget and
// window) and vq.gui.CWidget (every child widget, and plain widgets that scripts create).
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/Effect.h"
#include "vq/gui/Widget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/GuiLuaBindWrappers.h"

namespace vq::lua::gui_bind {

using gui::CBaseWidget;
using gui::CWidget;
using gui::WidgetPtrT;
using IdT = CBaseWidget::IdT;
using Children = CBaseWidget::WidgetsT;

// The misc binder publishes the counted base before this binder runs. On a host without it
// the base is left out: a base that is not bound could not be reached, and every walk through
// the widgets' bases would report it.
ClassRecord DeclareBaseWidget(const vexbind::CHost& _host) {
  using vexbind::Overload;
  // The class is held in a named local rather than built in one chain because its base depends on
  // the host. The chain resumes from this same object below, so any base recorded on it is part of
  // the returned record.
  vexbind::Class<CBaseWidget> baseWidget("CBaseWidget");
  // The result of Base is not kept, so the base must be recorded on baseWidget itself. The base is
  // looked up by its C++ type, not by its script name. The host is checked once, when this
  // declaration runs, not when a script calls.
  if (_host.FindGenericClass(typeid(misc::CRefCountedObj))) baseWidget.Base<misc::CRefCountedObj>();
  // Flags are cast to int so that scripts get plain numbers, while the button and modifier
  // constants are published as they are. Several script methods are routed through the wrappers'
  // checks: AddWidget, OnChildAction, Load and LayChildWidgetInFront. GetWidget has four entries:
  // the engine's pair takes an id and a search flag, and the wrapper pair takes only an id and
  // always asks for a direct child. Where Overload picks between const and non-const members, the
  // const one is chosen when the script's object is const.
  return baseWidget
      .Constant("FlagHidden", int(CBaseWidget::FlagHidden))
      .Constant("FlagDisabled", int(CBaseWidget::FlagDisabled))
      .Constant("FlagClipDraw", int(CBaseWidget::FlagClipDraw))
      .Constant("FlagDead", int(CBaseWidget::FlagDead))
      .Constant("FlagDrawFloatRect", int(CBaseWidget::FlagDrawFloatRect))
      .Constant("LeftButton", CBaseWidget::LeftButton)
      .Constant("RightButton", CBaseWidget::RightButton)
      .Constant("MiddleButton", CBaseWidget::MiddleButton)
      .Constant("ShiftPressed", CBaseWidget::ShiftPressed)
      .Constant("ControlPressed", CBaseWidget::ControlPressed)
      .Constant("AltPressed", CBaseWidget::AltPressed)
      .Method("UpdateLayout", &CBaseWidget::UpdateLayout)
      .Method("UpdateLayoutOffsets", &CBaseWidget::UpdateLayoutOffsets)
      .Method("Update", &CBaseWidget::Update)
      .Method("Draw", &CBaseWidget::Draw)
      .Method("SetOffset", &CBaseWidget::SetOffset)
      .Method("GetOffset", &CBaseWidget::GetOffset)
      .Method("SetSize", &CBaseWidget::SetSize)
      .Method("GetSize", &CBaseWidget::GetSize)
      .Method("GetPreferredSize", &CBaseWidget::GetPreferredSize)
      .Method("SetInsets", &CBaseWidget::SetInsets)
      .Method("GetInsets", &CBaseWidget::GetInsets)
      .Method("SetRotation", &CBaseWidget::SetRotation)
      .Method("GetRotation", &CBaseWidget::GetRotation)
      .Method("GetPoly", &CBaseWidget::GetPoly)
      .Method("SetColor", &CBaseWidget::SetColor)
      .Method("GetColor", &CBaseWidget::GetColor)
      .Method("SetChildFocused", &CBaseWidget::SetChildFocused)
      .Method("AddWidget", &AddChildWidget)
      .Method("RemoveWidget", Overload<bool(CWidget*)>(&CBaseWidget::RemoveWidget))
      .Method("RemoveWidget", Overload<bool(const WidgetPtrT&)>(&CBaseWidget::RemoveWidget))
      .Method("RemoveAllWidgets", &CBaseWidget::RemoveAllWidgets)
      .Method("GetWidget", Overload<WidgetPtrT(const IdT&, bool)>(&CBaseWidget::GetWidget))
      .Method("GetWidget", Overload<WidgetPtrT(const IdT&, bool) const>(&CBaseWidget::GetWidget))
      .Method("GetWidget", &GetChildWidget)
      .Method("GetWidget", &GetChildWidgetConst)
      .Method("GetWidgets", Overload<misc::CGenericIterator<Children>()>(&CBaseWidget::GetWidgets))
      .Method("GetWidgets", Overload<misc::CConstGenericIterator<Children>() const>(&CBaseWidget::GetWidgets))
      .Method("LayChildWidgetInFront", &LayChildInFront)
      .Method("AddEffect", &CBaseWidget::AddEffect)
      .Method("RemoveAllEffects", &CBaseWidget::RemoveAllEffects)
      .Method("GetId", &CBaseWidget::GetId)
      .Method("GetFlags", &CBaseWidget::GetFlags)
      .Method("AddFlags", &CBaseWidget::AddFlags)
      .Method("RemFlags", &CBaseWidget::RemFlags)
      .Method("SetFlags", &CBaseWidget::SetFlags)
      .Method("AdaptPos", &CBaseWidget::AdaptPos)
      .Method("OnChildAction", &RaiseChildAction)
      .Method("Load", &LoadWidget)
      .Method("OnMouseDown", &CBaseWidget::OnMouseDown)
      .Method("OnMouseUp", &CBaseWidget::OnMouseUp)
      .Method("AddToolTip", &CBaseWidget::AddToolTip);
}

// CWidget is declared with CBaseWidget as its base, so every member bound above also reaches plain
// widgets. Only the members that a child widget adds are listed here: anchors, broadcast masks,
// layers, focus and its parent.
ClassRecord DeclareWidget() {
  using vexbind::Overload;
  // The anchor and broadcast constants are int casts of the engine's values, so scripts can
  // combine them as numbers. LayInFront goes through the wrapper, which needs a parent, and
  // GetParentWidget returns the base class because a widget's parent may be a window.
  return vexbind::Class<CWidget>("CWidget")
      .Base<CBaseWidget>()
      .Constant("BroadcastOnChar", int(CWidget::BroadcastOnChar))
      .Constant("BroadcastOnKeyDown", int(CWidget::BroadcastOnKeyDown))
      .Constant("BroadcastOnKeyUp", int(CWidget::BroadcastOnKeyUp))
      .Constant("BroadcastOnMouseMove", int(CWidget::BroadcastOnMouseMove))
      .Constant("BroadcastOnMouseDrag", int(CWidget::BroadcastOnMouseDrag))
      .Constant("BroadcastOnMouseDown", int(CWidget::BroadcastOnMouseDown))
      .Constant("BroadcastOnMouseUp", int(CWidget::BroadcastOnMouseUp))
      .Constant("BroadcastOnDoubleClick", int(CWidget::BroadcastOnDoubleClick))
      .Constant("BroadcastOnMouseWheel", int(CWidget::BroadcastOnMouseWheel))
      .Constant("AnchorLeft", int(CWidget::AnchorLeft))
      .Constant("AnchorRight", int(CWidget::AnchorRight))
      .Constant("AnchorTop", int(CWidget::AnchorTop))
      .Constant("AnchorBottom", int(CWidget::AnchorBottom))
      .Constant("LayerTop", int(CWidget::LayerTop))
      // The layer that stays above all others reads back as the unsigned 4294967295.
      .Constant("LayerAlwaysOnTop", -1)
      .Constructor<const IdT&, u32, int>()
      .Method("SetAnchors", &CWidget::SetAnchors)
      .Method("GetAnchors", &CWidget::GetAnchors)
      .Method("GetBroadcastMask", &CWidget::GetBroadcastMask)
      .Method("GetChildrenBroadcastMask", &CWidget::GetChildrenBroadcastMask)
      .Method("GetLayer", &CWidget::GetLayer)
      .Method("IsFocused", &CWidget::IsFocused)
      .Method("LayInFront", &LayInFront)
      .Method("SetLayer", &CWidget::SetLayer)
      .Method("GetAbsPos", &CWidget::GetAbsPos)
      .Method("GetParentWidget", Overload<CBaseWidget*()>(&CWidget::GetParentWidget))
      .Method("GetParentWidget", Overload<const CBaseWidget*() const>(&CWidget::GetParentWidget));
}

}  // namespace vq::lua::gui_bind
