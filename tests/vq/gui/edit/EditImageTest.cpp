// An edit box drawn through Mesa's software OpenGL and compared with an expected image: two
// lines of a longer text in the committed font, a selection across them, the caret and the
// vertical scroll bar.
#include <gtest/gtest.h>

#include <memory>

#include "EditTestSupport.h"
#include "support/Sans12Font.h"
#include "vq/graphics/HiddenWindow.h"

namespace {

using namespace k47test;

// The hidden window is 200 x 60 pixels, the same size as the loaded window, so the capture holds
// the whole window.
class EditImageTest : public HiddenWindowSuite<200, 60> {
 protected:
  // Fatal failures inside OpenRenderer stop the set-up, so the test does not draw without a
  // context.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer)); }
  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

TEST_F(EditImageTest, ATwoLineBoxWithASelectionAndAScrollBarMatchesTheExpectedImage) {
  CTestTexturesUse textures;
  ASSERT_NE(Sans12Font(), nullptr);
  // The XML's edit_widget and its templates can only be built once the standard widget types are
  // registered.
  vq::gui::RegisterStandardWidgetTypes();
  const CXmlSettings settings(
      "<window width='200' height='60'>"
      "  <edit_widget id='edit' edit_template='sans' x='10' y='10' width='180' height='40' multiline='true' "
      "    vert_scroll='true'/>"
      "</window>");
  const CXmlSettings templates(
      "<GUITemplates>"
      "  <scroll_template id='vbar' back_image='edit_track' thumb_image='edit_thumb' top_image='edit_arrow' "
      "    bottom_image='edit_arrow'/>"
      "  <edit_template id='sans' font='sans12' back_image='edit_back' cursor_image='edit_caret' "
      "    color_text='#255 230 230 230' color_selected_text='#255 20 20 20' color_selection='#255 120 160 220'>"
      "    <named_object name='insets'><insets left='4' top='4' right='4' bottom='4'/></named_object>"
      "    <named_object name='vertical_scroll'><scroll scroll_template='vbar'/></named_object>"
      "  </edit_template>"
      "</GUITemplates>");
  vq::gui::CBaseWindow window;
  window.Load(settings.Node(), templates.Node());
  const auto edit = boost::dynamic_pointer_cast<CEditWidget>(window.GetWidget("edit"));
  ASSERT_NE(edit, nullptr);
  // Three lines do not fit in 40 pixels less 8 of insets, so the vertical scroll bar has something
  // to show.
  edit->SetText(u"First line\nSecond line\nThird line");
  // The box is focused so that the caret is drawn.
  window.SetChildFocused(edit.get());
  // Positions 6 to 17 run from "line" on the first line through "Second", so the selection crosses
  // the line break.
  edit->SelectText(6, 17);
  window.Update();
  m_Renderer->Clear(vq::graphics::Color(0xFF101018u));
  window.Draw(m_Renderer.get());
  // Up to 8 of difference per pixel is allowed against the expected image.
  const std::string difference = CompareWithExpected(Capture(*m_Renderer), DataPath("gui/edit_box.png"), 8);
  EXPECT_TRUE(difference.empty()) << difference;
  m_Renderer->EndScene();
}

}  // namespace
