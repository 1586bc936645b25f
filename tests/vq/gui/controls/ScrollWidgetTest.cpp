// Scroll bars: the value, maximum and page rules, the thumb's size and place, the bar keeping
// its breadth, and the value changed by the thumb, the track, the arrows and the wheel through
// the widget manager, with their sounds and "value_changed".
#include <cmath>
#include <functional>
#include <limits>

#include "ControlTestSupport.h"
#include "vq/gui/ScrollWidget.h"

namespace {

using namespace k47test;
using vq::gui::CScrollWidget;
using vq::gui::CScrollWidgetPtrT;

const vq::u32 Frames4[] = {0xFF30A030u, 0xFF50D050u, 0xFF207020u, 0xFF808080u};
// The 64-pixel-high track plus two 16-pixel arrows gives the vertical preferred height of 96.
const CTextureDeclaration g_Track(SolidTexture("scroll_back", 16, 64, 0xFF202830u));
// The horizontal template's track is laid on its side, so the flat bar prefers 96 x 16.
const CTextureDeclaration g_FlatTrack(SolidTexture("scroll_back_flat", 64, 16, 0xFF202830u));
const CTextureDeclaration g_Thumb(BandsTexture("scroll_thumb", 16, 16, {Frames4[0], Frames4[1], Frames4[2], Frames4[3]}));
const CTextureDeclaration g_Up(BandsTexture("scroll_up", 16, 16, {0xFFC03030u, 0xFFE05050u, 0xFF801010u, 0xFF808080u}));
const CTextureDeclaration g_Down(BandsTexture("scroll_down", 16, 16, {0xFF3030C0u, 0xFF5050E0u, 0xFF101080u, 0xFF808080u}));

// Only the vertical template has sounds. The flat one is loaded in one test just to check its
// layout.
const char* const Templates =
    "<scroll_template id='bar' back_image='scroll_back' thumb_image='scroll_thumb' top_image='scroll_up' "
    "  bottom_image='scroll_down' sound_on_drag_and_drop='drag' sound_on_button_press='step' "
    "  sound_on_set_value='page'/>"
    "<scroll_template id='flat' vertical='false' back_image='scroll_back_flat' thumb_image='scroll_thumb' "
    "  top_image='scroll_up' bottom_image='scroll_down'/>";

class ScrollTest : public ControlTest {
 protected:
  // The bar "bar" at (500, 100), 16 x 200: arrows of 16 at both ends, a track of 168 from 16.
  CScrollWidgetPtrT ShowBar(const std::string& _values) {
    // With a height of 200, the track between the two 16-pixel arrows is 200 - 32 = 168 long.
    return ShowWidget<CScrollWidget>(
        "bar", "<scroll_widget id='bar' scroll_template='bar' x='500' y='100' height='200' " + _values + "/>",
        Templates);
  }
  // Counts only and does not clear, so callers clear m_Window->Events themselves between checks.
  int ValueEvents() const {
    return static_cast<int>(std::count(m_Window->Events.begin(), m_Window->Events.end(), "bar value_changed"));
  }
};

TEST_F(ScrollTest, ALoadedBarLaysOutItsPartsFromTheTemplate) {
  const CScrollWidgetPtrT bar = ShowBar("");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVertical());
  EXPECT_EQ(bar->GetPreferredSize(), Vector<float>(16, 96)) << "track texture plus both arrows";
  EXPECT_EQ(bar->GetSize(), Vector<float>(16, 200));
  EXPECT_EQ(bar->GetTopButton()->GetOffset(), Vector<float>(0, 0));
  EXPECT_EQ(bar->GetBack()->GetOffset(), Vector<float>(0, 16));
  EXPECT_EQ(bar->GetBack()->GetSize(), Vector<float>(16, 168));
  // The bottom arrow starts 16 from the end: 200 - 16 = 184.
  EXPECT_EQ(bar->GetBottomButton()->GetOffset(), Vector<float>(0, 184));
  EXPECT_EQ(bar->GetBack()->GetImage().GetFlags(),
            vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);
  EXPECT_EQ(bar->GetMaxValue(), 1.0f);
  EXPECT_EQ(bar->GetPageSize(), 1.0f);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  // With maximum 1 and page 1, the thumb covers the whole track and has no room to travel.
  EXPECT_EQ(bar->GetThumb()->GetSize(), Vector<float>(16, 168)) << "one page of one: the whole track";
  EXPECT_EQ(bar->GetMouseWheelK(), 1.0f);
  EXPECT_EQ(bar->GetButtonValue(), 1.0f);
  EXPECT_STREQ(bar->GetSoundOnSetValue().c_str(), "page");

