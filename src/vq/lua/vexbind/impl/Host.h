// The binding host: one Lua state tied to the binding layer, with the records of every
// class, function and constant bound into it, their declaration memory, and the temporaries
// of the calls in progress. A process-wide stack tells Lua-called code which host is active.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vq/lua/LuaApi.h"
#include "vq/lua/vexbind/HostStack.h"
#include "vq/lua/vexbind/impl/Guard.h"
#include "vq/lua/vexbind/impl/PathPieces.h"
#include "vq/lua/vexbind/impl/String.h"
#include "vq/lua/vexbind/impl/Types.h"

namespace vexbind {

class Namespace;

namespace i {
class GenericClass;
class GenericFunction;
class GenericConstant;
}  // namespace i

class CHost {
 public:
  static constexpr u32 DEFAULT_ARENA_SIZE = 5242880;
  static constexpr std::size_t DECLARATION_CHUNK_SIZE = 32768;
  static constexpr int HOST_STACK_SIZE = 32;
  // Requests up to this size are served from a declaration chunk.
  static constexpr std::size_t DECLARATION_LIMIT = DECLARATION_CHUNK_SIZE - 8;

  // A host with its own state over the process arena.
  CHost();
  // A host over a state made elsewhere.
  explicit CHost(lua_State* _state);
  virtual ~CHost();
  CHost(const CHost&) = delete;
  CHost& operator=(const CHost&) = delete;

  // Reports a binding-layer error. The base raises it as a Lua error of the running call.
  virtual void Error(const char* _format, ...) __attribute__((format(printf, 2, 3)));
  // Reports the error value on top of _state (a text or a number) through Error and pops it;
  // any other value is left where it is.
  void ReportTopError(lua_State* _state);

  static void SetArenaSize(u32 _size);
  static u32 GetArenaSize();

  void BeginBinding();
  void EndBinding();
  static CHost* GetCurrentBindingHost();
  // Declaration memory of the current binding host; null without one.
  static void* Allocate(std::size_t _size);
  // Declaration objects are built in place and destroyed with their host, last first.
  template <class T, class... A>
  static T* New(A&&... _args) {
    void* memory = Allocate(sizeof(T));
    if (!memory) return nullptr;
    T* object = new (memory) T(std::forward<A>(_args)...);
    GetCurrentBindingHost()->m_Destroyers.push_back({object, [](void* _object) { static_cast<T*>(_object)->~T(); }});
    return object;
  }

  // The active host: the top of the host stack, or null when the stack is empty.
  static CHost* GetCurrent();
  // The active host of a call that Lua made into the layer: the top of the host stack when it
  // runs that state (or a coroutine of it), else the host that owns the state. Code of one
  // state never finds another state's host, whatever the stack holds: a hook, a metamethod or
  // a finaliser may run while another state's call is on top (a state closing at the stack's
  // limit, where it has no entry of its own), and another host's class records would make
  // that host's metatables in this state. Every call from a script asks, so the common case
  // is inline.
  static CHost* GetCurrent(lua_State* _state) {
    if (!g_HostStack.Empty()) {
      CHost* top = g_HostStack.Top();
      if (top && top->m_State == _state) return top;
    }
    return HostOfState(_state);
  }
  // Whether the host stack has room for one more entry into a script: a script that calls back
  // into the engine from a handler nests entries (see EnterScope).
  static bool HasRoom() { return g_HostStack.Size() < HOST_STACK_SIZE; }
  static constexpr const char* NESTING_LIMIT_TEXT = "script calls through the engine are nested too deeply (limit 32)";
  static constexpr const char* NO_STATE_TEXT = "the Lua state could not be made";
  // False when the stack already holds HOST_STACK_SIZE hosts.
  static bool PushCurrent(CHost* _host);
  static void PopCurrent();
  static int GetStackDepth();

