// The GUI bind file's own functions, bound as methods (the object comes first): defaults
// filled in, arguments tested, integers for enumerations, the engine's window handlers
// reached past a Lua table, and the connection of tree events to a named Lua function.
#pragma once
#include <string>

#include "vq/gui/BaseWidget.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineWidget.h"
#include "vq/gui/TreeWidget.h"
#include "vq/gui/Window.h"
#include "vq/lua/LuaWeakRef.h"

namespace vq::lua {
class CLua;
}

namespace vq::lua::gui_bind {

// Calls a Lua function, named by a dotted path, for each event of a tree: (tree, event, node,
// other node) -> answer. The name is a copy and the state is not kept alive: a state that was
// closed, or a missing function, answers false without calling anything.
class LuaTreeEventHandler {
 public:
  LuaTreeEventHandler(CLua& _lua, const char* _function);
  bool operator()(gui::CTreeWidget& _tree, gui::CTreeWidget::Events _event, gui::CTreeWidget::CNode& _node,
                  gui::CTreeWidget::CNode* _other);

 private:
  std::string m_Function;
  CLuaWeakRef m_Lua;
};

// The direct child with that id (the engine's search without its recursion flag).
gui::WidgetPtrT GetChildWidget(gui::CBaseWidget& _widget, const gui::CBaseWidget::IdT& _id);
gui::WidgetPtrT GetChildWidgetConst(const gui::CBaseWidget& _widget, const gui::CBaseWidget::IdT& _id);

// A child taken by a script: one that the widget lies within (the widget itself, an ancestor)
// is an error of the call.
void AddChildWidget(gui::CBaseWidget& _widget, const gui::WidgetPtrT& _child);

// A child's event raised by a script: the handlers up the tree compare its name, so nil is an
// error of the call.
void RaiseChildAction(gui::CBaseWidget& _widget, const char* _event, gui::CWidget* _child);

// Layering among siblings: both widgets must be children of the one whose order changes (for
// LayInFront, of the widget's parent), else the call is an error.
void LayChildInFront(gui::CBaseWidget& _parent, gui::CWidget& _child, const gui::CWidget& _inFrontOf);
void LayInFront(gui::CWidget& _widget, const gui::CWidget& _inFrontOf);

// Loads any widget from settings. A tree draws its rows with the font its template names and
// its groups' boxes with a texture of two frames: settings without them are the script's
// mistake (the engine asserts them, as for the game's data), whichever class the call names.
void LoadWidget(gui::CBaseWidget& _widget, const core::CSettingsGroup& _settings,
                const core::CSettingsGroup& _templates);

// The cursor type: one outside the table is an error of the call.
void SetCursorType(gui::CCursor& _cursor, int _type);
int GetCursorType(gui::CCursor& _cursor);

int GetButtonStateInt(gui::CButtonWidget& _button);

// A tree's nodes by script: AddNode with or without a parent (none: the root), the handler.
gui::CTreeWidget::CNode* AddTreeNode(gui::CTreeWidget& _tree, const graphics::CImage& _icon,
                                     const std::u16string& _text, gui::CTreeWidget::CNode* _parent, int _userType,
                                     int _userData);
gui::CTreeWidget::CNode* AddTreeRootNode(gui::CTreeWidget& _tree, const graphics::CImage& _icon,
                                         const std::u16string& _text, int _userType, int _userData);
gui::CTreeWidget::CNode* FindTreeNodeByUserData(gui::CTreeWidget& _tree, int _userData);
void SetTreeEventHandler(gui::CTreeWidget& _tree, CLua& _lua, const char* _function);
void RaiseNodeFlag(gui::CTreeWidget::CNode& _node, int _mask);
bool ReadNodeFlag(gui::CTreeWidget::CNode& _node, int _mask);
void ClearNodeFlag(gui::CTreeWidget::CNode& _node, int _mask);

// The timeline's bars by script.
gui::CTimeLineWidget::CAnimationBarWidget* AddAnimationBar(gui::CTimeLineWidget& _timeLine,
                                                           const std::u16string& _name, int _userData);
gui::CTimeLineWidget::CAnimationBarWidget* GetAnimationBarByUserData(gui::CTimeLineWidget& _timeLine,
                                                                     int _userData);
const gui::CTimeLineWidget::CAnimationBarWidget* GetAnimationBarByUserDataConst(
    const gui::CTimeLineWidget& _timeLine, int _userData);
gui::CTimeLineWidget::CKeyPointWidget* InsertKeyPoint(gui::CTimeLineWidget::CAnimationBarWidget& _bar, int _frame,
                                                      bool _interpolate, int _value);
int GetAnimationBarUserData(gui::CTimeLineWidget::CAnimationBarWidget& _bar);

// The base window's handlers on a window, past its Lua table. A character arrives as a
// number, of which the low 16 bits are the UTF-16 unit.
bool SuperOnChar(gui::CWindow& _window, int _char, int _modifiers, int _keyData, bool _broadcast);
bool SuperOnKeyDown(gui::CWindow& _window, int _key, int _modifiers, int _keyData, bool _broadcast);
bool SuperOnKeyUp(gui::CWindow& _window, int _key, int _modifiers, int _keyData, bool _broadcast);
bool SuperOnMouseMove(gui::CWindow& _window, const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
bool SuperOnMouseUp(gui::CWindow& _window, const misc::Vector<int>& _pos, gui::CBaseWidget::MouseButtons _button,
                    int _modifiers, bool _broadcast);
bool SuperOnMouseDown(gui::CWindow& _window, const misc::Vector<int>& _pos, gui::CBaseWidget::MouseButtons _button,
                      int _modifiers, bool _broadcast);
bool SuperOnDoubleClick(gui::CWindow& _window, const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
bool SuperOnMouseWheel(gui::CWindow& _window, const misc::Vector<int>& _pos, int _steps, int _modifiers,
                       bool _broadcast);
void SuperOnChildAction(gui::CWindow& _window, const char* _event, gui::CWidget* _child);

}  // namespace vq::lua::gui_bind
