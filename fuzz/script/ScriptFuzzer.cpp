#include "ScriptFuzzer.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "FuzzerState.h"
#include "SkippedNames.h"
#include "Watchdog.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Records.h"
#include "vq/misc/WeakLink.h"

namespace k47fuzz {

namespace {

using vexbind::i::CustomLuaVariable;
using vexbind::i::GenericClass;
using vexbind::i::NO_MATCH;

const char* const kKindNames[] = {"functions", "constructors", "methods"};
const char* const kTableShown[kTableMakers] = {"{}", "{1, 2, 3}", "{x = 1, y = 2, width = 3, height = 4, id = \"a\"}",
                                              "<a table holding itself>", "<a table whose __index raises>",
                                              "<an array of 1000 numbers>"};
const char* const kFunctionShown[int(FunctionMaker::Count)] = {
    "function() end", "function() error(\"fuzz\") end", "function(...) return ... end",
    "function() coroutine.yield() end", "function() collectgarbage(\"collect\") end"};
const char* const kCoroutineShown[kCoroutineMakers] = {"<a new coroutine>", "<a dead coroutine>",
                                                      "<a suspended coroutine>"};
constexpr int kOperators = 13;
const char* const kOperatorShown[kOperators] = {"+", "-", "*", "/", "%", "unm", "==", "<", "<=", "..", "call",
                                               "tostring", "#"};
// How deep a call may go to make the objects another call needs.
constexpr int kMaxDepth = 2;

std::string WorkingFolder() {
  char folder[PATH_MAX] = {};
  return ::getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
}

// Pushes the value at a dotted path from the global table as a script reaches it; nil when a
// part is missing.
void PushPath(lua_State* _lua, const std::string& _path) {
  if (!vexbind::PushGlobalByPath(_lua, _path.c_str())) lua_pushnil(_lua);
}

// Whether the binding layer would take the arguments on the stack for the target in upvalue
// 1 (for a method, the object comes first): asked before the call, since the call itself
// reports a refusal only in the log.
int ProbeArguments(lua_State* _lua) {
  const auto* target = static_cast<const CTarget*>(lua_touserdata(_lua, lua_upvalueindex(1)));
  vexbind::CHost* host = vexbind::CHost::GetCurrent(_lua);
  bool match = false;
  if (target && host) {
    if (target->kind == CTarget::Function && target->set) {
      for (const vexbind::i::GenericFunction* overload : target->set->overloads)
        match = match || overload->MatchParams(_lua) < NO_MATCH;
    } else if (target->kind == CTarget::Constructor) {
      for (const vexbind::i::GenericConstructor* constructor : target->cls->Constructors())
        match = match || constructor->MatchParams(_lua) < NO_MATCH;
    } else if (target->kind == CTarget::Method) {
      CustomLuaVariable* block = vexbind::i::ToBlock(_lua, 1);
      const vexbind::i::FieldRoute* route =
          block && block->GetObject() ? block->GetClass()->FindRoute(host, target->method.c_str(), false) : nullptr;
      if (route && route->kind == vexbind::i::FieldRoute::Method) {
        lua_remove(_lua, 1);
        for (int at = route->first; at < route->first + route->count; ++at)
          match = match || route->target->GetMethods()[std::size_t(at)].second->MatchParams(_lua, block) < NO_MATCH;
      }
    }
  }
  lua_pushboolean(_lua, match);
  return 1;
}

}  // namespace


CScriptFuzzer::CScriptFuzzer(const CFuzzOptions& _options)
    : m_Options(_options),
      m_Folder(WorkingFolder()),
      m_Guard(m_Folder),
      m_Random(_options.seed),
      m_Log(_options.logPath),
      m_StateGuard(m_Guard, m_Log),
      m_LuaOwn(LuaOwnFunctions()) {
  m_Palette = MakePalette({});
  m_FixedTexts = m_Palette.size();
  std::vector<std::string> found;
  for (const std::string& text : _options.strings)
    if (m_Guard.Inside(text)) found.push_back(text);
  m_Palette = MakePalette(found);
  m_StateGuard.Trust(&ProbeArguments);
  s_Live = this;
  m_Log.Line("-- script fuzzer, seed " + std::to_string(_options.seed) + ", lifetime actions " +
             (_options.lifetime ? "on" : "off"));
}

CScriptFuzzer::~CScriptFuzzer() { s_Live = nullptr; }

void CScriptFuzzer::Tolerate(const std::string& _fault) {
  m_Log.Line("-- " + _fault + " (met, and gone on)");
  ++m_DevReportsMet[_fault];
}

CScriptFuzzer::CState* CScriptFuzzer::Live(const std::string& _name) {
  vq::lua::CLua* lua = vq::lua::CLua::GetLua(_name);
  auto found = m_States.find(_name);
  if (found != m_States.end() && (found->second->life.IsGone() || found->second->lua != lua)) {
    m_Log.Line("-- the state " + _name + " is gone");
    m_States.erase(found);
    found = m_States.end();
  }
  if (found != m_States.end()) {
    CState& state = *found->second;
    if (!state.ready) MakeValues(state);
    return state.ready ? &state : nullptr;
  }
  if (!lua || !lua->GetState()) return nullptr;
  // Its game guarded it when it bound it; a state it meets otherwise is guarded now.
  GuardState(*lua);
  auto state = std::make_unique<CState>();
  state->name = _name;
  state->lua = lua;
  state->life = lua->GetLifeToken().Watch();
  Prepare(*state);
  CState& made = *m_States.emplace(_name, std::move(state)).first->second;
  return made.ready ? &made : nullptr;
}

void CScriptFuzzer::Prepare(CState& _state) {
  _state.surface.Walk(*_state.lua, m_LuaOwn);
  _state.baseWidget = _state.lua->FindGenericClassByName("vq.gui.CBaseWidget");
  Learn(_state);
  m_Log.Line("-- " + _state.name + ": " + std::to_string(_state.surface.Targets().size()) + " targets, " +
             std::to_string(_state.surface.Members().size()) + " members");
  MakeValues(_state);
}

// Its own values in the state (the kit, the pool, the kept values and the texts), each made
// where it is missing, then the pool's first objects; asked again at the next step where the
// arena had no room for them.
void CScriptFuzzer::MakeValues(CState& _state) {
  const auto keep = [](lua_State* _lua, int& _reference) {
    if (_reference == LUA_NOREF) {
      _reference = luaL_ref(_lua, LUA_REGISTRYINDEX);
    } else {
      lua_pop(_lua, 1);
    }
  };
  auto make = [&](lua_State* _lua) {
    // What the handlers call (EntryWrites.cpp): the kit's own table of them and the handler
    // tables of the fuzzer's folder.
    lua_pushcfunction(_lua, &Handler);
    lua_setglobal(_lua, "FuzzHandler");
    if (_state.kit == LUA_NOREF) {
      if (luaL_loadbuffer(_lua, kFuzzKit, std::strlen(kFuzzKit), "=fuzz kit") != 0) return;
      lua_pushcfunction(_lua, &MakeFinaliser);
      lua_call(_lua, 1, 1);
      keep(_lua, _state.kit);
    }
    lua_createtable(_lua, kPoolSize, 0);
    keep(_lua, _state.pool);
    lua_newtable(_lua);
    keep(_lua, _state.kept);
    if (_state.texts == LUA_NOREF) {
      lua_createtable(_lua, int(m_Palette.size()), 0);
      for (std::size_t at = 0; at < m_Palette.size(); ++at) {
        lua_pushlstring(_lua, m_Palette[at].bytes.data(), m_Palette[at].bytes.size());
        lua_rawseti(_lua, -2, int(at) + 1);
      }
      keep(_lua, _state.texts);
    }
    _state.ready = true;
  };
  RunInState(_state, make);
  if (!_state.ready) {
    m_Log.Line("-- the fuzzer's own values could not be made in " + _state.name + " (asked again at the next step)");
    return;
  }
  // The published objects start the pool, and stay: what scripts reach first, and from which
  // they reach the managers, the renderer and the windows.
  auto publish = [&](lua_State* _lua) {
    for (const std::string& path : _state.surface.Objects()) {
      if (_state.roots >= kPoolSize / 2) break;
      PushPath(_lua, path);
      KeepResults(_lua, _state, lua_gettop(_lua), SIZE_MAX);
      lua_pop(_lua, 1);
      _state.roots = 0;
      while (_state.roots < kPoolSize && _state.slots[std::size_t(_state.roots)]) ++_state.roots;
    }
  };
  RunInState(_state, publish);
}

// Takes in targets the surface gained (classes met through objects).
void CScriptFuzzer::Learn(CState& _state) {
  const auto& targets = _state.surface.Targets();
  for (std::size_t at = _state.stats.size(); at < targets.size(); ++at) {
    const CTarget& target = targets[at];
    CStats& stats = m_Stats[target.name];
    stats.kind = target.kind;
    stats.skipped = SkipReason(target.name);
    _state.stats.push_back(&stats);
    if (!stats.skipped) _state.callable.push_back(at);
    if (target.kind == CTarget::Constructor) {
      _state.makers[target.cls].insert(at);
      _state.classTables.push_back(target.path);
    }
  }
}

void CScriptFuzzer::Step(const std::vector<std::string>& _names, int _actions) {
  if (!m_EndedEarly.empty()) return;
  // Its own values that found no room are made again once it let go of what it kept.
  if (m_Starved) LetGo("a step of its own found no memory");
  std::vector<std::string> live;
  for (const std::string& name : _names)
    if (Live(name)) live.push_back(name);
  if (live.empty()) {
    const bool unready = std::any_of(_names.begin(), _names.end(), [this](const std::string& _name) {
      return m_States.count(_name) && vq::lua::CLua::GetLua(_name);
    });
    // A few tries, each after letting go of what it kept.
    if (!unready) {
      m_EndedEarly = "no state is left to call into";
    } else if (++m_StepsUnready >= kStepsUnready) {
      m_EndedEarly = "the fuzzer's own values found no room in any state, " + std::to_string(kStepsUnready) + " times";
    }
    return;
  }
  m_StepsUnready = 0;
  LetGoWhenFull();
  if (!m_EndedEarly.empty()) return;
  for (int done = 0; done < _actions; ++done) {
    if (m_Starved) LetGo("a step of its own found no memory");
    const std::string& name = live[Below(live.size())];
    CState* state = Live(name);
    if (!state) continue;
    Act(*state);
  }
}

void CScriptFuzzer::Act(CState& _state) {
  const std::uint32_t roll = Below(100);
  if (m_Options.lifetime && roll < 2) {
    DropAndCollect(_state);
  } else if (m_Options.lifetime && roll < 5) {
    CallMetamethod(_state);
  } else if (roll < 11) {
    TouchMember(_state);
  } else if (roll < 14) {
    ApplyOperator(_state);
  } else if (roll < 16) {
    WriteThroughEntry(_state);
  } else if (roll < 18) {
    ArmHandlerWrite(_state);
  } else if (!_state.callable.empty()) {
    CallTarget(_state, PickTarget(_state), 0);
  }
}

// Three picks in four go to what no call reached yet, so the reach grows quickly; the others
// are spread evenly, so every target keeps being called with new arguments and objects.
std::size_t CScriptFuzzer::PickTarget(CState& _state) {
  if (Chance(75)) {
    std::vector<std::size_t> unreached;
    for (std::size_t at : _state.callable)
      if (_state.stats[at]->accepted == 0) unreached.push_back(at);
    if (!unreached.empty()) return unreached[Below(unreached.size())];
  }
  return _state.callable[Below(_state.callable.size())];
}

// Copies what it needs of the target: making objects for it may add targets to the surface.
bool CScriptFuzzer::CallTarget(CState& _state, std::size_t _target, int _depth) {
  const CTarget target = _state.surface.Targets()[_target];
  CCall call;
  call.target = _target;
  const bool sparing = m_SparingRoots;
  m_SparingRoots = !m_Options.lifetime && MayRemove(target.name);
  struct CRestore {
    bool& flag;
    bool value;
    ~CRestore() { flag = value; }
  } restore{m_SparingRoots, sparing};
  if (target.kind == CTarget::Method) {
    call.object = RouteSlot(_state, target);
    if (call.object < 0 && _depth < kMaxDepth) {
      Acquire(_state, target.cls, _depth + 1);
      if (_state.life.IsGone()) return false;
      call.object = RouteSlot(_state, target);
    }
    if (call.object < 0) return false;
  }
  const CSignature* signature = target.overloads.empty() ? nullptr : &target.overloads[Below(target.overloads.size())];
  call.arguments = Arguments(_state, signature, _depth);
  if (_state.life.IsGone()) return false;
  Perform(_state, call);
  return true;
}

int CScriptFuzzer::CallChosen(const std::string& _state, const std::string& _name, int _object,
                              const std::vector<CArgument>& _arguments) {
  CState* state = Live(_state);
  if (!state) return -1;
  const auto& targets = state->surface.Targets();
  for (std::size_t at = 0; at < targets.size(); ++at) {
    const CTarget& target = targets[at];
    if (target.kind == CTarget::Method) {
      GenericClass* cls = _object >= 0 ? state->slots[std::size_t(_object)] : nullptr;
      if (target.method != _name || !cls || !Converts(*state, cls, target.cls)) continue;
      const vexbind::i::FieldRoute* route = cls->FindRoute(state->lua, _name.c_str(), false);
      if (!route || route->target != target.cls) continue;
    } else if (target.path != _name) {
      continue;
    }
    Perform(*state, {at, _object, _arguments});
    return m_FirstKept;
  }
  return -1;
}

void CScriptFuzzer::GuardState(vexbind::CHost& _host) {
  if (lua_State* state = _host.GetState()) CStateGuard::Guard(state);
}

int CScriptFuzzer::TextIndex(const std::string& _text) const {
  for (std::size_t at = 0; at < m_Palette.size(); ++at)
    if (m_Palette[at].bytes == _text) return int(at);
  return -1;
}

void CScriptFuzzer::Begin(const std::string& _line) {
  m_FirstKept = -1;
  ++m_Calls;
  m_LastCall = "#" + std::to_string(m_Calls) + " " + _line;
  m_Log.Line(m_LastCall);
  MarkProgress(m_Calls);
}

void CScriptFuzzer::End() {
  MarkProgress(0);
  ForgetAfterHandlerWrites();
  // A call may move the working folder (a script can); the game's files are found from it.
  if (!m_Folder.empty() && WorkingFolder() != m_Folder && ::chdir(m_Folder.c_str()) == 0)
    m_Log.Line("-- the working folder was moved; moved back");
}

void CScriptFuzzer::Perform(CState& _state, const CCall& _call) {
  const CTarget target = _state.surface.Targets()[_call.target];
  // Read-only objects reach the const overloads, and through them the read-only positions.
  const bool readOnly = target.constOverload && Chance(30);
  const std::string object = target.kind == CTarget::Method ? ShowSlot(_state, _call.object) : "";
  const std::string callee = target.kind != CTarget::Method ? target.path
                             : readOnly                     ? "__const(" + object + ")." + target.method
                                                            : object + "." + target.method;
  Begin(_state.name + " " + callee + "(" + ShowList(_state, _call.arguments) + ")");
  CStats& stats = *_state.stats[_call.target];
  ++stats.calls;
  bool accepted = false;
  auto call = [&](lua_State* _lua) {
    const int base = lua_gettop(_lua);
    CustomLuaVariable* block = nullptr;
    bool wasConst = false;
    if (target.kind == CTarget::Method) {
      PushKit(_lua, _state, "method");
      PushSlot(_lua, _state, _call.object);
      lua_pushstring(_lua, target.method.c_str());
      block = readOnly ? vexbind::i::ToBlock(_lua, base + 2) : nullptr;
      if (block) {
        wasConst = block->IsConst();
        block->SetConst(true);
      }
    } else {
      PushPath(_lua, target.path);
    }
    for (const CArgument& argument : _call.arguments) PushGuarded(_lua, _state, argument);
    const int top = lua_gettop(_lua);
    // The probe sees what the layer will see: the object (for a method), then the arguments.
    lua_pushlightuserdata(_lua, const_cast<CTarget*>(&target));
    lua_pushcclosure(_lua, &ProbeArguments, 1);
    if (target.kind == CTarget::Method) lua_pushvalue(_lua, base + 2);
    for (int at = base + (target.kind == CTarget::Method ? 4 : 2); at <= top; ++at) lua_pushvalue(_lua, at);
    const bool probed = lua_pcall(_lua, lua_gettop(_lua) - top - 1, 1, 0) == 0;
    const bool matched = probed && lua_toboolean(_lua, -1);
    lua_settop(_lua, top);
    const bool dispatched = target.set || target.kind != CTarget::Function;
    const int status = lua_pcall(_lua, top - base - 1, LUA_MULTRET, 0);
    if (block) block->SetConst(wasConst);
    accepted = dispatched ? matched : status == 0;
    if (status == 0) KeepResults(_lua, _state, base + 1, _call.target);
  };
  RunInState(_state, call);
  if (accepted) ++stats.accepted;
  if (!m_Options.lifetime && MayRemove(target.name)) Forget(_state);
  End();
}

// Without the lifetime actions, what the pool holds past its roots goes to the kept values
// after a call that may have removed some of it: never used again, never collected.
void CScriptFuzzer::Forget(CState& _state) {
  std::vector<int> forgotten;
  for (int at = _state.roots; at < kPoolSize; ++at) {
    if (!_state.slots[std::size_t(at)]) continue;
    forgotten.push_back(at);
    // Never chosen again, even when the move below finds no memory (the pool then keeps it).
    _state.slots[std::size_t(at)] = nullptr;
  }
  auto forget = [&](lua_State* _lua) {
    lua_rawgeti(_lua, LUA_REGISTRYINDEX, _state.pool);
    PushKept(_lua, _state);
    for (int at : forgotten) {
      lua_rawgeti(_lua, -2, at + 1);
      lua_rawseti(_lua, -2, int(lua_objlen(_lua, -2)) + 1);
      lua_pushnil(_lua);
      lua_rawseti(_lua, -3, at + 1);
    }
  };
  RunInState(_state, forget);
}

// Three quarters: the game's own scripts still find memory, and a run that ends here says why
// rather than failing at whatever allocation comes next.
bool CScriptFuzzer::ArenaFull() const {
  const std::uint64_t used = vexbind::GetLuaMemoryInUse();
  return used * 4 > std::uint64_t(vexbind::CHost::GetArenaSize()) * 3;
}

// Without the lifetime actions the kept values only grow. Once they fill the arena the fuzzer
// lets go of them and goes on: the run keeps exploring for as long as it was asked. What stays
// after that is not the fuzzer's to free, and the run ends early.
void CScriptFuzzer::LetGoWhenFull() {
  if (m_Options.lifetime || !ArenaFull()) return;
  LetGo("the Lua arena is three quarters full");
  if (ArenaFull()) m_EndedEarly = "the Lua arena stays three quarters full after the fuzzer let go of what it kept";
}

// Drops what it kept and the pool past its roots in every state and collects, as a script that
// empties its tables does. The arena's first fit for large blocks fragments long before three
// quarters of it are in use: a step of its own that finds no memory (a table of the values it
// passes, the kept table growing) calls for this too, and the blocks set free merge again.
void CScriptFuzzer::LetGo(const std::string& _why) {
  m_Starved = false;
  ++m_LetGo;
  for (auto& [name, state] : m_States) {
    if (state->life.IsGone()) continue;
    CState& current = *state;
    Begin(name + " let go of what it kept (" + _why + "); collectgarbage(\"collect\")");
    for (int at = current.roots; at < kPoolSize; ++at) current.slots[std::size_t(at)] = nullptr;
    // Nothing allocates before the collection (the pool's slots and the registry's entry of the
    // kept values are there already), so a starved arena cannot stop it; the kept values get a
    // new table when they are next kept (PushKept).
    auto letGo = [&](lua_State* _lua) {
      lua_rawgeti(_lua, LUA_REGISTRYINDEX, current.pool);
      for (int at = current.roots; at < kPoolSize; ++at) {
        lua_pushnil(_lua);
        lua_rawseti(_lua, -2, at + 1);
      }
      lua_pushnil(_lua);
      lua_rawseti(_lua, LUA_REGISTRYINDEX, current.kept);
      lua_gc(_lua, LUA_GCCOLLECT, 0);
    };
    RunInState(current, letGo);
    End();
  }
}

void CScriptFuzzer::KeepResults(lua_State* _lua, CState& _state, int _first, std::size_t _target) {
  if (_state.life.IsGone()) return;
  for (int at = _first; at <= lua_gettop(_lua); ++at) {
    CustomLuaVariable* block = vexbind::i::ToBlock(_lua, at);
    if (!block || !block->GetClass()) continue;
    GenericClass* cls = block->GetClass();
    if (_state.surface.AddClass(*_state.lua, cls)) Learn(_state);
    if (_target != SIZE_MAX) _state.makers[cls].insert(_target);
    const int slot = SlotFor(_state);
    lua_rawgeti(_lua, LUA_REGISTRYINDEX, _state.pool);
    if (!m_Options.lifetime && _state.slots[std::size_t(slot)]) {
      PushKept(_lua, _state);
      lua_rawgeti(_lua, -2, slot + 1);
      lua_rawseti(_lua, -2, int(lua_objlen(_lua, -2)) + 1);
      lua_pop(_lua, 1);
    }
    lua_pushvalue(_lua, at);
    lua_rawseti(_lua, -2, slot + 1);
    lua_pop(_lua, 1);
    _state.slots[std::size_t(slot)] = cls;
    if (m_FirstKept < 0) m_FirstKept = slot;
  }
}

void CScriptFuzzer::PushKept(lua_State* _lua, CState& _state) {
  lua_rawgeti(_lua, LUA_REGISTRYINDEX, _state.kept);
  if (lua_istable(_lua, -1)) return;
  lua_pop(_lua, 1);
  lua_newtable(_lua);
  lua_pushvalue(_lua, -1);
  lua_rawseti(_lua, LUA_REGISTRYINDEX, _state.kept);
}

// A free slot, else one of those held by the class most often in the pool (past the roots), so
// the pool keeps objects of many classes.
int CScriptFuzzer::SlotFor(CState& _state) {
  std::map<GenericClass*, std::vector<int>> byClass;
  for (int at = _state.roots; at < kPoolSize; ++at) {
    GenericClass* cls = _state.slots[std::size_t(at)];
    if (!cls) return at;
    byClass[cls].push_back(at);
  }
  const std::vector<int>* most = nullptr;
  for (const auto& [cls, slots] : byClass)
    if (!most || slots.size() > most->size()) most = &slots;
  return most ? (*most)[Below(most->size())] : int(Below(kPoolSize));
}

void CScriptFuzzer::TouchMember(CState& _state) {
  const auto& members = _state.surface.Members();
  if (members.empty()) return;
  const CMember member = members[Below(members.size())];
  int slot = -1;
  std::vector<int> slots;
  for (int at = 0; at < kPoolSize; ++at) {
    GenericClass* cls = _state.slots[std::size_t(at)];
    if (cls && Converts(_state, cls, member.cls)) slots.push_back(at);
  }
  if (slots.empty()) {
    slot = Acquire(_state, member.cls, 1);
    if (slot < 0) return;
  } else {
    slot = slots[Below(slots.size())];
  }
  const bool write = Chance(50);
  const CArgument value = write ? AnyValue(_state) : CArgument();
  if (_state.life.IsGone()) return;
  const std::string shown = ShowSlot(_state, slot) + "." + member.name;
  Begin(_state.name + " " + (write ? shown + " = " + Show(_state, value) : shown));
  ++m_MemberAccesses[std::string(member.cls->GetFullName().c_str()) + "." + member.name];
  auto touch = [&](lua_State* _lua) {
    const int base = lua_gettop(_lua);
    PushKit(_lua, _state, write ? "set" : "get");
    PushSlot(_lua, _state, slot);
    lua_pushstring(_lua, member.name.c_str());
    if (write) PushGuarded(_lua, _state, value);
    if (lua_pcall(_lua, write ? 3 : 2, LUA_MULTRET, 0) == 0) KeepResults(_lua, _state, base + 1, SIZE_MAX);
  };
  RunInState(_state, touch);
  End();
}

void CScriptFuzzer::ApplyOperator(CState& _state) {
  const int slot = OccupiedSlot(_state);
  if (slot < 0) return;
  const int op = int(Below(kOperators));
  const CArgument other = Chance(50) ? CArgument{CArgument::Pooled, 0, OccupiedSlot(_state), {}} : AnyValue(_state);
  if (_state.life.IsGone() || (other.kind == CArgument::Pooled && other.index < 0)) return;
  const bool swapped = Chance(30);
  const std::string left = swapped ? Show(_state, other) : ShowSlot(_state, slot);
  const std::string right = swapped ? ShowSlot(_state, slot) : Show(_state, other);
  Begin(_state.name + " " + left + " " + kOperatorShown[op] + " " + right);
  ++m_Operators;
  auto apply = [&](lua_State* _lua) {
    PushKit(_lua, _state, "operators", op + 1);
    if (swapped) PushGuarded(_lua, _state, other);
    PushSlot(_lua, _state, slot);
    if (!swapped) PushGuarded(_lua, _state, other);
    lua_pcall(_lua, 2, 0, 0);
  };
  RunInState(_state, apply);
  End();
}

void CScriptFuzzer::CallMetamethod(CState& _state) {
  const int slot = OccupiedSlot(_state);
  if (slot < 0) return;
  std::vector<std::string> names;
  auto list = [&](lua_State* _lua) {
    PushSlot(_lua, _state, slot);
    if (!lua_getmetatable(_lua, -1)) return;
    lua_pushnil(_lua);
    while (lua_next(_lua, -2)) {
      if (lua_type(_lua, -2) == LUA_TSTRING && lua_isfunction(_lua, -1)) names.emplace_back(lua_tostring(_lua, -2));
      lua_pop(_lua, 1);
    }
  };
  RunInState(_state, list);
  if (names.empty()) return;
  std::sort(names.begin(), names.end());
  const std::string name = names[Below(names.size())];
  std::vector<CArgument> arguments;
  if (Chance(70)) arguments.push_back({CArgument::Pooled, 0, slot, {}});
  for (std::uint32_t more = Below(3); more > 0; --more) arguments.push_back(AnyValue(_state));
  if (_state.life.IsGone()) return;
  Begin(_state.name + " getmetatable(" + ShowSlot(_state, slot) + ")." + name + "(" + ShowList(_state, arguments) +
        ")");
  ++m_Metamethods;
  auto call = [&](lua_State* _lua) {
    PushSlot(_lua, _state, slot);
    if (!lua_getmetatable(_lua, -1)) return;
    lua_pushstring(_lua, name.c_str());
    lua_rawget(_lua, -2);
    for (const CArgument& argument : arguments) PushGuarded(_lua, _state, argument);
    lua_pcall(_lua, int(arguments.size()), 0, 0);
  };
  RunInState(_state, call);
  End();
}

void CScriptFuzzer::DropAndCollect(CState& _state) {
  std::vector<int> dropped;
  for (int at = _state.roots; at < kPoolSize; ++at)
    if (_state.slots[std::size_t(at)] && Chance(33)) dropped.push_back(at);
  std::string line = _state.name + " drop";
  for (int slot : dropped) line += " " + ShowSlot(_state, slot);
  Begin(line + "; collectgarbage(\"collect\")");
  ++m_Collections;
  auto collect = [&](lua_State* _lua) {
    lua_rawgeti(_lua, LUA_REGISTRYINDEX, _state.pool);
    for (int slot : dropped) {
      lua_pushnil(_lua);
      lua_rawseti(_lua, -2, slot + 1);
    }
    lua_gc(_lua, LUA_GCCOLLECT, 0);
  };
  for (int slot : dropped) _state.slots[std::size_t(slot)] = nullptr;
  RunInState(_state, collect);
  End();
}

std::vector<CArgument> CScriptFuzzer::Arguments(CState& _state, const CSignature* _signature, int _depth) {
  std::vector<CArgument> arguments;
  if (!_signature || Chance(12)) {
    for (std::uint32_t count = Below(5); count > 0; --count) arguments.push_back(AnyValue(_state));
    return arguments;
  }
  for (const CParam& param : *_signature)
    arguments.push_back(Chance(10) ? AnyValue(_state) : Typed(_state, param, _depth));
  if (!arguments.empty() && Chance(6)) {
    arguments.pop_back();
  } else if (Chance(6)) {
    arguments.push_back(AnyValue(_state));
  }
  return arguments;
}

CArgument CScriptFuzzer::NumberValue(CState& _state, bool _hostile) {
  CArgument value;
  value.kind = CArgument::Number;
  const std::vector<double>& constants = _state.surface.Constants();
  if (_hostile) {
    value.number = HostileNumbers()[Below(HostileNumbers().size())];
  } else if (!constants.empty() && Chance(30)) {
    value.number = constants[Below(constants.size())];
  } else {
    value.number = PlainNumbers()[Below(PlainNumbers().size())];
  }
  return value;
}

// Half the texts are the working folder's own ids and paths, so look-ups succeed as well as
// fail.
CArgument CScriptFuzzer::TextValue() {
  CArgument value;
  value.kind = CArgument::String;
  const bool found = m_Palette.size() > m_FixedTexts && Chance(50);
  value.index = found ? int(m_FixedTexts + Below(m_Palette.size() - m_FixedTexts)) : int(Below(m_FixedTexts));
  return value;
}

CArgument CScriptFuzzer::Typed(CState& _state, const CParam& _param, int _depth) {
  switch (_param.kind) {
    case CParam::Number:
      return NumberValue(_state, Chance(30));
    case CParam::Enum:
      return NumberValue(_state, Chance(40));
    case CParam::Boolean:
      if (Chance(85)) return {CArgument::Boolean, double(Below(2)), 0, {}};
      return AnyValue(_state);
    case CParam::Character:
    case CParam::Text:
      return TextValue();
    case CParam::Object: {
      if (Chance(10)) return CArgument();
      if (Chance(15)) return TextValue();
      int slot = ObjectSlot(_state, _param.cls);
      if (slot < 0 && _depth < kMaxDepth) slot = Acquire(_state, _param.cls, _depth + 1);
      if (slot >= 0) return {CArgument::Pooled, 0, slot, {}};
      return AnyValue(_state);
    }
    case CParam::Any:
      break;
  }
  return AnyValue(_state);
}

CArgument CScriptFuzzer::AnyValue(CState& _state) {
  const std::uint32_t roll = Below(100);
  if (roll < 8) return CArgument();
  if (roll < 14) return {CArgument::Boolean, double(Below(2)), 0, {}};
  if (roll < 32) return NumberValue(_state, Chance(50));
  if (roll < 54) return TextValue();
  if (roll < 61) return {CArgument::Table, 0, int(Below(kTableMakers)), {}};
  if (roll < 69) {
    // Collecting in a callback is one of the lifetime actions.
    const int makers = int(FunctionMaker::Count) - (m_Options.lifetime ? 0 : 1);
    return {CArgument::Function, 0, int(Below(std::size_t(makers))), {}};
  }
  if (roll < 73) return {CArgument::Coroutine, 0, int(Below(kCoroutineMakers)), {}};
  if (roll < 96) {
    const int slot = OccupiedSlot(_state);
    if (slot >= 0) return {roll < 76 ? CArgument::ReturnsPooled : CArgument::Pooled, 0, slot, {}};
    return CArgument();
  }
  if (_state.classTables.empty()) return CArgument();
  CArgument table;
  table.kind = CArgument::ClassTable;
  table.path = _state.classTables[Below(_state.classTables.size())];
  return table;
}

bool CScriptFuzzer::Converts(CState& _state, GenericClass* _from, GenericClass* _to) {
  if (_from == _to) return true;
  const auto key = std::make_pair(_from, _to);
  auto found = _state.converts.find(key);
  if (found == _state.converts.end()) found = _state.converts.emplace(key, _from->IsConvertibleTo(_to->GetTypeInfo())).first;
  return found->second;
}

int CScriptFuzzer::ObjectSlot(CState& _state, GenericClass* _class) {
  std::vector<int> slots;
  for (int at = FirstChoice(_state); at < kPoolSize; ++at) {
    GenericClass* cls = _state.slots[std::size_t(at)];
    if (cls && Converts(_state, cls, _class)) slots.push_back(at);
  }
  return slots.empty() ? -1 : slots[Below(slots.size())];
}

// A pooled object whose method of that name is the target's (not one of the same name that a
// derived class declares over it).
int CScriptFuzzer::RouteSlot(CState& _state, const CTarget& _target) {
  std::vector<int> slots;
  for (int at = FirstChoice(_state); at < kPoolSize; ++at) {
    GenericClass* cls = _state.slots[std::size_t(at)];
    if (!cls || !Converts(_state, cls, _target.cls)) continue;
    const vexbind::i::FieldRoute* route = cls->FindRoute(_state.lua, _target.method.c_str(), false);
    if (route && route->kind == vexbind::i::FieldRoute::Method && route->target == _target.cls) slots.push_back(at);
  }
  return slots.empty() ? -1 : slots[Below(slots.size())];
}

// Makes an object of the class (or of one derived from it) by one of its constructors or by a
// call that returned one before; the pool slot it went to, or -1.
int CScriptFuzzer::Acquire(CState& _state, GenericClass* _class, int _depth) {
  std::vector<std::size_t> makers;
  for (const auto& [cls, targets] : _state.makers)
    if (Converts(_state, cls, _class)) makers.insert(makers.end(), targets.begin(), targets.end());
  std::sort(makers.begin(), makers.end());
  makers.erase(std::unique(makers.begin(), makers.end()), makers.end());
  makers.erase(std::remove_if(makers.begin(), makers.end(), [&](std::size_t _at) { return _state.stats[_at]->skipped; }),
               makers.end());
  if (makers.empty()) return -1;
  CallTarget(_state, makers[Below(makers.size())], _depth);
  if (_state.life.IsGone()) return -1;
  return ObjectSlot(_state, _class);
}

// Without the lifetime actions, a call that may remove objects is given none of the roots (the
// game's own objects, which the forgetting after it keeps).
int CScriptFuzzer::FirstChoice(const CState& _state) const { return m_SparingRoots ? _state.roots : 0; }

int CScriptFuzzer::OccupiedSlot(CState& _state) {
  std::vector<int> slots;
  for (int at = FirstChoice(_state); at < kPoolSize; ++at)
    if (_state.slots[std::size_t(at)]) slots.push_back(at);
  return slots.empty() ? -1 : slots[Below(slots.size())];
}

void CScriptFuzzer::PushKit(lua_State* _lua, CState& _state, const char* _field, int _index) {
  lua_rawgeti(_lua, LUA_REGISTRYINDEX, _state.kit);
  lua_getfield(_lua, -1, _field);
  lua_remove(_lua, -2);
  if (_index > 0) {
    lua_rawgeti(_lua, -1, _index);
    lua_remove(_lua, -2);
  }
}

void CScriptFuzzer::PushSlot(lua_State* _lua, CState& _state, int _slot) {
  lua_rawgeti(_lua, LUA_REGISTRYINDEX, _state.pool);
  lua_rawgeti(_lua, -1, _slot + 1);
  lua_remove(_lua, -2);
}

void CScriptFuzzer::PushArgument(lua_State* _lua, CState& _state, const CArgument& _argument) {
  switch (_argument.kind) {
    case CArgument::Nil:
      lua_pushnil(_lua);
      break;
    case CArgument::Boolean:
      lua_pushboolean(_lua, _argument.number != 0);
      break;
    case CArgument::Number:
      lua_pushnumber(_lua, _argument.number);
      break;
    case CArgument::String:
      lua_rawgeti(_lua, LUA_REGISTRYINDEX, _state.texts);
      lua_rawgeti(_lua, -1, _argument.index + 1);
      lua_remove(_lua, -2);
      break;
    case CArgument::Table:
      PushKit(_lua, _state, "tables", _argument.index + 1);
      lua_call(_lua, 0, 1);
      break;
    case CArgument::Function:
      PushKit(_lua, _state, "functions", _argument.index + 1);
      break;
    case CArgument::Coroutine:
      PushKit(_lua, _state, "coroutines", _argument.index + 1);
      lua_call(_lua, 0, 1);
      break;
    case CArgument::Pooled:
      PushSlot(_lua, _state, _argument.index);
      break;
    case CArgument::ReturnsPooled:
      PushSlot(_lua, _state, _argument.index);
      lua_pushcclosure(_lua, &ReturnGuarded, 1);
      break;
    case CArgument::ClassTable:
      PushPath(_lua, _argument.path);
      break;
  }
}

void CScriptFuzzer::PushGuarded(lua_State* _lua, CState& _state, const CArgument& _argument) {
  PushArgument(_lua, _state, _argument);
  std::size_t length = 0;
  if (m_Guard.Passes(_lua, -1, &length)) {
    if (length > NAME_MAX) ++m_LongTextsPassed;
    return;
  }
  lua_pop(_lua, 1);
  lua_pushnil(_lua);
  ++m_OutsideRefused;
  m_Log.Line("-- " + Show(_state, _argument) + " names a place outside the run's folder: nil is passed instead");
}

// The function that returns a pooled value to whatever calls it, asked when it is called: the
// value may have changed since it was made.
int CScriptFuzzer::ReturnGuarded(lua_State* _lua) {
  lua_pushvalue(_lua, lua_upvalueindex(1));
  std::size_t length = 0;
  if (s_Live && !s_Live->m_Guard.Passes(_lua, -1, &length)) {
    lua_pop(_lua, 1);
    lua_pushnil(_lua);
    ++s_Live->m_OutsideRefused;
  } else if (s_Live && length > NAME_MAX) {
    ++s_Live->m_LongTextsPassed;
  }
  return 1;
}

std::string CScriptFuzzer::ShowSlot(CState& _state, int _slot) const {
  GenericClass* cls = _slot >= 0 ? _state.slots[std::size_t(_slot)] : nullptr;
  return "pool[" + std::to_string(_slot + 1) + "]<" + (cls ? cls->GetFullName().c_str() : "nil") + ">";
}

std::string CScriptFuzzer::Show(CState& _state, const CArgument& _argument) const {
  switch (_argument.kind) {
    case CArgument::Nil:
      return "nil";
    case CArgument::Boolean:
      return _argument.number != 0 ? "true" : "false";
    case CArgument::Number:
      return ShowNumber(_argument.number);
    case CArgument::String:
      return m_Palette[std::size_t(_argument.index)].shown;
    case CArgument::Table:
      return kTableShown[_argument.index];
    case CArgument::Function:
      return kFunctionShown[_argument.index];
    case CArgument::Coroutine:
      return kCoroutineShown[_argument.index];
    case CArgument::Pooled:
      return ShowSlot(_state, _argument.index);
    case CArgument::ReturnsPooled:
      return "function() return " + ShowSlot(_state, _argument.index) + " end";
    case CArgument::ClassTable:
      return _argument.path;
  }
  return "?";
}

std::string CScriptFuzzer::ShowList(CState& _state, const std::vector<CArgument>& _arguments) const {
  std::string text;
  for (const CArgument& argument : _arguments) text += (text.empty() ? "" : ", ") + Show(_state, argument);
  return text;
}

CScriptFuzzer::CReach CScriptFuzzer::Reach(CTarget::Kind _kind) const {
  CReach reach;
  for (const auto& [name, stats] : m_Stats) {
    if (stats.kind != _kind) continue;
    ++reach.published;
    if (stats.accepted) ++reach.reached;
  }
  return reach;
}

CScriptFuzzer::CReach CScriptFuzzer::TotalReach() const {
  CReach total;
  for (CTarget::Kind kind : {CTarget::Function, CTarget::Constructor, CTarget::Method}) {
    const CReach reach = Reach(kind);
    total.published += reach.published;
    total.reached += reach.reached;
  }
  return total;
}

void CScriptFuzzer::Report(std::FILE* _out, double _seconds) const {
  std::fprintf(_out, "script fuzzer: seed %llu, %llu calls in %.1f s (%llu operators, %zu members touched, %llu "
                     "metamethods, %llu collections, let go of what it kept %llu times), lifetime actions %s\n",
               static_cast<unsigned long long>(m_Options.seed), static_cast<unsigned long long>(m_Calls), _seconds,
               static_cast<unsigned long long>(m_Operators), m_MemberAccesses.size(),
               static_cast<unsigned long long>(m_Metamethods), static_cast<unsigned long long>(m_Collections),
               static_cast<unsigned long long>(m_LetGo), m_Options.lifetime ? "on" : "off");
  if (!m_EndedEarly.empty()) std::fprintf(_out, "ended early: %s\n", m_EndedEarly.c_str());
  std::fprintf(_out, "own steps that found no memory: %llu of the %llu calls (each time the call was not made)\n",
               static_cast<unsigned long long>(m_StepsWithoutMemory), static_cast<unsigned long long>(m_Calls));
  m_EntryWrites.Report(_out);
  std::fprintf(_out, "values that named a place outside the run's folder (nil passed instead): %llu\n",
               static_cast<unsigned long long>(m_OutsideRefused));
  std::fprintf(_out, "long texts passed (longer than a file name, %d bytes): %llu\n", NAME_MAX,
               static_cast<unsigned long long>(m_LongTextsPassed));
  std::fprintf(_out, "calls the guard of the states refused: %llu\n",
               static_cast<unsigned long long>(m_StateGuard.RefusedCount()));
  for (const auto& [what, count] : m_StateGuard.Refused())
    std::fprintf(_out, "  %s: %llu times\n", what.c_str(), static_cast<unsigned long long>(count));
  std::string line = "reach:";
  for (CTarget::Kind kind : {CTarget::Function, CTarget::Constructor, CTarget::Method}) {
    const CReach reach = Reach(kind);
    line += " " + std::string(kKindNames[kind]) + " " + std::to_string(reach.reached) + " of " +
            std::to_string(reach.published) + ",";
  }
  const CReach total = TotalReach();
  std::fprintf(_out, "%s total %d of %d (%.1f %%)\n", line.c_str(), total.reached, total.published,
               total.published ? 100.0 * total.reached / total.published : 0.0);
  std::fprintf(_out, "development reports a script may cause, met:\n");
  for (const auto& [fault, count] : m_DevReportsMet)
    std::fprintf(_out, "  %s: %llu times\n", fault.c_str(), static_cast<unsigned long long>(count));
  std::fprintf(_out, "skipped on purpose:\n");
  for (const auto& [name, stats] : m_Stats)
    if (stats.skipped) std::fprintf(_out, "  %s: %s\n", name.c_str(), stats.skipped);
  std::fprintf(_out, "not reached (called, the layer refused every call's arguments; or never called):\n");
  for (const auto& [name, stats] : m_Stats)
    if (!stats.skipped && !stats.accepted)
      std::fprintf(_out, "  %s (%llu calls)\n", name.c_str(), static_cast<unsigned long long>(stats.calls));
}

}  // namespace k47fuzz
