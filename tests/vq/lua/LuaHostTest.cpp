// The engine's Lua host: named states, running and loading scripts, error reports, reloads,
// the collector tick, entries refused at the host stack's limit and an exhausted arena (for
// scripts and for a state made in it).
#include "LuaTestFixture.h"
#include "support/HeldWatchThreads.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/ProtectedBinding.h"
#include "vq/misc/sys/Clock.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace k47test {
namespace {

using vq::lua::CLua;

TEST_F(LuaTest, RunReportsErrorsAndKeepsTheStateUsable) {
  struct Case {
    const char* chunk;
    bool ok;
    const char* error;  // the report, empty for none
  };
  const Case cases[] = {
      {"", true, ""},
      {"return 1, 2, 3", true, ""},
      {"error('bad %d thing', 0)", false, "bad %d thing"},
      {"error({})", false, ""},
      {"error(42, 0)", false, "42"},
      {"x = = 1", false, "[string \"x = = 1\"]:1: unexpected symbol near '='"},
      {"local t = nil; t.x = 1", false, "[string \"local t = nil; t.x = 1\"]:1: attempt to index local 't' (a nil value)"},
  };
  for (const Case& c : cases) {
    Errors().clear();
    EXPECT_EQ(Host().Run(std::string(c.chunk)), c.ok) << c.chunk;
    if (*c.error) {
      ASSERT_EQ(Errors().size(), 1u) << c.chunk;
      EXPECT_EQ(Errors()[0], c.error) << c.chunk;
    } else {
      EXPECT_TRUE(Errors().empty()) << c.chunk;
    }
    EXPECT_EQ(lua_gettop(L()), m_Top) << c.chunk;
  }
  EXPECT_TRUE(Host().Run(std::u16string(u"y = '\u00e9'")));
  EXPECT_EQ(Eval("y"), "\xC3\xA9");
}

TEST_F(LuaTest, ErrorShowsTheLuaErrorBoxAndLogs) {
  LogCapture log;
  CLua lua("", false);
  lua.Run("error('broken 100%', 0)");
  EXPECT_TRUE(log.Contains("caption: Lua Error\nmessage: broken 100%")) << log.Text();
  EXPECT_TRUE(log.Contains("[lua][3]: broken 100%")) << log.Text();
}

TEST_F(LuaTest, NamedHostsAreFoundWhileTheyLive) {
  EXPECT_EQ(CLua::GetLua(""), nullptr);
  EXPECT_EQ(CLua::GetLua("main"), nullptr);
  {
    CLua main("main", false);
    EXPECT_EQ(CLua::GetLua("main"), &main);
    EXPECT_EQ(main.GetId(), "main");
    AssertionRecorder assertions;
    CLua second("main", false);
    EXPECT_TRUE(assertions.Saw("f==m_Luas.end()"));
    EXPECT_EQ(CLua::GetLua("main"), &main);
  }
  EXPECT_EQ(CLua::GetLua("main"), nullptr);
}

// How often _part occurs in _text.
std::size_t CountOf(const std::string& _text, const std::string& _part) {
  std::size_t count = 0;
  for (std::size_t at = _text.find(_part); at != std::string::npos; at = _text.find(_part, at + 1)) ++count;
  return count;
}

// What a scripter meets for one script error: one "Lua Error" box and one log line, both
// with the file, the line and the reason, and no development assertion.
void ExpectOneReport(const LogCapture& _log, const AssertionRecorder& _assertions, const std::string& _report) {
  const std::string log = _log.Text();
  EXPECT_EQ(CountOf(log, "[message]["), 1u) << log;
  EXPECT_EQ(CountOf(log, "[lua]["), 1u) << log;
  EXPECT_EQ(CountOf(log, "][3]: "), 1u) << log;
  EXPECT_NE(log.find("caption: Lua Error\nmessage: " + _report + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[lua][3]: " + _report + "\n"), std::string::npos) << log;
  EXPECT_EQ(_assertions.Count(), 0u) << (_assertions.Count() ? _assertions.Records()[0].expression : "");
}

// The state's allocator while it lives: frees and shrinks go through, every growth fails, as
// in an arena with no room left.
class CAllocationsRefused {
 public:
  explicit CAllocationsRefused(lua_State* _state) : m_State(_state) {
    m_Allocate = lua_getallocf(m_State, &m_User);
    lua_setallocf(m_State, &Refuse, this);
  }
  ~CAllocationsRefused() { lua_setallocf(m_State, m_Allocate, m_User); }
  CAllocationsRefused(const CAllocationsRefused&) = delete;
  CAllocationsRefused& operator=(const CAllocationsRefused&) = delete;

 private:
  static void* Refuse(void* _self, void* _block, std::size_t _old, std::size_t _new) {
    auto* self = static_cast<CAllocationsRefused*>(_self);
    if (_new > _old) return nullptr;
    return self->m_Allocate(self->m_User, _block, _old, _new);
  }
  lua_State* m_State;
  lua_Alloc m_Allocate = nullptr;
  void* m_User = nullptr;
};

TEST_F(LuaTest, EachScriptErrorIsOneBoxAndOneLogLineWithTheFileTheLineAndTheReason) {
  // A short name, shown whole: Lua cuts the beginning of a long one (a deep TMPDIR) to "...".
  WorkingFolder folder;
  const std::string path = "./script.lua";
  const struct Case {
    const char* name;
    const char* script;
    bool noMemory;             // none left for compiling it
    const char* call;          // a function of the script the engine calls after loading it
    CLua::ScriptLoad load;
    const char* report;        // after the path
  } cases[] = {
      {"does not compile", "x = 1\nx = = 1", false, nullptr, CLua::ScriptLoad::Failed,
       ":2: unexpected symbol near '='"},
      {"raises as it runs", "local t = nil\nt.x = 1", false, nullptr, CLua::ScriptLoad::Failed,
       ":2: attempt to index local 't' (a nil value)"},
      {"raises in a function the engine calls", "function Broken()\n  error('the lamp is out')\nend", false, "Broken",
       CLua::ScriptLoad::Ran, ":2: the lamp is out"},
      {"no memory to compile it", "x = 1", true, nullptr, CLua::ScriptLoad::Failed, ": not enough memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.script);
    CLua lua("", false);
    {
      LogCapture log;
      AssertionRecorder assertions;
      {
        std::optional<CAllocationsRefused> refused;
        if (c.noMemory) refused.emplace(lua.GetState());
        EXPECT_EQ(lua.LoadScript(path.c_str()), c.load);
      }
      if (c.call) vexbind::CallLuaFunction<void>(lua, c.call);
      ExpectOneReport(log, assertions, path + c.report);
    }
    EXPECT_EQ(lua_gettop(lua.GetState()), 0);
  }
}

TEST_F(LuaTest, LoadScriptReportsAndReloadsAChangedScript) {
  TempDir dir;
  const std::string path = dir.File("broken.lua");
  WriteFile(path, "x = = 1");
  CRecordingLua lua;
  {
    CLua watched("", true);
    // The watcher's thread notes the file as it is at each look; write it anew only after that,
    // and move its time on: write times can be equal within the file system's resolution.
    const auto rewrite = [&](const char* _script) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      WriteFile(path, _script);
      std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    };
    // The watcher looks at the file once a second.
    const auto reloadUntil = [&](const std::function<bool()>& _done) {
      for (int wait = 0; wait < 40 && !_done(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        watched.CheckFileChanges();
      }
    };
    {
      LogCapture log;
      AssertionRecorder assertions;
      EXPECT_EQ(watched.LoadScript(path.c_str()), CLua::ScriptLoad::Failed);
      ExpectOneReport(log, assertions, path + ":1: unexpected symbol near '='");
    }
    rewrite("fixed = 5");
    reloadUntil([&] { return watched.IsLuaObjectExists("fixed"); });
    lua_getglobal(watched.GetState(), "fixed");
    EXPECT_EQ(lua_tonumber(watched.GetState(), -1), 5);
    lua_pop(watched.GetState(), 1);
    {
      // Broken again while it is watched: the reload reports it once too.
      LogCapture log;
      AssertionRecorder assertions;
      rewrite("fixed = 6\nfixed =");
      reloadUntil([&] { return log.Contains("[lua]["); });
      ExpectOneReport(log, assertions, path + ":2: unexpected symbol near '<eof>'");
    }
    EXPECT_EQ(lua_gettop(watched.GetState()), 0);
  }
  LogCapture log;
  AssertionRecorder assertions;
  EXPECT_EQ(lua.LoadScript(dir.File("missing.lua").c_str()), CLua::ScriptLoad::Missing);
  EXPECT_TRUE(assertions.Saw("g_GamePack::Instance().Access(_script)"));
  EXPECT_TRUE(log.Contains("can't open script " + dir.File("missing.lua")));
}

// A script calls CheckFileChanges with calls nested to the host stack's limit: the reload is
// refused there, and the edit stays noted until a check with room loads it (the file is not
// saved again).
TEST_F(LuaTest, AReloadRefusedAtTheLimitIsLoadedByTheNextCheck) {
  TempDir dir;
  const std::string path = dir.File("edited.lua");
  WriteFile(path, "version = 1");
  CRecordingLua watched("", true);
  CHeldWatchThreads threads;
  ASSERT_EQ(watched.LoadScript(path.c_str()), CLua::ScriptLoad::Ran);
  // Longer: a change whatever the file system's time resolution.
  WriteFile(path, "version = 22");
  ASSERT_TRUE(threads.Step());
  int pushed = 0;
  while (vexbind::CHost::PushCurrent(&Host())) ++pushed;
  watched.CheckFileChanges();
  for (int at = 0; at < pushed; ++at) vexbind::CHost::PopCurrent();
  watched.CheckFileChanges();
  lua_getglobal(watched.GetState(), "version");
  EXPECT_EQ(lua_tonumber(watched.GetState(), -1), 22);
  lua_pop(watched.GetState(), 1);
  EXPECT_EQ(watched.m_Errors, std::vector<std::string>({"CLua: error - can't run the changed scripts: script calls "
                                                        "through the engine are nested too deeply (limit 32)."}));
}

namespace {
std::function<void()> g_SaveFromTheScript;
int SaveFromTheScript(lua_State*) {
  if (std::function<void()> save = std::move(g_SaveFromTheScript)) save();
  return 0;
}
}  // namespace

// A save that lands while the changed scripts reload is loaded by the next check: the fix saved
// while the "Lua Error" box of the broken version is up, or the script saved again while its
// own reload runs.
TEST_F(LuaTest, ASaveWhileTheReloadRunsIsLoadedByTheNextCheck) {
  const struct {
    const char* name;
    const char* changed;  // what the reload runs
    bool fromTheBox;      // saved from the error box; else from the script
  } cases[] = {{"the fix saved while the error box is up", "version = = 2", true},
               {"saved again while its reload runs", "version = 2 SaveFromTheScript()", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("edited.lua");
    WriteFile(path, "version = 1");
    CRecordingLua watched("", true);
    lua_register(watched.GetState(), "SaveFromTheScript", &SaveFromTheScript);
    CHeldWatchThreads threads;
    ASSERT_EQ(watched.LoadScript(path.c_str()), CLua::ScriptLoad::Ran);
    ASSERT_TRUE(threads.Step());
    WriteFile(path, c.changed);
    ASSERT_TRUE(threads.Step());
    // Longer than each version before it: a change whatever the file system's time resolution.
    const auto save = [&] {
      WriteFile(path, "version = 3 -- the version saved during the reload");
      ASSERT_TRUE(threads.Step());
    };
    (c.fromTheBox ? watched.m_AtNextError : g_SaveFromTheScript) = save;
    watched.CheckFileChanges();
    lua_getglobal(watched.GetState(), "version");
    EXPECT_EQ(lua_tonumber(watched.GetState(), -1), c.fromTheBox ? 1 : 2);
    lua_pop(watched.GetState(), 1);
    watched.CheckFileChanges();
    lua_getglobal(watched.GetState(), "version");
    EXPECT_EQ(lua_tonumber(watched.GetState(), -1), 3) << "the save during the reload was never loaded";
    lua_pop(watched.GetState(), 1);
    EXPECT_EQ(watched.m_Errors.size(), c.fromTheBox ? 1u : 0u);
  }
}

TEST_F(LuaTest, LoadScriptKeepsTheStackHeight) {
  TempDir dir;
  WriteFile(dir.File("module.lua"), "return {}, 1, 2");
  for (int at = 0; at < 100; ++at) Host().LoadScript(dir.File("module.lua").c_str());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LuaTest, LoadLuaScriptsLoadsTheFolderOnly) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  WriteFile(dir.File("a.lua"), "a = 1");
  WriteFile(dir.File("notes.lua.txt"), "notes = 1");
  WriteFile(dir.File("c.txt"), "c = 1");
  WriteFile(dir.File("sub/b.lua"), "b = 1");
  Host().LoadLuaScripts((dir.Path() + "/").c_str());
  EXPECT_EQ(Eval("a"), "1");
  EXPECT_EQ(Eval("notes"), "1");
  EXPECT_EQ(Eval("c"), "nil");
  EXPECT_EQ(Eval("b"), "nil");
}

// Brings the collector's clock to a known time, whatever earlier tests left: steps a
// quarter of the 32-bit range apart always end with a step at the last one.
vq::u32 SettleCollectorClock() {
  const vq::u32 quarter = 0x40000000u;
  const vq::u32 start = vq::misc::sys::GetTickCount();
  for (vq::u32 at = 0; at < 4; ++at) CLua::Tick(start + at * quarter);
  return start + 3 * quarter;
}

TEST_F(LuaTest, TickStepsNamedHostsAfterMoreThanASecond) {
  CLua named("tick_test", false);
  lua_State* state = named.GetState();
  CLua::SetGcStepSize(100000);
  const vq::u32 base = SettleCollectorClock();
  named.Run("collected = false; local p = newproxy(true); getmetatable(p).__gc = function() collected = true end; p = nil");
  CLua::Tick(base + 1000);
  named.Run("result = tostring(collected)");
  lua_getglobal(state, "result");
  EXPECT_STREQ(lua_tostring(state, -1), "false");
  lua_pop(state, 1);
  CLua::Tick(base + 1001);
  named.Run("result = tostring(collected)");
  lua_getglobal(state, "result");
  EXPECT_STREQ(lua_tostring(state, -1), "true");
  lua_pop(state, 1);
  CLua::SetGcStepSize(CLua::GC_STEP_SIZE);
}

TEST_F(LuaTest, FinaliserErrorDuringTheCollectorStepIsReported) {
  CRecordingLua named("tick_error");
  CLua::SetGcStepSize(100000);
  const vq::u32 base = SettleCollectorClock();
  named.Run("local p = newproxy(true); getmetatable(p).__gc = function() error('finaliser failed', 0) end; p = nil");
  CLua::Tick(base + 1001);
  CLua::SetGcStepSize(CLua::GC_STEP_SIZE);
  ASSERT_EQ(named.m_Errors.size(), 1u);
  EXPECT_EQ(named.m_Errors[0], "finaliser failed");
  EXPECT_TRUE(named.Run("x = 1"));
  EXPECT_EQ(lua_gettop(named.GetState()), 0);
}

// Every entry of the engine into a state, with a script that sets x behind it.
struct EntryAtTheLimitRow {
  const char* name;
  // Run in the state first.
  const char* prepare;
  // _script is the path of a file that sets x, alone in its folder.
  void (*enter)(CRecordingLua& _lua, const std::string& _script);
  // The report of the entry refused at the limit (a binding's is the error it throws).
  std::string (*report)(const std::string& _script);
};

vq::u32 g_CollectorClock = 0;
void SetX(CLua& _lua) {
  lua_pushnumber(_lua.GetState(), 1);
  lua_setglobal(_lua.GetState(), "x");
}
std::string Refused(const std::string& _what) {
  return "CLua: error - can't run " + _what + ": script calls through the engine are nested too deeply (limit 32).";
}

const EntryAtTheLimitRow kEntryAtTheLimitRows[] = {
    {"a chunk run", "", [](CRecordingLua& _lua, const std::string&) { _lua.Run("x = 1"); },
     [](const std::string&) { return Refused("the chunk"); }},
    {"a script loaded", "", [](CRecordingLua& _lua, const std::string& _script) { _lua.LoadScript(_script.c_str()); },
     &Refused},
    {"a folder's scripts loaded", "",
     [](CRecordingLua& _lua, const std::string& _script) {
       _lua.LoadLuaScripts(_script.substr(0, _script.rfind('/') + 1).c_str());
     },
     &Refused},
    {"a script function called", "function SetX() x = 1 end",
     [](CRecordingLua& _lua, const std::string&) { vexbind::CallLuaFunction(_lua, "SetX"); },
     [](const std::string&) -> std::string {
       return "CallLuaFunction: error - can't call SetX: script calls through the engine are nested too deeply (limit "
              "32).";
     }},
    {"a binding", "",
     [](CRecordingLua& _lua, const std::string&) {
       try {
         vq::lua::BindProtected(_lua, "x", &SetX);
       } catch (const std::exception& _error) {
         _lua.m_Errors.push_back(_error.what());
       }
     },
     [](const std::string&) -> std::string { return vexbind::CHost::NESTING_LIMIT_TEXT; }},
    // Refused without a report: a later tick steps the state.
    {"a collector step", "local p = newproxy(true) getmetatable(p).__gc = function() x = 1 end p = nil",
     [](CRecordingLua&, const std::string&) {
       CLua::SetGcStepSize(100000);
       CLua::Tick(g_CollectorClock += CLua::GC_INTERVAL_MS + 1);
       CLua::SetGcStepSize(CLua::GC_STEP_SIZE);
     },
     [](const std::string&) { return std::string(); }},
};

// Refused at the host stack's limit, an entry leaves both stacks as they were and runs none of
// the script; with room again, the same entry runs it.
TEST_F(LuaTest, AnEntryRefusedAtTheLimitLeavesBothStacksAndRunsLater) {
  TempDir dir;
  const std::string script = dir.File("x.lua");
  WriteFile(script, "x = 1");
  g_CollectorClock = SettleCollectorClock();
  for (const EntryAtTheLimitRow& row : kEntryAtTheLimitRows) {
    SCOPED_TRACE(row.name);
    CRecordingLua lua("entered");
    ASSERT_TRUE(lua.Run(row.prepare));
    lua_State* state = lua.GetState();
    const int top = lua_gettop(state);
    const auto x = [state] {
      lua_getglobal(state, "x");
      const std::string value = lua_isnil(state, -1) ? "nil" : lua_tostring(state, -1);
      lua_pop(state, 1);
      return value;
    };
    // Another state's calls nested to the limit: the stack refuses a thirty-third host.
    int pushed = 0;
    for (int at = 0; at <= vexbind::CHost::HOST_STACK_SIZE; ++at) pushed += vexbind::CHost::PushCurrent(&Host()) ? 1 : 0;
    ASSERT_EQ(pushed, vexbind::CHost::HOST_STACK_SIZE);
    row.enter(lua, script);
    EXPECT_EQ(vexbind::CHost::GetStackDepth(), vexbind::CHost::HOST_STACK_SIZE);
    EXPECT_EQ(vexbind::CHost::GetCurrent(), &Host());
    EXPECT_EQ(lua_gettop(state), top);
    EXPECT_EQ(x(), "nil");
    for (int at = 0; at < pushed; ++at) vexbind::CHost::PopCurrent();
    const std::string report = row.report(script);
    const std::vector<std::string> reports = report.empty() ? std::vector<std::string>() : std::vector<std::string>{report};
    EXPECT_EQ(lua.m_Errors, reports);
    row.enter(lua, script);
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(lua_gettop(state), top);
    EXPECT_EQ(lua.m_Errors, reports) << "no report once it has room";
  }
}

TEST_F(LuaTest, ScriptExhaustingTheArenaGetsNotEnoughMemory) {
  const vq::u32 before = vexbind::GetLuaMemoryInUse();
  EXPECT_FALSE(Host().Run("local t = {} for i = 1, 1e9 do t[i] = i end"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "not enough memory");
  Collect();
  EXPECT_TRUE(Host().Run("x = 1 + 1"));
  EXPECT_EQ(Eval("x"), "2");
  EXPECT_LT(vexbind::GetLuaMemoryInUse(), before + 65536);
}

// Found by the script fuzzer: a state made when the arena had no room for its libraries raised
// Lua's panic, which ends the process.
TEST_F(LuaTest, AStateMadeInAFullArenaIsLeftWithoutAStateInsteadOfEndingTheProcess) {
  // Full to the last small block: tables of strings first, then single numbers.
  Host().Run("fill = {} for i = 1, 1e9 do fill[i] = string.rep('f', 1000) .. i end");
  Host().Run("for i = #fill + 1, 1e9 do fill[i] = i end");
  std::vector<std::unique_ptr<CLua>> made;
  for (int i = 0; i < 4; ++i) {
    made.push_back(std::make_unique<CLua>("", false));
    EXPECT_FALSE(made.back()->Run("x = 1"));
  }
  // Such a host enters nothing: the engine's calls into it do nothing, silently, and binding
  // into it is the binding script's error.
  for (const auto& lua : made) {
    ASSERT_EQ(lua->GetState(), nullptr);
    LogCapture log;
    EXPECT_EQ(vexbind::CallLuaFunction<int>(*lua, "Any"), 0);
    EXPECT_FALSE(lua->IsLuaObjectExists("Any"));
    try {
      vq::lua::BindProtected(*lua, "x", &SetX);
      ADD_FAILURE() << "bound into no state";
    } catch (const std::invalid_argument& _error) {
      EXPECT_STREQ(_error.what(), "the Lua state could not be made");
    }
    EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
    EXPECT_FALSE(log.Contains("[lua]")) << log.Text();
  }
  Errors().clear();
  Host().Run("fill = nil");
  Collect();
  made.clear();
  CLua after("", false);
  EXPECT_NE(after.GetState(), nullptr);
  EXPECT_TRUE(after.Run("x = 1"));
}

TEST_F(LuaTest, LfsIsOpen) { EXPECT_EQ(Eval("type(lfs.currentdir())"), "string"); }

}  // namespace
}  // namespace k47test
