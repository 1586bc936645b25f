// vq.lua: scripts make Lua states of their own (owned by the script: collecting the value
// closes the state), find states by name, run and reload scripts in them and bind the
// engine into them.
#include "vq/lua/LuaHostLuaBind.h"

#include <stdexcept>
#include <string>

#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProtectedBinding.h"
#include "vq/lua/ScriptTextChecks.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/GamePack.h"

namespace vq::lua {

namespace {

// A Lua string converts to std.string and to std.wstring alike, so an overload of
// std::string would make every call with a plain string ambiguous: the narrow form takes
// the script's string itself.
bool RunNarrow(CLua& _lua, const char* _chunk) { return _lua.Run(std::string(RequireText(_chunk, "the chunk"))); }

// A script that is neither in the pack nor on disk reaches the engine's development
// assertion: refused here, and so is one that does not compile, as the calling script's own
// error (the state it was meant for never sees it).
void LoadScript(CLua& _lua, const char* _path) {
  if (!_path) return;
  const vq::misc::CGamePack& pack = vq::misc::g_GamePack::Instance();
  if (!pack.Access(_path)) throw std::invalid_argument("the script \"" + std::string(_path) + "\" does not exist");
  std::string problem;
  {
    // Compiling allocates in that state, and so may run its finalisers, with its host active.
    // A host without a state has nothing to compile in (CLua::LoadScript loads nothing there).
    vexbind::CHost::EnterScope entry(&_lua);
    if (entry.GetOutcome() == vexbind::CHost::EnterScope::Outcome::NestedTooDeeply) {
      throw std::runtime_error(entry.Refusal());
    }
    u32 size = 0;
    const void* bytes = entry.Entered() ? pack.GetFile(_path, &size) : nullptr;
    if (bytes) {
      lua_State* state = _lua.GetState();
      const std::string chunk = std::string("@") + _path;
      if (luaL_loadbuffer(state, static_cast<const char*>(bytes), size, chunk.c_str()) != 0) {
        problem = lua_isstring(state, -1) ? lua_tostring(state, -1) : "it does not compile";
      }
      lua_pop(state, 1);
      pack.Release(bytes);
    }
  }
  if (!problem.empty()) throw std::invalid_argument(problem);
  _lua.LoadScript(_path);
}

void BindEngineInto(CLua& _lua) { BindProtected(_lua, "the engine", &BindVQ); }

// A name finds one state: a second state of a name in use is refused, and the first keeps it.
CLua MakeLua(const std::string& _name, bool _watch) {
  if (!_name.empty() && CLua::GetLua(_name)) throw std::invalid_argument("a Lua state named '" + _name + "' exists");
  return CLua(_name, _watch);
}

}  // namespace

void BindLua(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.Bind(vexbind::Namespace("vq").AddNamespace(
      vexbind::Namespace("lua")
          .AddFunction(vexbind::Function("BindVQ", &BindEngineInto))
          .AddClass(vexbind::Class<CLua>("CLua")
                        .FactoryConstructor(&MakeLua)
                        .Method("LoadScript", &LoadScript)
                        .Method("LoadLuaScripts", &CLua::LoadLuaScripts)
                        .Method("Run", vexbind::Overload<bool(const std::u16string&)>(&CLua::Run))
                        .Method("Run", &RunNarrow)
                        .Method("CheckFileChanges", &CLua::CheckFileChanges)
                        .Method("GetId", &CLua::GetId))
          .AddNamespace(vexbind::Namespace("CLua").AddFunction(vexbind::Function("GetLua", &CLua::GetLua)))));
  _host.EndBinding();
}

}  // namespace vq::lua
