// The scripts' thread manager on real Lua states: the once-a-frame pump resuming coroutines,
// idle without a state (never set, cleared, or dropped by the scripts), the clock from a group
// timer, and script errors on standard error and in the "Lua Error!" box.
#include <gtest/gtest.h>

#include <memory>

#include "quest/LuaThreadManager.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/TimeManager.h"
#include "vq/lua/LuaTestFixture.h"

namespace k47test {
namespace {

using qe::CLuaThreadManager;

// The Lua side as a game writes it: "CreateScript" starts a coroutine, "ManageThreads"
// resumes each and drops the dead ones; "pumps" counts the pumps.
const char* const kThreadScheme =
    "pumps = 0 threads = {} log = {} "
    "function CreateScript(name, obj) table.insert(threads, coroutine.create(_G[name])) end "
    "function ManageThreads() pumps = pumps + 1 "
    "  for i = #threads, 1, -1 do "
    "    coroutine.resume(threads[i]) "
    "    if coroutine.status(threads[i]) == 'dead' then table.remove(threads, i) end "
    "  end end "
    "function walk() for step = 1, 3 do table.insert(log, step) coroutine.yield() end end";

class LuaThreadManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Manager().Clear();
    Manager().SetTimer(nullptr);
  }
  static CLuaThreadManager& Manager() { return qe::g_LuaThreadManager::Instance(); }
  static std::unique_ptr<CRecordingLua> Scripts(const char* _name) {
    auto lua = std::make_unique<CRecordingLua>(_name);
    EXPECT_TRUE(lua->Run(kThreadScheme));
    return lua;
  }
  static std::string Global(CRecordingLua& _lua, const char* _expression) {
    EXPECT_TRUE(_lua.Run(std::string("__value = tostring(") + _expression + ")"));
    lua_getglobal(_lua.GetState(), "__value");
    const std::string value = lua_tostring(_lua.GetState(), -1);
    lua_pop(_lua.GetState(), 1);
    return value;
  }
};

TEST_F(LuaThreadManagerTest, UpdateResumesTheScriptsCoroutinesOnceAFrame) {
  const auto lua = Scripts("threads");
  Manager().Update();
  EXPECT_EQ(Global(*lua, "pumps"), "0") << "no state set yet";

  Manager().SetLua(*lua);
  EXPECT_EQ(Manager().GetLua(), lua.get());
  ASSERT_TRUE(lua->Run("CreateScript('walk', nil)"));
  for (int frame = 0; frame < 4; ++frame) Manager().Update();
  EXPECT_EQ(Global(*lua, "pumps"), "4");
  EXPECT_EQ(Global(*lua, "table.concat(log, ',')"), "1,2,3");
  EXPECT_EQ(Global(*lua, "#threads"), "0") << "the finished coroutine was dropped";
  EXPECT_TRUE(lua->m_Errors.empty());
}

TEST_F(LuaThreadManagerTest, TheLastStateSetIsPumpedAndClearMakesTheManagerIdle) {
  const auto first = Scripts("first");
  const auto second = Scripts("second");
  Manager().SetLua(*first);
  Manager().SetLua(*second);
  Manager().Update();
  EXPECT_EQ(Global(*first, "pumps"), "0");
  EXPECT_EQ(Global(*second, "pumps"), "1");

  vq::core::CGroupTimer* group = vq::core::CTimeManager::Instance()->AttachGroupTimer("", nullptr);
  Manager().SetTimer(group);
  Manager().Clear();
  Manager().Update();
  EXPECT_EQ(Global(*second, "pumps"), "1");
  EXPECT_EQ(Manager().GetLua(), nullptr);
  EXPECT_EQ(Manager().GetTimer(), group) << "Clear keeps the timer";
  group->Destroy();
}

TEST_F(LuaThreadManagerTest, AStateTheScriptsDroppedIsNeverCalled) {
  auto lua = Scripts("dropped");
  Manager().SetLua(*lua);
  lua.reset();
  EXPECT_EQ(Manager().GetLua(), nullptr);
  Manager().Update();

  // Another state made later under the same name is not the one that was set.
  const auto again = Scripts("dropped");
  Manager().Update();
  EXPECT_EQ(Global(*again, "pumps"), "0");
}

TEST_F(LuaThreadManagerTest, AMissingPumpFunctionIsReportedByTheHost) {
  CRecordingLua lua("bare");
  Manager().SetLua(lua);
  Manager().Update();
  ASSERT_EQ(lua.m_Errors.size(), 1u);
  EXPECT_EQ(lua.m_Errors[0], "CallLuaFunction: error - can't find function ManageThreads.");
}

TEST_F(LuaThreadManagerTest, ElapsedTimeIsTheGroupTimersTime) {
  CSteppedClock clock;
  clock.Frame(20);
  EXPECT_EQ(Manager().GetElapsedTime(), 0.0f) << "no timer";

  vq::core::CGroupTimer* group = vq::core::CTimeManager::Instance()->AttachGroupTimer("", nullptr);
  Manager().SetTimer(group);
  clock.Frames(1500, 50);
  EXPECT_EQ(Manager().GetElapsedTime(), 1500.0f);

  // A group destroyed by the scripts reads as no timer instead of freed memory.
  group->Destroy();
  EXPECT_EQ(Manager().GetElapsedTime(), 0.0f);
}

TEST_F(LuaThreadManagerTest, ErrorGoesToStandardErrorAndTheLuaErrorBox) {
  LogCapture log;
  std::string written;
  {
    StderrCapture stderrText;
    Manager().Error("walk: attempt to call a nil value");
    written = stderrText.Text();
  }
  EXPECT_EQ(written, "walk: attempt to call a nil value\n");
  EXPECT_TRUE(log.Contains("[message][1]: caption: Lua Error!\nmessage: walk: attempt to call a nil value\n"))
      << log.Text();
}

}  // namespace
}  // namespace k47test
