// A seeded random-call fuzzer over what the engine publishes to the named Lua states of a
// running game. Each action calls a function, a constructor or a method found by walking the
// state (arguments shaped by the overload's signature, or hostile values of any kind), reads
// or writes a member, applies an operator to an object, or writes through an entry of a list
// it holds (see EntryWrites.cpp), also from inside the engine's walks; the objects calls return
// are kept in a pool and passed on. No text that names a place outside the run's folder is
// passed (PlaceGuard.h), and the states it guards let no code they run reach one either
// (StateGuard.h). With the lifetime actions on, it also drops part of the pool and
// collects, calls the metamethods of objects directly, and calls what removes objects while
// the pool keeps them; without them, what a call returned is kept from being collected until
// the kept values fill the Lua arena (see LetGoWhenFull), and after a call that may remove
// objects the pool is forgotten (see MayRemove). In either mode, a step of its own that finds
// no memory makes it let go of its pool past the published objects (see LetGo). Every call
// runs protected and is logged before it is made; a Lua error is a correct answer. One seed
// gives the same calls every time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CallLog.h"
#include "EntryWrites.h"
#include "FuzzValues.h"
#include "PlaceGuard.h"
#include "ScriptSurface.h"
#include "StateGuard.h"

namespace k47fuzz {

struct CFuzzOptions {
  std::uint64_t seed = 1;
  // The deliberate lifetime actions (see the file comment).
  bool lifetime = true;
  std::string logPath = "calls.log";
  // Texts a script of this game would pass: ids and paths of its working folder.
  std::vector<std::string> strings;
};

class CScriptFuzzer {
 public:
  static constexpr int kPoolSize = 96;

  explicit CScriptFuzzer(const CFuzzOptions& _options);
  ~CScriptFuzzer();
  CScriptFuzzer(const CScriptFuzzer&) = delete;
  CScriptFuzzer& operator=(const CScriptFuzzer&) = delete;

  // _actions actions spread over those of the named states that live; a state is walked when
  // it is first met (and again when it was made anew). Nothing once the run ended early.
  void Step(const std::vector<std::string>& _states, int _actions);
  // A call its caller chooses instead of the seed (tests of what the fuzzer passes on), made,
  // guarded and logged as every call: a function or constructor by the path a script finds it
  // at, or the method of that name of the object in pool slot _object. The pool slot of the
  // first object it returned, or -1.
  int CallChosen(const std::string& _state, const std::string& _name, int _object,
                 const std::vector<CArgument>& _arguments);
  // Where a text is among those it passes (a String argument's index), or -1.
  int TextIndex(const std::string& _text) const;
  // Guards the state of _host (StateGuard.h). The game that runs the fuzzer calls it for each
  // state it binds the engine into (CApplication::OnBind), before any script runs there; the
  // states those calls reach are guarded by the guard itself.
  static void GuardState(vexbind::CHost& _host);
  // A line of the call log that is no call (frames, the reports of a failure).
  void Note(const std::string& _text) { m_Log.Line(_text); }
  // A development report met during the current call (see KnownAssertion): noted, counted, reported.
  void Tolerate(const std::string& _fault);
  std::uint64_t Calls() const { return m_Calls; }
  // Why the run cannot go on (no named state is left to call into, or the Lua arena stays
  // full after the fuzzer let go of what it kept); empty while it can.
  const std::string& EndedEarly() const { return m_EndedEarly; }
  // The log line of the last call begun.
  const std::string& LastCall() const { return m_LastCall; }

  struct CReach {
    int published = 0;
    int reached = 0;
  };
  // Targets of the kind published in any state, and those whose arguments the layer took at
  // least once (the native function ran).
  CReach Reach(CTarget::Kind _kind) const;
  CReach TotalReach() const;
  // The writes through list entries it made, by where they ran, and how they ended.
  const CEntryWriteStats& EntryWrites() const { return m_EntryWrites; }
  // The calls made in _seconds, why the run ended early if it did, its own steps that found no
  // memory, its entry writes, what its guards kept back and the long texts it passed, the
  // reach, the names skipped on purpose with why, and those not reached.
  void Report(std::FILE* _out, double _seconds) const;

 private:
  struct CState;
  struct CStats {
    CTarget::Kind kind = CTarget::Function;
    const char* skipped = nullptr;
    std::uint64_t calls = 0;
    std::uint64_t accepted = 0;
  };
  // One call, chosen before anything is pushed.
  struct CCall {
    std::size_t target = 0;
    int object = -1;  // Method: the pool slot of the object
    std::vector<CArgument> arguments;
  };

  CState* Live(const std::string& _name);
  void Prepare(CState& _state);
  void MakeValues(CState& _state);
  void Learn(CState& _state);
  void Act(CState& _state);

