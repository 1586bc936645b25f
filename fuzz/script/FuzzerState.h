// What the script fuzzer keeps of each state it calls into (see ScriptFuzzer.h).
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ScriptFuzzer.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/misc/WeakLink.h"

namespace k47fuzz {

// Chosen before it is made: which list, how far its iterator goes, what is written in.
struct CScriptFuzzer::CEntryChoice {
  enum Incoming : std::uint8_t { Object, Holder, Nil, Self, Neighbour };
  // A pool slot of an iterator; -1 for the children of a widget: the one in pool slot `parent`,
  // or without one the handler widget's parent (in a handler) or the game's main window.
  int iterator = -1;
  int parent = -1;
  int steps = 0;
  Incoming incoming = Object;
  // Object, Holder: the pool slot of what comes in.
  int slot = -1;
};

struct CScriptFuzzer::CState {
  std::string name;
  vq::lua::CLua* lua = nullptr;
  vq::misc::CLifeWatch life;
  CScriptSurface surface;
  int kit = LUA_NOREF;
  int pool = LUA_NOREF;
  // Without the lifetime actions, what leaves the pool is kept here, out of the collector's
  // reach until the fuzzer lets go of it (LetGo); its registry entry stays, the table is made anew.
  int kept = LUA_NOREF;
  int texts = LUA_NOREF;
  // Its values above are made (see MakeValues); until then nothing is called into the state.
  bool ready = false;
  std::vector<vexbind::i::GenericClass*> slots = std::vector<vexbind::i::GenericClass*>(kPoolSize, nullptr);
  // The first slots hold the published objects and are never given to another value.
  int roots = 0;
  // Parallel to the surface's targets: their statistics, and whether they may be called.
  std::vector<CStats*> stats;
  std::vector<std::size_t> callable;
  std::map<vexbind::i::GenericClass*, std::set<std::size_t>> makers;
  std::vector<std::string> classTables;
  std::map<std::pair<vexbind::i::GenericClass*, vexbind::i::GenericClass*>, bool> converts;
  // 1 while a handler's write is armed, 2 when it runs from a finaliser (see ArmHandlerWrite).
  int armed = 0;
  // The last handler widget seen writable and its parent (registry references): a drawing
  // handler's widget is read-only, so its write goes through the parent seen before.
  int handlerWidget = LUA_NOREF;
  int handlerParent = LUA_NOREF;
  // The write a finaliser makes once a collection in a handler runs it.
  std::vector<CEntryChoice> pending;
  // Learned at the writes through entries: the holder class of an iterator class's entries
  // (under null: of a widget's children), which iterator classes there are, and those whose
  // entries were read-only (const, or without a swap: plain records).
  std::map<vexbind::i::GenericClass*, vexbind::i::GenericClass*> entryHolders;
  std::map<vexbind::i::GenericClass*, bool> iterators;
  std::set<vexbind::i::GenericClass*> readOnlyEntries;
  // The widget base class, whose objects' children the writes walk.
  vexbind::i::GenericClass* baseWidget = nullptr;
};

template <class F>
void CScriptFuzzer::RunInState(CState& _state, F& _body) {
  if (_state.life.IsGone()) return;
  const vexbind::CHost::EnterScope entry(_state.lua);
  if (!entry.Entered()) {
    m_Log.Line(std::string("-- the fuzzer's own step was not made: ") + entry.Refusal());
    return;
  }
  lua_State* lua = _state.lua->GetState();
  const int top = lua_gettop(lua);
  const int status = vexbind::RunProtected(lua, _body);
  if (status != 0) {
    const char* text = lua_tostring(lua, -1);
    m_Log.Line(std::string("-- the fuzzer's own step failed: ") + (text ? text : "?"));
  }
  // The call this step was for is not made: counted apart, so a run that spends its calls this
  // way says so, and what the fuzzer holds is let go of before it tries again.
  if (status == LUA_ERRMEM) {
    ++m_StepsWithoutMemory;
    m_Starved = true;
  }
  lua_settop(lua, top);
}

}  // namespace k47fuzz
