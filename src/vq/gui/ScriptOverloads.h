// The functions of a Lua table that stand in for a widget's handlers (windows, Lua-driven
// widgets). Whether the table has a handler is looked up once per handler and table: a table
// without one costs no script call, and no report, at each event.
#pragma once
#include <string>

#include "vq/lua/LuaWeakRef.h"
#include "vq/misc/Types.h"

namespace vq::gui {

class CScriptOverloads {
 public:
  // The handlers a table may overload, by the names looked up in the table.
  enum Handler {
    HandlerOnChar,
    HandlerOnKeyDown,
    HandlerOnKeyUp,
    HandlerOnMouseMove,
    HandlerOnMouseDown,
    HandlerOnMouseUp,
    HandlerOnDoubleClick,
    HandlerOnMouseWheel,
    HandlerOnChildAction,
    HandlerDoDraw,
    HandlerDoUpdate,
    HandlerCount
  };
  static const char* const HandlerNames[HandlerCount];

  // Each forgets what was looked up.
  void SetLua(const lua::CLuaWeakRef& _lua);
  void SetTable(const std::string& _table);
  // The script state while it lives, else null.
  lua::CLua* GetLua() const { return m_Lua.Get(); }
  const std::string& GetTable() const { return m_Table; }

  // The state to call the handler in when the table has it; null without a live state or a
  // table, or when the table lacked it at the first lookup.
  lua::CLua* Find(Handler _handler) const;
  // "<table>.<handler>", whatever the table's length.
  const std::string& GetPath(Handler _handler) const { return m_Paths[_handler]; }

 private:
  void Forget();

  lua::CLuaWeakRef m_Lua;
  std::string m_Table;
  // Per handler: 0 not looked up yet, 1 present, -1 absent.
  mutable s8 m_Presence[HandlerCount] = {};
  std::string m_Paths[HandlerCount];
};

}  // namespace vq::gui
