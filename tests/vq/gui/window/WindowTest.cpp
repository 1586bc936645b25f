// Windows loaded from their templates: the keys they read, the tiled background, the tool tip
// balloon and where it goes, dragging kept on the logical screen, and the sounds and effects
// of opening and closing.
#include "WindowTestSupport.h"

#include "vq/gui/EffectFactory.h"

namespace {

using namespace k47test;
using vq::gui::CImageWidget;
using vq::gui::CLabelWidget;
using vq::misc::Rect;

// Three bands over a 10 x 30 texture; the cases here give it 10-unit corners.
const CTextureDeclaration g_Frame30(BandsTexture("frame_30", 10, 30, {0xFF404040u, 0xFF808080u, 0xFF404040u}));
// A 90 x 90 texture, whose corners the cases below count as 30.
const CTextureDeclaration g_Frame90(SolidTexture("frame_90", 90, 90, 0xFF606060u));
// The 200 x 100 dialog that the drag tests move around the 1024 x 768 logical screen.
const CTextureDeclaration g_Dialog(SolidTexture("dialog_200x100", 200, 100, 0xFF203040u));
// A background as large as the logical screen, which leaves a window no room to move.
const CTextureDeclaration g_Screen(SolidTexture("screen_1024x768", 1024, 768, 0xFF000000u));
const CTextureDeclaration g_Balloon(SolidTexture("balloon", 24, 24, 0xFFFFFFC0u));

// An effect of the factory that counts the windows it was attached to.
struct CountedEffect : vq::gui::CEffect {
  // Static, so a test zeroes it before counting.
  static int s_Attached;
  void InitWidget(CBaseWidget&) override { ++s_Attached; }
};
int CountedEffect::s_Attached = 0;

// Registers both names with the effect factory; each creation yields a new CountedEffect, whose
// InitWidget adds one to the count.
void RegisterCountedEffects() {
  for (const char16_t* name : {u"counted_show", u"counted_hide"})
    vq::gui::g_EffectFactory::Instance().Register(name, []() -> vq::gui::CEffect* { return new CountedEffect(); });
}

// tips has no balloon background and balloon_tips has one. Its balloon reaches 5 units out on the
// left and right, 3 above and 2 below.
const char* const kTipTemplates =
    "<label_template id='tip_label' font='sans12'/>"
    "<window_template id='tips' label_template='tip_label'/>"
    "<window_template id='balloon_tips' label_template='tip_label' tool_tip_background='balloon'>"
    "  <named_object name='tool_tip_background_insets'>"
    "    <insets left='-5.7' top='-3' right='-5' bottom='-2'/></named_object></window_template>";

TEST_F(WindowTest, LoadsTheKeysOfItsTemplateAndOfItsOwnSettings) {
  const CWindowPtrT window = LoadWindow(
      "<window id='dialog' window_template='dialog' lua='nobody' on_action_script='OnAction' moveable='false' "
      "width='105'/>",
      "<label_template id='tip_label' font='sans12'/>"
      "<window_template id='dialog' open_sound='open' close_sound='close' show_effect='counted_show' "
      "  hide_effect='counted_hide' tile_step_x='10' tile_step_y='5' background='frame_30' "
      "  label_template='tip_label' tool_tip_background='balloon' label_justification='right bottom' "
      "  multi_string_flag='true' label_width='120' tool_tip_color='#255 10 20 30' tool_tip_bkcolor='#128 1 2 3'>"
      "  <named_object name='insets'><insets left='1' top='2' right='3' bottom='4'/></named_object>"
      "  <named_object name='tool_tip_background_insets'>"
      "    <insets left='-5.7' top='-3' right='-5' bottom='-2'/></named_object></window_template>");
  EXPECT_STREQ(window->GetId().c_str(), "dialog");
  EXPECT_STREQ(window->GetOpenSound().c_str(), "open");
  EXPECT_STREQ(window->GetCloseSound().c_str(), "close");
  EXPECT_EQ(window->GetShowEffect(), u"counted_show");
  EXPECT_EQ(window->GetHideEffect(), u"counted_hide");
  EXPECT_EQ(window->GetTileStep(), Vector<int>(10, 5));
  EXPECT_EQ(window->GetLua(), nullptr) << "no state has that name";
  EXPECT_EQ(window->GetActionScript(), "OnAction");
  EXPECT_FALSE(window->IsCanDrag());
  const vq::gui::Insets<float>& insets = window->GetInsets();
  EXPECT_EQ(std::vector<float>({insets.Left, insets.Top, insets.Right, insets.Bottom}), std::vector<float>({1, 2, 3, 4}));

  // 105 wide with 10-unit corners: the middle of 85 grows to 90 tiles' worth.
  EXPECT_EQ(window->GetSize(), Vector<float>(110, 30));
  EXPECT_EQ(window->GetPreferredSize(), Vector<float>(30, 30));
  const vq::gui::CImageWidgetPtrT& background = window->GetBackground();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(window->GetChildWidgets().back(), background) << "the background lies behind everything";
  EXPECT_EQ(background->GetSize(), Vector<float>(110, 30));
  EXPECT_EQ(background->GetAnchors(), 15u);
  EXPECT_EQ(background->GetImage().GetFlags(),
            vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);

  const vq::gui::CLabelWidgetPtrT& label = window->GetToolTipLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetParentWidget(), nullptr) << "the balloon is not a child";
  EXPECT_TRUE(label->GetFlags() & CBaseWidget::FlagHidden);
  EXPECT_NE(label->GetFont(), nullptr);
  EXPECT_EQ(label->GetJustification(), align::Right | align::Bottom);
  EXPECT_TRUE(label->GetWordBreak());
  // label_width gives the width; the height is 0 while there is no text.
  EXPECT_EQ(label->GetSize(), Vector<float>(120, 0));
  EXPECT_EQ(label->GetColor(), vq::graphics::Color(255, 10, 20, 30));
  EXPECT_EQ(label->GetBackColor(), vq::graphics::Color(128, 1, 2, 3));
  ASSERT_NE(window->GetToolTipBackground(), nullptr);
  EXPECT_EQ(window->GetToolTipBackground()->GetImage().GetFlags(), vq::graphics::CImage::FlagBoxImage);
  const vq::gui::Insets<int>& tip = window->GetToolTipInsets();
  // The fractional -5.7 comes back as -5, so the insets are cut towards zero, not rounded or
  // floored.
  EXPECT_EQ(std::vector<int>({tip.Left, tip.Top, tip.Right, tip.Bottom}), std::vector<int>({-5, -3, -5, -2}));
}

