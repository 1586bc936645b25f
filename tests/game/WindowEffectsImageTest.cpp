// A dialog half way through its show effect, drawn through Mesa's software OpenGL and compared
// with an expected image: scaled about its centre, half faded in, over a half dark shade.
#include <gtest/gtest.h>

#include <memory>

#include "support/AppTestSupport.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/gui/EffectFactory.h"
#include "vq/gui/WidgetManager.h"
#include "vq/gui/Window.h"

namespace {

using namespace k47test;

// The desk texture is the full 256 x 160 of the hidden window, and the box texture holds three
// colour bands. Each serves as a window background, so misplaced scaling shows up as shifted bands
// in the capture.
const CTextureDeclaration g_Desk(SolidTexture("effects_image_desk", 256, 160, 0xFF508050u));
const CTextureDeclaration g_Box(BandsTexture("effects_image_box", 10, 30, {0xFF202840u, 0xFFC0C8E0u, 0xFF202840u}));

class WindowEffectsImageTest : public HiddenWindowSuite<256, 160> {
 protected:
  // Every test opens the renderer on the hidden window first, and a fatal failure there stops the
  // test before anything is drawn.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer)); }
  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

TEST_F(WindowEffectsImageTest, ADialogHalfWayThroughItsShowEffectMatchesTheExpectedImage) {
  CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  vq::core::CApplication app;
  CTestTexturesUse textures;
  CSteppedClock clock;
  const std::string effects =
      "<?xml version='1.0'?><Effects>"
      "<gui_effect id='show_window_effect' begin_scale='0.5 0.5' end_scale='1 1' time='1000' "
      "            begin_color='#0 255 255 255'/>"
      "<gui_effect id='shadow_window_effect' shadow_color='#160 0 0 0' no_shadow_color='#0 0 0 0'/></Effects>";
  // Only the show effect and the shade are defined, with no shift_time, so the scaling from half
  // to full size and the fade from fully transparent begin as soon as the effect is added.
  ASSERT_TRUE(vq::core::CSettings::ParseXml(app.GetSettings(), effects.data(), effects.size()));
  const vq::gui::CWindowPtrT desk(new vq::gui::CWindow(vq::graphics::CImage("effects_image_desk"), "desk"));
  const vq::gui::CWindowPtrT dialog(new vq::gui::CWindow(vq::graphics::CImage("effects_image_box"), "dialog"));
  dialog->SetSize(120, 80);
  dialog->SetOffset(68, 40);
  vq::gui::CWidgetManager& manager = *app.GetWidgetManager();
  manager.SetMainWindow(desk);
  manager.Update();
  // One frame passes with the desk alone, so the dialog's effect starts on a settled tree.
  clock.Frame(20);
  dialog->AddEffect(vq::gui::EffectPtrT(vq::gui::g_EffectFactory::Instance().CreateObject(u"show_window_effect")));
  desk->AddChildWindow(dialog);
  // Twenty-five frames of 20 ms make 500 ms, half of the 1000 ms time. The capture therefore shows
  // the dialog at scale 0.75 about its centre, half faded in.
  for (int frame = 0; frame < 25; ++frame) {
    clock.Frame(20);
    manager.Update();
  }
  m_Renderer->Clear(vq::graphics::Color(0xFF000000u));
  manager.Draw(*m_Renderer);
  // An empty result means the capture matched the stored image with 8 as the comparison's last
  // argument. A non-empty result describes the difference and is printed on failure.
  const std::string difference = CompareWithExpected(Capture(*m_Renderer), DataPath("gui/window_show_effect.png"), 8);
  EXPECT_TRUE(difference.empty()) << difference;
  // The scene is ended and the widget tree cleared before the application goes out of scope, so no
  // window outlives it.
  m_Renderer->EndScene();
  manager.Clear();
}

}  // namespace
