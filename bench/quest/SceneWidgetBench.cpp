// The scene widget's input paths with real Lua hooks: a mouse move over a scene of 200
// objects (hit test, focus change, enter and leave scripts, cursor hooks) beside the bare
// hit-test loop over the same objects; one click on an object with a script (the whole Lua
// sequence) beside the same calls written by hand on the plain API; and the thread
// manager's pump resuming 100 coroutines.
#include <benchmark/benchmark.h>

#include <new>
#include <string>

#include "quest/Level.h"
#include "quest/LuaThreadManager.h"
#include "quest/Scene.h"
#include "quest/SceneObject.h"
#include "quest/SceneWidget.h"
#include "vq/diag/Message.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/VexBind.h"

namespace {

using vq::misc::Vector;

constexpr int Objects = 200;
constexpr int Columns = 20;
constexpr float Spacing = 50.0f;
constexpr float ObjectSize = 40.0f;
constexpr int Coroutines = 100;

const char* const kHooks = R"lua(
quest = {} cursor_lua_widget = {} created = 0
function IsClikThread() return false end
function quest.SetModifyFlag(f) end
function quest.GetModifyFlag() return false end
function quest.SetClickPos(p) end
function quest.SetScriptObject(o) end
function wrong_click(p) end
function clear_cursor() end
function cursor_lua_widget.SetGameCursor(id) end
function cursor_lua_widget.DropGameCursor() end
function CreateScript(name, obj) created = created + 1 end
function empty() end
threads = {}
for i = 1, 100 do threads[i] = coroutine.create(function() while true do coroutine.yield() end end) end
function ManageThreads() for i = 1, #threads do coroutine.resume(threads[i]) end end
)lua";

// The level state (also the thread manager's) and a level whose one scene holds 200 plain
// objects in a grid, each with enter, leave and click scripts, shown by a scene widget.
struct Stage {
  vq::lua::CLua lua{"qe_level", false};
  qe::LevelPtrT level{new qe::CLevel()};
  qe::ScenePtrT scene{new qe::CScene()};
  qe::CSceneWidgetPtrT widget{new qe::CSceneWidget()};

  Stage() {
    vq::diag::message::Supress(true);
    lua.BeginBinding();
    lua.Bind(vexbind::Namespace("bench")
                 .AddClass(vexbind::Class<Vector<float>>("FloatVector").Member("x", &Vector<float>::x))
                 .AddClass(vexbind::Class<qe::CBaseSceneObject>("CBaseSceneObject")));
    lua.EndBinding();
    lua.Run(kHooks);
    qe::g_LuaThreadManager::Instance().SetLua(lua);
    qe::CBaseSceneObject* last = nullptr;
    for (int i = 0; i < Objects; ++i) {
      boost::intrusive_ptr<qe::CObject> object(new qe::CObject());
      object->SetId("o" + std::to_string(i));
      object->SetPos(Vector<float>(Spacing / 2 + (i % Columns) * Spacing, Spacing / 2 + (i / Columns) * Spacing));
      object->SetSize(Vector<float>(ObjectSize, ObjectSize));
      object->SetLuaScript("local a = 1", qe::CBaseSceneObject::ScriptMouseClick);
      object->SetLuaScript("local b = 2", qe::CBaseSceneObject::ScriptMouseEnter);
      object->SetLuaScript("local c = 3", qe::CBaseSceneObject::ScriptMouseLeave);
      scene->InsertObject(object, last);
      last = object.get();
    }
    scene->SetSize(Vector<float>(Columns * Spacing, (Objects / Columns) * Spacing));
    scene->UpdateTotalChildList();
    level->InsertScene(scene, nullptr);
    widget->SetScene(scene.get());
  }
  ~Stage() { qe::g_LuaThreadManager::Instance().Clear(); }
};

Stage& GetStage() {
  static Stage stage;
  return stage;
}

// Two points over the last objects of the list, so that each move walks nearly all of it.
const Vector<int> FarPoints[2] = {Vector<int>(int(Spacing * 18 + 25), int(Spacing * 9 + 25)),
                                  Vector<int>(int(Spacing * 19 + 25), int(Spacing * 9 + 25))};

// Each move changes the focus: the leave and enter scripts (two "CreateScript" calls) and
// the cursor hook run every time.
void BM_SceneWidgetMouseMove(benchmark::State& _state) {
  Stage& stage = GetStage();
  lua_State* L = stage.lua.GetState();
  lua_getglobal(L, "created");
  const double before = lua_tonumber(L, -1);
  lua_pop(L, 1);
  int i = 0;
  for (auto _ : _state) benchmark::DoNotOptimize(stage.widget->OnMouseMove(FarPoints[i++ & 1], 0, false));
  lua_getglobal(L, "created");
  _state.counters["scripts_per_move"] = (lua_tonumber(L, -1) - before) / double(_state.iterations());
  lua_pop(L, 1);
  stage.level->UpdateFocusedObject(nullptr);
}
BENCHMARK(BM_SceneWidgetMouseMove)->Unit(benchmark::kMicrosecond);

