// The frame scale: "MM:SS" texts, long ticks and labels spaced so labels never collide, the
// ticks and labels drawn over the visible frames, and the current frame set by a press or a
// drag on the strip or on the thumb, held within the frames.
#include <algorithm>

#include "TimeLineFixture.h"

namespace {

using namespace k47test;
using CDrawer = CTimeLineWidget::CScaleDrawerWidget;

// The left edges of the glyph boxes drawn (each glyph is two triangles), in order.
std::vector<float> GlyphLefts(CRecordingRenderer& _renderer) {
  std::vector<float> lefts;
  for (const RecordedDraw& draw : _renderer.Draws()) {
    if (draw.Type == vq::graphics::PrimitiveLineList) continue;
    for (std::size_t v = 0; v + 6 <= draw.Vertices.size(); v += 6) {
      float left = draw.Vertices[v].x;
      for (std::size_t i = v; i < v + 6; ++i) left = std::min(left, draw.Vertices[i].x);
      lefts.push_back(left + 0.5f);
    }
  }
  return lefts;
}

TEST(ScaleTimeText, MinutesAndSecondsOfAtLeastTwoDigits) {
  const std::pair<float, const char16_t*> cases[] = {
      {65.4f, u"01:05"}, {754.0f, u"12:34"}, {6000.0f, u"100:00"}, {59.99f, u"00:59"}, {600.0f, u"10:00"}, {0.0f, u"00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(CDrawer::FormatTime(seconds), text) << seconds;
}

TEST_F(TimeLineTest, LongTicksComeEveryWholeSecondThatLeavesRoomForALabel) {
  struct Case {
    const char* attributes;
    int every;
  };
  const Case cases[] = {
      {"", 10},                                                   // 50 pixels a second, a 30-pixel label
      {"font='wide_clock' frames_per_second='20' step_line='2'", 40},  // 40 pixels a second, 60-pixel label
      {"font='wide_clock'", 20},                                  // 60 pixels need two seconds of 50
      {"font=''", 10},                                            // no font: no labels, long ticks each second
      {"step_line='0.5'", 0},                                     // under a pixel a frame: short ticks only
      {"step_line='0.09'", 0},                                    // under a pixel a second
  };
  for (const Case& c : cases) {
    ASSERT_NE(ShowTimeLine(c.attributes), nullptr) << c.attributes;
    EXPECT_EQ(m_TimeLine->GetScaleBar()->GetDrawer()->GetLabelEvery(), c.every) << c.attributes;
  }
}

TEST_F(TimeLineTest, TheScaleDrawsTicksAndLabelsOverTheVisibleFrames) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CDrawer& drawer = *m_TimeLine->GetScaleBar()->GetDrawer();
  ASSERT_EQ(drawer.GetSize().y, 20);
  ASSERT_EQ(drawer.GetOffset(), Vector<float>(20, 0));
  struct Case {
    int first, last;
    std::vector<int> ticks;      // drawn ticks, in order
    std::vector<int> labelAt;    // frames whose label is drawn
  };
  auto range = [](int _from, int _to) {
    std::vector<int> frames;
    for (int f = _from; f < _to; ++f) frames.push_back(f);
    return frames;
  };
  const Case cases[] = {
      {0, 25, range(0, 25), {0, 10, 20}},
      {12, 30, range(12, 30), {10, 20}},  // the label of 10 reaches into the view, its tick does not
      {195, 260, range(195, 200), {190}},  // the last tick is the last frame's
  };
  for (const Case& c : cases) {
    drawer.SetRange(c.first, c.last);
    m_Renderer.ClearDraws();
    drawer.Draw(&m_Renderer.Renderer());
    std::vector<Line> expected;
    for (int f : c.ticks) {
      const float x = 20.0f + 5.0f * static_cast<float>(f);
      expected.push_back({x, 0, x, f % 10 == 0 ? 10.0f : 20.0f / 3});
    }
    const std::vector<Line> lines = DrawnLines(m_Renderer);
    ASSERT_EQ(lines.size(), expected.size()) << c.first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_FLOAT_EQ(lines[i].x1, expected[i].x1) << c.first << " tick " << i;
      EXPECT_FLOAT_EQ(lines[i].y2, expected[i].y2) << c.first << " tick " << i;
    }
    // Each label is five glyphs of 6 pixels, centred under its long tick.
    std::vector<float> lefts;
    for (int f : c.labelAt)
      for (int glyph = 0; glyph < 5; ++glyph) lefts.push_back(20.0f + 5.0f * static_cast<float>(f) - 15 + 6.0f * glyph);
    EXPECT_EQ(GlyphLefts(m_Renderer), lefts) << c.first;
  }
}

TEST_F(TimeLineTest, ScalesWithoutRoomForLabelsDrawShortTicksOnly) {
  for (const char* attributes : {"step_line='0.5'", "font=''"}) {
    ASSERT_NE(ShowTimeLine(attributes), nullptr);
    CDrawer& drawer = *m_TimeLine->GetScaleBar()->GetDrawer();
    drawer.SetRange(0, 30);
    m_Renderer.ClearDraws();
    drawer.Draw(&m_Renderer.Renderer());
    const std::vector<Line> lines = DrawnLines(m_Renderer);
    EXPECT_EQ(lines.size(), 30u) << attributes;
    const int longTicks = static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const Line& _line) { return _line.y2 == 10.0f; }));
    EXPECT_EQ(longTicks, std::string(attributes) == "font=''" ? 3 : 0) << attributes;
    EXPECT_TRUE(GlyphLefts(m_Renderer).empty()) << attributes;
  }
}