  // Nothing to drag; the track still pages (to 0 again) and says so.
  Press(508, 150);
  Move(508, 250);
  Release(508, 250);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  EXPECT_EQ(ValueEvents(), 0) << "a thumb without travel does not move";
  // A disabled thumb lets the click fall through to the track. Paging there sends value_changed
  // and plays "page" even though the value stays at 0.
  bar->GetThumb()->AddFlags(CBaseWidget::FlagDisabled);
  m_Sounds.Take();
  Click(508, 150);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  EXPECT_EQ(ValueEvents(), 1);
  EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>({"page"}));
}

TEST_F(ScrollTest, ValueMaximumAndPageKeepTheirRules) {
  const CScrollWidgetPtrT bar = ShowBar("");
  ASSERT_NE(bar, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(CScrollWidget&)> act;
    float value, maximum, page;
    int events;
  };
  // The rows run in order on one bar. SetValue clamps to 0..maximum less page (9 becomes 8, NaN
  // becomes 0, infinity becomes 8) and always sends one event. SetMaxValue and SetPageSize send
  // none and only rescale the value. For example, 5 of 10 becomes 10 of 20, and then 10 of 20
  // becomes 0.5 of 1 once the maximum is raised to 1. They do not clamp it again. The page is kept
  // between 1 and the maximum.
  const Case cases[] = {
      {"maximum 10, page 2", [](CScrollWidget& b) { b.SetMaxValue(10), b.SetPageSize(2); }, 0, 10, 2, 0},
      {"a value in range", [](CScrollWidget& b) { b.SetValue(5); }, 5, 10, 2, 1},
      {"above maximum less page", [](CScrollWidget& b) { b.SetValue(9); }, 8, 10, 2, 1},
      {"below 0", [](CScrollWidget& b) { b.SetValue(-3); }, 0, 10, 2, 1},
      {"not a number", [&](CScrollWidget& b) { b.SetValue(nan); }, 0, 10, 2, 1},
      {"infinite", [&](CScrollWidget& b) { b.SetValue(inf); }, 8, 10, 2, 1},
      {"the same value again", [](CScrollWidget& b) { b.SetValue(8); }, 8, 10, 2, 1},
      {"a maximum scales the value", [](CScrollWidget& b) { b.SetValue(5), b.SetMaxValue(20); }, 10, 20, 2, 1},
      {"a maximum below 1", [](CScrollWidget& b) { b.SetMaxValue(0.5f); }, 0.5f, 1, 1, 0},
      {"a page above the maximum", [](CScrollWidget& b) { b.SetMaxValue(20), b.SetPageSize(50); }, 10, 20, 20, 0},
      {"a maximum below the page", [](CScrollWidget& b) { b.SetMaxValue(6); }, 3, 6, 6, 0},
      {"a page below 1", [](CScrollWidget& b) { b.SetPageSize(0.25f); }, 3, 6, 1, 0},
      {"a page not a number", [&](CScrollWidget& b) { b.SetPageSize(nan); }, 3, 6, 1, 0},
      {"a maximum not a number", [&](CScrollWidget& b) { b.SetMaxValue(nan); }, 0.5f, 1, 1, 0},
      {"a huge maximum", [&](CScrollWidget& b) { b.SetMaxValue(inf), b.SetValue(2); }, 2, std::numeric_limits<float>::max(), 1, 1},
  };
  for (const Case& c : cases) {
    m_Window->Events.clear();
    c.act(*bar);
    EXPECT_EQ(bar->GetValue(), c.value) << c.what;
    EXPECT_EQ(bar->GetMaxValue(), c.maximum) << c.what;
    EXPECT_EQ(bar->GetPageSize(), c.page) << c.what;
    EXPECT_EQ(ValueEvents(), c.events) << c.what;
    // The thumb's place and size stay finite in every row, including those fed NaN or infinity.
    EXPECT_TRUE(std::isfinite(bar->GetThumb()->GetOffset().y) && std::isfinite(bar->GetThumb()->GetSize().y))
        << c.what;
  }
  // A NaN arrow step or wheel factor is stored as 0.
  bar->SetButtonValue(nan);
  bar->SetMouseWheelK(nan);
  EXPECT_EQ(bar->GetButtonValue(), 0.0f);
  EXPECT_EQ(bar->GetMouseWheelK(), 0.0f);
}

