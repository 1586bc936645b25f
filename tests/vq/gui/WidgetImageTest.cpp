// A widget tree drawn through Mesa's software OpenGL and compared with an expected image:
// offsets, a rotation, colours multiplied down the tree (with alpha), a clipped subtree and a
// hidden one.
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetTestSupport.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "support/TestSupport.h"

namespace {

using namespace k47test;
using vq::u32;
using Ptr = boost::intrusive_ptr<CProbeWidget>;

constexpr u32 Width = 128;
constexpr u32 Height = 96;

class WidgetImageTest : public HiddenWindowSuite<Width, Height> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(m_Renderer)); }

  vq::graphics::CRenderer m_Renderer;
};

Ptr Filled(const char* _id, float _x, float _y, float _w, float _h, u32 _argb) {
  Ptr probe = Probe(_id, _x, _y, _w, _h);
  probe->Fill = _argb;
  return probe;
}

TEST_F(WidgetImageTest, TransformationColourAndClippingMatchTheExpectedImage) {
  vq::gui::CBaseWindow window;
  window.SetSize(Width, Height);
  window.AddWidget(Filled("background", 0, 0, Width, Height, 0xFF203040u));

  // A red-tinted panel: its white child comes out red, its half-transparent child pink.
  const Ptr tinted = Filled("tinted", 4.6f, 4.4f, 40, 40, 0xFF808080u);
  tinted->SetColor(0xFFFF4040u);
  tinted->AddWidget(Filled("white", 4, 4, 12, 12, 0xFFFFFFFFu));
  const Ptr glass = Filled("glass", 20, 20, 16, 16, 0xFFFFFFFFu);
  glass->SetColor(0x80FFFFFFu);
  tinted->AddWidget(glass);
  window.AddWidget(tinted);

  // A bar turned by 30 degrees about its top-left corner.
  const Ptr turned = Filled("turned", 70, 8, 40, 10, 0xFF40E040u);
  turned->SetRotation(vq::misc::MatrixRotation(static_cast<float>(M_PI / 6)));
  window.AddWidget(turned);

  // A 24 x 24 window onto a larger child, and a hidden widget that draws nothing.
  const Ptr clip = Filled("clip", 60, 52, 24, 24, 0xFF000000u);
  clip->AddFlags(CBaseWidget::FlagClipDraw);
  clip->AddWidget(Filled("big", -12, 8, 48, 48, 0xFFE0C020u));
  window.AddWidget(clip);
  const Ptr hidden = Filled("hidden", 96, 52, 24, 24, 0xFFFF00FFu);
  hidden->AddFlags(CBaseWidget::FlagHidden);
  window.AddWidget(hidden);

  window.Draw(&m_Renderer);
  const std::string difference = CompareWithExpected(Capture(m_Renderer), DataPath("gui/widget_tree.png"), 2);
  EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
