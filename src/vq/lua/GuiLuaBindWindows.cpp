// Windows for scripts: vq.gui.CBaseWindow (child windows and modal runs) and vq.gui.CWindow
// (Lua handler tables and the Super methods that reach the engine's handling past them), and
// the small widgets that belong to windows: Lua-driven widgets, tool-tip helpers, tool bars.
#include <stdexcept>

#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/LuaWidget.h"
#include "vq/gui/ToolTipWidget.h"
#include "vq/gui/ToolbarWidget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/GuiLuaBindWrappers.h"

namespace vq::lua::gui_bind {

using gui::CBaseWindow;
using gui::CLuaWidget;
using gui::CWindow;
using IdT = gui::CBaseWidget::IdT;

namespace {

gui::CBaseWindowPtrT GetChildWindow(CBaseWindow& _window) { return _window.GetChildWindow(); }

const char* GetOverloadTable(const CLuaWidget& _widget) { return _widget.GetOverloadTable().c_str(); }

// The engine's drawing may draw outlines with the renderer: without one there is nothing to do.
void BaseDoDraw(const CLuaWidget& _widget, graphics::CRenderer* _renderer) {
  if (!_renderer) {
    VQ_LOG("lua", diag::LogWarning, "BaseDoDraw of '%s' without a renderer: nothing drawn", _widget.GetId().c_str());
    return;
  }
  _widget.BaseDoDraw(_renderer);
}

// A child window, modal or not, is a window: an empty holder is an error of the call, and so
// is a window whose chain of child windows or of parents holds the parent (either would run
// round for ever).
const gui::CBaseWindowPtrT& WindowToOpen(const CBaseWindow& _parent, const gui::CBaseWindowPtrT& _window) {
  if (!_window) throw std::invalid_argument("a window is needed, not an empty holder");
  if (!_parent.CanOpenAsChild(*_window)) {
    throw std::invalid_argument("'" + std::string(_parent.GetId().c_str()) + "' stands in the child windows of '" +
                                _window->GetId().c_str() + "'");
  }
  return _window;
}
int DoModal(CBaseWindow& _window, const gui::CBaseWindowPtrT& _child) {
  return _window.DoModal(WindowToOpen(_window, _child));
}
void AddChildWindow(CBaseWindow& _window, const gui::CBaseWindowPtrT& _child) {
  _window.AddChildWindow(WindowToOpen(_window, _child));
}

}  // namespace

ClassRecord DeclareBaseWindow() {
  return vexbind::Class<CBaseWindow>("CBaseWindow")
      .Base<gui::CBaseWidget>()
      .Constructor<const IdT&>()
      .Method("DoModal", &DoModal)
      .Method("EndModal", &CBaseWindow::EndModal)
      .Method("AddChildWindow", &AddChildWindow)
      .Method("RemoveChildWindow", &CBaseWindow::RemoveChildWindow)
      .Method("GetAbsPos", &CBaseWindow::GetAbsPos)
      .Method("GetParentWindow", &CBaseWindow::GetParentWindow)
      .Method("GetChildWindow", &CBaseWindow::GetChildWindow)
      .Method("GetChildWindow", &GetChildWindow)
      .Method("OnMouseMove", &CBaseWindow::OnMouseMove);
}

ClassRecord DeclareWindow() {
  return vexbind::Class<CWindow>("CWindow")
      .Base<CBaseWindow>()
      .Constructor<>()
      .Constructor<const graphics::CImage&, const IdT&>()
      .Method("SetCanDrag", &CWindow::SetCanDrag)
      .Method("IsCanDrag", &CWindow::IsCanDrag)
      .Method("HideToolTip", &CWindow::HideToolTip)
      .Method("SuperOnChar", &SuperOnChar)
      .Method("SuperOnKeyDown", &SuperOnKeyDown)
      .Method("SuperOnKeyUp", &SuperOnKeyUp)
      .Method("SuperOnMouseMove", &SuperOnMouseMove)
      .Method("SuperOnMouseUp", &SuperOnMouseUp)
      .Method("SuperOnMouseDown", &SuperOnMouseDown)
      .Method("SuperOnDoubleClick", &SuperOnDoubleClick)
      .Method("SuperOnMouseWheel", &SuperOnMouseWheel)
      .Method("SuperOnChildAction", &SuperOnChildAction);
}

ClassRecord DeclareLuaWidget() {
  return vexbind::Class<CLuaWidget>("CLuaWidget")
      .Base<gui::CWidget>()
      .Constructor<const IdT&, u32, int>()
      .Method("SetLua", &CLuaWidget::SetLua)
      .Method("SetOverloadTable", &CLuaWidget::SetOverloadTable)
      .Method("GetOverloadTable", &GetOverloadTable)
      .Method("BaseDoUpdate", &CLuaWidget::BaseDoUpdate)
      .Method("BaseDoDraw", &BaseDoDraw);
}

ClassRecord DeclareToolTipHelperWidget() {
  return vexbind::Class<gui::CToolTipHelperWidget>("CToolTipHelperWidget")
      .Base<gui::CWidget>()
      .Constructor<>()
      .Method("StopShowToolTip", &gui::CToolTipHelperWidget::StopShowToolTip);
}

ClassRecord DeclareToolbarWidget() {
  return vexbind::Class<gui::CToolbarWidget>("CToolbarWidget").Base<gui::CWidget>();
}

}  // namespace vq::lua::gui_bind
