// A window drawn through Mesa's software OpenGL and compared with an expected image: a
// background box-drawn from its texture and tiled wider, a label in the committed font, an
// image widget and a shown tool tip balloon over everything.
#include <gtest/gtest.h>

#include <memory>

#include "../WidgetTestSupport.h"
#include "support/Sans12Font.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/gui/Window.h"

namespace {

using namespace k47test;

// The frame's 12-unit corners are what the size check below rounds around.
const CTextureDeclaration g_Frame(BandsTexture("image_frame", 12, 36, {0xFF3A4A6Au, 0xFF8090B0u, 0xFF3A4A6Au}));
const CTextureDeclaration g_Picture(BandsTexture("image_picture", 8, 16, {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u}));
const CTextureDeclaration g_Balloon(SolidTexture("image_balloon", 12, 12, 0xFFFFF0A0u));

class WindowImageTest : public HiddenWindowSuite<256, 160> {
 protected:
  // ASSERT_NO_FATAL_FAILURE ends SetUp on a fatal failure inside OpenRenderer, and gtest then
  // skips the test body instead of drawing with an unopened renderer.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer)); }
  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

TEST_F(WindowImageTest, BackgroundLabelImageAndToolTipMatchTheExpectedImage) {
  CTestTexturesUse textures;
  // The title template names the sans12 font. Without it the label would draw no text, and the
  // image comparison would fail for a reason far from here.
  ASSERT_NE(Sans12Font(), nullptr);
  // Runs before Load, which creates the label_widget and image_widget children of the settings.
  vq::gui::RegisterStandardWidgetTypes();
  const CXmlSettings settings(
      "<window window_template='framed' x='8' y='6' width='205' height='140'>"
      "  <label_widget label_template='title' text='Hello, window' x='16' y='14'/>"
      "  <image_widget image='image_picture' x='16' y='44' width='64' height='32'/>"
      "</window>");
  const CXmlSettings templates(
      "<GUITemplates>"
      "  <label_template id='title' font='sans12'/>"
      "  <window_template id='framed' background='image_frame' tile_step_x='10' label_template='title' "
      "    tool_tip_background='image_balloon' tool_tip_color='#255 40 30 20'>"
      "    <named_object name='tool_tip_background_insets'>"
      "      <insets left='-4' top='-2' right='-4' bottom='-2'/></named_object></window_template>"
      "</GUITemplates>");
  const vq::gui::CWindowPtrT window(new vq::gui::CWindow());
  window->Load(settings.Node(), templates.Node());
  // The 190-unit middle plus two 12-unit corners gives 214. The height has no tile step, so 140
  // stays.
  ASSERT_EQ(window->GetSize(), Vector<float>(214, 140)) << "12-unit corners: the middle of 181 grows to 190";
  window->ShowToolTip(Vector<int>(150, 100), u"A tool tip");
  // Update places the balloon background on the label; the window tests see its offset and size
  // only after an Update.
  window->Update();
  // Clearing to a fixed colour makes the pixels outside the window part of the comparison too.
  m_Renderer->Clear(vq::graphics::Color(0xFF101018u));
  window->Draw(m_Renderer.get());
  // An empty result means the capture matched the stored image; otherwise it holds the text shown
  // on failure.
  const std::string difference = CompareWithExpected(Capture(*m_Renderer), DataPath("gui/window_tool_tip.png"), 8);
  EXPECT_TRUE(difference.empty()) << difference;
  // The scene ends only after the capture has read the frame.
  m_Renderer->EndScene();
}

}  // namespace
