// The engine's Lua host (see Lua.h).
#include "vq/lua/Lua.h"

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/core/TimeManager.h"
#include "vq/lua/ScriptLibraries.h"
#include "vq/lua/vexbind/impl/ErrorText.h"
#include "vq/misc/FileWatcher.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/Utf.h"

namespace vq::lua {

std::map<std::string, CLua*>& CLua::Named() {
  static auto* s_Named = new std::map<std::string, CLua*>();
  return *s_Named;
}

std::vector<CLua*>& CLua::Released() {
  static auto* s_Released = new std::vector<CLua*>();
  return *s_Released;
}

namespace {
u32 g_LastCollection = 0;
int g_GcStepSize = CLua::GC_STEP_SIZE;
}  // namespace

CLua::CLua(const std::string& _name, bool _watch) : m_Lua(GetState()), m_Name(_name) {
  if (_watch) m_Watcher = std::make_unique<vq::misc::CFileWatcher>(true, WATCH_INTERVAL_MS);
  // Protected: an arena too full for the libraries gives a host without a state (its calls do
  // nothing), never Lua's panic, which ends the process.
  if (m_Lua && lua_cpcall(m_Lua, &OpenScriptLibraries, nullptr) != 0) {
    VQ_LOG("lua", vq::diag::LogError, "can't open the libraries of Lua state \"%s\": not enough memory", _name.c_str());
    CloseState();
    m_Lua = nullptr;
  }
  if (m_Lua) lua_settop(m_Lua, 0);
  if (!m_Name.empty()) {
    auto found = Named().find(m_Name);
    VQ_ASSERT_TEXT(found == Named().end(), "f==m_Luas.end()");
    if (found == Named().end()) Named().emplace(m_Name, this);
  }
}

CLua::~CLua() {
  // Finalisers run while the state closes: holders must already read the host as gone.
  m_Life.EndLife();
  if (!m_Name.empty()) {
    auto found = Named().find(m_Name);
    if (found != Named().end() && found->second == this) Named().erase(found);
  }
  CloseState();
  m_Lua = nullptr;
  m_Watcher.reset();
}

CLua* CLua::GetLua(const std::string& _name) {
  auto found = Named().find(_name);
  return found == Named().end() ? nullptr : found->second;
}

bool CLua::EnteredToRun(const EnterScope& _entry, const char* _what) {
  if (_entry.GetOutcome() == EnterScope::Outcome::NestedTooDeeply) {
    Error("CLua: error - can't run %s: %s.", _what, _entry.Refusal());
  }
  return _entry.Entered();
}

bool CLua::CallChunk(int _top) {
  const int status = lua_pcall(m_Lua, 0, LUA_MULTRET, 0);
  if (status != 0) ReportTopError(m_Lua);
  // A chunk's results and a non-text error value are not wanted: left on the stack they
  // would pile up with every load and reload.
  lua_settop(m_Lua, _top);
  return status == 0;
}

void CLua::ReleaseFromScript(CLua* _lua) {
  if (!_lua) return;
  const bool running = _lua->IsRunning();
  if (!running && HasRoom()) {
    delete _lua;
    return;
  }
  if (running) {
    VQ_LOG("lua", vq::diag::LogError, "Lua state \"%s\" was collected while it runs: it closes when its call ends",
           _lua->m_Name.c_str());
  } else {
    VQ_LOG("lua", vq::diag::LogWarning,
           "Lua state \"%s\" was collected with script calls nested to the limit: it closes when they return",
           _lua->m_Name.c_str());
  }
  auto found = Named().find(_lua->m_Name);
  if (found != Named().end() && found->second == _lua) Named().erase(found);
  Released().push_back(_lua);
}

bool CLua::IsRunning() const {
  for (int i = 0; i < vexbind::g_HostStack.Size(); ++i) {
    if (vexbind::g_HostStack[std::size_t(i)] == this) return true;
  }
  return false;
}

void CLua::DeleteReleased() {
  // Closing runs the state's finalisers with its host active, which takes an entry.
  if (!HasRoom()) return;
  for (std::size_t i = 0; i < Released().size();) {
    CLua* lua = Released()[i];
    if (lua->IsRunning()) {
      ++i;
      continue;
    }
    Released().erase(Released().begin() + std::ptrdiff_t(i));
    delete lua;
  }
}

// Each public entry ends by deleting the hosts released while it ran, this one among them:
// nothing may touch the members after that.
CLua::ScriptLoad CLua::LoadScript(const char* _path) {
  const ScriptLoad load = LoadScriptFile(_path);
  DeleteReleased();
  return load;
}

CLua::ScriptLoad CLua::LoadScriptFile(const char* _path) {
  if (!m_Lua || !_path) return ScriptLoad::Missing;
  u32 size = 0;
  const void* bytes = OpenScript(_path, size);
  ScriptLoad load = ScriptLoad::Missing;
  if (bytes) {
    // Compiling allocates, and so may run the state's finalisers: the host is active from here.
    EnterScope entry(this);
    if (EnteredToRun(entry, _path)) {
      load = RunScript(_path, bytes, size);
    } else {
      vq::misc::g_GamePack::Instance().Release(bytes);
      load = ScriptLoad::Failed;
    }
  }
  // Watched whether or not it loaded, so a broken script loads again once it is fixed.
  if (m_Watcher) m_Watcher->WatchFile(ToWide(_path), false);
  return load;
}

const void* CLua::OpenScript(const char* _path, u32& _size) {
  vq::misc::CGamePack& pack = vq::misc::g_GamePack::Instance();
  VQ_ASSERT_TEXT(pack.Access(_path), "g_GamePack::Instance().Access(_script)");
  const void* bytes = pack.GetFile(_path, &_size);
  // A missing script is logged in every build: the game would otherwise go on silently.
  if (!bytes) VQ_LOG("lua", vq::diag::LogError, "can't open script %s", _path);
  return bytes;
}

CLua::ScriptLoad CLua::RunScript(const char* _path, const void* _bytes, u32 _size) {
  const int top = lua_gettop(m_Lua);
  // "@" makes Lua's messages begin with the path and the line, as for a file.
  const std::string chunkName = std::string("@") + _path;
  const int result = luaL_loadbuffer(m_Lua, static_cast<const char*>(_bytes), _size, chunkName.c_str());
  vq::misc::g_GamePack::Instance().Release(_bytes);
  ScriptLoad load = ScriptLoad::Failed;
  if (result == 0) {
    load = CallChunk(top) ? ScriptLoad::Ran : ScriptLoad::Failed;
  } else {
    ReportLoadError(result, _path);
  }
  lua_settop(m_Lua, top);
  return load;
}

// A script that does not compile is the scripter's error, reported once like an error while
// it runs: Lua's message already begins with the file and the line. Lack of memory has no
// line, so the file goes before it.
void CLua::ReportLoadError(int _result, const char* _path) {
  if (_result != LUA_ERRMEM) {
    ReportTopError(m_Lua);
    return;
  }
  const char* reason = lua_tostring(m_Lua, -1);
  Error("%s: %s", _path, reason ? reason : "not enough memory");
}

void CLua::LoadLuaScripts(const char* _folder) {
  if (!_folder) return;
  struct Listing {
    std::string folder;
    std::vector<std::string> names;
  } listing{_folder, {}};
  vq::misc::g_GamePack::Instance().EnumFiles(
      _folder,
      [](void* _user, const char* _name) {
        auto* found = static_cast<Listing*>(_user);
        const std::string name = _name;
        if (name.find('/', found->folder.size()) == std::string::npos && name.find(".lua") != std::string::npos) {
          found->names.push_back(name);
        }
      },
      &listing);
  for (const std::string& name : listing.names) LoadScriptFile(name.c_str());
  DeleteReleased();
}

bool CLua::Run(const std::string& _chunk) {
  const bool ran = RunChunk(_chunk);
  DeleteReleased();
  return ran;
}

bool CLua::RunChunk(const std::string& _chunk) {
  // Compiling allocates, and so may run the state's finalisers: the host is active from here.
  EnterScope entry(this);
  if (!EnteredToRun(entry, "the chunk")) return false;
  const int top = lua_gettop(m_Lua);
  if (luaL_loadbuffer(m_Lua, _chunk.data(), _chunk.size(), _chunk.c_str()) != 0) {
    ReportTopError(m_Lua);
    lua_settop(m_Lua, top);
    return false;
  }
  return CallChunk(top);
}

bool CLua::Run(const std::u16string& _chunk) { return Run(vq::misc::Utf16ToUtf8(_chunk)); }

void CLua::CheckFileChanges() {
  if (!m_Watcher || !m_Watcher->IsFilesChanged()) return;
  {
    EnterScope entry(this);
    // Refused (at the host stack's limit), the changes stay noted: a later check loads them.
    if (EnteredToRun(entry, "the changed scripts")) {
      for (const std::u16string& changed : m_Watcher->GetChangedFiles()) {
        const std::string path = ToNarrow(changed);
        u32 size = 0;
        if (const void* bytes = OpenScript(path.c_str(), size)) RunScript(path.c_str(), bytes, size);
      }
      m_Watcher->ResetChanges();
    }
  }
  DeleteReleased();
}

void CLua::Tick() { Tick(u32(vq::core::g_CurrentTime)); }

void CLua::Tick(u32 _now) {
  if (s32(_now - g_LastCollection) <= s32(GC_INTERVAL_MS)) return;
  g_LastCollection = _now;
  // A finaliser may delete or release a named host: the map is walked over a copy of its
  // entries, and a host is stepped only while it is still named.
  const std::map<std::string, CLua*>& names = Named();
  std::vector<CLua*> named;
  for (auto& lua : names) named.push_back(lua.second);
  for (CLua* lua : named) {
    const bool live = std::any_of(names.begin(), names.end(), [lua](const auto& _entry) { return _entry.second == lua; });
    if (live) lua->StepCollector(g_GcStepSize);
  }
  DeleteReleased();
}

void CLua::StepCollector(int _size) {
  // Refused (at the host stack's limit), the state is stepped at a later tick.
  EnterScope entry(this);
  if (!entry.Entered()) return;
  const int top = lua_gettop(m_Lua);
  // A finaliser may raise: the error is reported like any script error.
  auto step = [_size](lua_State* _state) { lua_gc(_state, LUA_GCSTEP, _size); };
  if (vexbind::RunProtected(m_Lua, step) != 0) ReportTopError(m_Lua);
  lua_settop(m_Lua, top);
}

void CLua::SetGcStepSize(int _size) { g_GcStepSize = _size; }

void CLua::Error(const char* _format, ...) {
  va_list args;
  va_start(args, _format);
  const std::string text = vexbind::i::FormatErrorText(_format, args, ERROR_TEXT_LIMIT);
  va_end(args);
  vq::diag::message::ShowA("Lua Error", text.c_str());
  vq::diag::CLog::Instance()->WriteLine("lua", vq::diag::LogError, text);
}

std::u16string ToWide(const std::string& _text) { return vq::misc::Utf8ToUtf16(_text); }
std::string ToNarrow(const std::u16string& _text) { return vq::misc::Utf16ToUtf8(_text); }

}  // namespace vq::lua
