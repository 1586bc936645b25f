// Drawing a widget tree on the recording renderer: each widget inside its offset (whole units
// unless asked otherwise), rotation, colour and clip, children back to front, hidden subtrees
// skipped, and effects drawn under and over their widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WidgetTestSupport.h"
#include "support/RecordingRenderer.h"
#include "vq/gui/Effect.h"

namespace {

using namespace k47test;
using vq::u32;
using vq::gui::CBaseWindow;
using vq::misc::Rect;
using Ptr = boost::intrusive_ptr<CProbeWidget>;

// Opaque ARGB colours with alpha in the top byte. Bounds and Colours pick out a probe's vertices
// by their exact diffuse value, so each probe in one test needs its own colour.
constexpr u32 kRed = 0xFFFF0000u;
constexpr u32 kGreen = 0xFF00FF00u;
constexpr u32 kBlue = 0xFF0000FFu;

class WidgetDrawTest : public ::testing::Test {
 protected:
  // Clears the earlier recording first, so that a test drawing twice gets only the vertices of the
  // latest draw.
  std::vector<vq::graphics::ScreenVertex> DrawTree() {
    m_Frame.ClearDraws();
    m_Root.Draw(&m_Frame.Renderer());
    return m_Frame.Vertices();
  }
  // The logical rectangle covered by the vertices of one colour (empty when none).
  static Rect<float> Bounds(const std::vector<vq::graphics::ScreenVertex>& _vertices, u32 _argb) {
    // These are sentinels that any matching vertex replaces. If no vertex has the colour, right
    // stays below left and the empty rectangle is returned.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const auto& v : _vertices) {
      if (v.diffuse != _argb) continue;
      // Adds half a unit to map each vertex position back to the logical coordinate the tests
      // compare against. For example, a vertex at x 9.5 counts as 10.
      left = std::min(left, v.x + 0.5f);
      top = std::min(top, v.y + 0.5f);
      right = std::max(right, v.x + 0.5f);
      bottom = std::max(bottom, v.y + 0.5f);
    }
    if (right < left) return Rect<float>();
    // A probe at (10, 3) sized 20 x 10 gives extremes 10..30 and 3..13, which yields Rect(10, 3,
    // 20, 10).
    return Rect<float>(left, top, right - left, bottom - top);
  }
  // The colours in the order they were drawn, each run once.
  static std::vector<u32> Colours(const std::vector<vq::graphics::ScreenVertex>& _vertices) {
    std::vector<u32> colours;
    // Only consecutive repeats collapse, so red, green, red gives three entries.
    for (const auto& v : _vertices)
      if (colours.empty() || colours.back() != v.diffuse) colours.push_back(v.diffuse);
    return colours;
  }

  // Records what the renderer is asked to draw; DrawTree reads its vertices.
  CRecordingRenderer m_Frame;
  // The top of the tree that each test draws.
  CBaseWindow m_Root;
};

TEST_F(WidgetDrawTest, OffsetsDrawAtWholeUnitsUnlessTheFloatFlagIsSet) {
  // The probe is expected to land at (10, 3). The fractional parts are dropped rather than
  // rounded, since rounding 10.7 would give 11.
  const Ptr whole = Probe("whole", 10.7f, 3.2f, 20, 10);
  whole->Fill = kRed;
  const Ptr exact = Probe("exact", 100.7f, 3.2f, 20, 10);
  exact->Fill = kGreen;
  // With FlagDrawFloatRect the offset keeps its fractions, so 100.7 and 3.2 survive exactly.
  exact->AddFlags(CBaseWidget::FlagDrawFloatRect);
  m_Root.AddWidget(whole);
  m_Root.AddWidget(exact);
  const auto v = DrawTree();
  EXPECT_EQ(Bounds(v, kRed), Rect<float>(10, 3, 20, 10));
  const Rect<float> e = Bounds(v, kGreen);
  EXPECT_FLOAT_EQ(e.X, 100.7f);
  EXPECT_FLOAT_EQ(e.Y, 3.2f);
}

TEST_F(WidgetDrawTest, ChildrenDrawBackToFrontInsideTheirParentAndHiddenSubtreesAreSkipped) {
  const Ptr parent = Probe("parent", 100, 50, 200, 200);
  const Ptr back = Probe("back", 0, 0, 10, 10);
  back->Fill = kRed;
  const Ptr front = Probe("front", 20, 30, 10, 10);
  front->Fill = kGreen;
  const Ptr hidden = Probe("hidden", 0, 0, 50, 50);
  const Ptr underHidden = Probe("underHidden", 0, 0, 5, 5);
  hidden->AddFlags(CBaseWidget::FlagHidden);
  underHidden->Fill = kBlue;
  hidden->AddWidget(underHidden);
  m_Root.AddWidget(parent);
  parent->AddWidget(back);
  parent->AddWidget(front);
  parent->AddWidget(hidden);
  const auto v = DrawTree();
  // Red comes before green because children added earlier are drawn first, behind later ones. The
  // blue grandchild is absent because hiding its parent skips the whole subtree.
  EXPECT_EQ(Colours(v), (std::vector<u32>{kRed, kGreen}));
  // The front child's offset adds to its parent's: 100 + 20 and 50 + 30.
  EXPECT_EQ(Bounds(v, kGreen), Rect<float>(120, 80, 10, 10));
}