TEST_F(ScrollTest, TheThumbShowsThePageAndTheValue) {
  const CScrollWidgetPtrT bar = ShowBar("max_value='10' page_size='2' value='5'");
  ASSERT_NE(bar, nullptr);
  // 168 x 2 / 10 = 33.6, rounded up; placed 168 x 5 / 10 below the track's top.
  EXPECT_EQ(bar->GetThumb()->GetSize(), Vector<float>(16, 34));
  EXPECT_EQ(bar->GetThumb()->GetOffset(), Vector<float>(0, 16 + 84));
  // The width is ignored. The track becomes 100 - 32 = 68, and the thumb becomes 68 x 2 / 10 =
  // 13.6, rounded up to 14.
  bar->SetSize(300, 100);
  EXPECT_EQ(bar->GetSize(), Vector<float>(16, 100)) << "a vertical bar keeps its width";
  EXPECT_EQ(bar->GetBack()->GetSize(), Vector<float>(16, 68));
  EXPECT_EQ(bar->GetThumb()->GetSize(), Vector<float>(16, 14));
  EXPECT_EQ(bar->GetBottomButton()->GetOffset(), Vector<float>(0, 84));

  // This bar is built with empty images and the vertical flag, then loaded. The template's
  // vertical='false' decides its direction.
  const CXmlSettings flatSettings("<scroll_widget scroll_template='flat'/>");
  const CXmlSettings templates(std::string("<GUITemplates>") + Templates + "</GUITemplates>");
  const vq::graphics::CImage none;
  const CScrollWidgetPtrT flat(new CScrollWidget(none, none, none, none, true, "flat", 0, 0));
  flat->Load(flatSettings.Node(), templates.Node());
  EXPECT_FALSE(flat->IsVertical());
  EXPECT_EQ(flat->GetSize(), Vector<float>(96, 16));
  flat->SetSize(300, 400);
  EXPECT_EQ(flat->GetSize(), Vector<float>(300, 16)) << "a horizontal bar keeps its height";
  // The bottom arrow sits 16 from the right end: 300 - 16 = 284. The track between the arrows is
  // 300 - 32 = 268, and the thumb fills it because maximum and page are both 1.
  EXPECT_EQ(flat->GetBottomButton()->GetOffset(), Vector<float>(284, 0));
  EXPECT_EQ(flat->GetThumb()->GetSize(), Vector<float>(268, 16));
}

TEST_F(ScrollTest, TheThumbDragsTheValueAndSoundsWhenTakenAndLetGo) {
  const CScrollWidgetPtrT bar = ShowBar("max_value='10' page_size='2'");
  ASSERT_NE(bar, nullptr);
  // Bar-local y 26 is 10 below the thumb's top at 16.
  Press(508, 126);  // 10 below the thumb's top
  EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>({"drag"}));
  // The thumb travels 168 - 34 = 134 for the 8 values from 0 to the maximum less the page.
  Move(508, 126 + 67);
  EXPECT_FLOAT_EQ(bar->GetValue(), 4.0f);
  EXPECT_EQ(ValueEvents(), 2) << "both deliveries of the move set the value";
  // The value clamps at maximum less page.
  Move(900, 700);
  EXPECT_FLOAT_EQ(bar->GetValue(), 8.0f) << "the drag goes on outside the bar";
  // Coming back to y 193 gives 4 again, so the grab offset of 10 inside the thumb is kept for the
  // whole drag.
  Move(508, 193);
  EXPECT_FLOAT_EQ(bar->GetValue(), 4.0f);
  Release(508, 193);
  EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>({"drag"})) << "let go over the thumb";
  m_Window->Events.clear();
  Move(508, 300);
  EXPECT_EQ(ValueEvents(), 0) << "the drag has ended";
}

