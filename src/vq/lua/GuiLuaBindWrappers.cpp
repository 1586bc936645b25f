// The GUI bind file's own functions bound as methods, and the tree event handler.
#include "vq/lua/GuiLuaBindWrappers.h"

#include <stdexcept>

#include "vq/core/Settings.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Texture.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"

namespace vq::lua::gui_bind {

using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;
using CAnimationBarWidget = gui::CTimeLineWidget::CAnimationBarWidget;

// A null name becomes an empty string, since building a std::string from a null pointer is
// undefined. Only a weak reference to the state is stored.
LuaTreeEventHandler::LuaTreeEventHandler(CLua& _lua, const char* _function)
    : m_Function(_function ? _function : ""), m_Lua(&_lua) {}

// The node always exists, but the other node may be nil when an event has none. Both are passed as
// pointers, so Lua receives the same bound objects.
bool LuaTreeEventHandler::operator()(CTreeWidget& _tree, CTreeWidget::Events _event, CNode& _node, CNode* _other) {
  // The state is fetched once, so the call below runs on the same state that was just tested.
  CLua* lua = m_Lua.Get();
  if (!lua) return false;
  return vexbind::CallLuaFunction<bool>(*lua, m_Function, &_tree, _event, &_node, _other);
}

// The widget is returned as a holder by value. A script gets nil when no direct child has that id.
gui::WidgetPtrT GetChildWidget(gui::CBaseWidget& _widget, const gui::CBaseWidget::IdT& _id) {
  return _widget.GetWidget(_id, false);
}
gui::WidgetPtrT GetChildWidgetConst(const gui::CBaseWidget& _widget, const gui::CBaseWidget::IdT& _id) {
  return _widget.GetWidget(_id, false);
}

// A null child skips the test and goes to the engine as it is. For example, adding a window's own
// parent to that window makes LiesWithin true and throws, rather than creating a loop.
void AddChildWidget(gui::CBaseWidget& _widget, const gui::WidgetPtrT& _child) {
  if (_child && _widget.LiesWithin(*_child)) {
    throw std::invalid_argument("'" + std::string(_widget.GetId().c_str()) + "' lies within '" +
                                _child->GetId().c_str() + "': it cannot be its child");
  }
  _widget.AddWidget(_child);
}

void RaiseChildAction(gui::CBaseWidget& _widget, const char* _event, gui::CWidget* _child) {
  if (!_event) throw std::invalid_argument("an event name is needed, not nil");
  _widget.OnChildAction(_event, _child);
}

void LayChildInFront(gui::CBaseWidget& _parent, gui::CWidget& _child, const gui::CWidget& _inFrontOf) {
  // Both widgets are tested before any reordering, so a failed call leaves the sibling order
  // unchanged.
  if (!_parent.IsChild(_child) || !_parent.IsChild(_inFrontOf)) {
    throw std::invalid_argument("both widgets must be children of '" + std::string(_parent.GetId().c_str()) + "'");
  }
  _parent.LayChildWidgetInFront(_child, _inFrontOf);
}

void LayInFront(gui::CWidget& _widget, const gui::CWidget& _inFrontOf) {
  // A top-level widget has no parent and throws here. Otherwise the two widgets must share that
  // parent, which LayChildInFront checks.
  gui::CBaseWidget* parent = _widget.GetParentWidget();
  if (!parent) throw std::invalid_argument("'" + std::string(_widget.GetId().c_str()) + "' has no parent");
  LayChildInFront(*parent, _widget, _inFrontOf);
}

void LoadWidget(gui::CBaseWidget& _widget, const core::CSettingsGroup& _settings,
                const core::CSettingsGroup& _templates) {
  // The test uses the object's real class, so a tree loaded through any bound class is checked.
  if (dynamic_cast<CTreeWidget*>(&_widget)) {
    const core::CSettingsGroup& tmpl = gui::FindWidgetTemplate(_settings, _templates, "tree_template");
    if (!core::CFontManager::Instance()->GetItem(tmpl.GetValue("font").c_str())) {
      throw std::invalid_argument("the tree's template names no font");
    }
    const graphics::CTexture* check = core::CTextureManager::Instance()->GetItem(tmpl.GetValue("check_texture").c_str());
    // The texture must have exactly two frames; a texture with one or three frames throws. Every
    // test runs before Load, so a refused call leaves the widget unloaded.
    if (!check || check->EnumFrames() != 2) {
      throw std::invalid_argument("the tree's template names no check texture of two frames");
    }
  }
  _widget.Load(_settings, _templates);
}

void SetCursorType(gui::CCursor& _cursor, int _type) {
  // The valid range is 0 up to CursorTypes minus one. A type equal to CursorTypes, or any negative
  // number, throws before the cursor changes.
  if (_type < 0 || _type >= gui::CCursor::CursorTypes) {
    throw std::invalid_argument("cursor type " + std::to_string(_type) + " is not one of 0 to " +
                                std::to_string(gui::CCursor::CursorTypes - 1));
  }
  _cursor.SetCursor(_type);
}
int GetCursorType(gui::CCursor& _cursor) { return _cursor.GetCursor(); }

int GetButtonStateInt(gui::CButtonWidget& _button) { return _button.GetButtonStateInt(); }

// Scripts pick between the two AddNode bindings by argument count: six arguments with the tree
// include a parent, five do not. AddTreeRootNode passes a null parent.
CNode* AddTreeNode(CTreeWidget& _tree, const graphics::CImage& _icon, const std::u16string& _text, CNode* _parent,
                   int _userType, int _userData) {
  return _tree.AddNode(_icon, _text, _parent, _userType, _userData);
}
CNode* AddTreeRootNode(CTreeWidget& _tree, const graphics::CImage& _icon, const std::u16string& _text, int _userType,
                       int _userData) {
  return _tree.AddNode(_icon, _text, nullptr, _userType, _userData);
}
CNode* FindTreeNodeByUserData(CTreeWidget& _tree, int _userData) { return _tree.FindNodeByUserData(_userData); }

void SetTreeEventHandler(CTreeWidget& _tree, CLua& _lua, const char* _function) {
  // Each call wraps a new handler that holds its own copy of the function name.
  _tree.SetEventHandler(CTreeWidget::EventHandlerT(LuaTreeEventHandler(_lua, _function)));
}

// The int mask is reinterpreted as u32, so -1 becomes 0xFFFFFFFF and covers every bit.
void RaiseNodeFlag(CNode& _node, int _mask) { _node.RaiseFlag(static_cast<u32>(_mask)); }
bool ReadNodeFlag(CNode& _node, int _mask) { return _node.ReadFlag(static_cast<u32>(_mask)); }
void ClearNodeFlag(CNode& _node, int _mask) { _node.ClearFlag(static_cast<u32>(_mask)); }

CAnimationBarWidget* AddAnimationBar(gui::CTimeLineWidget& _timeLine, const std::u16string& _name, int _userData) {
  return _timeLine.AddAnimationBar(_name, _userData);
}
CAnimationBarWidget* GetAnimationBarByUserData(gui::CTimeLineWidget& _timeLine, int _userData) {
  return _timeLine.GetAnimationBarByUserData(_userData);
}
// This is the const counterpart, for scripts that hold a const timeline.
const CAnimationBarWidget* GetAnimationBarByUserDataConst(const gui::CTimeLineWidget& _timeLine, int _userData) {
  return _timeLine.GetAnimationBarByUserData(_userData);
}
gui::CTimeLineWidget::CKeyPointWidget* InsertKeyPoint(CAnimationBarWidget& _bar, int _frame, bool _interpolate,
                                                      int _value) {
  return _bar.InsertKeyPoint(_frame, _interpolate, _value);
}
int GetAnimationBarUserData(CAnimationBarWidget& _bar) { return _bar.GetUserData(); }

bool SuperOnChar(gui::CWindow& _window, int _char, int _modifiers, int _keyData, bool _broadcast) {
  // Only the low 16 bits survive the mask. For example, 65 becomes 'A', while 0x1F600 becomes
  // 0xF600.
  return _window.SuperOnChar(static_cast<char16_t>(_char & 0xFFFF), _modifiers, _keyData, _broadcast);
}
bool SuperOnKeyDown(gui::CWindow& _window, int _key, int _modifiers, int _keyData, bool _broadcast) {
  return _window.SuperOnKeyDown(_key, _modifiers, _keyData, _broadcast);
}
bool SuperOnKeyUp(gui::CWindow& _window, int _key, int _modifiers, int _keyData, bool _broadcast) {
  return _window.SuperOnKeyUp(_key, _modifiers, _keyData, _broadcast);
}
bool SuperOnMouseMove(gui::CWindow& _window, const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return _window.SuperOnMouseMove(_pos, _modifiers, _broadcast);
}
bool SuperOnMouseUp(gui::CWindow& _window, const misc::Vector<int>& _pos, gui::CBaseWidget::MouseButtons _button,
                    int _modifiers, bool _broadcast) {
  return _window.SuperOnMouseUp(_pos, _button, _modifiers, _broadcast);
}
bool SuperOnMouseDown(gui::CWindow& _window, const misc::Vector<int>& _pos, gui::CBaseWidget::MouseButtons _button,
                      int _modifiers, bool _broadcast) {
  return _window.SuperOnMouseDown(_pos, _button, _modifiers, _broadcast);
}
bool SuperOnDoubleClick(gui::CWindow& _window, const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return _window.SuperOnDoubleClick(_pos, _modifiers, _broadcast);
}
bool SuperOnMouseWheel(gui::CWindow& _window, const misc::Vector<int>& _pos, int _steps, int _modifiers,
                       bool _broadcast) {
  return _window.SuperOnMouseWheel(_pos, _steps, _modifiers, _broadcast);
}
// The event name and child are forwarded unchanged to the engine's handling, bypassing the
// window's Lua table.
void SuperOnChildAction(gui::CWindow& _window, const char* _event, gui::CWidget* _child) {
  _window.SuperOnChildAction(_event, _child);
}

}  // namespace vq::lua::gui_bind
