/*
 * Routes the widget's events to Lua functions. The input handlers ask CallScript for the script's
 * answer and fall back to the toolkit's handling when that answer is false or there is no script.
 * Each function name is m_Names joined to the group prefix, except the on-load function, which is
 * called by its bare name. Load reads the group before SetOnLoadScriptName runs, so the group is
 * in place when the on-load function runs. The Lua state is held only weakly, so every call
 * fetches it again and does nothing without it.
 */
#include "minigames/MiniGameWidget.h"

#include <algorithm>

#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/CallLuaFunction.h"

namespace kminigames {

using vq::misc::Vector;

CMiniGameWidget::CMiniGameWidget() : CMiniGameWidget(std::string()) {}

// The id goes through its C string into IdT, whose fixed capacity the Lua factory checks before
// calling this.
CMiniGameWidget::CMiniGameWidget(const std::string& _id) : CWidget(IdT(_id.c_str())) {}

CMiniGameWidget::~CMiniGameWidget() = default;

template <class R, class Self, class... A>
R CMiniGameWidget::CallScript(ScriptEvent _event, Self* _self, const A&... _arguments) const {
  // Fetched on each call because the weak reference can become empty between calls.
  vq::lua::CLua* lua = m_Lua.Get();
  if (!lua || m_Names[_event].empty()) return R();
  // For example, group "cards_" and name "OnKeyDown" call "cards_OnKeyDown"; an empty group leaves
  // the name as it stands.
  return vexbind::CallLuaFunction<R>(*lua, m_Group + m_Names[_event], _self, _arguments...);
}

void CMiniGameWidget::OnEndGame() {
  if (vq::gui::CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(EndGameEvent, this);
}

void CMiniGameWidget::SetOnLoadScriptName(const std::string& _function, const std::string& _luaName) {
  m_OnLoadName = _function;
  const vq::lua::CLua* current = m_Lua.Get();
  // The same state keeps its existing reference; any other name is looked up again, and an empty
  // name gives no state without a warning.
  if (!current || current->GetId() != _luaName) {
    m_Lua = vq::lua::CLuaWeakRef::ByName(_luaName);
    if (!m_Lua && !_luaName.empty())
      VQ_LOG("gui", vq::diag::LogWarning, "minigame_widget \"%s\": no Lua state \"%s\", the scripts are not called",
             GetId().c_str(), _luaName.c_str());
  }
  vq::lua::CLua* lua = m_Lua.Get();
  // Runs on every call of this setter, even when the state did not change.
  if (lua && !m_OnLoadName.empty()) vexbind::CallLuaFunction<void>(*lua, m_OnLoadName, this);
}

Vector<float> CMiniGameWidget::GetPreferredSize() const {
  const Vector<float> own = CWidget::GetPreferredSize();
  // Avoids calling into Lua without a state or a name. For example, own (120, 40) and scripted
  // (100, 60) give (120, 60).
  if (!m_Lua || m_Names[EventPreferredSize].empty()) return own;
  const Vector<float> scripted = CallScript<Vector<float>>(EventPreferredSize, this);
  return Vector<float>(std::max(own.x, scripted.x), std::max(own.y, scripted.y));
}

void CMiniGameWidget::OnChildAction(const char* _event, vq::gui::CWidget* _child) {
  // The script hears the action before the toolkit does, and whatever it returns is not used.
  CallScript<void>(EventChildAction, this, _event, _child);
  CWidget::OnChildAction(_event, _child);
}

bool CMiniGameWidget::OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) {
  // The single UTF-16 unit is narrowed, so the script receives a string rather than a number.
  const std::string character = vq::lua::ToNarrow(std::u16string(1, _char));
  // The short-circuit means a true answer from the script keeps the character from the toolkit;
  // false or no script hands it on.
  return CallScript<bool>(EventChar, this, character.c_str(), _modifiers, _keyData, _broadcast) ||
         CWidget::OnChar(_char, _modifiers, _keyData, _broadcast);
}

bool CMiniGameWidget::OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) {
  return CallScript<bool>(EventKeyDown, this, _key, _modifiers, _keyData, _broadcast) ||
         CWidget::OnKeyDown(_key, _modifiers, _keyData, _broadcast);
}

bool CMiniGameWidget::OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) {
  return CallScript<bool>(EventKeyUp, this, _key, _modifiers, _keyData, _broadcast) ||
         CWidget::OnKeyUp(_key, _modifiers, _keyData, _broadcast);
}

bool CMiniGameWidget::OnMouseMove(const Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return CallScript<bool>(EventMouseMove, this, _pos, _modifiers, _broadcast) ||
         CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
}

bool CMiniGameWidget::OnMouseDown(const Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  // The button and modifiers reach the script unchanged, in the same order as the toolkit's
  // handler takes them.
  return CallScript<bool>(EventMouseDown, this, _pos, _button, _modifiers, _broadcast) ||
         CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
}

bool CMiniGameWidget::OnMouseUp(const Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  return CallScript<bool>(EventMouseUp, this, _pos, _button, _modifiers, _broadcast) ||
         CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast);
}

bool CMiniGameWidget::OnDoubleClick(const Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return CallScript<bool>(EventDoubleClick, this, _pos, _modifiers, _broadcast) ||
         CWidget::OnDoubleClick(_pos, _modifiers, _broadcast);
}

bool CMiniGameWidget::OnMouseWheel(const Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  return CallScript<bool>(EventMouseWheel, this, _pos, _delta, _modifiers, _broadcast) ||
         CWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast);
}

void CMiniGameWidget::Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) {
  CWidget::Load(_settings, _templates);
  // Read before the on-load call below, so scripts called from it already find the group from the
  // settings.
  _settings.ReadString("script_name_group", m_Group);
  SetOnLoadScriptName(_settings.GetValue("on_load_script"), _settings.GetValue("lua"));
}

void CMiniGameWidget::DoUpdate() { CallScript<void>(EventUpdate, this); }

}  // namespace kminigames
