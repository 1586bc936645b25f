// Overload resolution of functions, methods, operators and constructors, and the texts of
// their failure reports.
#include <string>

#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Guard.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace vexbind::i {

namespace {
const int FUNCTION_CANDIDATE_LIMIT = 19;
const int METHOD_CANDIDATE_LIMIT = 49;
const char* const REASON_NONE = "no one can be used";
const char* const REASON_AMBIGUITY = "ambiguity";

// Scores every overload; the single best one is returned in _chosen, else the candidates
// text and the reason are filled in.
template <class At, class Score, class Describe, class Record>
bool Choose(int _count, At _recordAt, Score _score, Describe _describe, int _limit, Record& _chosen,
            std::string& _candidates, const char*& _reason) {
  u32 best = NO_MATCH;
  Record candidates[METHOD_CANDIDATE_LIMIT + 1];
  int candidateCount = 0;
  for (int at = 0; at < _count; ++at) {
    Record record = _recordAt(at);
    const u32 score = _score(record);
    if (score < best) {
      best = score;
      candidates[0] = record;
      candidateCount = 1;
    } else if (score == best && candidateCount < _limit) {
      candidates[candidateCount++] = record;
    }
  }
  if (best < NO_MATCH && candidateCount == 1) {
    _chosen = candidates[0];
    return true;
  }
  _reason = best >= NO_MATCH ? REASON_NONE : REASON_AMBIGUITY;
  for (int at = 0; at < candidateCount; ++at) {
    _candidates += _describe(candidates[at]).c_str();
    _candidates += "\n";
  }
  return false;
}

// Calls the chosen record, inside a temporary scope when its arguments may build temporaries.
template <class Record, class... A>
int CallChosen(CHost* _host, Record* _record, A... _arguments) {
  if (!_record->MakesTemporaries()) return _record->Call(_host, _arguments...);
  CHost::TemporaryScope scope(_host);
  return _record->Call(_host, _arguments...);
}

template <class Entry>
int DispatchMethods(CHost* _host, lua_State* _state, CustomLuaVariable* _object, const char* _name,
                    const Entry* _overloads, int _count) {
  // A single overload needs no choice: scored and matched, it is called at once.
  if (_count == 1 && _overloads[0].second->MatchParams(_state, _object) < NO_MATCH) {
    return CallChosen(_host, _overloads[0].second, _state, _object);
  }
  GenericMethod* chosen = nullptr;
  std::string candidates;
  const char* reason = REASON_NONE;
  if (Choose(
          _count, [&](int _at) { return _overloads[_at].second; },
          [&](GenericMethod* _method) { return _method->MatchParams(_state, _object); },
          [&](GenericMethod* _method) { return _method->GetSignature(_host); }, METHOD_CANDIDATE_LIMIT, chosen,
          candidates, reason)) {
    return CallChosen(_host, chosen, _state, _object);
  }
  if (_count == 0) {
    _host->Error("GenericClass::MethodCallDispatcher: panic - can't find any methods for %s!\n", _name);
    return 0;
  }
  _host->Error("Can't match method to call '%s.%s%s', candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
               _object->GetClass()->GetFullName().c_str(), _name, _object->IsConst() ? " const" : "",
               candidates.c_str(), DescribeArguments(_state, 1).c_str(), reason);
  return 0;
}
}  // namespace

std::string MemberName(const GenericClass* _class, const char* _member) {
  return std::string(_class->GetFullName().c_str()) + "." + (_member ? _member : "");
}

int GenericClass::MethodCallDispatcher(CHost* _host, lua_State* _state, CustomLuaVariable* _object,
                                       const char* _name, const std::pair<const char*, GenericMethod*>* _overloads,
                                       int _count) {
  return ReportingExceptions(
      _state, [&] { return DispatchMethods(_host, _state, _object, _name, _overloads, _count); },
      [&] { return MemberName(_object->GetClass(), _name); });
}

int GenericClass::MethodCallDispatcher(CHost* _host, lua_State* _state, CustomLuaVariable* _object,
                                       const char* _name, const std::pair<int, GenericMethod*>* _overloads,
                                       int _count) {
  return ReportingExceptions(
      _state, [&] { return DispatchMethods(_host, _state, _object, _name, _overloads, _count); },
      [&] { return MemberName(_object->GetClass(), _name); });
}