TEST_F(WindowTest, AWindowWithMissingPartsStillLoadsOpensAndDraws) {
  // Audio runs, so the zero playing count below means the missing sound played nothing.
  StartAudio();
  LogCapture log;
  const CWindowPtrT window = LoadWindow(
      "<window window_template='broken' width='50'><image_widget image='no_such_texture'/></window>",
      "<label_template id='no_font' font='no_such_font'/>"
      "<window_template id='broken' background='no_such_texture' label_template='no_font' "
      "  open_sound='no_such_sound' show_effect='no_such_effect' tile_step_x='0' tile_step_y='-4'/>");
  ASSERT_NE(window->GetBackground(), nullptr) << "an empty background is still made";
  // With no texture, the width of 50 stays and the height is 0.
  EXPECT_EQ(window->GetSize(), Vector<float>(50, 0));
  // tile_step_x 0 means no tiling, and the negative y step is logged and turned into 0.
  EXPECT_EQ(window->GetTileStep(), Vector<int>(0, 0));
  EXPECT_TRUE(log.Contains("tile_step_y=-4 is negative")) << log.Text();
  ASSERT_NE(window->GetToolTipLabel(), nullptr);
  // The label is still made when its font is missing, just with no font.
  EXPECT_EQ(window->GetToolTipLabel()->GetFont(), nullptr);
  MakeMain(window);
  EXPECT_EQ(Manager().GetMainWindow(), window);
  EXPECT_EQ(vq::core::CAudioManager::Instance()->GetPlayingCount(), 0u);
  EXPECT_TRUE(window->GetShowEffect().empty()) << "an unknown show effect is dropped all the same";
  // Showing a tip and drawing a window with no font must go through without failing the test.
  window->ShowToolTip(Vector<int>(10, 10), u"tip");
  Manager().Draw(m_Renderer.Renderer());

  // No templates are given, so the template name matches nothing.
  const CWindowPtrT none = LoadWindow("<window window_template='nothing'/>");
  ASSERT_NE(none->GetBackground(), nullptr);
  // The background is the only child, and with no label template there is no tool tip label.
  EXPECT_EQ(none->GetChildWidgets().size(), 1u);
  EXPECT_EQ(none->GetToolTipLabel(), nullptr);
  EXPECT_TRUE(none->GetOpenSound().empty());
  // Showing and hiding a tip on a window without a label changes nothing the test can see.
  none->ShowToolTip(Vector<int>(10, 10), u"no balloon to show");
  none->HideToolTip();
}