TEST_F(ScrollTest, TheTrackPagesTowardThePointer) {
  const CScrollWidgetPtrT bar = ShowBar("max_value='10' page_size='2' value='5'");
  ASSERT_NE(bar, nullptr);
  bar->GetThumb()->AddFlags(CBaseWidget::FlagDisabled);  // so that its own area is track too
  const struct {
    int y;
    float value;
  } cases[] = {{260, 7}, {150, 5}, {130, 3}, {120, 1}, {120, 0}, {120, 2}};
  for (const auto& c : cases) {
    const float before = bar->GetValue();
    Click(508, c.y);
    EXPECT_FLOAT_EQ(bar->GetValue(), c.value) << "from " << before << " at " << c.y;
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>({"page"})) << c.y;
  }
  bar->SetValue(5);
  // Bar-local 100 is window y 200, which is where the next click lands.
  EXPECT_EQ(bar->GetThumb()->GetOffset().y, 100.0f);
  Click(508, 200);
  EXPECT_FLOAT_EQ(bar->GetValue(), 7.0f) << "exactly at the thumb's leading edge: forward";
}

TEST_F(ScrollTest, ArrowsStepOnceAtTheReleaseAndTheWheelByItsFactor) {
  // The arrows step by 0.5. The wheel moves the value by minus its delta times 2, so a delta of 1
  // lowers it by 2 and a delta of -3 raises it by 6, up to the clamp at 8.
  const CScrollWidgetPtrT bar = ShowBar("max_value='10' page_size='2' value='4' mouse_wheel_k='2' button_value='0.5'");
  ASSERT_NE(bar, nullptr);
  struct Step {
    const char* what;
    std::function<void()> act;
    float value;
    std::vector<std::string> sounds;
  };
  const Step steps[] = {
      {"press the top arrow", [&] { Press(508, 108); }, 4, {}},
      {"hold it", [&] { Frame(500); }, 4, {}},
      {"release it", [&] { Release(508, 108); }, 3.5f, {"step"}},
      {"click the bottom arrow", [&] { Click(508, 292); }, 4, {"step"}},
      {"release the top arrow elsewhere", [&] { Press(508, 108), Release(700, 108); }, 4, {}},
      {"wheel away from the user", [&] { Wheel(508, 200, 1); }, 2, {}},
      {"wheel toward the user", [&] { Wheel(508, 200, -3); }, 8, {}},
      {"right button on an arrow", [&] { Click(508, 108, CBaseWidget::RightButton); }, 7.5f, {"step"}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_FLOAT_EQ(bar->GetValue(), step.value) << step.what;
    EXPECT_EQ(m_Sounds.Take(), step.sounds) << step.what;
  }
}

TEST_F(ScrollTest, BarsWithoutTexturesHaveNoSizeAndIgnoreDrags) {
  // The bar is shown without the templates, so it has no textures and no size.
  m_Window = Show("<scroll_widget id='bar' scroll_template='none' x='10' y='10'/>");
  const CScrollWidgetPtrT bar = Find<CScrollWidget>(m_Window, "bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetSize(), Vector<float>(0, 0));
  EXPECT_EQ(bar->GetPreferredSize(), Vector<float>(0, 0));
  bar->SetMaxValue(10);
  // Pressing the thumb directly puts it in the pressed state, so the next move is taken as a drag.
  bar->GetThumb()->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false);
  ASSERT_EQ(bar->GetThumb()->GetButtonState(), vq::gui::CButtonWidget::StatePressed);
  // A zero-length track leaves the thumb no travel, so the move is not handled and the value stays
  // at 0.
  EXPECT_FALSE(bar->OnMouseMove(Vector<int>(0, 5), 0, false)) << "no room for the thumb to travel";
  EXPECT_EQ(bar->GetValue(), 0.0f);
  // The zero width is kept, but the height follows the request.
  bar->SetSize(0, 100);
  EXPECT_EQ(bar->GetSize(), Vector<float>(0, 100));
  const vq::gui::WidgetPtrT made(vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("scroll_widget")));
  const auto* scroll = dynamic_cast<CScrollWidget*>(made.get());
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(scroll->IsVertical()) << "the factory makes vertical bars";
}

}  // namespace
