// The application and its managers from scripts, on a real application object (the frame
// timer, the settings read from game.xml, the audio manager on OpenAL's null device).
#include <gtest/gtest.h>

#include "support/AppTestSupport.h"
#include "support/SteppedClock.h"
#include "vq/core/AudioManager.h"
#include "vq/core/FrameTimer.h"
#include "vq/core/Settings.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace k47test {
namespace {

// The outer element carries debug='1', which is the debug level at start, and product='CoreBind'.
// The nested element carries kind='game', which the settings test reads one level further down.
const char* kGameXml =
    "<?xml version='1.0' encoding='utf-8'?>"
    "<settings debug='1' company='Maker' product='CoreBind' version='100'><settings kind='game'/></settings>";

class CoreAppBindTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    vq::lua::BindVQ(Host());
    // S and app are globals that every test's scripts below use.
    Run("S = vq.core; app = S.g_Application");
  }
  void TearDown() override {
    LuaTest::TearDown();
    // Destroys the audio manager instance after the Lua side is torn down, so the next test does
    // not find this one.
    vq::core::CAudioManager::DestroyInstance();
  }

  // Members are built in declaration order, so the working folder exists before the application
  // that reads its settings.
  CWorkingFolder m_Folder{kGameXml};
  CFrameCountingApp m_App{1};
  CSteppedClock m_Clock;
};

TEST_F(CoreAppBindTest, PlatformAndDebugConstants) {
  ExpectResults({{"__get_typeex(S.g_Application)", "vq.core.CApplication"},
                 {"S.g_VQPlatform == S.VQ_Windows", "true"},
                 {"S.VQ_Unknown", "0"},
                 {"S.VQ_Windows", "1"},
                 {"S.VQ_MacOSX", "2"},
                 {"S.VQ_iPhone", "3"},
                 {"S.CApplication.DebugNone", "0"},
                 {"S.CApplication.DebugCheats", "1"},
                 {"S.CApplication.DebugLight", "2"},
                 {"S.CApplication.DebugHeavy", "3"},
                 {"app.GetDebugLevel()", "1"}});
  // 7 is accepted although it is above DebugHeavy (3). Reading it back both in Lua and in C++
  // shows that the script holds the application object itself.
  Run("app.SetDebugLevel(7)");
  EXPECT_EQ(Eval("app.GetDebugLevel()"), "7");
  EXPECT_EQ(m_App.GetDebugLevel(), 7u);
}

TEST_F(CoreAppBindTest, SettingsOfTheApplicationAreWritable) {
  ExpectResults(
      {{"__get_typeex(app.GetSettings())", "vq.core.CSettings"},
       {"app.GetSettings().GetChild('settings', false).GetValue('product').c_str()", "CoreBind"},
       {"app.GetSettings().GetChild('settings', true).GetChild('settings', false).GetValue('kind').c_str()", "game"}});
  // A value added from Lua lands in the application's own tree.
  Run("app.GetSettings().AddValue('from_script', 'yes')");
  EXPECT_EQ(m_App.GetSettings().GetValue("from_script"), "yes");
  // The tree belongs to the application: no holder may take it.
  ExpectReports({{"S.SettingsGroupPtrT(app.GetSettings())",
                  "vq.core.SettingsGroupPtrT constructor: the group belongs to another owner\n"}});
  // The refused holder left the tree in place, so the value added earlier is still readable.
  EXPECT_EQ(Eval("app.GetSettings().GetValue('from_script').c_str()"), "yes");
}

TEST_F(CoreAppBindTest, FrameRateLimit) {
  Run("app.LimitFPS(30)");
  // 33 ms is 1000 / 30 with the fraction dropped.
  EXPECT_EQ(vq::core::g_FrameTimer.GetPeriod(), 33u);
  EXPECT_TRUE(vq::core::g_FrameTimer.IsRunning());
  Run("app.LimitFPS(0)");
  EXPECT_FALSE(vq::core::g_FrameTimer.IsRunning());
  // A limit of 1001 leaves the timer stopped, even though the limit of 50 just before started it.
  Run("app.LimitFPS(50); app.LimitFPS(1001)");
  EXPECT_FALSE(vq::core::g_FrameTimer.IsRunning());
}

