// Buttons: the strip cut into four state images, the state machine with its events, sounds
// and hand cursor driven through the widget manager, the hover cross-fade on the stepped clock, label colours,
// tile-step sizing, and buttons without images, labels or templates.
#include <functional>

#include "ControlTestSupport.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/WidgetSound.h"

namespace {

using namespace k47test;
using vq::gui::CButtonWidget;
using vq::gui::CButtonWidgetPtrT;
using vq::graphics::Color;

// The strip holds one band per button state. The tests below expect frames of 100 x 40 at source X
// = 0, 100, 200 and 300.
const CTextureDeclaration g_Strip(BandsTexture("button_strip", 100, 40,
                                               {0xFF2060C0u, 0xFF40A0FFu, 0xFF103060u, 0xFF808080u}));
// A 30 x 30 texture for the tiled template. The sizing test treats it as corners of 10 around the
// middle.
const CTextureDeclaration g_Tile(SolidTexture("button_tile30", 30, 30, 0xFF406080u));

// "plain" names three sounds. "captioned" adds a label, a 100 ms fade and one label colour per
// state. "tiled" has steps of 16 and -4, and the negative step is dropped. The colour test reads
// color_disabled back as Color(128, 90, 90, 90).
const char* const Templates =
    "<label_template id='caption' font='sans12'/>"
    "<button_template id='plain' image='button_strip' sound_on_press='click' sound_on_over='over' "
    "  sound_on_disabled_press='denied'/>"
    "<button_template id='captioned' image='button_strip' label_template='caption' image_fade_time='100' "
    "  color_normal='#255 255 0 0' color_over='#255 0 0 255' color_pressed='#255 0 255 0' "
    "  color_disabled='#128 90 90 90'/>"
    "<button_template id='tiled' image='button_tile30' tile_step_x='16' tile_step_y='-4'/>";

// The state images shown (without FlagHidden), as their indices: "01" is Normal and Over.
std::string ShownImages(const CButtonWidget& _button) {
  // Adds one digit per state whose image exists and is not hidden. Missing images are skipped, so
  // a button without images gives "".
  std::string shown;
  for (int state = 0; state < CButtonWidget::StateCount; ++state) {
    const auto& image = _button.GetStateImage(state);
    if (image && !(image->GetFlags() & CBaseWidget::FlagHidden)) shown += static_cast<char>('0' + state);
  }
  return shown;
}

class ButtonTest : public ControlTest {
 protected:
  // The button "ok" at (100, 100), 100 x 40, in a fresh main window.
  CButtonWidgetPtrT ShowButton(const char* _template, const std::string& _extra = "") {
    // The extra attributes are pasted into the tag as given, so callers pass them already quoted.
    return ShowWidget<CButtonWidget>(
        "ok", "<button_widget id='ok' button_template='" + std::string(_template) + "' x='100' y='100' " + _extra + "/>",
        Templates);
  }
};

// The alpha of the Normal and the Over image: "255/0" shows Normal over Over.
std::string Alphas(const CButtonWidget& _button) {
  // Both images are dereferenced without a check, so this is only for buttons that have their
  // state images.
  return std::to_string(_button.GetStateImage(0)->GetColor().Alpha) + "/" +
         std::to_string(_button.GetStateImage(1)->GetColor().Alpha);
}

TEST_F(ButtonTest, TheStripGivesFourStateImagesLeftToRight) {
  const CButtonWidgetPtrT button = ShowButton("plain");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetSize(), Vector<float>(100, 40)) << "one frame of the 400-unit strip";
  EXPECT_EQ(button->GetPreferredSize(), Vector<float>(100, 40));
  for (int state = 0; state < CButtonWidget::StateCount; ++state) {
    const auto& image = button->GetStateImage(state);
    ASSERT_NE(image, nullptr) << state;
    const vq::misc::Rect<short>& source = image->GetImage().GetSourceRect();
    // Each state's frame starts 100 further along the strip: state 2 (Pressed) reads from X = 200.
    EXPECT_EQ(source.X, 100 * state) << state;
    EXPECT_EQ(source.Width, 100);
    EXPECT_EQ(source.Height, 40);
    EXPECT_EQ(image->GetImage().GetFlags(),
              vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);
    EXPECT_EQ(image->GetSize(), button->GetSize()) << "each image covers the button";
  }
  // Normal and Over are both shown, and the cross-fade between them is done through their alphas.
  EXPECT_EQ(ShownImages(*button), "01") << "a loaded button shows Normal over Over";
  EXPECT_EQ(button->GetBroadcastMask(), CButtonWidget::OwnBroadcasts);
}

