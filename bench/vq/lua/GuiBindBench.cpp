// Speed of the GUI bindings against a hand-written binding of the same calls on the Lua C
// API in the same state: a child looked up by id and a widget's offset, and the cost of
// binding vq.gui into a fresh state.
#include <benchmark/benchmark.h>

#include <memory>
#include <new>

#include "PairedChunks.h"
#include "vq/diag/Message.h"
#include "vq/gui/Widget.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/GuiLuaBind.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace {

const int LOOP_COUNT = 100000;

using vq::gui::CWidget;
using vq::gui::WidgetPtrT;

// ---- The raw baseline: a widget userdata holding a pointer, whose metatable's __index is
// the methods table; GetWidget gives a holder userdata (a counted pointer with __gc), and
// GetOffset a userdata that points at the widget's own offset, as the bound calls do.

CWidget* RawSelf(lua_State* _state) {
  if (!lua_getmetatable(_state, 1) || !lua_rawequal(_state, -1, lua_upvalueindex(1))) {
    luaL_typerror(_state, 1, "widget");
  }
  lua_pop(_state, 1);
  return *static_cast<CWidget**>(lua_touserdata(_state, 1));
}

int RawReleaseHolder(lua_State* _state) {
  static_cast<WidgetPtrT*>(lua_touserdata(_state, 1))->~WidgetPtrT();
  return 0;
}

int RawGetWidget(lua_State* _state) {
  const CWidget::IdT id(luaL_checkstring(_state, 2));
  new (lua_newuserdata(_state, sizeof(WidgetPtrT))) WidgetPtrT(RawSelf(_state)->GetWidget(id, false));
  lua_pushvalue(_state, lua_upvalueindex(2));
  lua_setmetatable(_state, -2);
  return 1;
}

int RawGetOffset(lua_State* _state) {
  const vq::misc::Vector<float>* offset = &RawSelf(_state)->GetOffset();
  *static_cast<const vq::misc::Vector<float>**>(lua_newuserdata(_state, sizeof(offset))) = offset;
  return 1;
}

struct Fixture {
  Fixture() {
    vq::diag::message::Supress(true);
    lua = std::make_unique<vq::lua::CLua>("", false);
    vq::lua::BindVQ(*lua);
    widget->AddWidget(WidgetPtrT(new CWidget("x")));
    lua_State* state = lua->GetState();
    // The raw class: its metatable (also upvalue 1 of every method) and the holders' one.
    lua_newtable(state);
    lua_newtable(state);
    lua_pushcfunction(state, &RawReleaseHolder);
    lua_setfield(state, -2, "__gc");
    lua_newtable(state);
    lua_pushvalue(state, -3);
    lua_pushvalue(state, -3);
    lua_pushcclosure(state, &RawGetWidget, 2);
    lua_setfield(state, -2, "GetWidget");
    lua_pushvalue(state, -3);
    lua_pushcclosure(state, &RawGetOffset, 1);
    lua_setfield(state, -2, "GetOffset");
    lua_setfield(state, -3, "__index");
    lua_pop(state, 1);
    *static_cast<CWidget**>(lua_newuserdata(state, sizeof(CWidget*))) = widget.get();
    lua_insert(state, -2);
    lua_setmetatable(state, -2);
    lua_setglobal(state, "raw");
    vexbind::i::PushByPtr<CWidget>(state, lua.get(), widget.get());
    lua_setglobal(state, "bound");
  }
  boost::intrusive_ptr<CWidget> widget{new CWidget("w")};
  std::unique_ptr<vq::lua::CLua> lua;
};

void RunPair(benchmark::State& _state, const char* _raw, const char* _bound) {
  Fixture fixture;
  k47bench::RunPairedChunks(_state, *fixture.lua, k47bench::Loop(LOOP_COUNT, _raw), k47bench::Loop(LOOP_COUNT, _bound),
                            LOOP_COUNT);
}

void BM_GuiGetWidget(benchmark::State& _state) {
  RunPair(_state, "local h = raw:GetWidget('x')", "local h = bound.GetWidget('x')");
}
void BM_GuiGetOffset(benchmark::State& _state) {
  RunPair(_state, "local o = raw:GetOffset()", "local o = bound.GetOffset()");
}

// BindGui alone on a state that has the bindings it stands on.
void BM_GuiBindFreshState(benchmark::State& _state) {
  vq::diag::message::Supress(true);
  double bytes = 0;
  for (auto _ : _state) {
    _state.PauseTiming();
    auto lua = std::make_unique<vq::lua::CLua>("", false);
    const double before = vexbind::LuaArena::GetBytesInUse();
    _state.ResumeTiming();
    vq::lua::BindGui(*lua);
    _state.PauseTiming();
    bytes = vexbind::LuaArena::GetBytesInUse() - before;
    lua.reset();
    _state.ResumeTiming();
  }
  _state.counters["arena_bytes"] = bytes;
}

BENCHMARK(BM_GuiGetWidget)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiGetOffset)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiBindFreshState)->Unit(benchmark::kMillisecond);

}  // namespace
