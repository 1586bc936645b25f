// vq.lua from scripts: states a script makes are found by name while it holds them, closed
// when it lets them go (never under a call that runs in them), and never take a used name
// from its first owner.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/TestSupport.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaHostLuaBind.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/StdLuaBind.h"

namespace {

using vq::lua::CLua;

class LuaHostBindTest : public k47test::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    m_Host = std::make_unique<k47test::CRecordingLua>("main");
    m_Top = lua_gettop(L());
    Bind([](vexbind::CHost& _host) { vexbind::std_bind::BindStd(&_host); });
    vq::lua::BindLua(Host());
  }
};

TEST_F(LuaHostBindTest, StatesAreFoundByNameWhileTheScriptHoldsThem) {
  Run("t = vq.lua.CLua('t', false); e = vq.lua.CLua('', false)");
  ExpectResults({{"vq.lua.CLua.GetLua('main').GetId()", "main"},
                 {"vq.lua.CLua.GetLua('nobody')", "nil"},
                 {"vq.lua.CLua.GetLua('t').GetId()", "t"},
                 {"t.Run('return 1')", "true"},
                 {"e.Run('return 1')", "true"},
                 {"vq.lua.CLua.GetLua('')", "nil"}});
  Run("t = nil; e = nil; collectgarbage()");
  ExpectResults({{"vq.lua.CLua.GetLua('t')", "nil"}});
  EXPECT_EQ(CLua::GetLua("t"), nullptr);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(LuaHostBindTest, ErrorsInAStateGoToItsOwnReport) {
  Run("t = vq.lua.CLua('t', false)");
  k47test::LogCapture log;
  ExpectResults({{"t.Run('x = ')", "false"}, {"t.Run('error(\"boom\")')", "false"}, {"'still running'", "still running"}});
  EXPECT_TRUE(log.Contains("[lua][3]: [string \"x = \"]:1:")) << log.Text();
  EXPECT_TRUE(log.Contains("[lua][3]: [string \"error(\"boom\")\"]:1: boom")) << log.Text();
  EXPECT_TRUE(Errors().empty()) << LastError();
  Run("t = nil; collectgarbage()");
}

TEST_F(LuaHostBindTest, ASecondStateOfAUsedNameIsRefusedAndTheFirstKeepsIt) {
  Run("a = vq.lua.CLua('dup', false); a.Run('mark = 1')");
  ExpectReports({{"b = vq.lua.CLua('dup', false)", "vq.lua.CLua constructor: a Lua state named 'dup' exists\n"}});
  Errors().clear();
  ExpectResults({{"b", "nil"}});
  // Only the first state ran the chunk that set mark.
  ExpectResults({{"vq.lua.CLua.GetLua('dup').Run('assert(mark == 1)')", "true"}});
  Run("a = nil; collectgarbage()");
  ExpectResults({{"vq.lua.CLua.GetLua('dup')", "nil"}});
}

TEST_F(LuaHostBindTest, LoadLuaScriptsTakesTheFolderAsANamePrefix) {
  k47test::TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  k47test::WriteFile(dir.File("a.lua"), "a = 1");
  k47test::WriteFile(dir.File("sub/b.lua"), "b = 1");
  const std::string folder = "'" + dir.Path() + "'";
  Run("t = vq.lua.CLua('t', false); t.LoadLuaScripts(" + folder + ")");
  EXPECT_EQ(Eval("t.Run('assert(a == nil)')"), "true") << "without the final / nothing loads";
  Run("t.LoadLuaScripts(" + folder + " .. '/')");
  EXPECT_EQ(Eval("t.Run('assert(a == 1 and b == nil)')"), "true");
  Run("t.LoadScript(" + folder + " .. '/sub/b.lua')");
  EXPECT_EQ(Eval("t.Run('assert(b == 1)')"), "true");
  Run("t = nil; collectgarbage()");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Found by the script fuzzer: a missing script reached the development assertion of the load.
TEST_F(LuaHostBindTest, LoadingAScriptThatDoesNotExistIsRefused) {
  Run("t = vq.lua.CLua('t', false)");
  k47test::TempDir dir;
  k47test::WriteFile(dir.File("broken.lua"), "x = = 1");
  const std::string broken = dir.File("broken.lua");
  ExpectReports({{"t.LoadScript('no_such_script.lua')",
                  "vq.lua.CLua.LoadScript: the script \"no_such_script.lua\" does not exist\n"}});
  // One that does not compile reached the load's assertion too.
  Errors().clear();
  Host().Run("t.LoadScript('" + broken + "')");
  EXPECT_EQ(LastError(), "vq.lua.CLua.LoadScript: " + broken + ":1: unexpected symbol near '='\n");
  Errors().clear();
  Run("t.LoadScript(nil) t = nil; collectgarbage()");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(LuaHostBindTest, BindVQGivesAStateEveryEngineTableButSound) {
  Run("t = vq.lua.CLua('t', false); vq.lua.BindVQ(t)");
  ExpectResults({{"t.Run('assert(vq.misc and vq.misc.anim and vq.lua and vq.replay and vq.diag and vq.diag.message)')",
                  "true"},
                 {"t.Run('assert(std.string and _T and T_ and FormatString and vq.StringA88)')", "true"},
                 {"t.Run('assert(vq.sound == nil)')", "true"}});
  Run("t = nil; collectgarbage()");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Found by the script fuzzer: binding into a state of the script's, with the arena too full
// for it, raised Lua's panic in that state (no protected call stands there), which ends the
// process.
TEST_F(LuaHostBindTest, BindingIntoAStateWithTheArenaFullIsTheScriptsErrorNotTheProcesssEnd) {
  Run("t = vq.lua.CLua('t', false)");
  // Full, then a little room: enough for the call, not for the engine's tables.
  Host().Run("fill = {} for i = 1, 1e9 do fill[i] = string.rep('f', 1000) .. i end");
  Run("for i = #fill, #fill - 30, -1 do fill[i] = nil end collectgarbage()");
  Errors().clear();
  ExpectReports({{"vq.lua.BindVQ(t)", "vq.lua.BindVQ: not enough memory to bind the engine into the state\n"}});
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
  EXPECT_EQ(vexbind::CHost::GetCurrentBindingHost(), nullptr);
  Errors().clear();
  Run("fill = nil; collectgarbage()");
  Run("vq.lua.BindVQ(t)");
  EXPECT_EQ(Eval("t.Run('assert(vq.misc.BitwiseXor(5, 3) == 6 and vq.diag.message)')"), "true");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Binding that cannot finish is the script's error, each with its own cause, and leaves the
// host stack and the binding host as they were: a call nested to the host stack's limit binds
// nothing; a finaliser that raises while the bindings allocate stops them with its message.
TEST_F(LuaHostBindTest, BindingThatCannotFinishIsTheScriptsErrorWithItsCause) {
  Run("t = vq.lua.CLua('t', false)");
  // The chunk's own entry fills the stack.
  for (int at = 0; at < vexbind::CHost::HOST_STACK_SIZE - 1; ++at) vexbind::CHost::PushCurrent(&Host());
  ExpectReports({{"vq.lua.BindVQ(t)",
                  "vq.lua.BindVQ: script calls through the engine are nested too deeply (limit 32)\n"}});
  for (int at = 0; at < vexbind::CHost::HOST_STACK_SIZE - 1; ++at) vexbind::CHost::PopCurrent();
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
  EXPECT_EQ(Eval("t.Run('assert(vq == nil)')"), "true") << "nothing was bound";

  Run("t.Run(\"collectgarbage('setpause', 1) p = newproxy(true) "
      "getmetatable(p).__gc = function() error('finaliser fails', 0) end p = nil\")");
  ExpectReports({{"vq.lua.BindVQ(t)", "vq.lua.BindVQ: binding the engine into the state failed: finaliser fails\n"}});
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
  EXPECT_EQ(vexbind::CHost::GetCurrentBindingHost(), nullptr);
  Errors().clear();
  Run("vq.lua.BindVQ(t)");
  EXPECT_EQ(Eval("t.Run('assert(vq.misc.BitwiseXor(5, 3) == 6 and vq.diag.message)')"), "true");
  EXPECT_TRUE(Errors().empty()) << LastError();
  Run("t = nil; collectgarbage()");
}

// A chunk that fails with a number leaves the number for its state's report, which runs after
// the chunk's protected call: put into text by Lua in a full arena, that raised Lua's panic
// there and ended the process.
TEST_F(LuaHostBindTest, AChunkThatFailsWithANumberInAFullArenaIsReported) {
  // The answer's global exists before: storing it needs no room.
  Run("t = vq.lua.CLua('t', false) ran = 0");
  k47test::LogCapture log;
  Run(std::string("ran = t.Run([[") + STOP_AND_FILL_THE_ARENA + " error(12345, 0)]])");
  CollectTheFilling(CLua::GetLua("t")->GetState());
  EXPECT_EQ(Eval("ran"), "false");
  EXPECT_TRUE(log.Contains("12345")) << log.Text();
  Run("t = nil; collectgarbage()");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(LuaHostBindTest, BindingTwiceLeavesEveryFunctionCallable) {
  vq::lua::BindVQ(Host());
  vq::lua::BindVQ(Host());
  ExpectResults({{"vq.lua.CLua.GetLua('main').GetId()", "main"},
                 {"_T('x').size()", "1"},
                 {"vq.misc.BitwiseXor(5, 3)", "6"},
                 {"vq.misc.anim.CImageObject.GetClassType()", "image"},
                 {"(function() vq.diag.LogA('x', 1, 'y') return 'logged' end)()", "logged"},
                 {"(function() vq.diag.message.ShowA('c', 't') return 'shown' end)()", "shown"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(LuaHostBindTest, AStateCollectedWhileItRunsClosesAfterItsCall) {
  Run("inner = vq.lua.CLua('inner', false)");
  CLua* inner = CLua::GetLua("inner");
  ASSERT_NE(inner, nullptr);
  inner->BeginBinding();
  vexbind::std_bind::BindStd(inner);
  inner->EndBinding();
  vq::lua::BindLua(*inner);
  const vq::misc::CLifeWatch life = inner->GetLifeToken().Watch();
  k47test::LogCapture log;
  // The chunk runs in inner; the outer state drops and collects inner meanwhile.
  EXPECT_TRUE(inner->Run(
      "vq.lua.CLua.GetLua('main').Run('inner = nil; collectgarbage()')\n"
      "assert(vq.lua.CLua.GetLua('inner') == nil)\n"
      "still = 'running'"));
  EXPECT_TRUE(life.IsGone()) << "deleted once its call ended";
  EXPECT_EQ(CLua::GetLua("inner"), nullptr);
  EXPECT_TRUE(log.Contains("[lua][3]: Lua state \"inner\" was collected while it runs")) << log.Text();
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(LuaHostBindTest, TheOnceASecondCollectionClosesDroppedStates) {
  Run("a = vq.lua.CLua('dropped_a', false); b = vq.lua.CLua('dropped_b', false); a = nil; b = nil");
  ASSERT_NE(CLua::GetLua("dropped_a"), nullptr);
  // Large steps finish a collection cycle; the finalisers delete named states while the
  // collector walks the named states.
  CLua::SetGcStepSize(100000);
  const vq::u32 quarter = 0x40000000u;
  for (vq::u32 at = 0; at < 4; ++at) CLua::Tick(at * quarter);
  CLua::SetGcStepSize(CLua::GC_STEP_SIZE);
  EXPECT_EQ(CLua::GetLua("dropped_a"), nullptr);
  EXPECT_EQ(CLua::GetLua("dropped_b"), nullptr);
  EXPECT_NE(CLua::GetLua("main"), nullptr);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
