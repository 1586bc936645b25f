// The engine's Lua host: named states, running and loading scripts, error reports, reloads,
// the collector tick and an exhausted arena (for scripts and for a state made in it).
#include "LuaTestFixture.h"
#include "support/TestSupport.h"
#include "vq/lua/LuaArena.h"
#include "vq/misc/sys/Clock.h"

#include <chrono>
#include <filesystem>
#include <memory>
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

TEST_F(LuaTest, LoadScriptReportsAndReloadsAChangedScript) {
  TempDir dir;
  const std::string path = dir.File("broken.lua");
  WriteFile(path, "x = = 1");
  LogCapture log;
  CRecordingLua lua;
  {
    AssertionRecorder assertions;
    CLua watched("", true);
    watched.LoadScript(path.c_str());
    EXPECT_TRUE(assertions.Saw("res == 0"));
    EXPECT_TRUE(log.Contains("caption: Error\nmessage: failed to load lua file: " + path + " (LUA_ERRSYNTAX)"));
    EXPECT_TRUE(log.Contains("[lua][3]: " + path + ":1:")) << log.Text();
    // The watcher's thread notes the file as it is first; change it only after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteFile(path, "fixed = 5");
    // Write times can be equal within the file system's resolution; move it on.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    // The watcher looks at the file once a second.
    for (int wait = 0; wait < 40 && !watched.IsLuaObjectExists("fixed"); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      watched.CheckFileChanges();
    }
    lua_getglobal(watched.GetState(), "fixed");
    EXPECT_EQ(lua_tonumber(watched.GetState(), -1), 5);
    lua_pop(watched.GetState(), 1);
    EXPECT_EQ(lua_gettop(watched.GetState()), 0);
  }
  AssertionRecorder assertions;
  lua.LoadScript(dir.File("missing.lua").c_str());
  EXPECT_TRUE(assertions.Saw("g_GamePack::Instance().Access(_script)"));
  EXPECT_TRUE(log.Contains("can't open script " + dir.File("missing.lua")));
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
