// Controls drawn through Mesa's software OpenGL and compared with an expected image: a list
// scrolled by a line with its scroll bar, a selected and a hovered line, and a button in each
// of its four states with its label in the state's colour.
#include <gtest/gtest.h>

#include <memory>

#include "vq/gui/WidgetTestSupport.h"
#include "support/Sans12Font.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;
using vq::gui::CButtonWidget;

const CTextureDeclaration g_Button(BandsTexture("image_button", 60, 30,
                                                {0xFF2A5080u, 0xFF3C78C0u, 0xFF1A3050u, 0xFF505050u}));
const CTextureDeclaration g_ListBack(SolidTexture("image_list_back", 120, 60, 0xFF20242Cu));
const CTextureDeclaration g_Track(SolidTexture("image_track", 12, 20, 0xFF383848u));
const CTextureDeclaration g_Thumb(BandsTexture("image_thumb", 12, 12, {0xFF7070B0u, 0xFF9090D0u, 0xFF505090u, 0xFF808080u}));
const CTextureDeclaration g_Arrow(BandsTexture("image_arrow", 12, 12, {0xFFB07070u, 0xFFD09090u, 0xFF905050u, 0xFF808080u}));

class ControlImageTest : public HiddenWindowSuite<256, 160> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer)); }
  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

TEST_F(ControlImageTest, AListWithItsScrollBarAndAButtonInEachStateMatchTheExpectedImage) {
  CTestTexturesUse textures;
  ASSERT_NE(Sans12Font(), nullptr);
  vq::gui::RegisterStandardWidgetTypes();
  const CXmlSettings settings(
      "<window width='256' height='160'>"
      "  <list_widget id='list' list_template='menu' x='8' y='8' selected='2'><named_object name='strings'><strings>"
      "    <string text='Apples'/><string text='Bananas'/><string text='Cherries'/><string text='Dates'/>"
      "    <string text='Elderberries'/><string text='Figs'/><string text='Grapes'/></strings></named_object>"
      "  </list_widget>"
      "  <button_widget id='normal' button_template='push' text='Normal' x='160' y='8'/>"
      "  <button_widget id='over' button_template='push' text='Over' x='160' y='46'/>"
      "  <button_widget id='pressed' button_template='push' text='Pressed' x='160' y='84'/>"
      "  <button_widget id='disabled' button_template='push' text='Off' x='160' y='122' disabled='true'/>"
      "</window>");
  const CXmlSettings templates(
      "<GUITemplates>"
      "  <label_template id='caption' font='sans12'/>"
      "  <button_template id='push' image='image_button' label_template='caption' color_normal='#255 255 255 255' "
      "    color_over='#255 255 230 120' color_pressed='#255 160 160 160' color_disabled='#255 110 110 110'/>"
      "  <scroll_template id='bar' back_image='image_track' thumb_image='image_thumb' top_image='image_arrow' "
      "    bottom_image='image_arrow'/>"
      "  <list_template id='menu' font='sans12' background='image_list_back' scroll_template='bar' "
      "    color_text_normal='#255 210 210 210' color_text_selected='#255 255 255 0' "
      "    color_text_over='#255 0 255 255' color_selection='#255 60 60 140' justification='left'>"
      "    <named_object name='insets'><insets left='4' top='4' right='4' bottom='4'/></named_object>"
      "    <named_object name='label_insets'><label_insets left='2'/></named_object>"
      "  </list_template>"
      "</GUITemplates>");
  vq::gui::CBaseWindow window;
  window.Load(settings.Node(), templates.Node());
  const auto list = boost::dynamic_pointer_cast<vq::gui::CListWidget>(window.GetWidget("list"));
  ASSERT_NE(list, nullptr);
  list->SetTopLine(1);
  list->OnMouseMove(Vector<int>(30, 40), 0, false);  // over the fourth line, "Dates"
  const auto button = [&](const char* _id) {
    return boost::dynamic_pointer_cast<CButtonWidget>(window.GetWidget(_id));
  };
  ASSERT_NE(button("pressed"), nullptr);
  button("over")->OnMouseMove(Vector<int>(5, 5), 0, false);
  button("pressed")->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, false);
  window.Update();
  ASSERT_EQ(button("pressed")->GetButtonState(), CButtonWidget::StatePressed);
  m_Renderer->Clear(vq::graphics::Color(0xFF101018u));
  window.Draw(m_Renderer.get());
  const std::string difference = CompareWithExpected(Capture(*m_Renderer), DataPath("gui/controls.png"), 8);
  EXPECT_TRUE(difference.empty()) << difference;
  m_Renderer->EndScene();
}

}  // namespace
