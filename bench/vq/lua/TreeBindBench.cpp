// The tree bindings against what a programmer would write by hand: walking 10,000 nodes with
// GetFirstChild and GetNextSibling from Lua, bound and through raw lua_CFunctions over node
// userdata; and reading a selection of 2,000 nodes into one vector again and again, which keeps
// the vector's storage and takes no arena memory.
#include <benchmark/benchmark.h>

#include <memory>

#include "PairedChunks.h"
#include "vq/diag/Message.h"
#include "vq/gui/TreeWidget.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace {

using vq::gui::CTreeWidget;
using CNode = CTreeWidget::CNode;
using Nodes = CTreeWidget::SelectedNodesT;

const int GROUPS = 100;
const int CHILDREN = 99;  // 100 groups of 99 children: 10,000 nodes
const int WALKS = 10;

// ---- The raw baseline: a node userdata holding a pointer, whose metatable's __index is the
// methods table (also upvalue 1 of every method); a null link gives nil.

void PushRawNode(lua_State* _state, CNode* _node) {
  if (!_node) {
    lua_pushnil(_state);
    return;
  }
  *static_cast<CNode**>(lua_newuserdata(_state, sizeof(CNode*))) = _node;
  lua_pushvalue(_state, lua_upvalueindex(1));
  lua_setmetatable(_state, -2);
}

CNode* RawSelf(lua_State* _state) {
  if (!lua_getmetatable(_state, 1) || !lua_rawequal(_state, -1, lua_upvalueindex(1))) {
    luaL_typerror(_state, 1, "node");
  }
  lua_pop(_state, 1);
  return *static_cast<CNode**>(lua_touserdata(_state, 1));
}

int RawFirstChild(lua_State* _state) {
  PushRawNode(_state, RawSelf(_state)->GetFirstChild());
  return 1;
}
int RawNextSibling(lua_State* _state) {
  PushRawNode(_state, RawSelf(_state)->GetNextSibling());
  return 1;
}
int RawFirstNode(lua_State* _state) {
  PushRawNode(_state, static_cast<CTreeWidget*>(lua_touserdata(_state, lua_upvalueindex(2)))->GetFirstNode());
  return 1;
}

struct Fixture {
  Fixture() {
    vq::diag::message::Supress(true);
    lua = std::make_unique<vq::lua::CLua>("", false);
    vq::lua::BindVQ(*lua);
    for (int group = 0; group < GROUPS; ++group) {
      CNode* parent = tree->AddNode(vq::graphics::CImage(), u"group", nullptr, 0, group);
      parent->RaiseFlag(CNode::FlagGroup | CNode::FlagSelected);
      for (int child = 0; child < CHILDREN; ++child) {
        CNode* node = tree->AddNode(vq::graphics::CImage(), u"child", parent, 0, child);
        if (child < 19) node->RaiseFlag(CNode::FlagSelected);  // 2,000 selected in all
      }
    }
    lua_State* state = lua->GetState();
    lua_newtable(state);  // the node metatable
    lua_newtable(state);  // its methods
    lua_pushvalue(state, -2);
    lua_pushcclosure(state, &RawFirstChild, 1);
    lua_setfield(state, -2, "GetFirstChild");
    lua_pushvalue(state, -2);
    lua_pushcclosure(state, &RawNextSibling, 1);
    lua_setfield(state, -2, "GetNextSibling");
    lua_setfield(state, -2, "__index");
    lua_pushlightuserdata(state, tree.get());
    lua_pushcclosure(state, &RawFirstNode, 2);
    lua_setglobal(state, "RawFirstNode");
    vexbind::i::PushByPtr<CTreeWidget>(state, lua.get(), tree.get());
    lua_setglobal(state, "tree");
    lua->Run(
        "function RawWalk(n) local c = 0 while n do c = c + 1 local k = n:GetFirstChild() "
        "if k then c = c + RawWalk(k) end n = n:GetNextSibling() end return c end "
        "function BoundWalk(n) local c = 0 while n do c = c + 1 local k = n.GetFirstChild() "
        "if k then c = c + BoundWalk(k) end n = n.GetNextSibling() end return c end");
  }
  boost::intrusive_ptr<CTreeWidget> tree{new CTreeWidget()};
  std::unique_ptr<vq::lua::CLua> lua;
};

void BM_TreeWalk(benchmark::State& _state) {
  Fixture fixture;
  k47bench::RunPairedChunks(_state, *fixture.lua,
                            k47bench::Loop(WALKS, "assert(RawWalk(RawFirstNode()) == 10000)"),
                            k47bench::Loop(WALKS, "assert(BoundWalk(tree.GetFirstNode()) == 10000)"), WALKS);
}

// The selection into one vector that the engine owns, so that its storage can be watched: the
// second and later calls keep the capacity and the data, and the arena does not grow.
void BM_TreeSelectionIntoOneVector(benchmark::State& _state) {
  Fixture fixture;
  Nodes nodes;
  lua_State* state = fixture.lua->GetState();
  vexbind::i::PushByPtr<Nodes>(state, fixture.lua.get(), &nodes);
  lua_setglobal(state, "selection");
  // Two calls first: the first fills the vector, the second lets Lua grow its own stack once.
  fixture.lua->Run("function Select() tree.GetSelectedNodes(selection) end");
  for (int call = 0; call < 2; ++call) {
    lua_getglobal(state, "Select");
    lua_pcall(state, 0, 0, 0);
  }
  fixture.lua->Run("collectgarbage()");
  const Nodes::value_type* data = nodes.data();
  const std::size_t capacity = nodes.capacity();
  const double arena = vexbind::LuaArena::GetBytesInUse();
  const vexbind::u64 blocks = vexbind::LuaArena::Instance().GetAllocationCount();
  for (auto _ : _state) {
    lua_getglobal(state, "Select");
    if (lua_pcall(state, 0, 0, 0) != 0) {
      lua_pop(state, 1);
      _state.SkipWithError("the call failed");
    }
  }
  _state.counters["selected"] = double(nodes.size());
  _state.counters["data_kept"] = nodes.data() == data ? 1 : 0;
  _state.counters["capacity_kept"] = nodes.capacity() == capacity ? 1 : 0;
  _state.counters["arena_blocks_per_call"] =
      double(vexbind::LuaArena::Instance().GetAllocationCount() - blocks) / double(_state.iterations());
  _state.counters["arena_growth_bytes"] = vexbind::LuaArena::GetBytesInUse() - arena;
}

BENCHMARK(BM_TreeWalk)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeSelectionIntoOneVector)->Unit(benchmark::kMicrosecond);

}  // namespace
