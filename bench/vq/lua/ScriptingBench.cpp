// Speed of the binding layer against hand-written lua_CFunctions in the same state, the
// arena against the system allocator, and the cost of binding many classes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "vq/diag/Message.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/VexBind.h"

namespace {

const char* const LOOP_COUNT = "1000000";

class CItem {
 public:
  CItem() = default;
  explicit CItem(int _value) : value(_value) {}
  int Get() const { return value; }
  CItem Copy() const { return *this; }
  int value = 1;
};

double Twice(double _x) { return _x * 2; }

int RawTwice(lua_State* _state) {
  lua_pushnumber(_state, luaL_checknumber(_state, 1) * 2);
  return 1;
}

const char* const RAW_ITEM = "RawItem";
int RawNew(lua_State* _state) {
  void* memory = lua_newuserdata(_state, sizeof(CItem));
  new (memory) CItem(int(luaL_optnumber(_state, 1, 1)));
  luaL_getmetatable(_state, RAW_ITEM);
  lua_setmetatable(_state, -2);
  return 1;
}
int RawGet(lua_State* _state) {
  auto* item = static_cast<CItem*>(luaL_checkudata(_state, 1, RAW_ITEM));
  lua_pushnumber(_state, item->Get());
  return 1;
}
int RawCopy(lua_State* _state) {
  auto* item = static_cast<CItem*>(luaL_checkudata(_state, 1, RAW_ITEM));
  lua_pushnumber(_state, item->value);
  lua_replace(_state, 1);
  return RawNew(_state);
}
int RawGc(lua_State* _state) {
  static_cast<CItem*>(luaL_checkudata(_state, 1, RAW_ITEM))->~CItem();
  return 0;
}
// Field reads of the raw object: methods from the table, "value" computed.
int RawIndex(lua_State* _state) {
  const char* key = luaL_checkstring(_state, 2);
  if (key[0] == 'v') {
    lua_pushnumber(_state, static_cast<CItem*>(luaL_checkudata(_state, 1, RAW_ITEM))->value);
    return 1;
  }
  luaL_getmetatable(_state, RAW_ITEM);
  lua_getfield(_state, -1, "methods");
  lua_getfield(_state, -1, key);
  return 1;
}

int RawTableGet(lua_State* _state) {
  auto* item = static_cast<CItem*>(luaL_checkudata(_state, 1, "RawTableItem"));
  lua_pushnumber(_state, item->Get());
  return 1;
}
int RawTableNew(lua_State* _state) {
  new (lua_newuserdata(_state, sizeof(CItem))) CItem(1);
  luaL_getmetatable(_state, "RawTableItem");
  lua_setmetatable(_state, -2);
  return 1;
}

struct Fixture {
  Fixture() {
    vq::diag::message::Supress(true);
    lua = std::make_unique<vq::lua::CLua>("", false);
    lua_State* state = lua->GetState();
    // The raw function sits in a table like the bound one, so both calls pay one field read.
    lua_newtable(state);
    lua_pushcfunction(state, &RawTwice);
    lua_setfield(state, -2, "Twice");
    lua_setglobal(state, "r");
    lua_register(state, "RawNew", &RawNew);
    luaL_newmetatable(state, RAW_ITEM);
    lua_pushcfunction(state, &RawGc);
    lua_setfield(state, -2, "__gc");
    lua_pushcfunction(state, &RawIndex);
    lua_setfield(state, -2, "__index");
    lua_newtable(state);
    lua_pushcfunction(state, &RawGet);
    lua_setfield(state, -2, "Get");
    lua_pushcfunction(state, &RawCopy);
    lua_setfield(state, -2, "Copy");
    lua_setfield(state, -2, "methods");
    lua_pop(state, 1);
    // The plainest raw object: methods straight from a table, the object passed as argument.
    luaL_newmetatable(state, "RawTableItem");
    lua_newtable(state);
    lua_pushcfunction(state, &RawTableGet);
    lua_setfield(state, -2, "Get");
    lua_setfield(state, -2, "__index");
    lua_pop(state, 1);
    lua->BeginBinding();
    lua->Bind(vexbind::Namespace("b")
                  .AddClass(vexbind::Class<CItem>("CItem")
                                .Constructor<int>()
                                .Method("Get", &CItem::Get)
                                .Method("Copy", &CItem::Copy)
                                .Member("value", &CItem::value))
                  .AddFunction(vexbind::Function("Twice", &Twice)));
    lua->EndBinding();
    lua_register(state, "RawTableNew", &RawTableNew);
    lua->Run("raw = RawNew(1); rawTable = RawTableNew(); bound = b.CItem(1)");
  }
  std::unique_ptr<vq::lua::CLua> lua;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void RunLoop(benchmark::State& _state, const std::string& _body) {
  Fixture& fixture = Shared();
  const std::string chunk = std::string("for i = 1, ") + LOOP_COUNT + " do " + _body + " end";
  for (auto _ : _state) {
    if (!fixture.lua->Run(chunk)) _state.SkipWithError("the loop failed");
  }
  _state.counters["ns_per_call"] =
      benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FreeFunction_Raw(benchmark::State& _state) { RunLoop(_state, "local y = r.Twice(1.5)"); }
void BM_FreeFunction_Bound(benchmark::State& _state) { RunLoop(_state, "local y = b.Twice(1.5)"); }
void BM_Method_Raw(benchmark::State& _state) { RunLoop(_state, "local y = raw.Get(raw)"); }
void BM_Method_RawTable(benchmark::State& _state) { RunLoop(_state, "local y = rawTable.Get(rawTable)"); }
void BM_Method_Bound(benchmark::State& _state) { RunLoop(_state, "local y = bound.Get()"); }
void BM_Property_Raw(benchmark::State& _state) { RunLoop(_state, "local y = raw.value"); }
void BM_Property_Bound(benchmark::State& _state) { RunLoop(_state, "local y = bound.value"); }
void BM_Constructor_Raw(benchmark::State& _state) { RunLoop(_state, "local y = RawNew(2)"); }
void BM_Constructor_Bound(benchmark::State& _state) { RunLoop(_state, "local y = b.CItem(2)"); }
void BM_ReturnByValue_Raw(benchmark::State& _state) { RunLoop(_state, "local y = raw.Copy(raw)"); }
void BM_ReturnByValue_Bound(benchmark::State& _state) { RunLoop(_state, "local y = bound.Copy()"); }
BENCHMARK(BM_FreeFunction_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FreeFunction_Bound)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Method_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Method_RawTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Method_Bound)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Property_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Property_Bound)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Constructor_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Constructor_Bound)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReturnByValue_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReturnByValue_Bound)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arena growth across calls: after a full collection the bytes in use return to where they were.
void BM_ArenaGrowthPerCall(benchmark::State& _state) {
  Fixture& fixture = Shared();
  lua_State* state = fixture.lua->GetState();
  lua_gc(state, LUA_GCCOLLECT, 0);
  const double before = vexbind::GetLuaMemoryInUse();
  for (auto _ : _state) fixture.lua->Run("for i = 1, 100000 do local y = bound.Get() + b.Twice(i) end");
  lua_gc(state, LUA_GCCOLLECT, 0);
  _state.counters["bytes_grown"] = vexbind::GetLuaMemoryInUse() - before;
}
BENCHMARK(BM_ArenaGrowthPerCall)->Unit(benchmark::kMillisecond)->Iterations(3);