int GenericClass::ConstructorCallDispatcher(CHost* _host, lua_State* _state) {
  lua_remove(_state, 1);
  GenericConstructor* chosen = nullptr;
  std::string candidates;
  const char* reason = REASON_NONE;
  if (Choose(
          int(m_Constructors.size()), [&](int _at) { return m_Constructors[_at]; },
          [&](GenericConstructor* _constructor) { return _constructor->MatchParams(_state); },
          [&](GenericConstructor* _constructor) { return _constructor->GetSignature(_host); }, METHOD_CANDIDATE_LIMIT,
          chosen, candidates, reason)) {
    CHost::TemporaryScope scope(_host);
    return ReportingExceptions(
        _state, [&] { return Constructor(chosen, _host, _state); },
        [&] { return std::string(GetFullName().c_str()) + " constructor"; });
  }
  _host->Error("Can't match constructor to create %s, candidates are:\n%sParameters are:\n%sCaused by: %s.",
               GetFullName().c_str(), candidates.c_str(), DescribeArguments(_state, 1).c_str(), reason);
  return 0;
}

int GenericClass::Constructor(GenericConstructor* _constructor, CHost* _host, lua_State* _state) {
  GenericMethodPolicy* policy = _constructor->GetParamCount() != 1 ? _constructor->GetPolicy() : nullptr;
  if (policy) policy->CallBefore(_host, _state, nullptr, false, 1);
  GenericClass* cls =
      _constructor->GetType() == GetTypeInfo() ? this : _host->FindGenericClass(_constructor->GetType());
  if (!cls) {
    _host->Error("CustomClass::Constructor panic - can't find GenericClass!\n");
    return 0;
  }
  const int top = lua_gettop(_state);
  // The script object exists before the native one, so a memory error of Lua cannot leave
  // a constructed object without an owner; the arguments stay at 1..top below it.
  CustomLuaVariable* block = cls->CreateVariable(_state, nullptr, true, false);
  void* object = _constructor->Construct(_host, _state, 1);
  if (!object) {
    lua_settop(_state, top);
    return 0;
  }
  block->TakeObject(object);
  // A script's own object of a watched class is watched as well: a holder may adopt it and the
  // engine free it later, and the views the script took of it must then read as gone.
  if (cls->GetLifetime() == Lifetime::Watched) block->Watch(cls->LifeCellOf(object));
  int results = 1;
  if (policy) results = policy->CallAfter(_host, _state, nullptr, false, results);
  return results;
}

}  // namespace vexbind::i

namespace vexbind {

namespace {
int DispatchFunctions(lua_State* _state, CHost* _host, const CHost::FunctionSet* _set) {
  const std::vector<i::GenericFunction*>* functions = &_set->overloads;
  // A single overload needs no choice: scored and matched, it is called at once.
  if (functions->size() == 1 && (*functions)[0]->MatchParams(_state) < i::NO_MATCH) {
    return i::CallChosen(_host, (*functions)[0], _state);
  }
  const char* name = _set->name.c_str();
  i::GenericFunction* chosen = nullptr;
  std::string candidates;
  const char* reason = i::REASON_NONE;
  if (i::Choose(
          int(functions->size()), [&](int _at) { return (*functions)[_at]; },
          [&](i::GenericFunction* _function) { return _function->MatchParams(_state); },
          [&](i::GenericFunction* _function) { return _function->GetSignature(_host); },
          i::FUNCTION_CANDIDATE_LIMIT, chosen, candidates, reason)) {
    return i::CallChosen(_host, chosen, _state);
  }
  if (functions->empty()) {
    _host->Error("LuaGlobalFunctionDispatcher: panic - can't find any functions for %s!\n", name);
    return 0;
  }
  _host->Error("Can't match function to call %s, candidates are:\n%sParameters are:\n%sCaused by: %s.\n", name,
               candidates.c_str(), i::DescribeArguments(_state, 1).c_str(), reason);
  return 0;
}
}  // namespace

int DispatchFunctionSet(lua_State* _state, CHost* _host, const CHost::FunctionSet* _set, int _nameIndex) {
  if (!_set) _set = _host->FindFunctionSet(lua_tostring(_state, _nameIndex));
  if (!_set) {
    const char* name = lua_tostring(_state, _nameIndex);
    _host->Error("LuaGlobalFunctionDispatcher: panic - can't find GenericFunction %s!\n", name ? name : "");
    return 0;
  }
  return i::ReportingExceptions(
      _state, [&] { return DispatchFunctions(_state, _host, _set); }, [&] { return _set->name; });
}

// Upvalues: the full name, the host that bound the function and its overload set there.
// Another active host is asked for its own set of that name.
int LuaGlobalFunctionDispatcher(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  const auto* set = lua_touserdata(_state, lua_upvalueindex(2)) == host
                        ? static_cast<const CHost::FunctionSet*>(lua_touserdata(_state, lua_upvalueindex(3)))
                        : nullptr;
  return DispatchFunctionSet(_state, host, set, lua_upvalueindex(1));
}

}  // namespace vexbind
