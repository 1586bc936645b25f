// Progress bars: the value held in 0..1, the fill's width following the value and the bar's
// width while its picture keeps the bar's size (its left part is revealed), and the size a
// load takes from the progress texture.
#include <algorithm>
#include <limits>

#include "ControlTestSupport.h"
#include "vq/gui/ProgressBarWidget.h"

namespace {

using namespace k47test;
using vq::gui::CProgressBarWidget;
using vq::gui::CProgressBarWidgetPtrT;

// Loads progress_bar_widget layouts through the shared control fixture, then sets values and sizes
// and reads back the frame and fill children, their images and what the renderer records. The
// declared textures set the natural sizes: a 200 x 20 frame, and fills 180 or 200 wide, both 16
// high. A bar takes the fill's height, and its width from the layout or, failing that, from the
// fill.
const CTextureDeclaration g_Frame(SolidTexture("progress_frame", 200, 20, 0xFF404040u));
const CTextureDeclaration g_Fill(SolidTexture("progress_fill", 180, 16, 0xFF40C040u));
const CTextureDeclaration g_WideFill(SolidTexture("progress_fill_wide", 200, 16, 0xFF40C040u));

class ProgressBarTest : public ControlTest {};

TEST_F(ProgressBarTest, TheFillFollowsTheValueAndTheBarsWidth) {
  const CProgressBarWidgetPtrT bar = ShowWidget<CProgressBarWidget>(
      "bar", "<progress_bar_widget id='bar' frame='progress_frame' progress='progress_fill' width='200' x='20' y='20'/>",
      "");
  ASSERT_NE(bar, nullptr);
  // 16, not the frame's 20.
  EXPECT_EQ(bar->GetSize(), Vector<float>(200, 16)) << "the height of the progress texture";
  EXPECT_EQ(bar->GetFrame()->GetSize(), Vector<float>(200, 16));
  EXPECT_EQ(bar->GetFrame()->GetImage().GetFlags(), vq::graphics::CImage::FlagBoxImage);
  EXPECT_EQ(bar->GetProgress()->GetImage().GetFlags(), vq::graphics::CImage::FlagBoxImage);
  // The fill draws clipped, its picture being as wide as the bar while the fill itself may be
  // narrower.
  EXPECT_TRUE(bar->GetProgress()->GetFlags() & CBaseWidget::FlagClipDraw);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The fill width is the clamped value times the bar's width: 0.25 * 200 = 50, 0.25 * 400 = 100,
  // 1.5 held to 1 gives 400, -1 and NaN give 0, and 0.5 * 400 = 200. The value is set before the
  // width, so the fill also follows a later resize.
  const struct {
    const char* what;
    float value, width;
    float expected, fill;
  } cases[] = {{"a quarter", 0.25f, 200, 0.25f, 50},   {"the bar twice as wide", 0.25f, 400, 0.25f, 100},
               {"above 1", 1.5f, 400, 1, 400},        {"below 0", -1, 400, 0, 0},
               {"not a number", nan, 400, 0, 0},      {"half", 0.5f, 400, 0.5f, 200}};
  for (const auto& c : cases) {
    bar->SetValue(c.value);
    bar->SetSize(c.width, 16);
    EXPECT_EQ(bar->GetValue(), c.expected) << c.what;
    EXPECT_EQ(bar->GetProgress()->GetSize(), Vector<float>(c.fill, 16)) << c.what;
    // The fill's picture spans the whole bar, not just the fill.
    EXPECT_EQ(bar->GetProgress()->GetImage().GetRect(), vq::misc::Rect<float>(0, 0, c.width, 16)) << c.what;
    EXPECT_EQ(bar->GetFrame()->GetSize(), Vector<float>(c.width, 16)) << c.what;
  }

  // Without a width the bar takes the fill texture's 180; with no textures at all it is 0 by 0 and
  // draws nothing, even at half value.
  m_Window = Show("<progress_bar_widget id='natural' progress='progress_fill'/><progress_bar_widget id='empty'/>");
  EXPECT_EQ(Find<CProgressBarWidget>(m_Window, "natural")->GetSize(), Vector<float>(180, 16));
  const CProgressBarWidgetPtrT empty = Find<CProgressBarWidget>(m_Window, "empty");
  EXPECT_EQ(empty->GetSize(), Vector<float>(0, 0));
  empty->SetValue(0.5f);
  m_Renderer.ClearDraws();
  empty->Draw(&m_Renderer.Renderer());
  EXPECT_TRUE(m_Renderer.Draws().empty()) << "no pictures";
}

TEST_F(ProgressBarTest, TheFillRevealsTheLeftPartOfItsPicture) {
  const CProgressBarWidgetPtrT bar = ShowWidget<CProgressBarWidget>(
      "bar", "<progress_bar_widget id='bar' frame='progress_frame' progress='progress_fill_wide' x='20' y='20'/>", "");
  ASSERT_NE(bar, nullptr);
  // How far right of its left edge the fill's texture coordinates reach, and the fill's
  // bounds, at a value.
  const auto fill = [&](float _value, vq::misc::Rect<float>& _bounds) {
    bar->SetValue(_value);
    m_Renderer.ClearDraws();
    bar->Draw(&m_Renderer.Renderer());
    const std::vector<RecordedDraw>& draws = m_Renderer.Draws();
    EXPECT_EQ(draws.size(), 2u) << "the frame, then the fill";
    if (draws.size() != 2u) return 0.0f;
    _bounds = DrawBounds(draws[1]);
    float left = 1, right = 0;
    for (const auto& v : draws[1].Vertices) left = std::min(left, v.u), right = std::max(right, v.u);
    return right - left;
  };
  vq::misc::Rect<float> whole, half;
  const float uWhole = fill(1.0f, whole);
  const float uHalf = fill(0.5f, half);
  EXPECT_EQ(whole, vq::misc::Rect<float>(20, 20, 200, 16));
  EXPECT_EQ(half, vq::misc::Rect<float>(20, 20, 100, 16));
  // Half the value reveals half the texture's width; a squeezed picture would keep the whole u
  // range.
  EXPECT_NEAR(uHalf, uWhole / 2, 0.001f) << "the left half of the picture, not the picture squeezed";
}

}  // namespace
