// The debug outline: with "debug_render" in game.xml every widget draws its rectangle's edges
// in its colour. The switch is read once per process, so this test has a program of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/AppTestSupport.h"
#include "support/RecordingRenderer.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/Widget.h"

namespace {

TEST(DebugOutline, EveryWidgetDrawsItsEdgesInItsColourWhenGameXmlAsks) {
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product='' debug_render='true'/>");
  vq::core::CApplication app;
  k47test::CRecordingRenderer frame;

  vq::gui::CBaseWindow window;
  window.SetSize(0, 0);
  boost::intrusive_ptr<vq::gui::CWidget> widget(new vq::gui::CWidget("w"));
  widget->SetOffset(10, 20);
  widget->SetSize(30, 40);
  widget->SetColor(0xFF00FF00u);
  window.AddWidget(widget);
  window.Draw(&frame.Renderer());

  // The window (size 0) draws its degenerate outline first; the widget's four edges follow.
  std::vector<vq::graphics::ScreenVertex> green;
  for (const auto& v : frame.Vertices())
    if (v.diffuse == 0xFF00FF00u) green.push_back(v);
  ASSERT_FALSE(green.empty());
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const auto& v : green) {
    left = std::min(left, v.x + 0.5f);
    top = std::min(top, v.y + 0.5f);
    right = std::max(right, v.x + 0.5f);
    bottom = std::max(bottom, v.y + 0.5f);
  }
  EXPECT_NEAR(left, 10, 1);
  EXPECT_NEAR(top, 20, 1);
  EXPECT_NEAR(right, 40, 1);
  EXPECT_NEAR(bottom, 60, 1);
  EXPECT_EQ(green.size(), 8u) << "four lines";
  for (const auto& draw : frame.Draws()) EXPECT_EQ(draw.Type, vq::graphics::PrimitiveLineList);
}

}  // namespace