TEST_F(WindowTest, TheBackgroundMiddleHoldsWholeTiles) {
  // width and height are the requested size, and size is what the window ends up with. In the
  // fourth case 100 leaves a middle of 80, already whole tiles, but the height 35 leaves 15, which
  // grows to 20 and gives 40. A zero or negative step leaves that side as given.
  const struct {
    const char* texture;
    int stepX, stepY;
    float width, height;
    Vector<float> size;
  } cases[] = {
      {"frame_30", 10, 0, 105, 40, {110, 40}},  // corners 10: 85 becomes 90
      {"frame_90", 10, 0, 105, 90, {110, 90}},  // corners 30: 45 becomes 50
      {"frame_30", 0, 0, 105, 40, {105, 40}},
      {"frame_30", 10, 10, 100, 35, {100, 40}},
      {"frame_30", 7, 0, 34, 30, {34, 30}},  // 14 is a multiple already
      {"frame_30", -10, 0, 105, 40, {105, 40}},
  };
  // Each case loads a fresh window from its own template.
  for (const auto& c : cases) {
    const CWindowPtrT window = LoadWindow(
        "<window window_template='t' width='" + std::to_string(c.width) + "' height='" + std::to_string(c.height) + "'/>",
        std::string("<window_template id='t' background='") + c.texture + "' tile_step_x='" + std::to_string(c.stepX) +
            "' tile_step_y='" + std::to_string(c.stepY) + "'/>");
    EXPECT_EQ(window->GetSize(), c.size) << c.texture << " step " << c.stepX << "," << c.stepY << " " << c.width;
    EXPECT_EQ(window->GetBackground()->GetSize(), c.size) << "the background follows the window";
  }
  const CWindowPtrT window =
      LoadWindow("<window window_template='t'/>", "<window_template id='t' background='frame_30' tile_step_x='10'/>");
  // 123 leaves a middle of 103, which grows to 110, so the width becomes 130.
  window->SetSize(123, 40);
  EXPECT_EQ(window->GetSize(), Vector<float>(130, 40)) << "later resizes tile too";
}

TEST_F(WindowTest, ToolTipJustificationWordsCountOnlyWithABalloonBackground) {
  using namespace align;
  // The words may come in any order, split by spaces or commas. Empty or unknown words give the
  // centred default. Without a balloon background the value is ignored and the label sits centred
  // at the top.
  const struct {
    const char* value;
    bool background;
    vq::u32 flags;
  } cases[] = {{"right bottom", true, Right | Bottom}, {"", true, CenterH | CenterV},
               {"top,left", true, Left | Top},         {"center", true, CenterH | CenterV},
               {"sideways", true, CenterH | CenterV},  {"right bottom", false, CenterH | Top}};
  for (const auto& c : cases) {
    const CWindowPtrT window = LoadWindow(
        "<window window_template='t'/>",
        std::string("<label_template id='tip_label' font='sans12'/><window_template id='t' label_template='tip_label' "
                    "label_justification='") +
            c.value + "'" + (c.background ? " tool_tip_background='balloon'" : "") + "/>");
    // Every case names a label template, so a label exists each time.
    ASSERT_NE(window->GetToolTipLabel(), nullptr);
    EXPECT_EQ(window->GetToolTipLabel()->GetJustification(), c.flags) << c.value << " " << c.background;
  }
}

