/*
 * Routes each input handler, the child-event handler, the drawing and the update through Ask. Ask
 * uses the CScriptOverloads member to find the function of that name in the overload table, then
 * calls it with the widget and the event's arguments. The CWidget behaviour runs only when Ask
 * answers false. A CHeldDuringCall holds the widget for the length of each handler, and for child
 * events it holds the child as well. SetLua has to come before SetOverloadTable, because the
 * table's "__CreateInstance" can only be asked through a live state; Load keeps that order.
 */
#include "vq/gui/LuaWidget.h"

#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/HeldDuringCall.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"

namespace vq::gui {

CLuaWidget::CLuaWidget(const IdT& _id, u32 _layer, u32 _broadcastMask) : CWidget(_id, _layer, _broadcastMask) {}

CLuaWidget::~CLuaWidget() = default;

void CLuaWidget::SetLua(const std::string& _name) { m_Overloads.SetLua(lua::CLuaWeakRef::ByName(_name)); }

void CLuaWidget::SetOverloadTable(const std::string& _table) {
  // The path is stored first, so the handler paths exist even when no state is live, and the table
  // is then used as given.
  m_Overloads.SetTable(_table);
  lua::CLua* lua = m_Overloads.GetLua();
  if (!lua) return;
  const std::string instance = vexbind::CallLuaFunction<std::string>(*lua, _table + ".__CreateInstance");
  // Setting the instance path rebuilds every handler path and forgets the lookups made for the
  // first table.
  if (!instance.empty()) m_Overloads.SetTable(instance);
}

template <class Self, class... A>
bool CLuaWidget::Ask(CScriptOverloads::Handler _handler, Self* _self, A... _arguments) const {
  lua::CLua* lua = m_Overloads.Find(_handler);
  // Without the handler, Find gives null and no script call is made, so the caller falls through
  // to the widget's own behaviour.
  return lua && vexbind::CallLuaFunction<bool>(*lua, m_Overloads.GetPath(_handler), _self, _arguments...);
}

// Calls CWidget's drawing directly and skips Ask, so a script's DoDraw can call it without
// reaching itself again.
void CLuaWidget::BaseDoDraw(graphics::CRenderer* _renderer) const { CWidget::DoDraw(_renderer); }

void CLuaWidget::BaseDoUpdate() { CWidget::DoUpdate(); }

void CLuaWidget::OnChildAction(const char* _event, CWidget* _child) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  const misc::CHeldDuringCall<CWidget> child(_child);
  // A true answer skips CWidget's handling of the child's event entirely.
  if (Ask(CScriptOverloads::HandlerOnChildAction, this, _event, _child)) return;
  CWidget::OnChildAction(_event, _child);
}

bool CLuaWidget::OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  // The character goes to the script as an int. The result is true when either the script or the
  // widget handled it.
  return Ask(CScriptOverloads::HandlerOnChar, this, static_cast<int>(_char), _modifiers, _keyData, _broadcast) ||
         CWidget::OnChar(_char, _modifiers, _keyData, _broadcast);
}

bool CLuaWidget::OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  return Ask(CScriptOverloads::HandlerOnKeyDown, this, _key, _modifiers, _keyData, _broadcast) ||
         CWidget::OnKeyDown(_key, _modifiers, _keyData, _broadcast);
}

bool CLuaWidget::OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  return Ask(CScriptOverloads::HandlerOnKeyUp, this, _key, _modifiers, _keyData, _broadcast) ||
         CWidget::OnKeyUp(_key, _modifiers, _keyData, _broadcast);
}

bool CLuaWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  return Ask(CScriptOverloads::HandlerOnMouseMove, this, _pos, _modifiers, _broadcast) ||
         CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
}

bool CLuaWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  return Ask(CScriptOverloads::HandlerOnMouseDown, this, _pos, _button, _modifiers, _broadcast) ||
         CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
}

bool CLuaWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  return Ask(CScriptOverloads::HandlerOnMouseUp, this, _pos, _button, _modifiers, _broadcast) ||
         CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
}

bool CLuaWidget::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  return Ask(CScriptOverloads::HandlerOnDoubleClick, this, _pos, _modifiers, _broadcast) ||
         CWidget::OnDoubleClick(_pos, _modifiers, _broadcast);
}

bool CLuaWidget::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  return Ask(CScriptOverloads::HandlerOnMouseWheel, this, _pos, _delta, _modifiers, _broadcast) ||
         CWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast);
}

void CLuaWidget::DoDraw(graphics::CRenderer* _renderer) const {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  // A true answer replaces the drawing; the script can call BaseDoDraw to have the widget's own
  // drawing as well.
  if (Ask(CScriptOverloads::HandlerDoDraw, this, _renderer)) return;
  CWidget::DoDraw(_renderer);
}

void CLuaWidget::DoUpdate() {
  const misc::CHeldDuringCall<const CLuaWidget> self(this);
  if (Ask(CScriptOverloads::HandlerDoUpdate, this)) return;
  CWidget::DoUpdate();
}

void CLuaWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  CWidget::Load(_settings, _templates);
  // These keys are read after the common ones. SetLua comes first because SetOverloadTable asks
  // the table's "__CreateInstance" through the state that SetLua sets.
  SetLua(_settings.GetValue("lua"));
  SetOverloadTable(_settings.GetValue("lua_overload_table"));
  lua::CLua* lua = m_Overloads.GetLua();
  // By now GetOverloadTable may be the instance table that "__CreateInstance" handed back, so that
  // table's "Load" is the one called.
  if (!lua || GetOverloadTable().empty()) return;
  // Not kept like the handlers: a "Load" defined later is heard at the next load.
  const std::string load = GetOverloadTable() + ".Load";
  if (lua->IsLuaObjectExists(load)) vexbind::CallLuaFunction<void>(*lua, load, this, &_settings, &_templates);
}

}  // namespace vq::gui
