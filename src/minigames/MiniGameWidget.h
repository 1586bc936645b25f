// The widget a mini-game script plays in: each input and update event goes to a Lua function
// named by the scripts (a group prefix followed directly by the event's name), and the
// toolkit's own handling runs unless that function answered true. It carries the game's
// result and tells its parent when the game ends ("end_game").
#pragma once
#include <string>

#include "vq/gui/Widget.h"
#include "vq/lua/LuaWeakRef.h"

namespace kminigames {

class CMiniGameWidget : public vq::gui::CWidget {
 public:
  // The events whose Lua function names the scripts set.
  enum ScriptEvent {
    EventChar,
    EventKeyDown,
    EventKeyUp,
    EventMouseMove,
    EventMouseDown,
    EventMouseUp,
    EventDoubleClick,
    EventMouseWheel,
    EventUpdate,
    EventPreferredSize,
    EventChildAction,
    EventCount
  };
  static constexpr const char* EndGameEvent = "end_game";

  CMiniGameWidget();
  explicit CMiniGameWidget(const std::string& _id);
  ~CMiniGameWidget() override;

  virtual void SetGameResult(float _result) { m_GameResult = _result; }
  float GetGameResult() const { return m_GameResult; }
  // "end_game" to the parent's OnChildAction; nothing without a parent.
  void OnEndGame();

  // Keeps the state when it already has that name, else looks the state up by name (none
  // when there is none); then calls the on-load function, unchanged by the group, with the
  // widget. The state is not kept alive: once the scripts drop it the widget is plain.
  void SetOnLoadScriptName(const std::string& _function, const std::string& _luaName);
  const std::string& GetOnLoadScriptName() const { return m_OnLoadName; }
  vq::lua::CLua* GetLua() const { return m_Lua.Get(); }

  void SetScriptName(ScriptEvent _event, const std::string& _name) { m_Names[_event] = _name; }
  const std::string& GetScriptName(ScriptEvent _event) const { return m_Names[_event]; }
  void SetGroupScriptName(const std::string& _group) { m_Group = _group; }
  const std::string& GetGroupScriptName() const { return m_Group; }
  void SetOnCharScriptName(const std::string& _name) { SetScriptName(EventChar, _name); }
  const std::string& GetOnCharScriptName() const { return GetScriptName(EventChar); }
  void SetOnKeyDownScriptName(const std::string& _name) { SetScriptName(EventKeyDown, _name); }
  const std::string& GetOnKeyDownScriptName() const { return GetScriptName(EventKeyDown); }
  void SetOnKeyUpScriptName(const std::string& _name) { SetScriptName(EventKeyUp, _name); }
  const std::string& GetOnKeyUpScriptName() const { return GetScriptName(EventKeyUp); }
  void SetOnMouseMoveScriptName(const std::string& _name) { SetScriptName(EventMouseMove, _name); }
  const std::string& GetOnMouseMoveScriptName() const { return GetScriptName(EventMouseMove); }
  void SetOnMouseDownScriptName(const std::string& _name) { SetScriptName(EventMouseDown, _name); }
  const std::string& GetOnMouseDownScriptName() const { return GetScriptName(EventMouseDown); }
  void SetOnMouseUpScriptName(const std::string& _name) { SetScriptName(EventMouseUp, _name); }
  const std::string& GetOnMouseUpScriptName() const { return GetScriptName(EventMouseUp); }
  void SetOnDoubleClickScriptName(const std::string& _name) { SetScriptName(EventDoubleClick, _name); }
  const std::string& GetOnDoubleClickScriptName() const { return GetScriptName(EventDoubleClick); }
  void SetOnMouseWheelScriptName(const std::string& _name) { SetScriptName(EventMouseWheel, _name); }
  const std::string& GetOnMouseWheelScriptName() const { return GetScriptName(EventMouseWheel); }
  void SetOnUpdateScriptName(const std::string& _name) { SetScriptName(EventUpdate, _name); }
  const std::string& GetOnUpdateScriptName() const { return GetScriptName(EventUpdate); }
  void SetOnPreferredSizeScriptName(const std::string& _name) { SetScriptName(EventPreferredSize, _name); }
  const std::string& GetOnPreferredSizeScriptName() const { return GetScriptName(EventPreferredSize); }
  void SetOnChildActionScriptName(const std::string& _name) { SetScriptName(EventChildAction, _name); }
  const std::string& GetOnChildActionScriptName() const { return GetScriptName(EventChildAction); }

  // Per axis the greater of the toolkit's size and the script's.
  vq::misc::Vector<float> GetPreferredSize() const override;
  // The script hears every child action; the toolkit's handling runs after it in every case.
  void OnChildAction(const char* _event, vq::gui::CWidget* _child) override;
  bool OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnMouseMove(const vq::misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseDown(const vq::misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const vq::misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnDoubleClick(const vq::misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseWheel(const vq::misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;
  // The common keys, "script_name_group" (kept when absent), then "lua" and "on_load_script"
  // configure the widget as SetOnLoadScriptName does.
  void Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) override;
  // Only the script's update function; the widget has no update of its own.
  void DoUpdate() override;

 private:
  // The event's function in the state, with the widget first; R's default when there is no
  // state or no name (or the call fails, which the binding layer reports).
  template <class R, class Self, class... A>
  R CallScript(ScriptEvent _event, Self* _self, const A&... _arguments) const;

  std::string m_Names[EventCount];
  std::string m_Group;
  std::string m_OnLoadName;
  // Scripts that never set a result read 0.
  float m_GameResult = 0.0f;
  vq::lua::CLuaWeakRef m_Lua;
};

using CMiniGameWidgetPtrT = boost::intrusive_ptr<CMiniGameWidget>;

}  // namespace kminigames
