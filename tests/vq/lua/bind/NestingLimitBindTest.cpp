// Script states at the host stack's limit: a state a script lets go there closes once the
// calls return, its finalisers under its own host; the engine's entries into another state
// there run none of that state's code under the running state's host; and the running state's
// class records stay its own.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaTestFixture.h"

namespace {

using vq::lua::CLua;

// The name of the state whose host is on top of the host stack.
const char* Running() {
  const auto* lua = dynamic_cast<const CLua*>(vexbind::CHost::GetCurrent());
  return lua ? lua->GetId().c_str() : "";
}

void BindTestFunctions(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.Bind(vexbind::Namespace("test")
                 .AddFunction(vexbind::Function("Depth", &vexbind::CHost::GetStackDepth))
                 .AddFunction(vexbind::Function("Running", &Running)));
  _host.EndBinding();
}

// The other state's code wherever it runs: makes a vector through a result (whose class the
// active host finds) and logs whether it works and whose host was on top of the stack, then
// makes a call that no constructor takes, which the active host reports.
const char* const PROBE = R"(
function Check(where)
  local v = vq.misc.FloatVector(1, 2) + vq.misc.FloatVector(0, 0)
  local works = getmetatable(v) ~= nil and v.X == 1 and v.Y == 2
  vq.diag.LogA('xclose', vq.diag.LogInfo,
               where .. (works and ' made a vector' or ' made a broken vector') .. ' under ' .. test.Running())
  vq.misc.FloatVector(where)
end
function Finalised(where)
  local p = newproxy(true) getmetatable(p).__gc = function() Check(where) end return p
end
-- Garbage that waits for the collector: once it runs again, a step is a whole cycle.
function Prime(where)
  collectgarbage() collectgarbage('stop') collectgarbage('setstepmul', 1000000)
  Finalised(where)
end
)";

// The level state as the reviewer's script has it, and X, a state it made and bound. Deep(n)
// runs AtTheLimit n entries deep, each L.Run one entry, and keeps the depth it ran at.
const char* const LEVEL_SCRIPT = R"(
L = vq.lua.CLua.GetLua('qe_level')
X = vq.lua.CLua('xclose', false) vq.lua.BindVQ(X)
function Deep(n)
  if n <= 1 then depth = test.Depth() return AtTheLimit() end
  L.Run('Deep(' .. (n - 1) .. ')')
end
)";

class NestingLimitBindTest : public k47test::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    m_Host = std::make_unique<k47test::CRecordingLua>("qe_level");
    m_Top = lua_gettop(L());
    vq::lua::BindVQ(Host());
    BindTestFunctions(Host());
    Run(LEVEL_SCRIPT);
    CLua* x = CLua::GetLua("xclose");
    ASSERT_NE(x, nullptr);
    BindTestFunctions(*x);
    EXPECT_TRUE(x->Run(PROBE));
  }
  void TearDown() override {
    Run("X = nil collectgarbage()");
    EXPECT_EQ(CLua::GetLua("xclose"), nullptr);
    EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
    LuaTest::TearDown();
  }
  // The level state's own vectors work: its class records were left alone.
  void ExpectLevelVectorsWork() {
    EXPECT_EQ(Eval("getmetatable(vq.misc.FloatVector(7, 7)) ~= nil"), "true");
    EXPECT_EQ(Eval("(vq.misc.FloatVector(7, 7) + vq.misc.FloatVector(0, 0)).X"), "7");
  }
};

