// The quest bindings as scripts use them, each beside what a skilled programmer would write
// by hand for the same result: scene.ReadFlag(1) from Lua against a hand-written
// lua_CFunction reached the same way (a dot call), walking a level's scenes with the bound
// iterators against ipairs over a table of the same scenes, and
// qe.StartLevel on a fresh level state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quest/Level.h"
#include "quest/QuestLuaBind.h"
#include "quest/QuestScriptFunctions.h"
#include "quest/Scene.h"
#include "vq/core/Settings.h"
#include "vq/diag/Message.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace {

constexpr int Calls = 1000000;
constexpr int Scenes = 300;

const char* const kLoops = R"lua(
function ReadFlags(s, n) for i = 1, n do s.ReadFlag(1) end end
function WalkIterators(l)
  local count = 0
  local scenes = l.GetScenes()
  while not scenes.IsEnd() do local x = scenes.Get().get() count = count + 1 scenes.Next() end
  return count
end
function WalkTables(scenes)
  local count = 0
  for _, x in ipairs(scenes) do count = count + 1 end
  return count
end
)lua";

// A bound state "main" with a level of 300 scenes, and the same scenes in a Lua table.
struct Stage {
  vq::lua::CLua lua{"main", false};
  qe::LevelPtrT level{new qe::CLevel()};

  Stage() {
    vq::diag::message::Supress(true);
    vq::lua::BindVQ(lua);
    qe::BindQE(lua);
    lua.Run(kLoops);
    lua_State* L = lua.GetState();
    lua_newtable(L);
    for (int i = 0; i < Scenes; ++i) {
      qe::ScenePtrT scene(new qe::CScene());
      level->InsertScene(scene, nullptr);
      vexbind::i::PushByPtr(L, &lua, scene.get());
      lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "scene_table");
  }
  ~Stage() { lua.Run("scene_table = nil"); }
  qe::CScene* First() { return level->GetScenes().Get().get(); }
};

Stage& GetStage() {
  static Stage stage;
  return stage;
}

void CallLoop(vq::lua::CLua& _lua, const char* _function, qe::CScene* _scene, int _count) {
  lua_State* L = _lua.GetState();
  lua_getglobal(L, _function);
  vexbind::i::PushByPtr(L, &_lua, _scene);
  lua_pushinteger(L, _count);
  if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
}

void BM_BoundReadFlagMillion(benchmark::State& _state) {
  Stage& stage = GetStage();
  const vq::u32 before = vexbind::LuaArena::GetBytesInUse();
  for (auto _ : _state) CallLoop(stage.lua, "ReadFlags", stage.First(), Calls);
  _state.counters["arena_growth_bytes"] = double(vexbind::LuaArena::GetBytesInUse()) - double(before);
}
BENCHMARK(BM_BoundReadFlagMillion)->Unit(benchmark::kMillisecond);

// The hand-written form: a userdata holding the scene's pointer whose __index gives, for
// "ReadFlag", a C closure over the scene that reads the flag of its number argument.
const char* const kHandScene = "bench.hand_scene";

int HandReadFlag(lua_State* _state) {
  auto* scene = *static_cast<qe::CScene**>(lua_touserdata(_state, lua_upvalueindex(1)));
  const auto flag = static_cast<qe::CScene::Flags>(static_cast<int>(luaL_checknumber(_state, 1)));
  lua_pushboolean(_state, scene->ReadFlag(flag));
  return 1;
}

int HandIndex(lua_State* _state) {
  const char* key = lua_tostring(_state, 2);
  if (!key || std::string(key) != "ReadFlag") return 0;
  lua_pushvalue(_state, 1);
  lua_pushcclosure(_state, &HandReadFlag, 1);
  return 1;
}

void BM_HandReadFlagMillion(benchmark::State& _state) {
  Stage& stage = GetStage();
  lua_State* L = stage.lua.GetState();
  if (luaL_newmetatable(L, kHandScene)) {
    lua_pushcfunction(L, &HandIndex);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  for (auto _ : _state) {
    lua_getglobal(L, "ReadFlags");
    *static_cast<qe::CScene**>(lua_newuserdata(L, sizeof(qe::CScene*))) = stage.First();
    luaL_getmetatable(L, kHandScene);
    lua_setmetatable(L, -2);
    lua_pushinteger(L, Calls);
    if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
  }
}
BENCHMARK(BM_HandReadFlagMillion)->Unit(benchmark::kMillisecond);

void BM_BoundIteratorWalk(benchmark::State& _state) {
  Stage& stage = GetStage();
  lua_State* L = stage.lua.GetState();
  for (auto _ : _state) {
    lua_getglobal(L, "WalkIterators");
    vexbind::i::PushByPtr(L, &stage.lua, stage.level.get());
    if (lua_pcall(L, 1, 1, 0) == 0) benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}
BENCHMARK(BM_BoundIteratorWalk)->Unit(benchmark::kMicrosecond);

void BM_IpairsTableWalk(benchmark::State& _state) {
  Stage& stage = GetStage();
  lua_State* L = stage.lua.GetState();
  for (auto _ : _state) {
    lua_getglobal(L, "WalkTables");
    lua_getglobal(L, "scene_table");
    if (lua_pcall(L, 1, 1, 0) == 0) benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}
BENCHMARK(BM_IpairsTableWalk)->Unit(benchmark::kMicrosecond);

// The quest script of the scene widget's tests, trimmed to the level start: it keeps what it
// receives.
const char* const kQuestScript = R"lua(
quest = {}
function quest.StartLevel(window, level, s1, settings, ws, s2, flag) started = level return 1 end
)lua";

// qe.StartLevel's whole work on a state just made and bound with the engine: binding qe and
// kminigames, the init script, loading the quest script and the call.
void BM_StartLevelOnFreshState(benchmark::State& _state) {
  vq::diag::message::Supress(true);
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "k47_bench_start_level";
  std::filesystem::create_directories(folder / "scripts/game_engine");
  std::ofstream(folder / "scripts/game_engine/quest.lua") << kQuestScript;
  std::filesystem::current_path(folder);
  qe::LevelPtrT level(new qe::CLevel());
  vq::core::CSettings settings;
  for (auto _ : _state) {
    _state.PauseTiming();
    {
      vq::lua::CLua lua("qe_level", false);
      vq::lua::BindVQ(lua);
      _state.ResumeTiming();
      benchmark::DoNotOptimize(
          qe::StartLevel(&lua, nullptr, level.get(), "s1", &settings, "local x = 1", u"wide", "s2", true));
      _state.PauseTiming();
    }
    _state.ResumeTiming();
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartLevelOnFreshState)->Unit(benchmark::kMicrosecond);

}  // namespace