TEST_F(WindowTest, TheBalloonIsCentredBelowThePointAndKeptInsideTheWindow) {
  // Runs the same checks without and with a balloon, whose insets move the limits of the placement
  // inward.
  for (const char* templateId : {"tips", "balloon_tips"}) {
    const CWindowPtrT window =
        LoadWindow(std::string("<window window_template='") + templateId + "' width='300' height='200'/>",
                   kTipTemplates);
    const bool balloon = window->GetToolTipBackground() != nullptr;
    window->ShowToolTip(Vector<int>(150, 50), u"Tip text");
    const CLabelWidget& label = *window->GetToolTipLabel();
    EXPECT_FALSE(label.GetFlags() & CBaseWidget::FlagHidden);
    EXPECT_EQ(label.GetText(), u"Tip text");
    // The label's size after the text is set drives the expected offsets.
    const float w = label.GetSize().x;
    const float h = label.GetSize().y;
    EXPECT_GT(w, 0);
    EXPECT_EQ(label.GetSize(), label.GetPreferredSize()) << "fitted exactly to the text";
    // The balloon background reaches 5 units further left and right, 3 up and 2 down.
    const float grow = balloon ? 5 : 0;
    // At 150 the label is centred on the point, cut to an int, with its top at the point's y; a
    // 60-wide label would sit at x 120. At 299 it is pushed left until the balloon's right edge
    // meets 300. At 1 it is pushed right until the balloon's left edge sits at 0. At 199 its
    // bottom, plus the balloon's 2, stays at 200.
    const struct {
      Vector<int> at;
      Vector<float> offset;
    } cases[] = {
        {{150, 50}, {static_cast<float>(static_cast<int>(150 - w / 2)), 50}},
        {{299, 50}, {static_cast<float>(static_cast<int>(300 - grow - w)), 50}},
        {{1, 50}, {grow, 50}},
        {{150, 199}, {static_cast<float>(static_cast<int>(150 - w / 2)), static_cast<float>(static_cast<int>(200 - (balloon ? 2 : 0) - h))}},
    };
    for (const auto& c : cases) {
      window->ShowToolTip(c.at, u"Tip text");
      EXPECT_EQ(label.GetOffset(), c.offset) << templateId << " at " << c.at.x << "," << c.at.y;
    }
    if (balloon) {
      // Update moves and sizes the background to fit the label.
      window->Update();
      const CImageWidget& background = *window->GetToolTipBackground();
      EXPECT_EQ(background.GetOffset(), label.GetOffset() - Vector<float>(5, 3));
      // Five units on each side add 10 to the width; 3 above and 2 below add 5 to the height.
      EXPECT_EQ(background.GetSize(), label.GetSize() + Vector<float>(10, 5));
    }
    window->HideToolTip();
    EXPECT_TRUE(label.GetFlags() & CBaseWidget::FlagHidden);
  }
}

TEST_F(WindowTest, TheBalloonIsDrawnOverTheWindowOnlyWhileShown) {
  const CWindowPtrT window = LoadWindow("<window window_template='balloon_tips' width='300' height='200'/>", kTipTemplates);
  const auto probe = Probe("content", 0, 0, 300, 200);
  probe->Fill = 0xFF00FF00u;
  window->AddWidget(probe);
  window->Draw(&m_Renderer.Renderer());
  // The number of draws with the tip hidden is the baseline that the shown tip must add to.
  const std::size_t hidden = m_Renderer.Draws().size();
  m_Renderer.ClearDraws();
  window->ShowToolTip(Vector<int>(100, 100), u"Tip");
  window->Update();
  window->Draw(&m_Renderer.Renderer());
  const auto& draws = m_Renderer.Draws();
  ASSERT_EQ(draws.size(), hidden + 2) << "the balloon's background and its text";
  // The balloon background is drawn with a texture, just before the text.
  EXPECT_EQ(draws[draws.size() - 2].Texture != nullptr, true);
  EXPECT_EQ(draws.back().Vertices.front().diffuse, 0xFFFFFFFFu);
}