TEST_F(WidgetDrawTest, ColoursMultiplyDownTheTree) {
  struct Case {
    u32 parent, child, fill, drawn;
  };
  // Each channel of the drawn colour is the product of the parent, child and fill channels, scaled
  // to 255. For example, 0x80 alpha times 0xFF gives 0x80, and 0x80 times 0x80 gives 128 * 128 /
  // 255, about 64, which is 0x40. The third case takes its alpha from the parent and its green
  // from the child.
  const Case cases[] = {
      {0xFFFFFFFFu, 0xFFFFFFFFu, kRed, kRed},
      {0x80FFFFFFu, 0xFFFFFFFFu, kRed, 0x80FF0000u},
      {0x80FFFFFFu, 0xFF00FF00u, 0xFFFFFFFFu, 0x8000FF00u},
      {0xFF808080u, 0xFF808080u, 0xFFFFFFFFu, 0xFF404040u},
  };
  for (const Case& c : cases) {
    // Empties the root so that each case draws only its own pair.
    m_Root.RemoveAllWidgets();
    const Ptr parent = Probe("parent", 0, 0, 100, 100);
    const Ptr child = Probe("child", 0, 0, 10, 10);
    parent->SetColor(c.parent);
    child->SetColor(c.child);
    child->Fill = c.fill;
    m_Root.AddWidget(parent);
    parent->AddWidget(child);
    const auto v = DrawTree();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front().diffuse, c.drawn) << std::hex << c.parent << " " << c.child;
  }
  // After the walk, the renderer's colour is back to the default Color(), so the multiplied colour
  // pushed during drawing has been undone.
  EXPECT_EQ(m_Frame.Renderer().GetColor(), vq::graphics::Color()) << "the renderer's state is restored";
}

TEST_F(WidgetDrawTest, ClipDrawKeepsTheSubtreeInsideTheWidgetsRectangle) {
  const Ptr clip = Probe("clip", 40, 40, 20, 20);
  const Ptr big = Probe("big", -30, -30, 100, 100);
  big->Fill = kRed;
  clip->AddWidget(big);
  m_Root.AddWidget(clip);
  // Without the flag, the child draws at 40 - 30 = 10 and keeps its full 100 x 100 size.
  EXPECT_EQ(Bounds(DrawTree(), kRed), Rect<float>(10, 10, 100, 100));
  clip->AddFlags(CBaseWidget::FlagClipDraw);
  // With FlagClipDraw set, the red area is cut to the clip widget's 20 x 20 square starting at 40.
  const Rect<float> clipped = Bounds(DrawTree(), kRed);
  EXPECT_NEAR(clipped.X, 40, 0.01);
  EXPECT_NEAR(clipped.Width, 20, 0.01);
  EXPECT_NEAR(clipped.Height, 20, 0.01);
}

TEST_F(WidgetDrawTest, RotationActsBeforeTheOffset) {
  const Ptr turned = Probe("turned", 100, 100, 40, 10);
  turned->Fill = kRed;
  // Rotating a quarter turn about the top-left corner maps the 40 x 10 rectangle to x -10..0 and y
  // 0..40. Adding the offset afterwards gives x 90..100 and y 100..140.
  turned->SetRotation(vq::misc::MatrixRotation(static_cast<float>(M_PI / 2)));
  m_Root.AddWidget(turned);
  const Rect<float> r = Bounds(DrawTree(), kRed);
  EXPECT_NEAR(r.X, 90, 0.01);
  EXPECT_NEAR(r.Y, 100, 0.01);
  EXPECT_NEAR(r.Width, 10, 0.01);
  EXPECT_NEAR(r.Height, 40, 0.01);
}

// Fills the widget's own rectangle blue before the widget draws and green after it. Each override
// returns the base class's answer.
class CFrameEffect : public vq::gui::CEffect {
 public:
  bool DrawUnderWidget(const CBaseWidget& _widget, vq::graphics::CRenderer* _renderer) override {
    Fill(_widget, _renderer, kBlue);
    return CEffect::DrawUnderWidget(_widget, _renderer);
  }
  bool DrawOverWidget(const CBaseWidget& _widget, vq::graphics::CRenderer* _renderer) override {
    Fill(_widget, _renderer, kGreen);
    return CEffect::DrawOverWidget(_widget, _renderer);
  }

 private:
  static void Fill(const CBaseWidget& _widget, vq::graphics::CRenderer* _renderer, u32 _argb) {
    // The rectangle is in the widget's local space, from (0, 0) to its size. That is why the blue
    // bounds in the test land at the widget's offset (30, 40).
    _renderer->RenderFilledPoly4(
        vq::misc::Poly4FromRect(Rect<float>(0, 0, _widget.GetSize().x, _widget.GetSize().y)), _argb);
  }
};

TEST_F(WidgetDrawTest, EffectsDrawUnderAndOverTheWidgetInsideItsTransform) {
  const Ptr w = Probe("w", 30, 40, 10, 10);
  w->Fill = kRed;
  w->AddEffect(new CFrameEffect());
  m_Root.AddWidget(w);
  const auto v = DrawTree();
  // The effect's under-fill, then the widget, then the effect's over-fill.
  EXPECT_EQ(Colours(v), (std::vector<u32>{kBlue, kRed, kGreen}));
  EXPECT_EQ(Bounds(v, kBlue), Rect<float>(30, 40, 10, 10));
}

}  // namespace
