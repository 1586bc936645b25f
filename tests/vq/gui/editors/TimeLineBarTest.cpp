// Animation bars: key points sorted by frame with a span between each two neighbours through
// insertion and removal, lookups, selection and drags between the neighbours (or past them with
// Control), locks, state pictures, spans following their key points and their interpolate flag,
// and removals during a drag.
#include <functional>

#include "TimeLineFixture.h"

namespace {

using namespace k47test;

TEST_F(TimeLineTest, KeyPointsStaySortedWithASpanBetweenEachTwo) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  using Act = std::function<void(CBar&)>;
  // Each helper returns an act for a case: remove expects the key point at _frame to be removed;
  // insert adds the frames in the given order, none interpolating and each with user value 0.
  auto remove = [](int _frame) { return [=](CBar& _b) { EXPECT_TRUE(_b.RemoveKeyPoint(_b.GetKeyPointByFrame(_frame))); }; };
  auto insert = [](std::vector<int> _frames) {
    return [=](CBar& _b) {
      for (int f : _frames) _b.InsertKeyPoint(f, false, 0);
    };
  };
  // start is the frames AddBar inserts before act runs; frames and spans are the expected results,
  // read back through Frames and Spans.
  struct Case {
    const char* what;
    std::vector<int> start;
    Act act;
    std::vector<int> frames;
    std::vector<std::pair<int, int>> spans;
  };
  const Case cases[] = {
      {"10, 30, 20: the first span becomes (20, 30)", {}, insert({10, 30, 20}), {10, 20, 30}, {{10, 20}, {20, 30}}},
      {"before the first", {10, 20}, insert({5}), {5, 10, 20}, {{5, 10}, {10, 20}}},
      {"after the last", {10, 20}, insert({25}), {10, 20, 25}, {{10, 20}, {20, 25}}},
      {"a negative frame and one past the end", {10}, insert({-5, 500}), {-5, 10, 500}, {{-5, 10}, {10, 500}}},
      {"one alone has no span", {}, insert({7}), {7}, {}},
      {"removing the middle merges", {10, 20, 30}, remove(20), {10, 30}, {{10, 30}}},
      {"removing the first", {10, 20, 30}, remove(10), {20, 30}, {{20, 30}}},
      {"removing the last", {10, 20, 30}, remove(30), {10, 20}, {{10, 20}}},
      {"removing the only one", {10}, remove(10), {}, {}},
      {"clearing", {10, 20, 30}, [](CBar& _b) { _b.Clear(); }, {}, {}},
  };
  // Each case gets a new bar on its own row, so no case sees another's key points.
  int row = 0;
  for (const Case& c : cases) {
    CBar* bar = AddBar(u"bar", row++, c.start);
    ASSERT_NE(bar, nullptr);
    c.act(*bar);
    EXPECT_EQ(Frames(*bar), c.frames) << c.what;
    EXPECT_EQ(Spans(*bar), c.spans) << c.what;
    // EnumKeyPoints must agree with the number of expected frames, 0 after a clear or after
    // removing the only key point.
    EXPECT_EQ(bar->EnumKeyPoints(), c.frames.size()) << c.what;
    // Every element is a live child of the bar, spans under key points.
    Frame(20);
    // Children flagged dead are not counted. For example, removing 20 from 10, 20, 30 must leave 2
    // key points + 1 span = 3 live children.
    std::size_t alive = 0;
    for (const auto& child : bar->GetChildWidgets()) alive += !(child->GetFlags() & CBaseWidget::FlagDead);
    EXPECT_EQ(alive, c.frames.size() + c.spans.size()) << c.what;
    // Layers are numbered at insertion; a removal leaves gaps but keeps the order.
    vq::u32 layer = 99;
    for (const auto& span : bar->GetAnimations()) {
      EXPECT_GT(span->GetLayer(), layer) << c.what;
      layer = span->GetLayer();
    }
    // No span reaches layer 200.
    EXPECT_LT(layer, 200u) << c.what;
    for (const auto& keyPoint : bar->GetKeyPoints()) {
      EXPECT_GT(keyPoint->GetLayer(), layer) << c.what;
      layer = keyPoint->GetLayer();
    }
  }
}