  std::size_t PickTarget(CState& _state);
  bool CallTarget(CState& _state, std::size_t _target, int _depth);
  void Perform(CState& _state, const CCall& _call);
  void TouchMember(CState& _state);
  void ApplyOperator(CState& _state);
  void CallMetamethod(CState& _state);
  // Writes through an entry of a list the pool holds, as a call of its own (EntryWrites.cpp).
  void WriteThroughEntry(CState& _state);
  // Has the next call of one of the fuzzer's handlers in the state (a Lua widget's update,
  // drawing or mouse press, while the engine walks its widgets) write through an entry, and
  // may make the engine walk at once.
  void ArmHandlerWrite(CState& _state);
  // What a handler runs (the global FuzzHandler of each state, called by the handler tables of
  // the fuzzer's folder): the armed write, if any. _self: the handler's widget (stack index).
  static int Handler(lua_State* _lua);
  void RunHandler(lua_State* _lua, CState& _state, const char* _name, int _self);
  struct CEntryChoice;
  // These run on the stack of a protected run in the state.
  CEntryChoice ChooseEntryWrite(lua_State* _lua, CState& _state, bool _inHandler);
  std::vector<int> IteratorsOnAnEntry(lua_State* _lua, CState& _state);
  bool PushEntryList(lua_State* _lua, CState& _state, const CEntryChoice& _choice, std::string& _why);
  // Makes the write; _self is the index of the handler's widget (or 0). Counts the outcome and
  // says it.
  std::string MakeEntryWrite(lua_State* _lua, CState& _state, const CEntryChoice& _choice, int _self,
                             CEntryWriteStats::Place _place);
  bool IsIterator(CState& _state, vexbind::i::GenericClass* _class);
  std::string ShowEntryChoice(CState& _state, const CEntryChoice& _choice) const;
  void DropAndCollect(CState& _state);
  void Forget(CState& _state);
  bool ArenaFull() const;
  void LetGoWhenFull();
  void LetGo(const std::string& _why);

  std::vector<CArgument> Arguments(CState& _state, const CSignature* _signature, int _depth);
  CArgument Typed(CState& _state, const CParam& _param, int _depth);
  CArgument AnyValue(CState& _state);
  CArgument NumberValue(CState& _state, bool _hostile);
  CArgument TextValue();
  int ObjectSlot(CState& _state, vexbind::i::GenericClass* _class);
  int RouteSlot(CState& _state, const CTarget& _target);
  int Acquire(CState& _state, vexbind::i::GenericClass* _class, int _depth);
  bool Converts(CState& _state, vexbind::i::GenericClass* _from, vexbind::i::GenericClass* _to);
  int OccupiedSlot(CState& _state);
  int SlotFor(CState& _state);
  int FirstChoice(const CState& _state) const;

  void PushArgument(lua_State* _lua, CState& _state, const CArgument& _argument);
  void PushKit(lua_State* _lua, CState& _state, const char* _field, int _index = 0);
  void PushSlot(lua_State* _lua, CState& _state, int _slot);
  // The state's table of kept values, made anew after a let-go.
  void PushKept(lua_State* _lua, CState& _state);
  void KeepResults(lua_State* _lua, CState& _state, int _first, std::size_t _target);
  // Runs _body protected with the state's host active, as a script's call runs.
  template <class F>
  void RunInState(CState& _state, F& _body);
  void Begin(const std::string& _line);
  void End();

  std::string Show(CState& _state, const CArgument& _argument) const;
  std::string ShowList(CState& _state, const std::vector<CArgument>& _arguments) const;
  std::string ShowSlot(CState& _state, int _slot) const;

  // Pushes the argument, or nil in place of a text that names a place outside the run's folder
  // (noted in the call log and counted).
  void PushGuarded(lua_State* _lua, CState& _state, const CArgument& _argument);
  static int ReturnGuarded(lua_State* _lua);
  // Without the lifetime actions, a handler's write may have taken objects out of their lists:
  // the pool is forgotten after it, as after a call that may remove objects.
  void ForgetAfterHandlerWrites();
  static int FinaliserWrite(lua_State* _lua);

  std::uint32_t Below(std::size_t _count) { return std::uint32_t(m_Random() % (_count ? _count : 1)); }
  bool Chance(int _percent) { return Below(100) < std::uint32_t(_percent); }

  CFuzzOptions m_Options;
  std::string m_Folder;
  CPlaceGuard m_Guard;
  std::mt19937_64 m_Random;
  CCallLog m_Log;
  CStateGuard m_StateGuard;
  std::vector<CText> m_Palette;
  std::size_t m_FixedTexts = 0;
  std::set<lua_CFunction> m_LuaOwn;
  std::map<std::string, std::unique_ptr<CState>> m_States;
  // By target name, over every state; nodes never move, so states keep pointers to them.
  std::map<std::string, CStats> m_Stats;
  std::map<std::string, std::uint64_t> m_MemberAccesses;
  std::map<std::string, std::uint64_t> m_DevReportsMet;
  std::uint64_t m_Calls = 0;
  std::uint64_t m_Operators = 0;
  std::uint64_t m_Metamethods = 0;
  std::uint64_t m_Collections = 0;
  std::uint64_t m_LetGo = 0;
  // Its own steps (making the values it passes, keeping what calls return, letting go) that Lua
  // refused for want of memory: each time, the call they were for was not made.
  std::uint64_t m_StepsWithoutMemory = 0;
  // Set when a step of its own found no memory; the fuzzer lets go before its next action.
  bool m_Starved = false;
  std::string m_LastCall;
  // The slot of the first object the last call's results put in the pool, or -1.
  int m_FirstKept = -1;
  // Values not passed because they named a place outside the run's folder.
  std::uint64_t m_OutsideRefused = 0;
  // Texts passed that are longer than a file name (NAME_MAX).
  std::uint64_t m_LongTextsPassed = 0;
  CEntryWriteStats m_EntryWrites;

  bool m_HandlerWrote = false;
  // Steps in a row that found no state with its own values made.
  int m_StepsUnready = 0;
  static constexpr int kStepsUnready = 3;
  // The fuzzer whose handlers the states' FuzzHandler reaches; null once it is gone.
  static inline CScriptFuzzer* s_Live = nullptr;
  // Set while the values of a call that may remove objects are chosen (see FirstChoice).
  bool m_SparingRoots = false;
  std::string m_EndedEarly;
};

}  // namespace k47fuzz
