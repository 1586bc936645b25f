// Sliders: the value held in 0..1 with the thumb placed between the insets, presses on the
// thumb and the track, drags that go on outside the slider and end at any release, with the
// sound and "value_changed", and what a load keeps of the parts before it.
#include <cmath>
#include <functional>
#include <limits>

#include "ControlTestSupport.h"
#include "vq/gui/SliderWidget.h"

namespace {

using namespace k47test;
using vq::gui::CSliderWidget;
using vq::gui::CSliderWidgetPtrT;

// The 8-pixel track is centred in a slider as high as the 16-pixel thumb, at y (16 - 8) / 2 = 4.
const CTextureDeclaration g_Track(SolidTexture("slider_track", 120, 8, 0xFF303848u));
const CTextureDeclaration g_Bar(SolidTexture("slider_bar", 120, 16, 0xFF303848u));
const CTextureDeclaration g_Thumb(SolidTexture("slider_thumb", 20, 16, 0xFFC0C0D0u));

// Only "volume" has insets, 10 on each side, and a sound. "narrow" pairs the thin track with the
// thumb.
const char* const Templates =
    "<slider_template id='volume' slider_image='slider_bar' thumb_image='slider_thumb' sound='drag'>"
    "  <named_object name='insets'><insets left='10' right='10'/></named_object></slider_template>"
    "<slider_template id='narrow' slider_image='slider_track' thumb_image='slider_thumb'/>";

class SliderTest : public ControlTest {
 protected:
  // Counts and then clears, so each call sees only the events since the last call.
  int ValueEvents() {
    const int count = static_cast<int>(std::count(m_Window->Events.begin(), m_Window->Events.end(), "slider value_changed"));
    m_Window->Events.clear();
    return count;
  }
};

TEST_F(SliderTest, TheValueStaysWithinOneAndPlacesTheThumbBetweenTheInsets) {
  m_Window = Show("");
  // Built directly from images rather than loaded, and added to the window only after its defaults
  // are checked.
  const CSliderWidgetPtrT slider(
      new CSliderWidget(vq::graphics::CImage("slider_track"), vq::graphics::CImage("slider_thumb"), "slider", 0, 0));
  EXPECT_EQ(slider->GetSize(), Vector<float>(120, 16)) << "as high as the taller part";
  EXPECT_EQ(slider->GetPreferredSize(), Vector<float>(120, 16));
  EXPECT_EQ(slider->GetTrack()->GetOffset(), Vector<float>(0, 4));
  EXPECT_EQ(slider->GetThumbRect(), vq::misc::Rect<float>(0, 0, 20, 16));
  EXPECT_EQ(slider->GetTrack()->GetImage().GetFlags(),
            vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);
  EXPECT_EQ(slider->GetThumb()->GetImage().GetFlags(), vq::graphics::CImage::FlagIntDest);
  EXPECT_EQ(slider->GetBroadcastMask(), CSliderWidget::OwnBroadcasts);
  m_Window->AddWidget(slider);
  vq::gui::Insets<float> insets;
  insets.Left = insets.Right = 10;
  // With insets of 10, the 20-pixel thumb travels 120 - 10 - 10 - 20 = 80 from x 10, so its x is
  // 10 + 80 x value.
  slider->SetInsets(insets);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float set;
    bool notify;
    float value, thumbX;
    int events;
  } cases[] = {{0.5f, false, 0.5f, 50, 0}, {1.5f, false, 1, 90, 0}, {-2, true, 0, 10, 1},
               {nan, true, 0, 10, 1},     {inf, false, 1, 90, 0},  {0.25f, true, 0.25f, 30, 1}};
  for (const auto& c : cases) {
    slider->SetValue(c.set, c.notify);
    EXPECT_EQ(slider->GetValue(), c.value) << c.set;
    EXPECT_EQ(slider->GetThumb()->GetOffset().x, c.thumbX) << c.set;
    EXPECT_EQ(ValueEvents(), c.events) << c.set;
  }
  // The travel grows to 200 - 20 - 20 = 160, so the value 0.25 puts the thumb at 10 + 40 = 50.
  slider->SetSize(200, 5);
  EXPECT_EQ(slider->GetSize(), Vector<float>(200, 16)) << "the height is always the preferred one";
  EXPECT_EQ(slider->GetTrack()->GetSize(), Vector<float>(200, 8)) << "the track stretches with the slider";
  EXPECT_EQ(slider->GetThumb()->GetOffset(), Vector<float>(10 + 160 * 0.25f, 0));