// Each step checks the cursor, state, shown images, events and sounds that its one action caused.
TEST_F(ButtonTest, StatesEventsSoundsAndTheCursorFollowTheInput) {
  const CButtonWidgetPtrT button = ShowButton("plain");
  ASSERT_NE(button, nullptr);
  struct Step {
    const char* what;
    std::function<void()> act;
    int state;
    const char* shown;
    bool hand;  // the pointer over an enabled button asks for the hand cursor
    std::vector<std::string> events;
    std::vector<std::string> sounds;
  };
  using B = CButtonWidget;
  // While pressed, Over and Pressed ("12") are shown. Releasing off the button gives no event or
  // sound. A disabled button shows only "3" and plays "denied" only on a release over it. Enabling
  // shows only "0". A script click sends the event and sound without changing the state.
  const Step steps[] = {
      {"move onto it", [&] { Move(150, 120); }, B::StateOver, "01", true, {"ok overed"}, {"over"}},
      {"move within it", [&] { Move(160, 125); }, B::StateOver, "01", true, {}, {}},
      {"move off it", [&] { Move(50, 50); }, B::StateNormal, "01", false, {"ok lost_over"}, {}},
      {"move off again", [&] { Move(40, 50); }, B::StateNormal, "01", false, {}, {}},
      {"move back", [&] { Move(150, 120); }, B::StateOver, "01", true, {"ok overed"}, {"over"}},
      {"press", [&] { Press(150, 120); }, B::StatePressed, "12", false, {}, {}},
      {"drag off while pressed", [&] { Move(50, 50); }, B::StatePressed, "12", false, {}, {}},
      {"drag back while pressed", [&] { Move(150, 120); }, B::StatePressed, "12", true, {}, {}},
      {"release over it", [&] { Release(150, 120); }, B::StateOver, "01", false, {"ok pressed"}, {"click"}},
      {"press again", [&] { Press(150, 120); }, B::StatePressed, "12", false, {}, {}},
      {"release elsewhere", [&] { Release(50, 50); }, B::StateNormal, "01", false, {}, {}},
      {"right press", [&] { Press(150, 120, CBaseWidget::RightButton); }, B::StatePressed, "12", false, {}, {}},
      {"right release", [&] { Release(150, 120, CBaseWidget::RightButton); }, B::StateOver, "01", false,
       {"ok pressed"}, {"click"}},
      {"double click", [&] { Manager().OnDoubleClick(Vector<int>(150, 120), 0); }, B::StatePressed, "12", false, {}, {}},
      {"its release", [&] { Release(150, 120); }, B::StateOver, "01", false, {"ok pressed"}, {"click"}},
      {"disable", [&] { button->DisableButton(true); }, B::StateDisabled, "3", false, {}, {}},
      {"disable again", [&] { button->DisableButton(true); }, B::StateDisabled, "3", false, {}, {}},
      {"move over it disabled", [&] { Move(160, 120); }, B::StateDisabled, "3", false, {}, {}},
      {"press it disabled", [&] { Press(150, 120); }, B::StateDisabled, "3", false, {}, {}},
      {"release over it disabled", [&] { Release(150, 120); }, B::StateDisabled, "3", false, {}, {"denied"}},
      {"release elsewhere disabled", [&] { Release(50, 50); }, B::StateDisabled, "3", false, {}, {}},
      {"enable", [&] { button->DisableButton(false); }, B::StateNormal, "0", false, {}, {}},
      {"script click", [&] { button->OnButtonPressed(); }, B::StateNormal, "0", false, {"ok pressed"}, {"click"}},
  };
  vq::gui::CCursor& cursor = *vq::gui::CCursor::Instance();
  for (const Step& step : steps) {
    // Resetting to the pointer before each step makes the hand check see only what that step asked
    // for.
    cursor.SetCursor(vq::gui::CCursor::CursorPointer);
    step.act();
    EXPECT_EQ(cursor.GetCursor(), step.hand ? vq::gui::CCursor::CursorHand : vq::gui::CCursor::CursorPointer)
        << step.what;
    EXPECT_EQ(button->GetButtonState(), step.state) << step.what;
    EXPECT_EQ(button->GetButtonStateInt(), step.state) << step.what;
    EXPECT_EQ(ShownImages(*button), step.shown) << step.what;
    EXPECT_EQ(m_Window->Events, step.events) << step.what;
    // Take empties the sound record, and the events are cleared below, so each step sees only its
    // own results.
    EXPECT_EQ(m_Sounds.Take(), step.sounds) << step.what;
    m_Window->Events.clear();
  }
}

