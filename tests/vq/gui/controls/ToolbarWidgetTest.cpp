// Tool bars: dragged by their background through the widget manager (not from a press on a
// child button, and not when they are not draggable), the drag going on outside the bar, and
// a second load replacing the background.
#include <functional>

#include "ControlTestSupport.h"
#include "vq/gui/ToolbarWidget.h"

namespace {

using namespace k47test;
using vq::gui::CToolbarWidget;
using vq::gui::CToolbarWidgetPtrT;

// The bar takes its size from this 200 x 40 picture, so the first test expects a bar of 200 x 40.
const CTextureDeclaration g_Back(SolidTexture("toolbar_back", 200, 40, 0xFF303030u));
// A second load uses this 240 x 60 picture: the bar keeps the loaded width of 300 but takes the
// picture's height of 60.
const CTextureDeclaration g_Tall(SolidTexture("toolbar_tall", 240, 60, 0xFF303030u));
const CTextureDeclaration g_Tool(BandsTexture("toolbar_tool", 40, 20, {0xFF2060C0u, 0xFF40A0FFu, 0xFF103060u, 0xFF808080u}));

// The tool button sits at (150, 10) inside a bar at (100, 100), so its corner is at (250, 110) on
// the screen and the press at (255, 115) lands on it.
const char* const Templates = "<button_template id='tool' image='toolbar_tool'/>";
const char* const Bar =
    "<toolbar_widget id='tools' back_image='toolbar_back' x='100' y='100'>"
    "  <button_widget id='tool' button_template='tool' x='150' y='10'/></toolbar_widget>";

class ToolbarTest : public ControlTest {};

TEST_F(ToolbarTest, TheBackgroundDragsTheBarWhereverThePointerGoes) {
  const CToolbarWidgetPtrT bar = ShowWidget<CToolbarWidget>("tools", Bar, Templates);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetSize(), Vector<float>(200, 40));
  // The bar must keep its own broadcast mask, checked here beside a drag that follows the pointer
  // outside the bar.
  EXPECT_EQ(bar->GetBroadcastMask(), CToolbarWidget::OwnBroadcasts);
  const struct {
    const char* what;
    std::function<void()> act;
    Vector<float> offset;
    bool dragging;
  } steps[] = {
      {"press the tool button", [&] { Press(255, 115); }, {100, 100}, false},
      {"move while the button is held", [&] { Move(300, 200); }, {100, 100}, false},
      {"release", [&] { Release(300, 200); }, {100, 100}, false},
      {"press the background", [&] { Press(110, 120); }, {100, 100}, true},
      {"move", [&] { Move(130, 150); }, {120, 130}, true},
      {"move outside the bar", [&] { Move(600, 500); }, {590, 480}, true},
      {"release there", [&] { Release(610, 505); }, {600, 485}, false},
      {"move after the drag", [&] { Move(700, 600); }, {600, 485}, false},
  };
  // A press on the background at (110, 120) grabs the bar 10 and 20 pixels in from its corner, and
  // each move keeps that grab. A move to (130, 150) puts the corner at (120, 130). The release at
  // (610, 505) still moves the bar to (600, 485) before the drag ends. A press on the button never
  // starts a drag.
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(bar->GetOffset(), step.offset) << step.what;
    EXPECT_EQ(bar->IsDragging(), step.dragging) << step.what;
  }

  bar->SetDraggable(false);
  // Once dragging is switched off, a left press straight on the bar is not handled and starts
  // nothing.
  EXPECT_FALSE(bar->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, false));
  EXPECT_FALSE(bar->IsDragging());
  const CToolbarWidgetPtrT fixed = ShowWidget<CToolbarWidget>(
      "fixed", "<toolbar_widget id='fixed' back_image='toolbar_back' draggable='false'/>", Templates);
  ASSERT_NE(fixed, nullptr);
  EXPECT_FALSE(fixed->IsDraggable());
  // The fixed bar has no x or y, so (10, 10) lands on its background, yet no drag starts.
  Press(10, 10);
  EXPECT_FALSE(fixed->IsDragging());
}

TEST_F(ToolbarTest, ASecondLoadReplacesTheBackground) {
  const CToolbarWidgetPtrT bar = ShowWidget<CToolbarWidget>("tools", Bar, Templates);
  ASSERT_NE(bar, nullptr);
  const vq::gui::CImageWidgetPtrT first = bar->GetBackImage();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetImage().GetFlags(), vq::graphics::CImage::FlagBoxImage);
  const CXmlSettings settings("<toolbar_widget back_image='toolbar_tall' width='300'/>");
  const CXmlSettings templates("<GUITemplates/>");
  // Loading again must take the old background off the bar rather than add a second one; the count
  // and the null parent below check both.
  bar->Load(settings.Node(), templates.Node());
  Frame(20);
  int backgrounds = 0;
  for (const vq::gui::WidgetPtrT& child : bar->GetChildWidgets())
    backgrounds += dynamic_cast<vq::gui::CImageWidget*>(child.get()) != nullptr;
  EXPECT_EQ(backgrounds, 1);
  EXPECT_EQ(first->GetParentWidget(), nullptr);
  EXPECT_EQ(bar->GetSize(), Vector<float>(300, 60));
  EXPECT_EQ(bar->GetBackImage()->GetSize(), Vector<float>(300, 60)) << "the background follows the bar";

  // A bar with no back_image has no size and draws nothing.
  const CToolbarWidgetPtrT bare = ShowWidget<CToolbarWidget>("bare", "<toolbar_widget id='bare'/>", "");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetSize(), Vector<float>(0, 0)) << "no background picture";
  m_Renderer.ClearDraws();
  bare->Draw(&m_Renderer.Renderer());
  EXPECT_TRUE(m_Renderer.Draws().empty());
}

}  // namespace