  // The engine's entry into a host's state, for a scope: the host is on top of the host stack
  // until the scope ends, or the entry is refused and says why. A host without a state has
  // nothing to enter; an entry nested past the stack's limit gets NESTING_LIMIT_TEXT as its
  // error, as a Lua function nested past Lua's own limit gets "C stack overflow". The caller
  // reports a refusal in its own words (or, where code must run anyway, goes on without an
  // entry). Inline: the engine's calls of script functions enter through it.
  class EnterScope {
   public:
    enum class Outcome { Entered, NoState, NestedTooDeeply };
    explicit EnterScope(CHost* _host) : m_Outcome(Enter(_host)) {}
    ~EnterScope() {
      if (m_Outcome == Outcome::Entered) g_HostStack.Pop();
    }
    EnterScope(const EnterScope&) = delete;
    EnterScope& operator=(const EnterScope&) = delete;

    bool Entered() const { return m_Outcome == Outcome::Entered; }
    Outcome GetOutcome() const { return m_Outcome; }
    // Why the entry was refused (NO_STATE_TEXT or NESTING_LIMIT_TEXT); null when it entered.
    const char* Refusal() const {
      switch (m_Outcome) {
        case Outcome::NoState:
          return NO_STATE_TEXT;
        case Outcome::NestedTooDeeply:
          return NESTING_LIMIT_TEXT;
        case Outcome::Entered:
          break;
      }
      return nullptr;
    }

   private:
    static Outcome Enter(CHost* _host) {
      if (!_host->m_State) return Outcome::NoState;
      if (!HasRoom()) return Outcome::NestedTooDeeply;
      g_HostStack.Push(_host);
      return Outcome::Entered;
    }

    Outcome m_Outcome;
  };

  void Bind(Namespace& _namespace);
  void BindClass(i::GenericClass* _class, int _table, const char* _name);
  void BindGlobalFunction(i::GenericFunction* _function, int _table, const char* _name);
  void BindConstant(i::GenericConstant* _constant, int _table, const char* _name);
  void BindClass(i::GenericClass* _class);
  void BindFunction(i::GenericFunction* _function);
  void BindConstant(i::GenericConstant* _constant);

  i::GenericClass* FindGenericClass(std::type_index _type) const;
  i::GenericClass* FindGenericClassByName(const char* _name) const;
  // Every published class by its full name (the lifetime listing of the tests walks them).
  const std::map<i::String, i::GenericClass*>& GetClassesByName() const { return m_ClassesByName; }
  // The overloads bound under one full name.
  struct FunctionSet {
    CHost* host;
    std::string name;
    std::vector<i::GenericFunction*> overloads;
    // The only overload while there is one and it has no policy: the name's own dispatcher
    // calls it at once (see FunctionClass::DispatchSingle).
    i::GenericFunction* direct = nullptr;
  };
  const FunctionSet* FindFunctionSet(const char* _fullName) const;
  // Pushes the value at a dotted path as PushGlobalByPathProtected does, for a caller that
  // is already inside a protected run: a path found before is walked through its kept
  // pieces without a protected call of its own, unless a metamethod could answer a step.
  bool PushGlobalByPathInRun(lua_State* _state, const char* _path);
  bool IsLuaObjectExists(const char* _path);
  bool IsLuaObjectExists(const std::string& _path) { return IsLuaObjectExists(_path.c_str()); }

  using Deleter = void (*)(void*);
  struct TemporaryObjectRecord {
    void* object;
    Deleter deleter;
  };
  void AddTemporaryObject(void* _object, Deleter _deleter);
  std::size_t GetTemporaryCount() const { return m_Temporaries.size(); }
  void FreeTemporaries(std::size_t _keep);

  class TemporaryScope {
   public:
    explicit TemporaryScope(CHost* _host) : m_Host(_host), m_Count(_host->GetTemporaryCount()) {}
    ~TemporaryScope() { m_Host->FreeTemporaries(m_Count); }
    TemporaryScope(const TemporaryScope&) = delete;
    TemporaryScope& operator=(const TemporaryScope&) = delete;

