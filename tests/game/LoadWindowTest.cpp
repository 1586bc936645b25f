// The loading window on the stepped clock: each logo fitted to the logical screen, fading in
// for a second, staying, fading out in its last second; missing, tiny or damaged logos left
// out; loading runs once the logos have ended, in one update, and not before.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "game/LoadWindow.h"
#include "vq/gui/window/WindowTestSupport.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/Push.h"
#include "vq/misc/Utf.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace {

using namespace k47test;
using k47::CBranch;
using k47::CLoadWindow;
using vq::misc::Vector;

class LoadWindowTest : public WindowTest {
 protected:
  // A JPEG logo of that size in the working folder (the current folder).
  void WriteLogo(const std::string& _path, vq::u32 _width, vq::u32 _height) {
    mkdir((m_Folder.Path() + "/branch").c_str(), 0700);
    mkdir((m_Folder.Path() + "/fsdata").c_str(), 0700);
    const std::vector<vq::u32> pixels(std::size_t(_width) * _height, 0xFF8040C0u);
    ASSERT_TRUE(vq::misc::imagelib::SaveJPEG(vq::misc::Utf8ToUtf16(m_Folder.Path() + "/" + _path).c_str(),
                                             pixels.data(), _width, _height, 90));
  }
  int Alpha(const CBranch& _branch) const { return _branch.GetImageWidget()->GetColor().Alpha; }
  // Empties the window from a script, which then lets go of it.
  static void EmptyByScript(const vq::gui::CWindowPtrT& _window) {
    CRecordingLua lua;
    vq::lua::BindVQ(lua);
    vexbind::i::PushByPtr<vq::gui::CWindow>(lua.GetState(), &lua, _window.get());
    lua_setglobal(lua.GetState(), "w");
    ASSERT_TRUE(lua.Run("w.RemoveAllWidgets() w = nil collectgarbage()")) << lua.m_Errors.front();
  }
};

TEST_F(LoadWindowTest, LogosAreFittedToTheLogicalScreen) {
  struct Case {
    vq::u32 width, height;
    float scale;
    Vector<float> size, offset;
  };
  const Case cases[] = {{800, 600, 1.28f, {1024, 768}, {0, 0}},
                        {1024, 512, 1.0f, {1024, 512}, {0, 128}},
                        {400, 768, 1.0f, {400, 768}, {312, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    WriteLogo("branch/logo1.jpg", c.width, c.height);
    const CBranch branch(u"");
    ASSERT_EQ(branch.GetLogoCount(), 1u);
    const vq::gui::CImageWidgetPtrT& image = branch.GetImageWidget();
    EXPECT_FLOAT_EQ(image->GetImage().GetScale(), c.scale);
    EXPECT_EQ(image->GetSize(), c.size);
    EXPECT_EQ(image->GetOffset(), c.offset);
  }
}

TEST_F(LoadWindowTest, ALogoFadesInStaysAndFadesOutThenLoadingRunsOnce) {
  WriteLogo("branch/logo1.jpg", 64, 48);
  const vq::gui::CWindowPtrT window(new CLoadWindow());
  MakeMain(window);
  CBranch& branch = *static_cast<CLoadWindow&>(*window).GetBranch();
  ASSERT_EQ(branch.GetLogoCount(), 1u);
  const std::pair<double, int> steps[] = {{0, 0}, {500, 127}, {500, 255}, {2000, 255}, {500, 127}, {499, 0}};
  for (const auto& step : steps) {
    Frame(step.first);
    EXPECT_EQ(Alpha(branch), step.second) << "after " << step.first;
    EXPECT_EQ(m_App.GetLoadState(), vq::core::LoadStateNone) << "no loading while a logo shows";
  }
  Frame(1);  // 4000 ms: the logo goes
  EXPECT_EQ(branch.GetLogoCount(), 0u);
  EXPECT_FALSE(branch.IsFinished());
  Frame(20);
  EXPECT_TRUE(branch.IsFinished());
  EXPECT_EQ(m_App.GetLoadState(), vq::core::LoadStateLoaded) << "loading ran in the update that saw the end";
  EXPECT_EQ(window->GetColor(), vq::graphics::Color(vq::u32(0xFFFFFFFFu)));
}

TEST_F(LoadWindowTest, MissingTinyAndDamagedLogosAreLeftOut) {
  WriteLogo("branch/logo2.jpg", 2, 40);
  WriteLogo("fsdata/splash1.jpg", 40, 30);
  WriteFile(m_Folder.Path() + "/branch/logo3.jpg", "not a jpeg at all");
  WriteLogo("branch/logo5.jpg", 40, 30);
  const vq::gui::CWindowPtrT window(new CLoadWindow());
  MakeMain(window);
  EXPECT_EQ(static_cast<CLoadWindow&>(*window).GetBranch()->GetLogoCount(), 2u) << "the splash and logo5";

  std::remove((m_Folder.Path() + "/fsdata/splash1.jpg").c_str());
  std::remove((m_Folder.Path() + "/branch/logo5.jpg").c_str());
  const vq::gui::CWindowPtrT empty(new CLoadWindow());
  MakeMain(empty);
  EXPECT_TRUE(static_cast<CLoadWindow&>(*empty).GetBranch()->IsFinished()) << "finished at its first update";
  EXPECT_EQ(m_App.GetLoadState(), vq::core::LoadStateLoaded);
}

// The main script's Run, called from the update that sees the branch end, may empty the window;
// the frames after still ask the branch whether it ended.
TEST_F(LoadWindowTest, AScriptThatEmptiesTheWindowLeavesTheBranchToTheNextFrames) {
  WriteLogo("branch/logo1.jpg", 64, 48);
  const vq::gui::CWindowPtrT window(new CLoadWindow());
  MakeMain(window);
  Frame(4000);
  Frame(20);
  ASSERT_EQ(m_App.GetLoadState(), vq::core::LoadStateLoaded);
  EmptyByScript(window);
  Frame(20);
  Frame(20);
  EXPECT_TRUE(window->GetWidgets().IsEnd());
}

// A branch taken out before it ended counts as ended: loading runs at the next update.
TEST_F(LoadWindowTest, ABranchTakenOutBeforeItEndedLetsLoadingRun) {
  WriteLogo("branch/logo1.jpg", 64, 48);
  const vq::gui::CWindowPtrT window(new CLoadWindow());
  MakeMain(window);
  EmptyByScript(window);
  ASSERT_EQ(m_App.GetLoadState(), vq::core::LoadStateNone);
  Frame(20);
  EXPECT_EQ(m_App.GetLoadState(), vq::core::LoadStateLoaded);
}

}  // namespace
