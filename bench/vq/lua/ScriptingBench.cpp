// Speed of the binding layer against a hand-written binding on the Lua C API in the same
// state, the arena against the system allocator, and the cost of binding many classes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "vq/diag/Message.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/WeakLink.h"

namespace {

const int LOOP_COUNT = 200000;

class CItem {
 public:
  CItem() = default;
  explicit CItem(int _value) : value(_value) {}
  int Get() const { return value; }
  int Add(int _a, int _b) const { return value + _a + _b; }
  CItem Copy() const { return *this; }
  int value = 1;
};

// The same item as an engine object that the engine may free while scripts hold it: its script
// values are checked handles, which look at its life token at every use.
class CWatchedItem {
 public:
  int Get() const { return value; }
  const vq::misc::CLifeToken& GetLifeToken() const { return m_Life; }
  int value = 1;

 private:
  vq::misc::CLifeToken m_Life;
};

}  // namespace

// The item that b.Make() hands out is a global of the program, as the engine's singletons are.
VEXBIND_LIVES_WITH_PROCESS(CItem);

namespace {

CItem g_EngineItem;
CWatchedItem g_WatchedItem;
// An engine object handed to scripts by pointer: every call gives a new script object.
CItem* Make() { return &g_EngineItem; }
CWatchedItem* MakeWatched() { return &g_WatchedItem; }
double Twice(double _x) { return _x * 2; }

// ---- The raw baseline: what a skilled programmer writes by hand on the Lua C API ---------
// Objects are userdata with a metatable whose __index is the methods table; every method
// checks self with one comparison against the metatable it keeps as its upvalue.

int RawTwice(lua_State* _state) {
  lua_pushnumber(_state, luaL_checknumber(_state, 1) * 2);
  return 1;
}

// The item stored in the userdata itself, or a pointer to an engine item.
struct InlineBox {
  static CItem* Item(void* _block) { return static_cast<CItem*>(_block); }
};
struct PointerBox {
  static CItem* Item(void* _block) { return *static_cast<CItem**>(_block); }
};

template <class Box>
CItem* RawSelf(lua_State* _state) {
  if (!lua_getmetatable(_state, 1) || !lua_rawequal(_state, -1, lua_upvalueindex(1))) {
    luaL_typerror(_state, 1, "item");
  }
  lua_pop(_state, 1);
  return Box::Item(lua_touserdata(_state, 1));
}

// Items are trivially destructible: the collector frees the block, no __gc is needed.
void PushRawItem(lua_State* _state, int _metatable, int _value) {
  new (lua_newuserdata(_state, sizeof(CItem))) CItem(_value);
  lua_pushvalue(_state, _metatable);
  lua_setmetatable(_state, -2);
}

template <class Box>
int RawGet(lua_State* _state) {
  lua_pushnumber(_state, RawSelf<Box>(_state)->Get());
  return 1;
}
template <class Box>
int RawAdd(lua_State* _state) {
  CItem* item = RawSelf<Box>(_state);
  lua_pushnumber(_state, item->Add(int(luaL_checknumber(_state, 2)), int(luaL_checknumber(_state, 3))));
  return 1;
}
int RawCopy(lua_State* _state) {
  const CItem copy = RawSelf<InlineBox>(_state)->Copy();
  PushRawItem(_state, lua_upvalueindex(1), copy.value);
  return 1;
}
int RawNew(lua_State* _state) {
  PushRawItem(_state, lua_upvalueindex(1), int(luaL_optnumber(_state, 1, 1)));
  return 1;
}
int RawMake(lua_State* _state) {
  *static_cast<CItem**>(lua_newuserdata(_state, sizeof(CItem*))) = Make();
  lua_pushvalue(_state, lua_upvalueindex(1));
  lua_setmetatable(_state, -2);
  return 1;
}
// A raw object with a data member: __index is a function that answers "value" and
// otherwise looks in the methods table (upvalue 2).
int RawFieldIndex(lua_State* _state) {
  CItem* item = RawSelf<InlineBox>(_state);
  const char* key = luaL_checkstring(_state, 2);
  if (std::strcmp(key, "value") == 0) {
    lua_pushnumber(_state, item->value);
    return 1;
  }
  lua_pushvalue(_state, 2);
  lua_rawget(_state, lua_upvalueindex(2));
  return 1;
}

// A metatable with methods as closures over it; the metatable stays on the stack.
void NewRawClass(lua_State* _state, std::initializer_list<std::pair<const char*, lua_CFunction>> _methods) {
  lua_newtable(_state);
  lua_newtable(_state);
  for (const auto& method : _methods) {
    lua_pushvalue(_state, -2);
    lua_pushcclosure(_state, method.second, 1);
    lua_setfield(_state, -2, method.first);
  }
  lua_setfield(_state, -2, "__index");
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
    NewRawClass(state, {{"Get", &RawGet<InlineBox>}, {"Add", &RawAdd<InlineBox>}, {"Copy", &RawCopy}});
    lua_pushvalue(state, -1);
    lua_pushcclosure(state, &RawNew, 1);
    lua_setfield(state, -3, "New");
    // The same items with a data member read through an __index function.
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_getfield(state, -3, "__index");
    lua_pushcclosure(state, &RawFieldIndex, 2);
    lua_setfield(state, -2, "__index");
    lua_pushvalue(state, -1);
    lua_pushcclosure(state, &RawNew, 1);
    lua_setfield(state, -4, "NewWithFields");
    lua_pop(state, 2);
    NewRawClass(state, {{"Get", &RawGet<PointerBox>}});
    lua_pushcclosure(state, &RawMake, 1);
    lua_setfield(state, -2, "Make");
    lua_setglobal(state, "r");
    lua->BeginBinding();
    lua->Bind(vexbind::Namespace("b")
                  .AddClass(vexbind::Class<CItem>("CItem")
                                .Constructor<int>()
                                .Method("Get", &CItem::Get)
                                .Method("Add", &CItem::Add)
                                .Method("Copy", &CItem::Copy)
                                .Member("value", &CItem::value))
                  .AddClass(vexbind::Class<CWatchedItem>("CWatchedItem")
                                .Method("Get", &CWatchedItem::Get)
                                .Member("value", &CWatchedItem::value))
                  .AddFunction(vexbind::Function("Twice", &Twice))
                  .AddFunction(vexbind::Function("Make", &Make))
                  .AddFunction(vexbind::Function("MakeWatched", &MakeWatched)));
    lua->EndBinding();
    if (!lua->Run("raw = r.New(1); rawFields = r.NewWithFields(1); bound = b.CItem(1); "
                  "plain = b.Make(); watched = b.MakeWatched()")) {
      std::abort();
    }
  }
  std::unique_ptr<vq::lua::CLua> lua;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

std::string Loop(const char* _body) {
  return "for i = 1, " + std::to_string(LOOP_COUNT) + " do " + _body + " end";
}

// Each side runs through a function of its own, so that callgrind's inclusive counts of
// RunRawLoop and RunBoundLoop give the instructions of each side apart.
[[gnu::noipa]] bool RunRawLoop(vq::lua::CLua& _lua, const std::string& _chunk) { return _lua.Run(_chunk); }
[[gnu::noipa]] bool RunBoundLoop(vq::lua::CLua& _lua, const std::string& _chunk) { return _lua.Run(_chunk); }

// Runs the raw and the bound loop in turn in every iteration, so both see the same machine
// load, and reports each one's processor time per call and the ratio bound / raw.
void RunPair(benchmark::State& _state, const char* _raw, const char* _bound) {
  Fixture& fixture = Shared();
  const std::string chunks[] = {Loop(_raw), Loop(_bound)};
  bool (*const run[])(vq::lua::CLua&, const std::string&) = {&RunRawLoop, &RunBoundLoop};
  double seconds[2] = {0, 0};
  for (auto _ : _state) {
    for (int at = 0; at < 2; ++at) {
      const std::clock_t start = std::clock();
      if (!run[at](*fixture.lua, chunks[at])) _state.SkipWithError("the loop failed");
      seconds[at] += double(std::clock() - start) / CLOCKS_PER_SEC;
    }
  }
  const double calls = double(_state.iterations()) * LOOP_COUNT;
  _state.counters["raw_ns"] = seconds[0] / calls * 1e9;
  _state.counters["bound_ns"] = seconds[1] / calls * 1e9;
  _state.counters["ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
}

void BM_FreeFunction(benchmark::State& _state) { RunPair(_state, "local y = r.Twice(1.5)", "local y = b.Twice(1.5)"); }
void BM_Method(benchmark::State& _state) { RunPair(_state, "local y = raw:Get()", "local y = bound.Get()"); }
void BM_TwoArguments(benchmark::State& _state) { RunPair(_state, "local y = raw:Add(i, 2)", "local y = bound.Add(i, 2)"); }
void BM_FreshObject(benchmark::State& _state) { RunPair(_state, "local y = r.Make():Get()", "local y = b.Make().Get()"); }
void BM_FreshObjectUsedThrice(benchmark::State& _state) {
  RunPair(_state, "local o = r.Make(); local y = o:Get() + o:Get() + o:Get()",
          "local o = b.Make(); local y = o.Get() + o.Get() + o.Get()");
}
void BM_Property(benchmark::State& _state) { RunPair(_state, "local y = rawFields.value", "local y = bound.value"); }
void BM_Constructor(benchmark::State& _state) { RunPair(_state, "local y = r.New(2)", "local y = b.CItem(2)"); }
void BM_ReturnByValue(benchmark::State& _state) { RunPair(_state, "local y = raw:Copy()", "local y = bound.Copy()"); }
// What a checked handle costs: the same bound call and read on a value that watches its
// object's life token ("raw" is here the plain bound value of an object that lives with the
// process).
void BM_CheckedHandleCall(benchmark::State& _state) { RunPair(_state, "local y = plain.Get()", "local y = watched.Get()"); }
void BM_CheckedHandleProperty(benchmark::State& _state) {
  RunPair(_state, "local y = plain.value", "local y = watched.value");
}
BENCHMARK(BM_FreeFunction)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Method)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TwoArguments)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FreshObject)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FreshObjectUsedThrice)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Property)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Constructor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReturnByValue)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CheckedHandleCall)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CheckedHandleProperty)->Unit(benchmark::kMillisecond)->Iterations(20);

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

// 300 classes of 10 methods each, bound into a fresh host. It runs before the churn below:
// after a state over the system allocator has come and gone, glibc trims and regrows its
// heap around every iteration here, which multiplies the time by about eight.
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

}  // namespace
