// The demo's level script on the real bindings: its coroutine scheme for object scripts
// (the click lock of IsClikThread, the modify flag the engine reads right after
// CreateScript), a failing object script reported without leaving the lock on, and the
// script run again while a click script waits.
#include <gtest/gtest.h>

#include <string>

#include "quest/QuestLuaBind.h"
#include "support/TestSupport.h"
#include "vq/lua/bind/MiscBindFixture.h"

namespace k47test {
namespace {

class LevelScriptTest : public BoundLuaTest {
 protected:
  void SetUp() override {
    BoundLuaTest::SetUp();
    qe::BindQE(Host());
    RunLevelScript();
  }
  void RunLevelScript() { Run(ReadFile(std::string(K47_DEMO_DIR) + "/scripts/game_engine/quest.lua")); }
};

TEST_F(LevelScriptTest, AClickScriptHoldsFurtherClicksUntilItEndsAndHasSaidItChangedSomething) {
  Run("function __object_script_0(self) pre_click_event() quest.SetModifyFlag(true) coroutine.yield() "
      "post_click_event() end");
  Run("quest.SetModifyFlag(false) CreateScript('__object_script_0', nil)");
  EXPECT_EQ(Eval("quest.GetModifyFlag()"), "true") << "the first step runs before the engine asks";
  EXPECT_EQ(Eval("IsClikThread()"), "true");
  Run("ManageThreads()");
  EXPECT_EQ(Eval("IsClikThread()"), "false");
  Run("function __object_script_1(self) pre_click_event() post_click_event() end");
  Run("quest.SetModifyFlag(false) CreateScript('__object_script_1', nil) ManageThreads()");
  EXPECT_EQ(Eval("quest.GetModifyFlag()"), "false") << "a script that changes nothing is a wrong click";
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LevelScriptTest, AFailingObjectScriptIsReportedAndReleasesTheClickLock) {
  LogCapture log;
  Run("function __object_script_2(self) pre_click_event() error('the chest is stuck', 0) end");
  Run("CreateScript('__object_script_2', nil)");
  EXPECT_EQ(Eval("IsClikThread()"), "false");
  EXPECT_TRUE(log.Contains("the chest is stuck")) << log.Text();
}

// Run again in the middle of a click (as a scripter may, from the level state), the script
// keeps the waiting click script and its lock: the next pump finishes it.
TEST_F(LevelScriptTest, RunAgainDuringAClickTheScriptKeepsTheWaitingClickScript) {
  Run("finished = false "
      "function __object_script_3(self) pre_click_event() coroutine.yield() finished = true post_click_event() end");
  Run("CreateScript('__object_script_3', nil)");
  RunLevelScript();
  EXPECT_EQ(Eval("IsClikThread()"), "true");
  Run("ManageThreads()");
  EXPECT_EQ(Eval("finished"), "true");
  EXPECT_EQ(Eval("IsClikThread()"), "false");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
}  // namespace k47test
