// Modal windows run from scripts: DoModal runs the application's nested loop until the dialog
// ends it from its Lua handlers, and an empty holder runs no loop.
#include <gtest/gtest.h>

#include "support/AppTestSupport.h"
#include "support/TestSupport.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/diag/Message.h"
#include "vq/gui/BaseWindow.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace {

using vq::gui::CBaseWindow;

class GuiModalBindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vq::diag::message::Supress(true);
    m_Adapter = k47test::StartWindowed(m_App);
    ASSERT_NE(m_Adapter, nullptr);
    m_App.SetMainWindow(m_Main);
    m_App.Update();
    vq::lua::BindVQ(m_Lua);
    // Pushes the main window by pointer as the global "main"; m_Main keeps the window alive.
    vexbind::i::PushByPtr<CBaseWindow>(m_Lua.GetState(), &m_Lua, m_Main.get());
    lua_setglobal(m_Lua.GetState(), "main");
  }
  void TearDown() override {
    EXPECT_TRUE(m_Lua.m_Errors.empty()) << m_Lua.m_Errors.front();
    // Drops the script's hold on the main window and runs a full collection before the application
    // shuts down.
    m_Lua.Run("main = nil");
    lua_gc(m_Lua.GetState(), LUA_GCCOLLECT, 0);
    m_App.DoShutdown();
    // The adapter that StartWindowed returned is deleted last.
    delete m_Adapter;
  }
  // Reads a global as a number, where lua_tonumber gives 0 for a non-number. It then pops the
  // value to keep the stack balanced.
  double Number(const char* _global) {
    lua_getglobal(m_Lua.GetState(), _global);
    const double value = lua_tonumber(m_Lua.GetState(), -1);
    lua_pop(m_Lua.GetState(), 1);
    return value;
  }

  k47test::CWorkingFolder m_Folder{"<?xml version='1.0'?><settings product=''/>"};
  k47test::CFrameCountingApp m_App{1000};
  vq::core::CStandaloneApplicationWindows* m_Adapter = nullptr;
  boost::intrusive_ptr<CBaseWindow> m_Main{new CBaseWindow("main")};
  // The Lua state bears the name "modal", the same name the ticker passes to SetLua.
  k47test::CRecordingLua m_Lua{"modal"};
};

TEST_F(GuiModalBindTest, ADialogEndsTheNestedLoopFromItsLuaHandlers) {
  // DoUpdate counts frames and calls EndModal(7) on the third. DoModal then returns 7 into result,
  // and dialog is cleared.
  ASSERT_TRUE(m_Lua.Run(
      "Dialog = {} frames = 0 function Dialog.__CreateInstance() return '' end "
      "function Dialog.DoUpdate(self) frames = frames + 1 if frames == 3 then dialog.EndModal(7) end return false end "
      "dialog = vq.gui.CWindow() "
      "local ticker = vq.gui.CLuaWidget('ticker', 0, 0) ticker.SetLua('modal') ticker.SetOverloadTable('Dialog') "
      "dialog.AddWidget(ticker) "
      "result = main.DoModal(dialog) dialog = nil"));
  EXPECT_EQ(Number("result"), 7);
  EXPECT_EQ(Number("frames"), 3) << "frames ran inside the nested loop";
  // Ending the modal dialog detached it from the main window.
  EXPECT_EQ(m_Main->GetChildWindow(), nullptr);
}

TEST_F(GuiModalBindTest, AnEmptyHolderIsRefusedAndRunsNoLoop) {
  // Frame count before the calls, to show that no nested loop ran.
  const int frames = m_App.Frames();
  m_Lua.Run("result = main.DoModal(vq.gui.CBaseWindowPtrT(nil))");
  m_Lua.Run("main.AddChildWindow(vq.gui.CBaseWindowPtrT(nil))");
  // Each of the two calls gives exactly one report. They are cleared so that TearDown's check for
  // errors passes.
  ASSERT_EQ(m_Lua.m_Errors.size(), 2u);
  EXPECT_EQ(m_Lua.m_Errors[0], "vq.gui.CBaseWindow.DoModal: a window is needed, not an empty holder\n");
  EXPECT_EQ(m_Lua.m_Errors[1], "vq.gui.CBaseWindow.AddChildWindow: a window is needed, not an empty holder\n");
  m_Lua.m_Errors.clear();
  EXPECT_EQ(m_App.Frames(), frames) << "no frame ran";
  EXPECT_EQ(m_Main->GetChildWindow(), nullptr);
}

}  // namespace