TEST_F(TimeLineTest, InsertingAtATakenFrameReturnsTheKeyPointThere) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {});
  CKeyPoint* first = bar->InsertKeyPoint(10, true, 7);
  // Inserting at an occupied frame adds nothing: the existing key point comes back with its
  // interpolate flag true and its user value 7, not false and 9.
  EXPECT_EQ(bar->InsertKeyPoint(10, false, 9), first);
  EXPECT_TRUE(first->IsInterpolate());
  EXPECT_EQ(first->GetUserValue(), 7);
  EXPECT_EQ(bar->EnumKeyPoints(), 1u);

  CBar* other = AddBar(u"other", 2, {10});
  // Removal refuses a key point that belongs to another bar and refuses null, and the other bar
  // keeps its key point.
  EXPECT_FALSE(bar->RemoveKeyPoint(other->GetKeyPointByFrame(10))) << "a key point of another bar";
  EXPECT_FALSE(bar->RemoveKeyPoint(nullptr));
  EXPECT_EQ(other->EnumKeyPoints(), 1u);
}

TEST_F(TimeLineTest, LookupsByFrameFindTheKeyPointAtOrBefore) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10, 20});
  // Frame 5 lies before the first key point, so nothing is found. Frames 15 and 99 fall back to
  // the key point before them, while the exact lookup at 15 finds nothing.
  EXPECT_EQ(bar->GetNearestKeyPointByFrame(5), nullptr);
  EXPECT_EQ(bar->GetNearestKeyPointByFrame(15)->GetFrame(), 10);
  EXPECT_EQ(bar->GetNearestKeyPointByFrame(20)->GetFrame(), 20);
  EXPECT_EQ(bar->GetNearestKeyPointByFrame(99)->GetFrame(), 20);
  EXPECT_EQ(bar->GetKeyPointByFrame(15), nullptr);
  EXPECT_EQ(bar->GetKeyPointByFrame(20)->GetFrame(), 20);
  // The bar is found by the user data 1 it was added with, and no bar has 2.
  EXPECT_EQ(m_TimeLine->GetAnimationBarByUserData(1), bar);
  EXPECT_EQ(m_TimeLine->GetAnimationBarByUserData(2), nullptr);
}

TEST_F(TimeLineTest, KeyPointsAndSpansSitOnTheirFrames) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10, 30});
  CKeyPoint* left = bar->GetKeyPointByFrame(10);
  // Centred on frame 10 at x 20 + 50 of the bar, at its top.
  EXPECT_EQ(left->GetOffset(), Vector<float>(65, 0));
  // The size of the tl_key texture.
  EXPECT_EQ(left->GetSize(), Vector<float>(10, 16));
  const CSpan& span = *bar->GetAnimations().front();
  // The key point at 65 is 10 wide, so its centre is at 70. The span then runs (30 - 10) x 5 = 100
  // pixels to the right key point's centre and is 12 high, the height of tl_span.
  EXPECT_EQ(span.GetOffset(), Vector<float>(70, 0)) << "from the left key point's centre";
  EXPECT_EQ(span.GetSize(), Vector<float>(100, 12)) << "to the right one's, as tall as its picture";

  // A key point moved onto the other's place leaves the span a sliver.
  left->SetFrame(30, false);
  // Two frames for the span to be placed again; its width stays 0.001, not 0.
  Frame(20);
  Frame(20);
  EXPECT_FLOAT_EQ(span.GetSize().x, 0.001f);

  // A locked key point keeps its frame and says nothing.
  left->SetLock(true);
  // Clears the earlier events, so only what SetFrame sends can show up below.
  TakeEvents();
  left->SetFrame(12, true);
  EXPECT_EQ(left->GetFrame(), 30);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TimeLineTest, ASpanShowsThePictureOfItsLeftKeyPointsInterpolateFlag) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10, 30});
  CSpan& span = *bar->GetAnimations().front();
  // The texture of the span's normal-state picture, which changes with the assigned flag.
  auto picture = [&] { return span.GetStateImage(CSpan::StateNormal)->GetImage().GetTexture(); };
  const vq::graphics::CTexture* normal = picture();
  ASSERT_NE(normal, nullptr);
  bar->GetKeyPointByFrame(10)->SetInterpolate(true);
  EXPECT_FALSE(span.IsAssigned()) << "until the next frame";
  Frame(20);
  EXPECT_TRUE(span.IsAssigned());
  EXPECT_NE(picture(), normal);
  // The other direction acts at once: unassigning the span clears the left key point's interpolate
  // flag and brings back the normal picture.
  span.SetAssigned(false);
  EXPECT_FALSE(bar->GetKeyPointByFrame(10)->IsInterpolate());
  EXPECT_EQ(picture(), normal);
}

