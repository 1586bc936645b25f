// The alpha image widget in a window, input through the widget manager: presses and releases
// taken by opaque pixels and passed below by transparent ones, moves over opaque pixels told
// to the parent, the texture tested at unscaled widget coordinates, and the pixel copy made
// at load only once the surface can be read.
#include "quest/AlphaImageWidget.h"
#include "quest/QuestTestSupport.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/graphics/Surface.h"
#include "vq/gui/controls/ControlTestSupport.h"

namespace {

using namespace k47test;
using qe::CAlphaImageWidget;
using qe::CAlphaImageWidgetPtrT;

class AlphaImageWidgetTest : public ControlTest {
 protected:
  // A probe "below" filling the screen, under the alpha image widget "aw" showing the probe
  // texture (100 x 50: opaque at (5, 5), alpha 1 at (50, 25), elsewhere transparent) at
  // (100, 100) in the size given.
  CAlphaImageWidgetPtrT ShowAlpha(const std::string& _size = "") {
    Show("<alpha_image_widget id='aw' image='probe' x='100' y='100' " + _size + "/>");
    m_Window->AddWidget(m_Below);
    m_Below->SetLayer(0);
    const CAlphaImageWidgetPtrT widget = Find<CAlphaImageWidget>(m_Window, "aw");
    widget->SetLayer(1);
    Frame(20);
    m_Window->Events.clear();
    return widget;
  }

  EventLog m_Log;
  boost::intrusive_ptr<CProbeWidget> m_Below = [this] {
    auto probe = Probe("below", 0, 0, 1024, 768, 0, &m_Log);
    probe->Takes = true;
    return probe;
  }();
};

TEST_F(AlphaImageWidgetTest, OpaquePixelsTakePressesAndTransparentOnesPassThem) {
  const CAlphaImageWidgetPtrT widget = ShowAlpha();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetSize(), Vector<float>(100, 50));
  EXPECT_FALSE(widget->GetFlags() & CBaseWidget::FlagDisabled) << "takes input from the start";
  struct Case {
    int x, y;
    bool passedBelow;
  };
  for (const Case& c : {Case{105, 105, false}, Case{150, 125, false}, Case{110, 110, true}, Case{199, 149, true}}) {
    m_Log.clear();
    Click(c.x, c.y);
    const EventLog below = {"below down0 " + std::to_string(c.x) + "," + std::to_string(c.y),
                            "below up0 " + std::to_string(c.x) + "," + std::to_string(c.y)};
    EXPECT_EQ(m_Log, c.passedBelow ? below : EventLog()) << c.x << "," << c.y;
  }
  EXPECT_TRUE(m_Window->Events.empty()) << "no press events of its own";
}

TEST_F(AlphaImageWidgetTest, MovesOverOpaquePixelsAreToldToTheParentEachTime) {
  const CAlphaImageWidgetPtrT widget = ShowAlpha();
  ASSERT_NE(widget, nullptr);
  Move(105, 105);
  Move(150, 125);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"aw mouse_move", "aw mouse_move"}));
  m_Log.clear();
  Move(120, 120);
  EXPECT_EQ(m_Window->Events.size(), 2u);
  EXPECT_EQ(m_Log, EventLog({"below move 120,120"})) << "a transparent pixel lets the move pass";

  // Broadcasts are never taken; a widget without a parent takes the move and tells no one.
  EXPECT_FALSE(widget->OnMouseMove(Vector<int>(5, 5), 0, true));
  EXPECT_FALSE(widget->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, true));
  EXPECT_FALSE(widget->OnMouseUp(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, true));
  const CAlphaImageWidgetPtrT alone(new CAlphaImageWidget("probe", "alone", 0, 0));
  EXPECT_TRUE(alone->OnMouseMove(Vector<int>(5, 5), 0, false));
  EXPECT_FALSE(alone->OnMouseMove(Vector<int>(6, 6), 0, false));
  EXPECT_EQ(m_Window->Events.size(), 2u);
}

TEST_F(AlphaImageWidgetTest, AStretchedImageIsTestedAtUnscaledWidgetCoordinates) {
  const CAlphaImageWidgetPtrT widget = ShowAlpha("width='200' height='100'");
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->IsOpaque(Vector<int>(5, 5)));
  EXPECT_FALSE(widget->IsOpaque(Vector<int>(10, 10))) << "where the scaled pixel (5, 5) is drawn";
  EXPECT_TRUE(widget->IsOpaque(Vector<int>(50, 25)));
  EXPECT_FALSE(widget->IsOpaque(Vector<int>(150, 75))) << "outside the texture";
  EXPECT_FALSE(widget->IsOpaque(Vector<int>(-1, 5)));
  m_Log.clear();
  Click(110, 110);
  EXPECT_EQ(m_Log.size(), 2u) << "passed below";
}

TEST_F(AlphaImageWidgetTest, AWidgetWithoutTextureLetsEverythingPass) {
  const CAlphaImageWidgetPtrT none(new CAlphaImageWidget("no_such_texture", "none", 0, 0));
  EXPECT_FALSE(none->IsOpaque(Vector<int>(0, 0)));
  EXPECT_FALSE(none->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false));
}

TEST_F(AlphaImageWidgetTest, LoadMakesThePixelCopy) {
  vq::graphics::CTexture* texture = QuestTexture(ProbeTexture);
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->SurfaceIsBuffer());
  ASSERT_NE(ShowAlpha(), nullptr);
  EXPECT_TRUE(texture->SurfaceIsBuffer());
}

// Loaded before its surface can reach the device, the widget keeps no zeroed pixels: once
// the device exists its opaque pixels are opaque.
TEST(AlphaImageWidgetPixels, LoadedBeforeTheDeviceExistsItIsOpaqueOnceItDoes) {
  RecordingDeviceScope device;
  CTestTexturesUse textures;
  vq::graphics::CTexture* texture = QuestTexture(ProbeTexture);
  const CXmlSettings settings("<alpha_image_widget id='aw' image='probe'/>");
  const CAlphaImageWidgetPtrT widget(new CAlphaImageWidget("", "", 0, 0));
  widget->Load(settings.Node(), vq::core::CSettingsGroup::Empty());
  EXPECT_FALSE(texture->SurfaceIsBuffer());
  ASSERT_TRUE(device.CreateDevice());
  EXPECT_TRUE(widget->IsOpaque(Vector<int>(5, 5)));
}

}  // namespace