class WindowDragTest : public WindowTest {
 protected:
  // Presses at a point of the screen, moves the pointer by the steps, and releases; the
  // positions reach the window in its own coordinates, as the widget manager gives them.
  void Drag(const CWindowPtrT& _window, Vector<int> _screen, const std::vector<Vector<int>>& _steps,
            CBaseWidget::MouseButtons _button = CBaseWidget::LeftButton) {
    // AdaptPos turns each screen point into the window's coordinates, which change as the window
    // moves, so it is asked again for every step.
    Manager().OnMouseDown(_window->AdaptPos(_screen), _button, 0);
    for (const Vector<int>& step : _steps) {
      // The steps add up, each one relative to the pointer's last point.
      _screen = Vector<int>(_screen.x + step.x, _screen.y + step.y);
      Manager().OnMouseMove(_window->AdaptPos(_screen), 0);
    }
    Manager().OnMouseUp(_window->AdaptPos(_screen), _button, 0);
  }
  // A 200 x 100 dialog at offset 100,100, made the main window; _extra adds attributes to its tag.
  CWindowPtrT Dialog(const char* _extra = "", const char* _texture = "dialog_200x100") {
    const CWindowPtrT window = LoadWindow(std::string("<window window_template='t' ") + _extra + "/>",
                                          std::string("<window_template id='t' background='") + _texture + "'/>");
    window->SetOffset(100, 100);
    MakeMain(window);
    return window;
  }
};

