// Controls drawn through Mesa's software OpenGL and compared with expected images: a list
// scrolled by a line with its scroll bar, a selected and a hovered line, and a button in each
// of its four states with its label in the state's colour; an options panel of tabs with check
// boxes in their three states, a radio group, a slider and a progress bar.
#include <gtest/gtest.h>

#include <memory>

#include "vq/gui/WidgetTestSupport.h"
#include "support/Sans12Font.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/CheckboxWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/gui/ProgressBarWidget.h"
#include "vq/gui/RadioButtonGroupWidget.h"
#include "vq/gui/SliderWidget.h"
#include "vq/gui/TabWidget.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;
using vq::gui::CButtonWidget;

// The push buttons' 60 by 30 picture in four bands; the buttons below are stacked 38 apart, 30
// high with 8 between.
const CTextureDeclaration g_Button(BandsTexture("image_button", 60, 30,
                                                {0xFF2A5080u, 0xFF3C78C0u, 0xFF1A3050u, 0xFF505050u}));
// The list's 120 by 60 background, placed at (8, 8) in the window.
const CTextureDeclaration g_ListBack(SolidTexture("image_list_back", 120, 60, 0xFF20242Cu));
// The scroll bar's track, thumb and arrow pictures, the arrow used for both ends.
const CTextureDeclaration g_Track(SolidTexture("image_track", 12, 20, 0xFF383848u));
const CTextureDeclaration g_Thumb(BandsTexture("image_thumb", 12, 12, {0xFF7070B0u, 0xFF9090D0u, 0xFF505090u, 0xFF808080u}));
const CTextureDeclaration g_Arrow(BandsTexture("image_arrow", 12, 12, {0xFFB07070u, 0xFFD09090u, 0xFF905050u, 0xFF808080u}));
// The tab strip's picture and the 240 by 150 panel behind the tabs.
const CTextureDeclaration g_TabStrip(BandsTexture("options_tab", 80, 24,
                                                  {0xFF304860u, 0xFF406888u, 0xFF203040u, 0xFF505050u}));
const CTextureDeclaration g_TabBack(SolidTexture("options_back", 240, 150, 0xFF283038u));
// The check box's box and mark, and the pair named by gray_box_image and gray_check_image in the
// template.
const CTextureDeclaration g_Box(SolidTexture("options_box", 14, 14, 0xFF586878u));
const CTextureDeclaration g_Mark(SolidTexture("options_mark", 8, 8, 0xFF60E060u));
const CTextureDeclaration g_GrayBox(SolidTexture("options_gray_box", 14, 14, 0xFF707070u));
const CTextureDeclaration g_GrayMark(SolidTexture("options_gray_mark", 8, 8, 0xFFB0B0B0u));
// The slider's 120-wide track and its thumb.
const CTextureDeclaration g_SliderTrack(SolidTexture("options_track", 120, 6, 0xFF4A5A6Au));
const CTextureDeclaration g_SliderThumb(SolidTexture("options_thumb", 10, 16, 0xFFD0D0E0u));
// Frame and fill share one 120 by 12 size; the fill is set to 0.6 below.
const CTextureDeclaration g_ProgressFrame(SolidTexture("options_frame", 120, 12, 0xFF181C20u));
const CTextureDeclaration g_ProgressFill(SolidTexture("options_fill", 120, 12, 0xFFE0A030u));

// The hidden window is 256 by 160, the same size as both test windows, so a capture covers the
// whole window.
class ControlImageTest : public HiddenWindowSuite<256, 160> {
 protected:
  // A renderer that fails to open ends SetUp, so no test draws without one.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer)); }
  // The window drawn on a dark ground, compared with the committed image.
  void ExpectFrameMatches(const vq::gui::CBaseWindow& _window, const char* _expected) {
    // The ground colour shows wherever no control draws, and it is part of each expected image.
    m_Renderer->Clear(vq::graphics::Color(0xFF101018u));
    _window.Draw(m_Renderer.get());
    // Pixels may differ by up to 8 before they count as a difference; an empty result means a
    // match, otherwise it explains the mismatch.
    const std::string difference = CompareWithExpected(Capture(*m_Renderer), DataPath(_expected), 8);
    EXPECT_TRUE(difference.empty()) << difference;
    // Reached whether or not the comparison passed, since EXPECT does not return.
    m_Renderer->EndScene();
  }
  // Made with the fixture and opened in SetUp before any window is loaded.
  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

TEST_F(ControlImageTest, AListWithItsScrollBarAndAButtonInEachStateMatchTheExpectedImage) {
  CTestTexturesUse textures;
  ASSERT_NE(Sans12Font(), nullptr);
  // Registered before Load, which creates each widget from its element name.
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
  // A move inside the "over" button alone puts it in the over state, drawn in color_over.
  button("over")->OnMouseMove(Vector<int>(5, 5), 0, false);
  // Pressed and never released, so the button stays in its pressed state and colour.
  button("pressed")->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, false);
  // One update before drawing, so the states set above are applied first.
  window.Update();
  // Guards the image comparison: a button not in its pressed state would be reported here instead.
  ASSERT_EQ(button("pressed")->GetButtonState(), CButtonWidget::StatePressed);
  ExpectFrameMatches(window, "gui/controls.png");
}