TEST_F(TimeLineTest, APressOrDragOnTheStripSetsTheCurrentFrameWithinTheFrames) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  const auto& thumb = m_TimeLine->GetScaleBar()->GetThumb();
  ASSERT_NE(thumb, nullptr);
  Press(205, ScaleY);  // left of frame 0
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 0);
  Move(FrameX(30), 300);  // below the strip: the drag goes on
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 30);
  Frame(20);
  EXPECT_EQ(thumb->GetOffset(), Vector<float>(20 + 150 - 4, 0)) << "the thumb centred on the frame";
  Move(1500, ScaleY);  // right of the last frame
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 199);
  Release(1500, 700);
  Move(FrameX(50), ScaleY);
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 199) << "the release ended the drag";
  EXPECT_EQ(TakeEvents(), std::vector<std::string>(3, "timeline value_changed"));

  // A drag that starts on the thumb.
  Frame(20);
  m_TimeLine->SetCurrentFrame(10, false);
  Frame(20);
  Press(FrameX(10) + 2, ScaleY);
  EXPECT_TRUE(m_TimeLine->GetScaleBar()->IsDragging());
  Move(FrameX(12), ScaleY);
  Release(FrameX(12), ScaleY);
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 12);
  EXPECT_FALSE(m_TimeLine->GetScaleBar()->IsDragging());
}

TEST_F(TimeLineTest, TheHorizontalScrollShiftsTheScaleAndTheBars) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10});
  vq::gui::CScrollWidget& scroll = *m_TimeLine->GetScroll(false);
  // 200 frames and 4 frames of scale offset; a page is the scale panel's 484 pixels.
  EXPECT_FLOAT_EQ(scroll.GetMaxValue(), 204.0f);
  EXPECT_FLOAT_EQ(scroll.GetPageSize(), 96.8f);
  EXPECT_FLOAT_EQ(scroll.GetButtonValue(), 10.2f);
  EXPECT_EQ(scroll.GetMouseWheelK(), 0.0f);
  CDrawer& drawer = *m_TimeLine->GetScaleBar()->GetDrawer();
  EXPECT_EQ(drawer.GetFirstFrame(), 0);
  EXPECT_EQ(drawer.GetLastFrame(), 96);

  m_TimeLine->SetScrollValue(false, 10);
  EXPECT_EQ(m_TimeLine->GetScrollValue(false), 10.0f);
  EXPECT_EQ(m_TimeLine->GetScaleBar()->GetOffset(), Vector<float>(-50, 0));
  EXPECT_EQ(m_TimeLine->GetScaleBar()->GetSize(), Vector<float>(1020, 20));
  EXPECT_EQ(drawer.GetFirstFrame(), 6);
  EXPECT_EQ(drawer.GetLastFrame(), 106);
  EXPECT_EQ(bar->GetParentWidget()->GetOffset(), Vector<float>(-50, 0)) << "the bars' holder";
  // Frame 30 now lies where frame 20 lay.
  Click(FrameX(20), ScaleY);
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 30);
}

}  // namespace
