// An input event that a Lua-driven widget hands to its table's handler, against the same Lua
// function called with a plain lua_pcall; and events whose handler the table lacks, which
// cost no Lua call once looked up (lookups and calls counted).
#include <benchmark/benchmark.h>

#include <memory>

#include "vq/diag/Message.h"
#include "vq/gui/LuaWidget.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/VexBind.h"

namespace {

using namespace vq;

int g_LuaCalls = 0;

void CountCall(lua_State*, lua_Debug*) { ++g_LuaCalls; }

struct LuaScene {
  std::unique_ptr<lua::CLua> lua;
  gui::CLuaWidgetPtrT widget{new gui::CLuaWidget("lw", 0, 0)};
  const misc::Vector<int> pos{12, 34};

  LuaScene() {
    diag::message::Supress(true);
    lua = std::make_unique<lua::CLua>("bench", false);
    lua->BeginBinding();
    lua->Bind(vexbind::Namespace("bench")
                  .AddClass(vexbind::Class<misc::Vector<int>>("IntVector")
                                .Member("x", &misc::Vector<int>::x)
                                .Member("y", &misc::Vector<int>::y))
                  .AddClass(vexbind::Class<gui::CWidget>("CWidget"))
                  .AddClass(vexbind::Class<gui::CLuaWidget>("CLuaWidget").Base<gui::CWidget>()));
    lua->EndBinding();
    // Absent keys of the table go through __index, which counts the lookups.
    lua->Run("Lookups = 0 T = setmetatable({}, {__index = function() Lookups = Lookups + 1 end}) "
             "function T.OnMouseDown(w, pos, button, mods, broadcast) return pos.x >= 0 end "
             "function T.__CreateInstance() return '' end");
    widget->SetLua("bench");
    widget->SetOverloadTable("T");
  }
  int Lookups() {
    lua_State* state = lua->GetState();
    lua_getglobal(state, "Lookups");
    const int lookups = static_cast<int>(lua_tointeger(state, -1));
    lua_pop(state, 1);
    return lookups;
  }
};

LuaScene& GetScene() {
  static LuaScene scene;
  return scene;
}

void BM_LuaWidgetHandledEvent(benchmark::State& _state) {
  LuaScene& scene = GetScene();
  bool handled = false;
  for (auto _ : _state) handled = scene.widget->OnMouseDown(scene.pos, gui::CBaseWidget::LeftButton, 0, false);
  if (!handled) _state.SkipWithError("the table's handler did not take the event");
}
BENCHMARK(BM_LuaWidgetHandledEvent);

// The same function found by its path and given the same values the plain way: the widget as a
// light userdata, the position as a table.
void BM_LuaPlainPcall(benchmark::State& _state) {
  LuaScene& scene = GetScene();
  lua_State* state = scene.lua->GetState();
  bool handled = false;
  for (auto _ : _state) {
    lua_getglobal(state, "T");
    lua_getfield(state, -1, "OnMouseDown");
    lua_pushlightuserdata(state, scene.widget.get());
    lua_createtable(state, 0, 2);
    lua_pushinteger(state, scene.pos.x);
    lua_setfield(state, -2, "x");
    lua_pushinteger(state, scene.pos.y);
    lua_setfield(state, -2, "y");
    lua_pushinteger(state, gui::CBaseWidget::LeftButton);
    lua_pushinteger(state, 0);
    lua_pushboolean(state, 0);
    if (lua_pcall(state, 5, 1, 0) == 0) handled = lua_toboolean(state, -1) != 0;
    lua_pop(state, 2);
  }
  if (!handled) _state.SkipWithError("the function did not answer true");
}
BENCHMARK(BM_LuaPlainPcall);

// Keys the table has no handler for: after the first event they go straight to the widget's
// own behaviour.
void BM_LuaWidgetAbsentHandler(benchmark::State& _state) {
  LuaScene& scene = GetScene();
  scene.widget->SetOverloadTable("T");
  const int before = scene.Lookups();
  scene.widget->OnKeyDown(65, 0, 0, false);
  const int firstLookups = scene.Lookups() - before;
  lua_sethook(scene.lua->GetState(), CountCall, LUA_MASKCALL, 0);
  g_LuaCalls = 0;
  for (auto _ : _state) benchmark::DoNotOptimize(scene.widget->OnKeyDown(65, 0, 0, false));
  lua_sethook(scene.lua->GetState(), nullptr, 0, 0);
  _state.counters["first_event_lookups"] = firstLookups;
  _state.counters["later_lookups"] = scene.Lookups() - before - firstLookups;
  _state.counters["later_lua_calls"] = g_LuaCalls;
}
BENCHMARK(BM_LuaWidgetAbsentHandler);

}  // namespace