TEST_F(ControlImageTest, AnOptionsPanelOfTabsCheckBoxesARadioGroupASliderAndAProgressBarMatchesTheExpectedImage) {
  CTestTexturesUse textures;
  // The stepped clock drives the marks' fade, so the image does not depend on real time.
  CSteppedClock clock;
  ASSERT_NE(Sans12Font(), nullptr);
  vq::gui::RegisterStandardWidgetTypes();
  // The controls inside the tab use abs_pos with explicit x and y; the radio group lays its three
  // buttons out in two columns.
  const CXmlSettings settings(
      "<window width='256' height='160'>"
      "  <tab_widget id='tabs' tab_template='options' x='8' y='4'><named_object name='tabs'><tabs>"
      "    <tab caption='Sound'>"
      "      <checkbox_widget id='music' checkbox_template='tick' text='Music' checked='true' abs_pos='true'/>"
      "      <checkbox_widget id='voices' checkbox_template='tick' text='Voices' abs_pos='true' x='0' y='20'/>"
      "      <checkbox_widget id='mixed' checkbox_template='tick' text='Mixed' abs_pos='true' x='0' y='40'/>"
      "      <radio_group_widget id='quality' checkbox_template='tick' columns_count='2' abs_pos='true' x='90' y='0'>"
      "        <buttons><b caption='Low'/><b caption='High'/><b caption='Best'/></buttons></radio_group_widget>"
      "      <slider_widget id='volume' slider_template='level' abs_pos='true' x='0' y='70' width='120'/>"
      "      <progress_bar_widget id='loading' frame='options_frame' progress='options_fill' abs_pos='true' x='0' "
      "        y='96'/>"
      "    </tab>"
      "    <tab caption='Video'/>"
      "  </tabs></named_object></tab_widget>"
      "</window>");
  // check_time 100 is shorter than the 200 stepped below, so each mark has finished fading in when
  // drawn.
  const CXmlSettings templates(
      "<GUITemplates>"
      "  <label_template id='caption' font='sans12'/>"
      "  <button_template id='tab' image='options_tab' label_template='caption'/>"
      "  <tab_template id='options' button_template='tab' back_image='options_back' tab_offset_left='6' "
      "    tab_space='2' tab_offset_bottom='2'>"
      "    <named_object name='tab_insets'><tab_insets left='8' top='8'/></named_object></tab_template>"
      "  <checkbox_template id='tick' box_image='options_box' check_image='options_mark' "
      "    gray_box_image='options_gray_box' gray_check_image='options_gray_mark' font='sans12' indent='4' "
      "    check_time='100'/>"
      "  <slider_template id='level' slider_image='options_track' thumb_image='options_thumb'/>"
      "</GUITemplates>");
  vq::gui::CBaseWindow window;
  window.Load(settings.Node(), templates.Node());
  // Searched with the second argument true, as every control here sits inside the tab and not in
  // the window itself.
  const auto find = [&](const char* _id) { return window.GetWidget(_id, true); };
  const auto mixed = boost::dynamic_pointer_cast<vq::gui::CCheckboxWidget>(find("mixed"));
  const auto quality = boost::dynamic_pointer_cast<vq::gui::CRadioButtonGroupWidget>(find("quality"));
  const auto volume = boost::dynamic_pointer_cast<vq::gui::CSliderWidget>(find("volume"));
  const auto loading = boost::dynamic_pointer_cast<vq::gui::CProgressBarWidget>(find("loading"));
  ASSERT_TRUE(mixed && quality && volume && loading);
  // "Mixed" goes to its third state; "Music" is loaded checked and "Voices" unchecked.
  mixed->SetUnspecifiedState();
  // Button 1 is "High", the first of the second column.
  quality->Check(1);
  volume->SetValue(0.5f, false);
  // Six tenths of the 120-wide fill.
  loading->SetValue(0.6f);
  clock.Frames(200);  // the marks fade in
  window.Update();
  // The update does not change the radio group's choice before the capture.
  ASSERT_EQ(quality->GetChecked(), 1);
  ExpectFrameMatches(window, "gui/options_panel.png");
}

}  // namespace
