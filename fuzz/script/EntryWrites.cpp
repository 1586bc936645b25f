// The script fuzzer's writes through list entries (see EntryWrites.h).
#include "EntryWrites.h"

#include "FuzzerState.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/ElementView.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Records.h"

namespace k47fuzz {

namespace {

using vexbind::i::CustomLuaVariable;
using vexbind::i::GenericClass;

// Indexed by a choice's incoming kind in ShowEntryChoice, so the order must stay object, holder,
// nil, own widget, next entry.
const char* const kIncomingShown[] = {"an object of its holder class", "a holder", "nil", "the handler's own widget",
                                      "the next entry of the list"};

void PushRegistry(lua_State* _lua, int _reference) { lua_rawgeti(_lua, LUA_REGISTRYINDEX, _reference); }

// Keeps the value on top in the registry entry, which it makes or replaces; pops it.
void KeepIn(lua_State* _lua, int& _reference) {
  // LUA_NOREF marks a reference not yet made. luaL_ref pops the value under a new key, while
  // lua_rawseti pops it into the existing key, so a stored reference number stays valid.
  if (_reference == LUA_NOREF) {
    _reference = luaL_ref(_lua, LUA_REGISTRYINDEX);
  } else {
    lua_rawseti(_lua, LUA_REGISTRYINDEX, _reference);
  }
}

// This is the message a failed lua_pcall left on top. An error that is neither a string nor a
// number gives "?".
const char* ErrorText(lua_State* _lua) {
  const char* text = lua_tostring(_lua, -1);
  return text ? text : "?";
}

// Where a script finds the holder class's table (its constructors' path), and the class it
// holds: what its one-object constructor takes.
std::pair<std::string, GenericClass*> HolderOf(const CScriptSurface& _surface, GenericClass* _holder) {
  // The constructor target named like the holder class gives the path. Its first overload taking
  // exactly one object gives the held class, else null. An unknown holder gives an empty path,
  // which MakeEntryWrite reports as no class table.
  for (const CTarget& target : _surface.Targets()) {
    if (target.kind != CTarget::Constructor || target.name != _holder->GetFullName().c_str()) continue;
    for (const CSignature& signature : target.overloads)
      if (signature.size() == 1 && signature[0].kind == CParam::Object) return {target.path, signature[0].cls};
    return {target.path, nullptr};
  }
  return {"", nullptr};
}

}  // namespace

// The answer is cached per class in _state.iterators. A class counts as an iterator only when
// IsEnd, Next and Get all route to methods.
bool CScriptFuzzer::IsIterator(CState& _state, GenericClass* _class) {
  auto found = _state.iterators.find(_class);
  if (found != _state.iterators.end()) return found->second;
  bool iterator = true;
  for (const char* name : {"IsEnd", "Next", "Get"}) {
    const vexbind::i::FieldRoute* route = _class->FindRoute(_state.lua, name, false);
    iterator = iterator && route && route->kind == vexbind::i::FieldRoute::Method;
  }
  return _state.iterators.emplace(_class, iterator).first->second;
}

// Iterators of the pool that stand on an entry, of classes whose entries were not found
// read-only (a read-only one now and then, whose refusal is the layer's); asked on the stack
// of a protected run.
std::vector<int> CScriptFuzzer::IteratorsOnAnEntry(lua_State* _lua, CState& _state) {
  std::vector<int> iterators;
  // Decided once per pass: one pass in ten lets read-only classes in, so the layer's refusal is
  // still exercised.
  const bool readOnlyToo = Chance(10);
  for (int at = FirstChoice(_state); at < kPoolSize; ++at) {
    GenericClass* cls = _state.slots[std::size_t(at)];
    if (!cls || !IsIterator(_state, cls) || (!readOnlyToo && _state.readOnlyEntries.count(cls))) continue;
    // The slot's value is passed to the kit's "ahead". Only a protected call that returns a true
    // value keeps the slot, so an erroring iterator is skipped.
    PushKit(_lua, _state, "ahead");
    PushSlot(_lua, _state, at);
    if (lua_pcall(_lua, 1, 1, 0) == 0 && lua_toboolean(_lua, -1)) iterators.push_back(at);
    // Pops the result or the error message, leaving the stack as it was found.
    lua_pop(_lua, 1);
  }
  return iterators;
}

// Half the time, when any iterator stands on an entry, the list is that iterator, and the write
// goes 0 steps on (half of those) or 1 to 3 steps. Otherwise the list is a children list 0 to 3
// steps on: of the base widget's slot (20% in a handler, 50% outside), or else of the handler
// widget's parent.
CScriptFuzzer::CEntryChoice CScriptFuzzer::ChooseEntryWrite(lua_State* _lua, CState& _state, bool _inHandler) {
  CEntryChoice choice;
  const std::vector<int> iterators = IteratorsOnAnEntry(_lua, _state);
  if (!iterators.empty() && Chance(50)) {
    choice.iterator = iterators[Below(iterators.size())];
    choice.steps = Chance(50) ? 0 : int(Below(3)) + 1;
  } else {
    // The children of a widget the engine walks: the handler's own siblings, the main window's,
    // or those of a widget of the pool.
    if (_state.baseWidget && Chance(_inHandler ? 20 : 50)) choice.parent = ObjectSlot(_state, _state.baseWidget);
    choice.steps = int(Below(4));
  }
  // A roll of 0-59 gives Object, 60-69 Holder, 70-79 Nil, 80-89 Neighbour and 90-99 Self; for
  // example, 85 gives Neighbour.
  const std::uint32_t roll = Below(100);
  choice.incoming = roll < 60   ? CEntryChoice::Object
                    : roll < 70 ? CEntryChoice::Holder
                    : roll < 80 ? CEntryChoice::Nil
                    : roll < 90 ? CEntryChoice::Neighbour
                                : CEntryChoice::Self;
  // Self needs a handler's widget on the stack, so outside a handler it becomes Object.
  if (choice.incoming == CEntryChoice::Self && !_inHandler) choice.incoming = CEntryChoice::Object;
  // The holder class that MakeEntryWrite learnt for this list is keyed by the iterator's class, or
  // by null for children lists. It picks the slot: an object of the class the holder's constructor
  // takes, or a holder itself. With nothing learnt, the slot is any occupied one.
  GenericClass* key = choice.iterator >= 0 ? _state.slots[std::size_t(choice.iterator)] : nullptr;
  auto holder = _state.entryHolders.find(key);
  GenericClass* holderClass = holder == _state.entryHolders.end() ? nullptr : holder->second;
  GenericClass* held = holderClass ? HolderOf(_state.surface, holderClass).second : nullptr;
  if (choice.incoming == CEntryChoice::Object) choice.slot = held ? ObjectSlot(_state, held) : OccupiedSlot(_state);
  if (choice.incoming == CEntryChoice::Holder)
    choice.slot = holderClass ? ObjectSlot(_state, holderClass) : OccupiedSlot(_state);
  // With no slot to give, Object and Holder fall back to Nil, so nil is passed instead.
  if ((choice.incoming == CEntryChoice::Object || choice.incoming == CEntryChoice::Holder) && choice.slot < 0)
    choice.incoming = CEntryChoice::Nil;
  return choice;
}

std::string CScriptFuzzer::ShowEntryChoice(CState& _state, const CEntryChoice& _choice) const {
  std::string text;
  if (_choice.iterator >= 0) {
    text = ShowSlot(_state, _choice.iterator);
  } else if (_choice.parent >= 0) {
    text = "the children of " + ShowSlot(_state, _choice.parent);
  } else {
    text = "the children of the handler widget's parent (else the main window)";
  }
  // steps and the incoming kind are shown as chosen, so the log line says exactly what
  // MakeEntryWrite will try.
  text += ", " + std::to_string(_choice.steps) + " steps on, takes " + kIncomingShown[_choice.incoming];
  if (_choice.slot >= 0) text += " " + ShowSlot(_state, _choice.slot);
  return text;
}

// The choice is made in one protected run and the write in a second, so the log line naming the
// choice is written before the write that may crash or hang.
void CScriptFuzzer::WriteThroughEntry(CState& _state) {
  const bool sparing = m_SparingRoots;
  // m_SparingRoots holds the lifetime option's negation only while choosing and is put back before
  // the write.
  m_SparingRoots = !m_Options.lifetime;
  CEntryChoice choice;
  auto choose = [&](lua_State* _lua) { choice = ChooseEntryWrite(_lua, _state, false); };
  RunInState(_state, choose);
  m_SparingRoots = sparing;
  // If the state's Lua went away while choosing, nothing is written or logged.
  if (_state.life.IsGone()) return;
  Begin(_state.name + " write through an entry: " + ShowEntryChoice(_state, choice));
  std::string outcome;
  auto write = [&](lua_State* _lua) {
    outcome = MakeEntryWrite(_lua, _state, choice, 0, CEntryWriteStats::Direct);
  };
  RunInState(_state, write);
  m_Log.Line("-- " + outcome);
  // The element that left may be the pool's: as after any call that may remove objects.
  if (!m_Options.lifetime) Forget(_state);
  End();
}

void CScriptFuzzer::ArmHandlerWrite(CState& _state) {
  // Finaliser writes are armed only in lifetime runs, in 30% of them.
  const bool inFinaliser = m_Options.lifetime && Chance(30);
  // A handler widget is planted where none ran since the last write was armed (none was
  // planted, or the one planted left the walked tree): in the main window, or in a widget of
  // the pool.
  const bool plant = _state.armed || _state.handlerWidget == LUA_NOREF;
  // plantIn -2 means no planting, -1 means the main window (nil to the kit's plant), and any other
  // value is the base widget's slot.
  const int plantIn = !plant ? -2 : _state.baseWidget && Chance(30) ? ObjectSlot(_state, _state.baseWidget) : -1;
  // The engine's own next walk, or one made now through the last handler widget's parent.
  const std::uint32_t trigger = _state.handlerWidget == LUA_NOREF ? 0 : Below(3);
  const char* const triggers[] = {"at the engine's next walk", "now, by its parent's Update",
                                  "now, by a mouse press on it through its parent"};
  const std::string planted =
      plantIn == -2 ? "" : " in a handler widget planted in " + (plantIn < 0 ? "the main window" : ShowSlot(_state, plantIn)) + ",";
  Begin(_state.name + " arm a handler's write through an entry" + planted + (inFinaliser ? " from a finaliser," : "") +
        " " + triggers[trigger]);
  // 1 arms a handler write and 2 one from a finaliser. RunHandler clears it at the next handler
  // call, and a state still armed on the next arming gets a new widget planted.
  _state.armed = inFinaliser ? 2 : 1;
  auto walk = [&](lua_State* _lua) {
    if (plantIn != -2) {
      PushKit(_lua, _state, "plant");
      if (plantIn >= 0) {
        PushSlot(_lua, _state, plantIn);
      } else {
        lua_pushnil(_lua);
      }
      lua_pushstring(_lua, _state.name.c_str());
      if (lua_pcall(_lua, 2, 0, 0) != 0) m_Log.Line(std::string("-- not planted: ") + ErrorText(_lua));
    }
    // Trigger 0 leaves the armed write to whatever walk the engine makes next.
    if (!trigger) return;
    PushKit(_lua, _state, trigger == 1 ? "update" : "press");
    PushRegistry(_lua, _state.handlerWidget);
    lua_pcall(_lua, 1, 0, 0);
  };
  RunInState(_state, walk);
  End();
}

// The Lua C function the planted widgets call. It finds the first live state whose host is this
// Lua and hands it the handler's name (argument 1) and widget (index 2). With no live fuzzer or no
// current host it does nothing, and it returns no values either way.
int CScriptFuzzer::Handler(lua_State* _lua) {
  CScriptFuzzer* fuzzer = s_Live;
  vexbind::CHost* host = vexbind::CHost::GetCurrent(_lua);
  if (!fuzzer || !host) return 0;
  for (auto& [name, state] : fuzzer->m_States) {
    if (state->life.IsGone() || state->lua != host) continue;
    const char* handler = lua_tostring(_lua, 1);
    fuzzer->RunHandler(_lua, *state, handler ? handler : "?", 2);
    break;
  }
  return 0;
}

void CScriptFuzzer::RunHandler(lua_State* _lua, CState& _state, const char* _name, int _self) {
  const CustomLuaVariable* self = vexbind::i::ToBlock(_lua, _self);
  // Every handler call records its widget, if a non-const object, and that widget's parent, when
  // the kit's "parentof" gives one. Both are kept in the registry for PushEntryList and
  // ArmHandlerWrite.
  if (self && self->GetObject() && !self->IsConst()) {
    lua_pushvalue(_lua, _self);
    KeepIn(_lua, _state.handlerWidget);
    PushKit(_lua, _state, "parentof");
    lua_pushvalue(_lua, _self);
    if (lua_pcall(_lua, 1, 1, 0) == 0 && !lua_isnil(_lua, -1)) {
      KeepIn(_lua, _state.handlerParent);
    } else {
      // Pops the nil or the error message.
      lua_pop(_lua, 1);
    }
  }
  // Disarming before the write means a handler reached again during it does not write a second
  // time.
  if (!_state.armed) return;
  const bool inFinaliser = _state.armed == 2;
  _state.armed = 0;
  // top and the final lua_settop put the stack back after the choice and the write, whatever they
  // pushed.
  const int top = lua_gettop(_lua);
  const CEntryChoice choice = ChooseEntryWrite(_lua, _state, true);
  m_Log.Line("-- " + _state.name + " handler " + _name + (inFinaliser ? ", from a finaliser there," : "") +
             " writes through an entry: " + ShowEntryChoice(_state, choice));
  if (!inFinaliser) {
    m_Log.Line("-- " + MakeEntryWrite(_lua, _state, choice, _self, CEntryWriteStats::InHandler));
  } else {
    // A finaliser write queues its choice in pending. The kit's "infinaliser" gets FinaliserWrite
    // and the widget, and FinaliserWrite takes the choice back when the finaliser runs.
    _state.pending.push_back(choice);
    PushKit(_lua, _state, "infinaliser");
    lua_pushcfunction(_lua, &FinaliserWrite);
    lua_pushvalue(_lua, _self);
    if (lua_pcall(_lua, 2, 0, 0) != 0) m_Log.Line(std::string("-- the collection failed: ") + ErrorText(_lua));
  }
  // Lets ForgetAfterHandlerWrites act once the handler's call returns.
  m_HandlerWrote = true;
  lua_settop(_lua, top);
}

// Run by the finaliser with the handler's widget.
int CScriptFuzzer::FinaliserWrite(lua_State* _lua) {
  // Takes the latest pending choice of the first live state on this host. The widget is argument
  // 1, hence _self 1.
  CScriptFuzzer* fuzzer = s_Live;
  vexbind::CHost* host = vexbind::CHost::GetCurrent(_lua);
  if (!fuzzer || !host) return 0;
  for (auto& [name, state] : fuzzer->m_States) {
    if (state->life.IsGone() || state->lua != host || state->pending.empty()) continue;
    const CEntryChoice choice = state->pending.back();
    state->pending.pop_back();
    fuzzer->m_Log.Line("-- " + fuzzer->MakeEntryWrite(_lua, *state, choice, 1, CEntryWriteStats::InFinaliser));
    break;
  }
  return 0;
}

// Acts only after some handler wrote. Outside lifetime runs it calls Forget on every live state,
// since the write may have removed pooled objects. In lifetime runs it keeps the pool.
void CScriptFuzzer::ForgetAfterHandlerWrites() {
  if (!m_HandlerWrote) return;
  m_HandlerWrote = false;
  if (m_Options.lifetime) return;
  for (auto& [name, state] : m_States)
    if (!state->life.IsGone()) Forget(*state);
}

// Pushes the iterator of the choice's list, or says why there is none.
bool CScriptFuzzer::PushEntryList(lua_State* _lua, CState& _state, const CEntryChoice& _choice, std::string& _why) {
  // An iterator's own slot is the list. Otherwise the kit's "children" gets the parent slot, the
  // handler's recorded parent, or nil, and returns the list and, when that is nil, a reason.
  if (_choice.iterator >= 0) {
    PushSlot(_lua, _state, _choice.iterator);
    return true;
  }
  PushKit(_lua, _state, "children");
  if (_choice.parent >= 0) {
    PushSlot(_lua, _state, _choice.parent);
  } else if (_state.handlerParent != LUA_NOREF && _state.handlerWidget != LUA_NOREF) {
    PushRegistry(_lua, _state.handlerParent);
  } else {
    lua_pushnil(_lua);
  }
  if (lua_pcall(_lua, 1, 2, 0) != 0) {
    _why = ErrorText(_lua);
    return false;
  }
  if (!lua_isnil(_lua, -2)) {
    // Pops the second result, so the list is left on top for the caller.
    lua_pop(_lua, 1);
    return true;
  }
  // A value a script finalised itself (its __gc) is reported at each call and answers nothing.
  _why = lua_isstring(_lua, -1) ? lua_tostring(_lua, -1) : "the widget gave no children (finalised by a script)";
  return false;
}

// Pushes the list, moves _choice.steps entries on with the kit's "advance", and then swaps in,
// swaps a holder or trades at that entry. The outcome is read from the layer's write counters
// before and after the call, counted under _place, and returned as text.
std::string CScriptFuzzer::MakeEntryWrite(lua_State* _lua, CState& _state, const CEntryChoice& _choice, int _self,
                                          CEntryWriteStats::Place _place) {
  // What the write leaves on the stack goes once it is said (an error of Lua's own leaves it to
  // the protected run around).
  const int top = lua_gettop(_lua);
  const auto write = [&]() -> std::string {
    // Each early return counts NoWrite under _place, so every path through write adds exactly one
    // count.
    const auto noWrite = [&](const std::string& _why) {
      m_EntryWrites.Count(_place, CEntryWriteStats::NoWrite);
      return std::string(CEntryWriteStats::Shown(CEntryWriteStats::NoWrite)) + ": " + _why;
    };
    std::string why;
    if (!PushEntryList(_lua, _state, _choice, why)) return noWrite(why);
    // list and entry are absolute stack indices, so later pushes do not move them.
    const int list = lua_gettop(_lua);
    const CustomLuaVariable* iterator = vexbind::i::ToBlock(_lua, list);
    GenericClass* listClass = iterator ? iterator->GetClass() : nullptr;
    PushKit(_lua, _state, "advance");
    lua_pushvalue(_lua, list);
    lua_pushnumber(_lua, _choice.steps);
    if (lua_pcall(_lua, 2, 1, 0) != 0) return noWrite(ErrorText(_lua));
    const int entry = lua_gettop(_lua);
    const CustomLuaVariable* block = vexbind::i::ToBlock(_lua, entry);
    if (!block || !block->GetClass()) return noWrite("the list has no entry there");
    GenericClass* holder = block->GetClass();
    // The entry's class is remembered under this list's key (null for children lists), so the next
    // ChooseEntryWrite can pick a matching incoming value.
    _state.entryHolders[_choice.iterator >= 0 ? listClass : nullptr] = holder;
    const vexbind::i::FieldRoute* swap = holder->FindRoute(_state.lua, "swap", false);
    // A const entry, or one without a swap method, marks the iterator's class read-only so
    // IteratorsOnAnEntry mostly skips it. The write is still tried, so the layer's refusal gets
    // counted.
    if (block->IsConst() || !swap || swap->kind != vexbind::i::FieldRoute::Method) {
      if (listClass) _state.readOnlyEntries.insert(listClass);
    }
    const std::string holderPath = HolderOf(_state.surface, holder).first;
    // What comes in: the handler's own widget, a value of the pool, or nil.
    const auto pushIncoming = [&] {
      // _self is 0 for direct writes, so there a Self choice takes the pooled slot or nil instead.
      if (_choice.incoming == CEntryChoice::Self && _self) {
        lua_pushvalue(_lua, _self);
      } else if (_choice.incoming != CEntryChoice::Nil && _choice.slot >= 0) {
        PushGuarded(_lua, _state, {CArgument::Pooled, 0, _choice.slot, {}});
      } else {
        lua_pushnil(_lua);
      }
    };
    // swapholder and trade take two arguments. swapin also takes the holder's class table (nil
    // when the path does not resolve), so it takes three.
    int arguments = 2;
    switch (_choice.incoming) {
      case CEntryChoice::Object:
      case CEntryChoice::Self:
        // Without a class table path, swapin has nothing to build the incoming holder from.
        if (holderPath.empty()) return noWrite(std::string("no class table makes a ") + holder->GetFullName().c_str());
        PushKit(_lua, _state, "swapin");
        lua_pushvalue(_lua, entry);
        if (!vexbind::PushGlobalByPath(_lua, holderPath.c_str())) lua_pushnil(_lua);
        pushIncoming();
        arguments = 3;
        break;
      case CEntryChoice::Holder:
      case CEntryChoice::Nil:
        PushKit(_lua, _state, "swapholder");
        lua_pushvalue(_lua, entry);
        pushIncoming();
        break;
      case CEntryChoice::Neighbour:
        PushKit(_lua, _state, "trade");
        lua_pushvalue(_lua, list);
        lua_pushvalue(_lua, entry);
        break;
    }
    // Only the change in the layer's counters tells the outcome. An error from the call is
    // appended after the counted outcome's name.
    const vexbind::i::EntryWriteCounts before = vexbind::i::CountedEntryWrites();
    const int status = lua_pcall(_lua, arguments, 0, 0);
    const CEntryWriteStats::Outcome outcome = CEntryWriteStats::OutcomeSince(before, vexbind::i::CountedEntryWrites());
    m_EntryWrites.Count(_place, outcome);
    std::string said = CEntryWriteStats::Shown(outcome);
    if (status != 0) said += std::string(": ") + ErrorText(_lua);
    return said;
  };
  const std::string said = write();
  // Drops results and error messages, also when write returned early.
  lua_settop(_lua, top);
  return said;
}

}  // namespace k47fuzz
