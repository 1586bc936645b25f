#include <gtest/gtest.h>

#include "game/App.h"
#include "quest/LuaThreadManager.h"
#include "quest/SceneEffects.h"
#include "support/AppTestSupport.h"
#include "vq/core/FrameTimer.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/WindowMessages.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/CallLuaFunction.h"

using namespace vq::core;

TEST(GameApp, StopCallsTheScriptsCloseHook) {
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  k47::CApp app;
  vq::lua::CLua lua("main", false);
  lua.Run("closed = 0; quest = { OnClose = function() closed = closed + 1 end }; "
          "function Closed() return closed end");
  app.Stop();
  EXPECT_EQ(vexbind::CallLuaFunction<int>(lua, "Closed"), 1);
}

TEST(GameApp, DebugKeysMoveTheFrameLimitInSteps) {
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings debug='2' product=''/>");
  k47::CApp app;
  CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app, false);
  ASSERT_NE(adapter, nullptr);
  ASSERT_EQ(app.GetDebugLevel(), 2u);
  EXPECT_EQ(app.GetFrameLimit(), 50u);
  app.LimitFPS(0);
  ASSERT_EQ(vq::core::g_FrameTimer.GetPeriod(), 0u);
  adapter->WindowProc(win::WM_KEYDOWN, win::VK_PRIOR, 0);
  EXPECT_EQ(app.GetFrameLimit(), 50u) << "never above 50";
  EXPECT_EQ(vq::core::g_FrameTimer.GetPeriod(), 20u) << "a press at the top applies the limit again";
  for (int i = 0; i < 12; ++i) adapter->WindowProc(win::WM_KEYDOWN, win::VK_NEXT, 0);
  EXPECT_EQ(app.GetFrameLimit(), 5u) << "never below 5";
  adapter->WindowProc(win::WM_KEYDOWN, win::VK_PRIOR, 0);
  EXPECT_EQ(app.GetFrameLimit(), 10u);
  app.DoShutdown();
  delete adapter;
}

namespace {

// Remembers, at each of its updates, how many times the script threads had been pumped.
class CPumpWatchingEffect : public qe::CBaseEffect {
 public:
  explicit CPumpWatchingEffect(vq::lua::CLua& _lua) : m_Lua(_lua) {}
  bool Update() override {
    m_Seen.push_back(vexbind::CallLuaFunction<int>(m_Lua, "Pumps"));
    return true;
  }
  const std::vector<int>& Seen() const { return m_Seen; }

 private:
  vq::lua::CLua& m_Lua;
  std::vector<int> m_Seen;
};

}  // namespace

TEST(GameApp, EachFrameRunsTheScriptThreadsBeforeTheSceneEffects) {
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  k47::CApp app;
  CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app, false);
  ASSERT_NE(adapter, nullptr);
  vq::lua::CLua lua("threads", false);
  ASSERT_TRUE(lua.Run("pumps = 0; function ManageThreads() pumps = pumps + 1 end; "
                      "function Pumps() return pumps end"));
  qe::CLuaThreadManager::Instance().SetLua(lua);
  boost::intrusive_ptr<CPumpWatchingEffect> effect(new CPumpWatchingEffect(lua));
  qe::CEffectsList::Instance().AddEffect(effect);

  app.Update();
  app.Update();
  EXPECT_EQ(effect->Seen(), (std::vector<int>{1, 2}));

  qe::CEffectsList::Instance().Clear();
  qe::CLuaThreadManager::Instance().Clear();
  app.DoShutdown();
  delete adapter;
}