TEST_F(CoreAppBindTest, ManagersAnswerNothingForUnknownNames) {
  // Unknown names, the empty name and nil all answer nil or false rather than a report.
  ExpectResults({{"app.GetTextureManager().GetItem('')", "nil"},
                 {"app.GetTextureManager().GetItem(nil)", "nil"},
                 {"app.GetFontManager().GetItem('no_such_font')", "nil"},
                 {"app.GetFontManager().GetItem(nil)", "nil"},
                 {"app.GetTimeManager().GetTimer('')", "nil"},
                 {"app.GetAudioManager().IsSound(0)", "false"}});
  // A nil prefix is accepted, and stopping when no preloading runs reports nothing.
  Run("app.GetTextureManager().PreloadSurfacesByPrefix(nil); app.GetTextureManager().StopSurfacesPreloading()");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(CoreAppBindTest, AudioManagerPlaysDeclaredSoundsOnly) {
  // A one-channel 22050 Hz tone, written where sounds.xml declares it under the id 'tone'.
  ToneParams tone;
  tone.channels = 1;
  tone.rate = 22050;
  WriteFile(m_Folder.Path() + "/sounds/tone.ogg", MakeTone(tone));
  WriteFile(m_Folder.Path() + "/properties/sounds.xml",
            "<?xml version='1.0' encoding='UTF-8'?><sounds><sound id='tone' file='sounds/tone.ogg'/></sounds>");
  // Loads the declarations from the working folder and hands them to the audio manager before they
  // are released.
  vq::sound::CSoundDeclarations declarations;
  ASSERT_TRUE(declarations.Load());
  m_App.GetAudioManager()->AddItem(declarations);
  declarations.Release();
  Run("audio = app.GetAudioManager(); id = audio.Play('tone', 0, 100, 0, 0, 1)");
  // A name never declared plays as 0, and the other members answer 0 or false for it. Stopping the
  // tone's id succeeds.
  ExpectResults({{"audio.IsAudioAvailable()", "true"},
                 {"id > 0", "true"},
                 {"audio.IsSound(id)", "true"},
                 {"audio.IsSound('tone')", "true"},
                 {"audio.Play('undeclared', 0, 100, 0, 0, 1)", "0"},
                 {"audio.IsSound(0)", "false"},
                 {"audio.IsSound('undeclared')", "false"},
                 {"audio.GetVolume('undeclared')", "0"},
                 {"audio.GetLength('undeclared')", "0"},
                 {"audio.SetVolume('undeclared', 50, 0, 0)", "false"},
                 {"audio.Stop(0, 0)", "false"},
                 {"audio.Stop('undeclared', 0)", "false"},
                 {"audio.Stop(id, 0)", "true"}});
}

TEST_F(CoreAppBindTest, WhatScriptsCannotDoWithTheApplication) {
  // GetResourceDeclarations returns a type that has no bound class, so the call is reported
  // instead of giving a value. A string does not convert to SetDebugLevel's unsigned.
  ExpectReports(
      {{"app.GetResourceDeclarations()",
        "CreateCustomLuaVariable<ByPtr> can't find GenericClass for vq::core::CResourceDeclarations!\n"},
       {"app.SetDebugLevel('x')",
        "Can't match method to call 'vq.core.CApplication.SetDebugLevel', candidates are:\nSetDebugLevel(unsigned)\n"
        "Parameters are:\n* string\nCaused by: no one can be used.\n"}});
  EXPECT_EQ(Eval("app.GetAudioManager().Play(nil, 0, 100, 0, 0, 1)"), "0") << "nil is the empty name";
}

}  // namespace
}  // namespace k47test
