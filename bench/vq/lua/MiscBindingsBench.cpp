// The misc bindings against what a skilled programmer writes by hand: vector calls and
// operators against a raw Lua C API vector, FormatString against string.format, and what
// binding the engine into a fresh state costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "PairedChunks.h"
#include "vq/diag/Message.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"

namespace {

const int VECTOR_CALLS = 1000000;
const int FORMAT_CALLS = 200000;

// ---- The raw vector: two floats in a userdata whose metatable's __index is the methods
// table; Dot and __add check both operands against the metatable kept as their upvalue, and
// __add makes the sum as a new userdata (trivially destructible, so no __gc).

struct RawVector {
  float x, y;
};

RawVector* CheckRawVector(lua_State* _state, int _index) {
  if (!lua_getmetatable(_state, _index) || !lua_rawequal(_state, -1, lua_upvalueindex(1))) {
    luaL_typerror(_state, _index, "vector");
  }
  lua_pop(_state, 1);
  return static_cast<RawVector*>(lua_touserdata(_state, _index));
}

void PushRawVector(lua_State* _state, float _x, float _y) {
  new (lua_newuserdata(_state, sizeof(RawVector))) RawVector{_x, _y};
  lua_pushvalue(_state, lua_upvalueindex(1));
  lua_setmetatable(_state, -2);
}

int RawNew(lua_State* _state) {
  PushRawVector(_state, float(luaL_checknumber(_state, 1)), float(luaL_checknumber(_state, 2)));
  return 1;
}

int RawDot(lua_State* _state) {
  const RawVector* a = CheckRawVector(_state, 1);
  const RawVector* b = CheckRawVector(_state, 2);
  lua_pushnumber(_state, a->x * b->x + a->y * b->y);
  return 1;
}

int RawAdd(lua_State* _state) {
  const RawVector* a = CheckRawVector(_state, 1);
  const RawVector* b = CheckRawVector(_state, 2);
  PushRawVector(_state, a->x + b->x, a->y + b->y);
  return 1;
}

struct MiscFixture {
  MiscFixture() {
    vq::diag::message::Supress(true);
    lua = std::make_unique<vq::lua::CLua>("", false);
    lua_State* state = lua->GetState();
    lua_newtable(state);  // the metatable, upvalue of every raw function
    lua_newtable(state);
    lua_pushvalue(state, -2);
    lua_pushcclosure(state, &RawDot, 1);
    lua_setfield(state, -2, "Dot");
    lua_setfield(state, -2, "__index");
    lua_pushvalue(state, -1);
    lua_pushcclosure(state, &RawAdd, 1);
    lua_setfield(state, -2, "__add");
    lua_pushcclosure(state, &RawNew, 1);
    lua_setglobal(state, "RawVector");
    vq::lua::BindVQ(*lua);
    if (!lua->Run("rv = RawVector(1, 2) rw = RawVector(3, 4) "
                  "v = vq.misc.FloatVector(1, 2) w = vq.misc.FloatVector(3, 4) "
                  "assert(rv:Dot(rw) == v.Dot(w))")) {
      std::abort();
    }
  }
  std::unique_ptr<vq::lua::CLua> lua;
};

MiscFixture& Shared() {
  static MiscFixture fixture;
  return fixture;
}

void BM_VectorDot(benchmark::State& _state) {
  k47bench::RunPairedChunks(_state, *Shared().lua, k47bench::Loop(VECTOR_CALLS, "local d = rv:Dot(rw)"),
                            k47bench::Loop(VECTOR_CALLS, "local d = v.Dot(w)"), VECTOR_CALLS);
}
BENCHMARK(BM_VectorDot)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VectorAdd(benchmark::State& _state) {
  k47bench::RunPairedChunks(_state, *Shared().lua, k47bench::Loop(VECTOR_CALLS, "local s = rv + rw"),
                            k47bench::Loop(VECTOR_CALLS, "local s = v + w"), VECTOR_CALLS);
}
BENCHMARK(BM_VectorAdd)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FormatString(benchmark::State& _state) {
  k47bench::RunPairedChunks(_state, *Shared().lua,
                            k47bench::Loop(FORMAT_CALLS, "local s = string.format('%s=%d', 'level', i)"),
                            k47bench::Loop(FORMAT_CALLS, "local s = FormatString('%s=%d', 'level', i)"),
                            FORMAT_CALLS);
}
BENCHMARK(BM_FormatString)->Unit(benchmark::kMillisecond)->Iterations(10);

// A fresh state bound the way the game binds its states, and the arena bytes that binding
// took (the state's own standard libraries are counted before).
void BM_BindVQ(benchmark::State& _state) {
  vq::diag::message::Supress(true);
  double bytes = 0;
  for (auto _ : _state) {
    vq::lua::CLua host("", false);
    const double before = vexbind::LuaArena::GetBytesInUse();
    vq::lua::BindVQ(host);
    bytes = vexbind::LuaArena::GetBytesInUse() - before;
    _state.PauseTiming();
    if (!host.Run("assert(vq.misc.FloatVector ~= nil)")) _state.SkipWithError("binding failed");
    _state.ResumeTiming();
  }
  _state.counters["arena_bytes"] = bytes;
}
BENCHMARK(BM_BindVQ)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