// String and table churn in a bare state over the arena or over the system allocator.
void* SystemAlloc(void*, void* _pointer, std::size_t, std::size_t _newSize) {
  if (_newSize == 0) {
    std::free(_pointer);
    return nullptr;
  }
  return std::realloc(_pointer, _newSize);
}
void Churn(benchmark::State& _state, lua_Alloc _alloc) {
  if (!vexbind::LuaArena::IsInitialized()) vexbind::LuaArena::Init(vexbind::CHost::GetArenaSize());
  lua_State* state = lua_newstate(_alloc, nullptr);
  luaL_openlibs(state);
  const char* churn =
      "local t = {} for i = 1, 200000 do t[i % 512 + 1] = {name = 'item' .. i, i, i * 2} "
      "local s = string.rep('x', i % 64) .. i end";
  for (auto _ : _state) {
    if (luaL_dostring(state, churn) != 0) _state.SkipWithError(lua_tostring(state, -1));
  }
  lua_close(state);
}
void BM_Churn_Arena(benchmark::State& _state) { Churn(_state, &vexbind::LuaAlloc); }
void BM_Churn_System(benchmark::State& _state) { Churn(_state, &SystemAlloc); }
BENCHMARK(BM_Churn_Arena)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Churn_System)->Unit(benchmark::kMillisecond)->Iterations(5);

// 300 classes of 10 methods each, bound into a fresh host.
template <int N>
struct CSynthetic {
  template <int K>
  int Method() const {
    return N + K;
  }
};

template <int N, std::size_t... K>
vexbind::i::GenericClass* DeclareSynthetic(std::index_sequence<K...>) {
  static const std::string name = "C" + std::to_string(N);
  static const std::string methods[] = {("M" + std::to_string(K))...};
  vexbind::Class<CSynthetic<N>> cls(name.c_str());
  (cls.Method(methods[K].c_str(), &CSynthetic<N>::template Method<int(K)>), ...);
  return cls;
}

template <std::size_t... N>
void DeclareAll(vexbind::Namespace& _namespace, std::index_sequence<N...>) {
  (_namespace.AddClass(DeclareSynthetic<int(N)>(std::make_index_sequence<10>())), ...);
}

void BM_Bind300Classes3000Methods(benchmark::State& _state) {
  vq::diag::message::Supress(true);
  for (auto _ : _state) {
    vq::lua::CLua host("", false);
    host.BeginBinding();
    vexbind::Namespace synthetic("synthetic");
    DeclareAll(synthetic, std::make_index_sequence<300>());
    host.Bind(synthetic);
    host.EndBinding();
    _state.PauseTiming();
    if (!host.Run("assert(synthetic.C299 ~= nil)")) _state.SkipWithError("binding failed");
    _state.ResumeTiming();
  }
}
BENCHMARK(BM_Bind300Classes3000Methods)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