TEST_F(TimeLineTest, BarsWithoutPicturesKeepTheirKeyPointsAndSpansUnplaced) {
  AssertionRecorder assertions;  // whatever the pictures' lookups report
  // The key point and assigned pictures are empty names, and the span and bar pictures name a
  // texture that does not exist.
  ASSERT_NE(ShowTimeLine("keypoint_image='' anim_image_normal='no_such_texture' anim_image_assigned='' "
                         "anim_bar_image='no_such_texture'"),
            nullptr);
  CBar* bar = AddBar(u"bar", 1, {10, 20, 30});
  EXPECT_EQ(Spans(*bar), (std::vector<std::pair<int, int>>{{10, 20}, {20, 30}}));
  for (const auto& span : bar->GetAnimations()) EXPECT_EQ(span->GetSize(), Vector<float>(0, 0)) << "not placed";
  // 20 + 5 x 20 = 120. With no width the key point is not shifted left by half its width, unlike
  // the 65 a 10-wide key point gets at frame 10.
  EXPECT_EQ(bar->GetKeyPointByFrame(20)->GetOffset(), Vector<float>(120, 0)) << "a key point of no width on its frame";
  m_Renderer.ClearDraws();
  // The draw is made with no expectation on what it records.
  m_Window->Draw(&m_Renderer.Renderer());
  EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(20)));
  EXPECT_EQ(Spans(*bar), (std::vector<std::pair<int, int>>{{10, 30}}));
}

TEST_F(TimeLineTest, ADraggedKeyPointStaysBetweenItsNeighbours) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10, 20, 30});
  struct Case {
    int from, to, expected;
  };
  // The cases run in order on the same bar, each starting from the previous result: 10, 20, 30
  // becomes 10, 11, 30, then 10, 29, 30, then 0, 29, 30, and finally 0, 29, 199.
  const Case cases[] = {
      {20, -100, 11},  // down to just after the one before
      {11, 500, 29},   // up to just before the one after
      {10, -100, 0},   // the first down to frame 0
      {30, 900, 199},  // the last up to the last frame
  };
  for (const Case& c : cases) {
    CKeyPoint* keyPoint = bar->GetKeyPointByFrame(c.from);
    ASSERT_NE(keyPoint, nullptr) << c.from;
    Press(FrameX(c.from), RowY(0));
    EXPECT_EQ(bar->GetSelectedKeyPoint(), keyPoint) << c.from;
    EXPECT_TRUE(keyPoint->IsSelected());
    // x 0 lies left of frame 0, which is at x 220.
    Move(c.to < 0 ? 0 : FrameX(c.to), RowY(0) + 40);  // off the bar: the drag goes on
    Release(0, 0);
    EXPECT_EQ(keyPoint->GetFrame(), c.expected) << c.from << " to " << c.to;
    Frame(20);
  }
  EXPECT_EQ(Frames(*bar), std::vector<int>({0, 29, 199}));
}

TEST_F(TimeLineTest, ALockedKeyPointIsNotDragged) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10, 20, 30});
  bar->GetKeyPointByFrame(20)->SetLock(true);
  // The drag moves in 4-pixel steps to frame 25, and the locked key point stays at 20.
  Drag(FrameX(20), RowY(0), FrameX(25), RowY(0));
  EXPECT_EQ(Frames(*bar), std::vector<int>({10, 20, 30}));
}

