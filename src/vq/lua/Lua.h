// vq::lua::CLua: the engine's named Lua state. It loads and runs scripts, reports every
// script and binding error in the "Lua Error" box and the log (and goes on), reloads
// scripts whose files change, and steps the collector of every named state once a second.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vq/lua/vexbind/impl/Host.h"
#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::misc {
class CFileWatcher;
}

namespace vq::lua {

class CLua : public vexbind::CHost {
 public:
  static constexpr int GC_STEP_SIZE = 5;
  static constexpr u32 GC_INTERVAL_MS = 1000;
  static constexpr std::size_t ERROR_TEXT_LIMIT = 65535;
  static constexpr u32 WATCH_INTERVAL_MS = 1000;

  CLua(const std::string& _name, bool _watch);
  ~CLua() override;

  // The live host of that name, or null.
  static CLua* GetLua(const std::string& _name);
  const std::string& GetId() const { return m_Name; }

  // How loading a script file ended: it ran to its end, there was no such file (logged), or
  // it did not compile or raised an error as it ran (reported through Error, once).
  enum class ScriptLoad { Ran, Missing, Failed };

  ScriptLoad LoadScript(const char* _path);
  void LoadLuaScripts(const char* _folder);
  bool Run(const std::string& _chunk);
  bool Run(const std::u16string& _chunk);
  void CheckFileChanges();

  // How a script lets go of a host it made. A host collected while a call into it runs (a
  // script of another state dropped it during a nested call), or while script calls are nested
  // to the host stack's limit (its finalisers would have no entry for their host), is not
  // closed under those calls: it leaves the table of names at once and is deleted once it is
  // off the host stack and the stack has room.
  static void ReleaseFromScript(CLua* _lua);

  // One collector step for every named host when more than a second passed since the last
  // (by the time manager's time, or by the time given).
  static void Tick();
  static void Tick(u32 _now);
  static void SetGcStepSize(int _size);

  void Error(const char* _format, ...) override __attribute__((format(printf, 2, 3)));

  vq::misc::CFileWatcher* GetWatcher() const { return m_Watcher.get(); }
  // Ends when this host starts to be destroyed; weak references (CLuaWeakRef) and script values
  // of the host watch it.
  const vq::misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  // Whether _entry entered this state to run _what. Refused at the host stack's limit, the run
  // is reported; a host without a state runs nothing, silently.
  bool EnteredToRun(const EnterScope& _entry, const char* _what);
  // Runs the function on top of the stack, this host being active already; the stack returns
  // to _top.
  bool CallChunk(int _top);
  void StepCollector(int _size);
  ScriptLoad LoadScriptFile(const char* _path);
  // The bytes of the script at _path (from the pack, or the disk), or null, logged.
  static const void* OpenScript(const char* _path, u32& _size);
  // Compiles and runs the script _path opened, this host being active already; its bytes are
  // released once compiled.
  ScriptLoad RunScript(const char* _path, const void* _bytes, u32 _size);
  // The message Lua left on the stack for a script it could not compile (_result).
  void ReportLoadError(int _result, const char* _path);
  bool RunChunk(const std::string& _chunk);
  bool IsRunning() const;
  // Deletes the released hosts that no call runs in any more.
  static void DeleteReleased();

  lua_State* m_Lua;
  std::string m_Name;
  std::unique_ptr<vq::misc::CFileWatcher> m_Watcher;
  vq::misc::CLifeToken m_Life;

  // The live hosts by name, and the released ones still running. Never destroyed: a host
  // may go during the process's exit, after this file's statics.
  static std::map<std::string, CLua*>& Named();
  static std::vector<CLua*>& Released();
};

std::u16string ToWide(const std::string& _text);
std::string ToNarrow(const std::u16string& _text);

}  // namespace vq::lua

namespace vexbind::i {
template <class T>
struct GenericClassOps;
// A host that a script owns is let go through CLua::ReleaseFromScript.
template <>
struct GenericClassOps<vq::lua::CLua> {
  static bool Retain(void*) { return false; }
  static void Release(void*) {}
  static bool IsHeldByCounts(void*) { return false; }
  static void Delete(void* _object) { vq::lua::CLua::ReleaseFromScript(static_cast<vq::lua::CLua*>(_object)); }
  static void HoldTemporary(void*) {}
  static void DeleteTemporary(void* _object) { Delete(_object); }
  static vq::misc::CLifeCell* LifeCellOf(void* _object) {
    return static_cast<const vq::lua::CLua*>(_object)->GetLifeToken().GetCell();
  }
};
}  // namespace vexbind::i