// With a 100 ms fade, the idle alpha is 255 times the timer over 100, truncated. Hovering runs the
// timer down and leaving runs it up. The label mixes the Normal red with the Over blue in the same
// ratio.
TEST_F(ButtonTest, TheIdleImageFadesOutWhileHoveredAndBackInAfterwards) {
  const CButtonWidgetPtrT button = ShowButton("captioned", "text='Go'");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetLabel(), nullptr);
  const Color red(255, 0, 0);
  const Color blue(0, 0, 255);
  struct Step {
    const char* what;
    std::function<void()> act;
    int idleAlpha;
    int hoverAlpha;
    Color label;
  };
  // After 20 ms, 255 * 20 / 100 = 51, and the label is Color(51, 0, 204). The next 50 ms of hover
  // take the timer from 100 to 50, giving 127. Leaving for 25 ms gives 63, from 63.75 truncated.
  const Step steps[] = {
      {"a loaded button fades its Normal image in", [&] { Frame(20); }, 51, 255, Color(51, 0, 204)},
      {"and stops at the fade time", [&] { Frame(100); }, 255, 0, red},
      {"hovering runs the timer back", [&] { Move(150, 120), Frame(50); }, 127, 255, Color(127, 0, 127)},
      {"down to 0", [&] { Frame(50); }, 0, 255, blue},
      {"where it stays", [&] { Frame(50); }, 0, 255, blue},
      {"leaving runs it forward again", [&] { Move(50, 50), Frame(25); }, 63, 255, Color(63, 0, 191)},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Alphas(*button), std::to_string(step.idleAlpha) + "/" + std::to_string(step.hoverAlpha)) << step.what;
    EXPECT_EQ(button->GetLabel()->GetColor(), step.label) << step.what;
  }
}

TEST_F(ButtonTest, WithoutAFadeTimeTheImageSwitchesAtTheFirstUpdate) {
  const CButtonWidgetPtrT button = ShowButton("plain");
  ASSERT_NE(button, nullptr);
  Move(150, 120);
  // The pointer move only records the hover. The images change at the next update.
  EXPECT_EQ(Alphas(*button), "255/0") << "nothing changes before the update";
  Frame(20);
  EXPECT_EQ(Alphas(*button), "0/255");
  Move(50, 50);
  Frame(20);
  EXPECT_EQ(Alphas(*button), "255/0");
}

// A button built in code has no template and starts with Over showing (0/255). Only a pointer seen
// outside brings Normal back.
TEST_F(ButtonTest, AConstructedButtonShowsItsOverImageUntilThePointerIsSeenOutside) {
  m_Window = Show("");
  const CButtonWidgetPtrT button(
      new CButtonWidget(vq::graphics::CImage("button_strip"), nullptr, "made", CWidget::LayerTop, 0));
  EXPECT_EQ(button->GetSize(), Vector<float>(100, 40));
  button->SetOffset(100, 100);
  m_Window->AddWidget(button);
  Frame(20);
  EXPECT_EQ(Alphas(*button), "0/255");
  Move(50, 50);
  Frame(20);
  EXPECT_EQ(Alphas(*button), "255/0");
}

TEST_F(ButtonTest, AfterItIsEnabledAgainHoveringShowsNoOtherImageUntilTheNextClick) {
  // The layout's disabled='true' puts the button into Disabled when it is loaded.
  const CButtonWidgetPtrT button = ShowButton("plain", "disabled='true'");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateDisabled) << "\"disabled\" of the layout";
  button->DisableButton(false);
  Move(150, 120);
  Frame(20);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"ok overed"}));
  EXPECT_EQ(ShownImages(*button), "0");
  // After re-enabling, hovering still sends "overed", but the Over image stays hidden and both
  // alphas stay at 255 until a click brings the pair back.
  EXPECT_EQ(Alphas(*button), "255/255") << "no cross-fade (and the Over image stays hidden)";
  Click(150, 120);
  Frame(20);
  EXPECT_EQ(ShownImages(*button), "01");
  EXPECT_EQ(Alphas(*button), "0/255") << "the pair is back: hovering fades to Over";
}

TEST_F(ButtonTest, TheLabelShowsTheTextInTheStatesColour) {
  const CButtonWidgetPtrT button = ShowButton("captioned", "text='Go on'");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetLabel(), nullptr);
  EXPECT_EQ(button->GetText(), u"Go on");
  EXPECT_EQ(button->GetLabel()->GetSize(), button->GetSize()) << "the label covers the button";
  EXPECT_EQ(button->GetLabelColor(CButtonWidget::StateOver), Color(0, 0, 255));
  button->DisableButton(true);
  EXPECT_EQ(button->GetLabel()->GetColor(), Color(128, 90, 90, 90));
  // A colour set while the button is disabled is not applied until the state next changes, which
  // the enable below does.
  button->SetLabelColor(CButtonWidget::StateNormal, Color(1, 2, 3));
  button->SetLabelColor(7, Color(9, 9, 9));
  button->DisableButton(false);
  EXPECT_EQ(button->GetLabel()->GetColor(), Color(1, 2, 3)) << "a colour set shows at the next change";
  button->SetText(u"Stop");
  EXPECT_EQ(button->GetText(), u"Stop");
}