// The hit test alone, written by hand over the scene's total child list.
void BM_BareHitTestLoop(benchmark::State& _state) {
  Stage& stage = GetStage();
  int i = 0;
  for (auto _ : _state) {
    const Vector<int>& p = FarPoints[i++ & 1];
    const Vector<float> point(float(p.x), float(p.y));
    qe::CBaseSceneObject* hit = nullptr;
    for (auto it = stage.scene->GetChilds(); !it.IsEnd() && !hit; it.Next())
      if (it.Get()->IsContains(point)) hit = it.Get().get();
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_BareHitTestLoop)->Unit(benchmark::kMicrosecond);

void BM_SceneWidgetClick(benchmark::State& _state) {
  Stage& stage = GetStage();
  qe::CBaseSceneObject* object = stage.scene->IsContentObject("o0");
  stage.widget->RunMouseCickScript(object, Vector<float>(25, 25));  // the function is defined once
  for (auto _ : _state) stage.widget->RunMouseCickScript(object, Vector<float>(25, 25));
}
BENCHMARK(BM_SceneWidgetClick)->Unit(benchmark::kMicrosecond);

// The same eight calls (IsClikThread, SetModifyFlag, SetClickPos, SetScriptObject,
// CreateScript, GetModifyFlag, wrong_click, clear_cursor) written by hand on the plain API: each function looked up by name
// (dotted names through their table), its arguments pushed as a skilled programmer would
// hand them to scripts (the vector copied into a userdata with a metatable, the object as a
// userdata holding its pointer, the name as a string), called under lua_pcall with the
// error checked, and the boolean results read.
const char* const kBaselineMetatable = "bench.baseline";

void PushHandVector(lua_State* _state, const Vector<float>& _value) {
  new (lua_newuserdata(_state, sizeof(Vector<float>))) Vector<float>(_value);
  luaL_getmetatable(_state, kBaselineMetatable);
  lua_setmetatable(_state, -2);
}

void PushHandObject(lua_State* _state, qe::CBaseSceneObject* _object) {
  *static_cast<qe::CBaseSceneObject**>(lua_newuserdata(_state, sizeof(_object))) = _object;
  luaL_getmetatable(_state, kBaselineMetatable);
  lua_setmetatable(_state, -2);
}

// Pushes quest.<name> (or the global <name> when _table is null).
void PushHandFunction(lua_State* _state, const char* _table, const char* _name) {
  if (!_table) {
    lua_getglobal(_state, _name);
    return;
  }
  lua_getglobal(_state, _table);
  lua_getfield(_state, -1, _name);
  lua_remove(_state, -2);
}

bool HandCall(lua_State* _state, int _arguments, int _results) {
  if (lua_pcall(_state, _arguments, _results, 0) == 0) return true;
  lua_pop(_state, 1);
  return false;
}

bool HandBoolean(lua_State* _state, const char* _table, const char* _name) {
  PushHandFunction(_state, _table, _name);
  if (!HandCall(_state, 0, 1)) return false;
  const bool result = lua_toboolean(_state, -1) != 0;
  lua_pop(_state, 1);
  return result;
}

void BM_PlainPcalls(benchmark::State& _state) {
  Stage& stage = GetStage();
  lua_State* L = stage.lua.GetState();
  luaL_newmetatable(L, kBaselineMetatable);
  lua_pop(L, 1);
  qe::CBaseSceneObject* object = stage.scene->IsContentObject("o0");
  const Vector<float> pos(25, 25);
  const std::string name = "__object_script_0";
  for (auto _ : _state) {
    benchmark::DoNotOptimize(HandBoolean(L, nullptr, "IsClikThread"));
    PushHandFunction(L, "quest", "SetModifyFlag");
    lua_pushboolean(L, 0);
    HandCall(L, 1, 0);
    PushHandFunction(L, "quest", "SetClickPos");
    PushHandVector(L, pos);
    HandCall(L, 1, 0);
    PushHandFunction(L, "quest", "SetScriptObject");
    PushHandObject(L, object);
    HandCall(L, 1, 0);
    PushHandFunction(L, nullptr, "CreateScript");
    lua_pushlstring(L, name.data(), name.size());
    PushHandObject(L, object);
    HandCall(L, 2, 0);
    if (!HandBoolean(L, "quest", "GetModifyFlag")) {
      PushHandFunction(L, nullptr, "wrong_click");
      PushHandVector(L, pos);
      HandCall(L, 1, 0);
    }
    PushHandFunction(L, nullptr, "clear_cursor");
    HandCall(L, 0, 0);
  }
}
BENCHMARK(BM_PlainPcalls)->Unit(benchmark::kMicrosecond);

void BM_ManageThreads100Coroutines(benchmark::State& _state) {
  GetStage();
  for (auto _ : _state) qe::g_LuaThreadManager::Instance().Update();
}
BENCHMARK(BM_ManageThreads100Coroutines)->Unit(benchmark::kMicrosecond);

}  // namespace