   private:
    CHost* m_Host;
    std::size_t m_Count;
  };

  lua_State* GetState() const { return m_State; }
  // Changes whenever any host binds a class: caches of class lookups compare it.
  static u64 GetBindingSerial() { return m_BindingSerial; }

  static int OnLuaPanic(lua_State* _state);
  static int LuaConstructorCallProxieFunction(lua_State* _state);

 protected:
  // Closes the state this host made (hosts that own their state call it in their destructor).
  void CloseState();

 private:
  static CHost* GetStateHost(lua_State* _state);
  // GetCurrent when the top of the stack is not a host of _state itself.
  static CHost* HostOfState(lua_State* _state);
  static u64 m_BindingSerial;
  void RegisterGlobalFunctions();
  // RegisterGlobalFunctions of the host in argument 1, as a protected call runs it.
  static int RegisterGlobalFunctionsIn(lua_State* _state);
  void Publish(int _table, const char* _name, const std::function<void(int, const char*)>& _publish);
  void PublishClass(i::GenericClass* _class, int _table, const char* _name);
  bool HasOverloadOfSignature(const FunctionSet& _set, const i::GenericFunction* _function);

  std::unordered_map<std::type_index, i::GenericClass*> m_ClassesByType;
  std::map<i::String, i::GenericClass*> m_ClassesByName;
  // Nodes never move: function closures keep a pointer to their set.
  std::map<std::string, FunctionSet, std::less<>> m_Functions;
  std::deque<TemporaryObjectRecord> m_Temporaries;
  i::PathPieces m_PathPieces;
  lua_State* m_State = nullptr;
  // The registry of the state, which its coroutines share: how a coroutine's calls know the
  // state's host. Compared only while the state is open.
  const void* m_Registry = nullptr;
  bool m_OwnsState = false;
  // Chunks of declaration memory (vq::misc::CChunkBuffer).
  void* m_DeclarationMemory = nullptr;
  // Declaration objects with their destructor calls, in the order they were made.
  std::vector<std::pair<void*, Deleter>> m_Destroyers;
};

namespace i {
// A protected run's body with its type erased, so that one C function enters every run.
struct ProtectedRun {
  void (*invoke)(void* _body, lua_State* _state);
  void* body;
};
int RunProtectedErased(lua_State* _state, ProtectedRun& _run);
// Makes the state's entry function of protected runs (a host does when it takes the state).
void InstallProtectedEntry(lua_State* _state);
}  // namespace i

// Runs _body(state) inside a protected call, as every entry of the engine into Lua runs: an
// error raised in it (also by a finaliser during a collector step) is left on top of the
// stack and its status returned, instead of ending the process. Native exceptions become
// reports (see Guard.h). The entry function is made once per state, so a run itself
// allocates nothing and leaves no garbage.
template <class F>
int RunProtected(lua_State* _state, F& _body) {
  i::ProtectedRun run{[](void* _erased, lua_State* _inner) { (*static_cast<F*>(_erased))(_inner); }, &_body};
  return i::RunProtectedErased(_state, run);
}

// Chooses among the overloads of a bound function and calls the one that fits, or reports:
// _set is the active host's overload set, or null to find it by the name at _nameIndex.
int DispatchFunctionSet(lua_State* _state, CHost* _host, const CHost::FunctionSet* _set, int _nameIndex);

// Pushes the value at a dotted path from the global table; false (nothing pushed) when a
// part is missing or is neither a table nor a script object.
bool PushGlobalByPath(lua_State* _state, const char* _path);
// The same inside a protected call, for callers outside any script: a metamethod of a table
// on the way that raises an error (or a finaliser that raises while the look-up allocates)
// makes the path not found instead of ending the process. With _keep, a path found has its
// pieces kept there.
bool PushGlobalByPathProtected(lua_State* _state, const char* _path, i::PathPieces* _keep = nullptr);

}  // namespace vexbind