TEST_F(TimeLineTest, SelectingAKeyPointOrASpanClearsTheOtherSelections) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* first = AddBar(u"one", 1, {10, 30});
  CBar* second = AddBar(u"two", 2, {10, 30});
  Click(FrameX(10), RowY(0));
  EXPECT_EQ(m_TimeLine->GetSelectedKeyPoint(), first->GetKeyPointByFrame(10));
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 10);
  // x 320 lies between the key point at 10 (x 265 to 275) and the one at 30 (x 365 to 375), so the
  // press lands on the span.
  Click(FrameX(20), RowY(1));  // the span of the second bar
  EXPECT_FALSE(first->IsKeyPointSelected());
  EXPECT_FALSE(first->GetKeyPointByFrame(10)->IsSelected());
  ASSERT_NE(m_TimeLine->GetSelectedAnimation(), nullptr);
  EXPECT_EQ(m_TimeLine->GetSelectedAnimation(), second->GetAnimations().front().get());
  EXPECT_EQ(m_TimeLine->GetSelectedKeyPoint(), nullptr);
  Click(FrameX(30), RowY(1));
  EXPECT_EQ(m_TimeLine->GetSelectedAnimation(), nullptr);
  EXPECT_EQ(m_TimeLine->GetSelectedKeyPoint(), second->GetKeyPointByFrame(30));
  // Each key point click sends value_changed, key_point_selected and key_point_changing_ended; the
  // span click sends only animation_selected.
  EXPECT_EQ(TakeEvents(), std::vector<std::string>({"timeline value_changed", "timeline key_point_selected",
                                                    "timeline key_point_changing_ended", "timeline animation_selected",
                                                    "timeline value_changed", "timeline key_point_selected",
                                                    "timeline key_point_changing_ended"}));
}

TEST_F(TimeLineTest, AStatePictureIsDrawnCentredOverItsKeyPoint) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10});
  CKeyPoint& keyPoint = *bar->GetKeyPointByFrame(10);
  keyPoint.AddStateImage(1, "tl_state");
  keyPoint.AddStateImage(2, "no_such_texture");
  auto stateDraws = [&](int _state) {
    keyPoint.SetState(_state);
    m_Renderer.ClearDraws();
    keyPoint.Draw(&m_Renderer.Renderer());
    std::vector<vq::misc::Rect<float>> squares;
    for (const RecordedDraw& draw : m_Renderer.Draws()) {
      const vq::misc::Rect<float> bounds = DrawBounds(draw);
      // Only 4 x 4 draws are kept, the size of the tl_state texture.
      if (bounds.Width == 4 && bounds.Height == 4) squares.push_back(bounds);
    }
    return squares;
  };
  const std::vector<vq::misc::Rect<float>> shown = stateDraws(1);
  ASSERT_EQ(shown.size(), 1u);
  // The key point lies at (65, 0) of the bar: the picture at (65 + 3, 6).
  EXPECT_EQ(shown[0].X, 68);
  EXPECT_EQ(shown[0].Y, 6);
  EXPECT_TRUE(stateDraws(2).empty()) << "a texture that does not exist is not kept";
  // A state with no picture added draws none.
  EXPECT_TRUE(stateDraws(-1).empty());
  // ClearStates drops the pictures added for states 1 and 2.
  keyPoint.ClearStates();
  EXPECT_TRUE(stateDraws(1).empty());
}

TEST_F(TimeLineTest, RemovingTheBoundingKeyPointDuringADragKeepsTheOrder) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  CBar* bar = AddBar(u"bar", 1, {10, 20, 30, 40});
  PressWith(FrameX(20), RowY(0), 0);
  // The key point at 30 bounded the drag from above; removing it mid-drag leaves 40 as the bound,
  // so the move to frame 100 stops at 39.
  ASSERT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(30)));
  Frame(20);  // the removed key point is let go
  MoveWith(FrameX(100), RowY(0), 0);
  ReleaseWith(FrameX(100), RowY(0), 0);
  EXPECT_EQ(Frames(*bar), std::vector<int>({10, 39, 40})) << "the one after the removed one bounds the drag";

  // The dragged key point itself removed: the drag ends.
  PressWith(FrameX(39) - 3, RowY(0), 0);  // left of the key point at 40, which overlaps it
  // Removing the pressed key point clears the bar's selection.
  ASSERT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(39)));
  EXPECT_FALSE(bar->IsKeyPointSelected());
  Frame(20);
  TakeEvents();
  MoveWith(FrameX(20), RowY(0), 0);
  ReleaseWith(FrameX(20), RowY(0), 0);
  EXPECT_EQ(Frames(*bar), std::vector<int>({10, 40}));
  // After the removal, the move and the release neither move a key point nor send an event.
  EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