// The reviewer's script: X's finalisers make vectors while X closes at depth 32. A run refused
// there (whose end deletes the states let go) does not close it either.
TEST_F(NestingLimitBindTest, AStateCollectedAtTheLimitClosesUnderItsOwnHostOnceTheCallsReturn) {
  Run("X.Run(\"keep = Finalised('closed')\")");
  Run("function AtTheLimit() "
      "  X = nil collectgarbage() closedAtTheLimit = vq.lua.CLua.GetLua('xclose') == nil "
      "  L.Run('') "
      "end");
  k47test::LogCapture log;
  Run("Deep(32)");
  EXPECT_EQ(Eval("depth"), "32");
  EXPECT_EQ(Eval("closedAtTheLimit"), "true") << "its name is free at once";
  EXPECT_TRUE(log.Contains("closed made a vector under xclose")) << log.Text();
  EXPECT_FALSE(log.Contains("broken")) << log.Text();
  EXPECT_TRUE(log.Contains("Lua state \"xclose\" was collected with script calls nested to the limit")) << log.Text();
  // The finaliser's report went to X, not to the level state, whose one report is the run it
  // refused.
  EXPECT_EQ(Errors(), std::vector<std::string>({"CLua: error - can't run the chunk: script calls through the engine "
                                                "are nested too deeply (limit 32)."}));
  EXPECT_EQ(CLua::GetLua("xclose"), nullptr);
  ExpectLevelVectorsWork();
}

struct LimitRow {
  const char* name;
  int depth;
  // Run in X first.
  const char* prepare;
  // Whether X's collector runs again right before the entry, so that the entry's first
  // allocation in X finalises the primed garbage.
  bool primed;
  const char* atTheLimit;
  const char* note;
  // The level state's reports.
  std::vector<std::string> reports;
};

// At the limit an entry is refused before it compiles anything in X, so the primed finaliser
// runs only as X closes; with room for one, binding enters X with X's host on top.
const LimitRow kLimitRows[] = {
    {"ChunkRunInIt", 32, "Prime('compiled')", true, "X.Run('ran = true')", "compiled made a vector under xclose", {}},
    {"ScriptLoadedIntoIt",
     32,
     "Prime('loaded')",
     true,
     "X.LoadScript(script)",
     "loaded made a vector under xclose",
     {"vq.lua.CLua.LoadScript: script calls through the engine are nested too deeply (limit 32)\n"}},
    {"FoldersScriptsLoadedIntoIt", 32, "Prime('listed')", true, "X.LoadLuaScripts(folder)",
     "listed made a vector under xclose", {}},
    {"EngineBoundIntoItWithRoomForOne", 31, "debug.sethook(function() debug.sethook() Check('hooked') end, 'c')",
     false, "vq.lua.BindVQ(X)", "hooked made a vector under xclose", {}},
};

class NestingLimitEntryTest : public NestingLimitBindTest, public ::testing::WithParamInterface<LimitRow> {};

// Every entry of the engine into X at (or one below) the limit, from the level state's script.
TEST_P(NestingLimitEntryTest, RunsNoneOfItsCodeUnderTheCallersHost) {
  const LimitRow& row = GetParam();
  k47test::TempDir dir;
  k47test::WriteFile(dir.File("x.lua"), "loaded = true");
  Run("script = '" + dir.File("x.lua") + "' folder = '" + dir.Path() + "/'");
  Run(std::string("X.Run(\"") + row.prepare + "\")");
  Run(std::string("function AtTheLimit() ") + row.atTheLimit + " end");
  if (row.primed) lua_gc(CLua::GetLua("xclose")->GetState(), LUA_GCRESTART, 0);
  k47test::LogCapture log;
  Run("Deep(" + std::to_string(row.depth) + ")");
  EXPECT_EQ(Eval("depth"), std::to_string(row.depth));
  // What the entry left pending runs as X closes, outside any call.
  Run("X = nil collectgarbage()");
  EXPECT_TRUE(log.Contains(row.note)) << log.Text();
  EXPECT_FALSE(log.Contains("broken")) << log.Text();
  EXPECT_EQ(Errors(), row.reports);
  ExpectLevelVectorsWork();
}

void PrintTo(const LimitRow& _row, std::ostream* _out) { *_out << _row.name; }

INSTANTIATE_TEST_SUITE_P(Entries, NestingLimitEntryTest, ::testing::ValuesIn(kLimitRows),
                         [](const ::testing::TestParamInfo<LimitRow>& _info) { return std::string(_info.param.name); });

}  // namespace