  // Presses outside the thumb count only on the track's band.
  EXPECT_FALSE(slider->OnMouseDown(Vector<int>(100, 2), CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(slider->GetValue(), 0.25f);
  // The press moves the thumb's middle to the pointer: (100 - 10 inset - 10 half thumb) / 160 =
  // 0.5.
  EXPECT_TRUE(slider->OnMouseDown(Vector<int>(100, 5), CBaseWidget::LeftButton, 0, false));
  EXPECT_FLOAT_EQ(slider->GetValue(), 80.0f / 160.0f);
}

TEST_F(SliderTest, ThePointerDragsTheThumbOrMovesItFromTheTrack) {
  const CSliderWidgetPtrT slider = ShowWidget<CSliderWidget>(
      "slider", "<slider_widget id='slider' slider_template='volume' x='100' y='100'/>", Templates);
  ASSERT_NE(slider, nullptr);
  // Drops the event the load sent.
  ValueEvents();
  ASSERT_EQ(slider->GetSize(), Vector<float>(120, 16));
  const std::vector<std::string> drag = {"drag"};
  const std::vector<std::string> none;
  struct Step {
    const char* what;
    std::function<void()> act;
    float value;
    bool dragging;
    int events;
    std::vector<std::string> sounds;
  };
  // The thumb travels 80 units from x 10; the pointer holds it by its middle.
  const Step steps[] = {
      {"press on the thumb", [&] { Press(115, 108); }, 0, true, 0, drag},
      {"move: both deliveries", [&] { Move(160, 108); }, 0.5f, true, 2, none},
      {"move far outside", [&] { Move(900, 400); }, 1, true, 1, none},
      {"release outside, left of the slider", [&] { Release(100, 400); }, 0, false, 1, drag},
      {"move after the drag", [&] { Move(160, 108); }, 0, false, 0, none},
      {"press the track left of the travel", [&] { Click(102, 108); }, 0, false, 1, drag},
      {"press the track right of the travel", [&] { Click(218, 108); }, 1, false, 1, drag},
      {"press the track in the middle", [&] { Click(160, 112); }, 0.5f, false, 1, drag},
      {"click on the thumb", [&] { Click(158, 104); }, 0.475f, false, 1, {"drag", "drag"}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_FLOAT_EQ(slider->GetValue(), step.value) << step.what;
    EXPECT_EQ(slider->IsDragging(), step.dragging) << step.what;
    EXPECT_EQ(ValueEvents(), step.events) << step.what;
    EXPECT_EQ(m_Sounds.Take(), step.sounds) << step.what;
  }
  // y 20 is below the slider's 16-pixel height.
  EXPECT_FALSE(slider->OnMouseDown(Vector<int>(60, 20), CBaseWidget::LeftButton, 0, false)) << "below the slider";
}

TEST_F(SliderTest, ALoadKeepsThePartsBeforeItAndTheHeightOfTheThumbItHeld) {
  m_Window = Show("<slider_widget id='bare' x='10' y='10'/><slider_widget id='slider' slider_template='narrow'/>",
                  Templates);
  const CSliderWidgetPtrT bare = Find<CSliderWidget>(m_Window, "bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetSize(), Vector<float>(0, 0));
  EXPECT_FALSE(bare->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false));
  // A slider with no size has no travel, so moving the thumb leaves the value at 0.
  bare->MoveThumbTo(50);
  EXPECT_EQ(bare->GetValue(), 0.0f) << "no room to travel";

  const CSliderWidgetPtrT slider = Find<CSliderWidget>(m_Window, "slider");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetChildWidgets().size(), 4u) << "the factory's two parts and the loaded two";
  // The height of 8 comes from the narrow track while the factory's thumb was still held. The
  // loaded 16-high thumb is centred at (8 - 16) / 2 = -4.
  EXPECT_EQ(slider->GetSize(), Vector<float>(120, 8)) << "sized while it still held the factory's thumb";
  EXPECT_EQ(slider->GetThumb()->GetOffset(), Vector<float>(0, -4));
  // Resizing recomputes the height from the thumb now held, so the requested 0 becomes 16.
  slider->SetSize(120, 0);
  EXPECT_EQ(slider->GetSize(), Vector<float>(120, 16));
  const CXmlSettings settings("<slider_widget slider_template='volume' value='0.5'/>");
  const CXmlSettings templates(std::string("<GUITemplates>") + Templates + "</GUITemplates>");
  ValueEvents();
  // A second load appends two more parts and takes the volume insets, so the value 0.5 puts the
  // thumb at 10 + 80 x 0.5 = 50.
  slider->Load(settings.Node(), templates.Node());
  EXPECT_EQ(ValueEvents(), 1) << "every load tells its value to the parent";
  EXPECT_EQ(slider->GetChildWidgets().size(), 6u);
  EXPECT_EQ(slider->GetValue(), 0.5f);
  EXPECT_EQ(slider->GetThumb()->GetOffset(), Vector<float>(50, 0));
}

}  // namespace