TEST_F(ButtonTest, ATileStepGrowsTheMiddleToWholeSteps) {
  const CButtonWidgetPtrT button = ShowButton("tiled");
  ASSERT_NE(button, nullptr);
  // Only the middle between the 10-unit corners is stepped. The step is (16, 0), so the height is
  // never stepped.
  EXPECT_EQ(button->GetTileStep(), Vector<int>(16, 0)) << "a negative step is no step";
  // The 30-unit texture leaves corners of 10: the middle is the width less 20.
  // A size whose middle fits already stays as given; one that grows comes back whole.
  const struct {
    float width;
    Vector<float> expected;
  } cases[] = {{105, {116, 33}},   {100, {100, 33.5f}}, {116, {116, 33.5f}},
               {21, {36, 33}},     {19.9f, {20, 33}},   {5, {20, 33}}};
  for (const auto& c : cases) {
    button->SetSize(c.width, 33.5f);
    EXPECT_EQ(button->GetSize(), c.expected) << c.width;
  }
}

// An unknown template, a missing texture, label template or sound all still load a button that
// clicks. Neither button plays a sound.
TEST_F(ButtonTest, MissingImagesLabelsTemplatesAndSoundsLeaveAWorkingButton) {
  m_Window = Show(
      "<button_widget id='bare' button_template='nowhere' x='10' y='10' width='50' height='20'/>"
      "<button_widget id='lost' button_template='lost' x='10' y='40' width='50' height='20'/>",
      "<button_template id='lost' image='no_such_texture' label_template='caption' sound_on_press='no_such_sound'/>");
  const CButtonWidgetPtrT bare = Find<CButtonWidget>(m_Window, "bare");
  const CButtonWidgetPtrT lost = Find<CButtonWidget>(m_Window, "lost");
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(lost, nullptr);
  // Without images, the preferred size is zero, and text is dropped because there is no label.
  EXPECT_EQ(bare->GetStateImage(0), nullptr);
  EXPECT_EQ(bare->GetPreferredSize(), Vector<float>(0, 0));
  bare->SetText(u"ignored");
  EXPECT_EQ(bare->GetText(), u"") << "no label, no text";
  bare->DisableButton(true);
  bare->DisableButton(false);
  Frame(20);
  Click(20, 15);
  Click(20, 45);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"bare pressed", "lost pressed"}))
      << "image-less buttons still click";
  EXPECT_TRUE(m_Sounds.Take().empty());
  // An empty image gives a button of zero size, and it can still be disabled.
  const CButtonWidgetPtrT made(new CButtonWidget(vq::graphics::CImage(), nullptr, "", 0, 0));
  EXPECT_EQ(made->GetSize(), Vector<float>(0, 0));
  made->DisableButton(true);
  EXPECT_EQ(made->GetButtonState(), CButtonWidget::StateDisabled);
}

TEST_F(ButtonTest, TheFactoryMakesButtons) {
  // A factory-made button has no template: it is Normal, with no images and no label.
  const vq::gui::WidgetPtrT widget(vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("button_widget")));
  const auto* button = dynamic_cast<CButtonWidget*>(widget.get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateNormal);
  EXPECT_EQ(button->GetStateImage(0), nullptr);
  EXPECT_EQ(button->GetLabel(), nullptr);
}

// Every widget sound keeps the values of its declaration (the -2 of each argument); the
// speed is not looked at, as the sounds here play at their own speed.
TEST_F(ControlTest, WidgetSoundsPlayWithTheValuesTheyWereDeclaredWith) {
  // Destroying the manager first means StartAudio declares "tuned" in a fresh one.
  vq::core::CAudioManager::DestroyInstance();
  ASSERT_NO_FATAL_FAILURE(
      StartAudio("<sound id='tuned' file='sounds/tone.ogg' volume='40' balance='-0.5' priority='3'/>"));
  vq::core::CAudioManager& audio = *vq::core::CAudioManager::Instance();
  // Playing "open" gives a sound id, and the widget sound is expected to get the next one.
  const vq::u32 before = audio.Play("open", -2.0f, -2.0f, -2, -2, -2.0f);
  vq::gui::PlayWidgetSound("tuned");
  const vq::u32 played = before + 1;
  ASSERT_TRUE(audio.IsSound(played));
  EXPECT_FLOAT_EQ(audio.GetVolume(played), 40.0f);
  EXPECT_FLOAT_EQ(audio.GetBalance(played), -0.5f);
  EXPECT_EQ(audio.GetPriority(played), 3);
  // An empty name and an undeclared name play nothing, so only "open" and "tuned" are playing.
  vq::gui::PlayWidgetSound("");
  vq::gui::PlayWidgetSound("undeclared");
  EXPECT_EQ(audio.GetPlayingCount(), 2u);
}

}  // namespace
