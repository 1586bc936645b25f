// The intro's last logo: once it has gone (and its texture with it), the loading window's
// image shows nothing and the window still draws; it used to draw the freed texture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "game/LoadWindow.h"
#include "vq/gui/window/WindowTestSupport.h"
#include "vq/misc/Utf.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace {

using namespace k47test;

class LoadWindowEndTest : public WindowTest {};

TEST_F(LoadWindowEndTest, AfterTheLastLogoTheImageHoldsNoTextureAndTheWindowDraws) {
  mkdir((m_Folder.Path() + "/branch").c_str(), 0700);
  const std::vector<vq::u32> pixels(64 * 48, 0xFF8040C0u);
  for (const char* logo : {"branch/logo1.jpg", "branch/logo2.jpg"})
    ASSERT_TRUE(vq::misc::imagelib::SaveJPEG(vq::misc::Utf8ToUtf16(m_Folder.Path() + "/" + logo).c_str(),
                                             pixels.data(), 64, 48, 90));
  const vq::gui::CWindowPtrT window(new k47::CLoadWindow());
  MakeMain(window);
  const k47::CBranch& branch = *static_cast<k47::CLoadWindow&>(*window).GetBranch();
  ASSERT_EQ(branch.GetLogoCount(), 2u);
  Frame(4000);
  EXPECT_NE(branch.GetImageWidget()->GetImage().GetTexture(), nullptr) << "the second logo shows";
  Frame(4000);
  EXPECT_EQ(branch.GetLogoCount(), 0u);
  EXPECT_EQ(branch.GetImageWidget()->GetImage().GetTexture(), nullptr);
  window->Draw(&m_Renderer.Renderer());
  Frame(20);
  EXPECT_TRUE(branch.IsFinished());
}

}  // namespace