TEST_F(WindowDragTest, AMoveableWindowFollowsThePointerWithinTheLogicalScreen) {
  const CWindowPtrT window = Dialog();
  EXPECT_TRUE(window->IsCanDrag()) << "moveable unless the settings say otherwise";
  // Pressed at 110,110 and moved by 30,0 and then 0,20, the window moves by the same 30,20.
  Drag(window, {110, 110}, {{30, 0}, {0, 20}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(130, 120));
  EXPECT_FALSE(window->IsDragging());
  // The moves would carry it far past the screen; it stops where its right and bottom edges meet
  // 1024 and 768.
  Drag(window, {140, 130}, {{2000, 100}, {50, 2000}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(824, 668)) << "1024 - 200, 768 - 100";
  // Moving -5000 both ways stops at the origin.
  Drag(window, {830, 670}, {{-5000, -5000}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(0, 0));
  Drag(window, {10, 10}, {{40, 40}}, CBaseWidget::RightButton);
  EXPECT_EQ(window->GetOffset(), Vector<float>(40, 40)) << "any button drags";
  // A move after the release moves nothing.
  Manager().OnMouseMove(Vector<int>(100, 100), 0);
  EXPECT_EQ(window->GetOffset(), Vector<float>(40, 40));
}

TEST_F(WindowDragTest, NoDragWhenFixedPressedOutsideOrAsLargeAsTheScreen) {
  const CWindowPtrT fixed = Dialog("moveable='false'");
  Drag(fixed, {110, 110}, {{50, 50}});
  EXPECT_EQ(fixed->GetOffset(), Vector<float>(100, 100));

  const CWindowPtrT window = Dialog();
  // 350 lies past the window's right edge at 300.
  Drag(window, {350, 110}, {{50, 50}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(100, 100)) << "pressed beside the window";
  window->SetCanDrag(false);
  Drag(window, {110, 110}, {{50, 50}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(100, 100));

  const CWindowPtrT screen = Dialog("", "screen_1024x768");
  screen->SetOffset(0, 0);
  // A window as large as the screen has no room on either axis, so any move leaves it at 0,0.
  Drag(screen, {500, 400}, {{100, 100}, {-300, -300}});
  EXPECT_EQ(screen->GetOffset(), Vector<float>(0, 0));
}

// A script may size a window past what an int holds (the call the script fuzzer found).
TEST_F(WindowDragTest, AWindowLargerThanAnyIntMovesBetweenItsOverhangAndTheOrigin) {
  const CWindowPtrT window = Dialog();
  window->SetOffset(0, 0);
  // Larger than the 1024 x 768 screen, the window may go left and up as far as its overhang, but
  // not past the origin.
  window->SetSize(3e9f, 3e9f);
  Drag(window, {10, 10}, {{-100, -50}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(-100, -50));
  Drag(window, {10, 10}, {{500, 500}});
  // A move right from 0,0 is held at the origin.
  EXPECT_EQ(window->GetOffset(), Vector<float>(0, 0));
}

TEST_F(WindowDragTest, AWidgetThatTakesThePressKeepsTheWindowStill) {
  const CWindowPtrT window = Dialog();
  const auto button = Probe("button", 0, 0, 50, 50);
  button->Takes = true;
  window->AddWidget(button);
  // The press at window point 10,10 lands on the button, which takes it, so no drag starts.
  Drag(window, {110, 110}, {{50, 50}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(100, 100));
  // The press at 200,160, which is window point 100,60, misses the 50 x 50 button and starts a
  // drag.
  Drag(window, {200, 160}, {{50, 50}});
  EXPECT_EQ(window->GetOffset(), Vector<float>(150, 150));
}

TEST_F(WindowTest, OpeningPlaysItsSoundEveryTimeAndStartsItsShowEffectOnce) {
  StartAudio();
  RegisterCountedEffects();
  vq::core::CAudioManager& audio = *vq::core::CAudioManager::Instance();
  const CWindowPtrT window = LoadWindow(
      "<window window_template='t'/>",
      "<window_template id='t' open_sound='open' close_sound='close' show_effect='counted_show' "
      "hide_effect='counted_hide'/>");
  // The counter is static, so it is zeroed before this window opens.
  CountedEffect::s_Attached = 0;
  // Making it main opens it: the open sound plays and the show effect is attached, after which the
  // window no longer holds the effect's name.
  MakeMain(window);
  EXPECT_EQ(audio.GetPlayingCount("open"), 1u);
  EXPECT_EQ(CountedEffect::s_Attached, 1);
  EXPECT_TRUE(window->GetShowEffect().empty());
  // A second open plays the sound again, but the name is gone, so no effect starts.
  window->OnOpen();
  EXPECT_EQ(audio.GetPlayingCount("open"), 2u);
  EXPECT_EQ(CountedEffect::s_Attached, 1) << "the show effect only the first time";

  // Closing plays the close sound and attaches the hide effect, then clears its name.
  EXPECT_TRUE(window->OnClose());
  EXPECT_EQ(audio.GetPlayingCount("close"), 1u);
  EXPECT_EQ(CountedEffect::s_Attached, 2);
  EXPECT_TRUE(window->GetHideEffect().empty());

  const CWindowPtrT unknown = LoadWindow("<window window_template='u'/>",
                                         "<window_template id='u' show_effect='no_show' hide_effect='no_hide'/>");
  unknown->OnOpen();
  EXPECT_TRUE(unknown->OnClose());
  EXPECT_EQ(CountedEffect::s_Attached, 2) << "unknown names start nothing";
  EXPECT_TRUE(unknown->GetShowEffect().empty());
  EXPECT_EQ(unknown->GetHideEffect(), u"no_hide") << "an unknown hide effect keeps its name";
  // Two opens and one close of the first window make three; the second window has no sounds.
  EXPECT_EQ(audio.GetPlayingCount(), 3u) << "windows without sounds play none";
}

}  // namespace
