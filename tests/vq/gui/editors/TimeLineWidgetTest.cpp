// The timeline: numbers and panels from its settings, the frame-time mapping, bars and labels
// stacking under the scale, the close button, the panel dragged by its background, Control
// drags that move the following key points of all bars (or of one with Alt) with the events
// in order, and what happens without Load, without its children or with a bar removed mid-drag.
#include <functional>
#include <limits>

#include "TimeLineFixture.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;

// Each case loads a timeline from the given attributes and reads back its numbers. The widths
// follow 20 + frames × 5: 3 s at 10 frames a second gives 30 frames and 20 + 150 = 170. A negative
// length gives 0 frames and 20. In the last case, 50 frames × 2 + an offset of 8 gives 108.
TEST_F(TimeLineTest, NumbersComeFromTheSettingsOrTheFactoryDefaults) {
  struct Case {
    const char* attributes;
    int framesPerSecond, totalFrames;
    float stepLine, width;
  };
  const Case cases[] = {
      {"length='3'", 10, 30, 5, 170},
      {"length='3' frames_per_second='0'", 20, 60, 5, 320},
      {"length='3' frames_per_second='-4'", 20, 60, 5, 320},  // logged, as 0
      {"length='-2'", 10, 0, 5, 20},                          // logged, as 0
      {"length='2' frames_per_second='25' step_line='2' scale_offset='8'", 25, 50, 2, 108},
  };
  // Each ShowTimeLine call makes a fresh timeline, so no case sees what the previous one set.
  for (const Case& c : cases) {
    ASSERT_NE(ShowTimeLine(c.attributes), nullptr) << c.attributes;
    EXPECT_EQ(m_TimeLine->GetFramesPerSecond(), c.framesPerSecond) << c.attributes;
    EXPECT_EQ(m_TimeLine->GetTotalFrames(), c.totalFrames) << c.attributes;
    EXPECT_EQ(m_TimeLine->GetStepLine(), c.stepLine) << c.attributes;
    EXPECT_EQ(m_TimeLine->GetContentWidth(), c.width) << c.attributes;
  }
  // The image ids and the font come from the timeline's template; an image name the template does
  // not give ("thumb") reads back as an empty id.
  ASSERT_NE(ShowTimeLine("draggable='false'"), nullptr);
  EXPECT_FALSE(m_TimeLine->IsDraggable());
  EXPECT_EQ(m_TimeLine->GetFont(), DeclaredClockFont(ClockFontId, 6));
  EXPECT_EQ(m_TimeLine->GetImageId("keypoint"), "tl_key");
  EXPECT_EQ(m_TimeLine->GetImageId("anim_bar"), "tl_bar");
  EXPECT_TRUE(m_TimeLine->GetImageId("thumb").empty());
}

// The cases fit 30 frames a second and 5 pixels a frame on a scale starting at x 20. Frame time is
// the whole 1000 / 30 = 33 ms per frame, so frame 3 is 99 ms and frame 30 is 990 ms.
TEST(TimeLineMapping, FramesAndMillisecondsAndPixels) {
  const vq::gui::CTimeLineWidgetPtrT loaded(new CTimeLineWidget("t", 90, 30, 5.0f));
  // A script may construct a timeline of 0 frames a second and 0 pixels a frame.
  const vq::gui::CTimeLineWidgetPtrT odd(new CTimeLineWidget("t", 90, 0, 0.0f));
  struct Case {
    const char* what;
    std::function<int()> value;
    int expected;
  };
  // Pixel cases: x 25 is (25 − 20) / 5 = frame 1, and x 19 lies left of the scale and is held at
  // frame 0. For `odd`, a rate of 0 is taken as 20 (30 × 50 = 1500) and 0 pixels a frame as 1 ((25
  // − 20) / 1 = 5).
  const Case cases[] = {
      {"frame 3 in whole steps of 33 ms", [&] { return loaded->FrameToTime(3); }, 99},
      {"frame 30", [&] { return loaded->FrameToTime(30); }, 990},
      {"1000 ms", [&] { return loaded->TimeToFrame(1000); }, 30},
      {"1 ms", [&] { return loaded->TimeToFrame(1); }, 0},
      {"a huge frame", [&] { return loaded->FrameToTime(1 << 30); }, std::numeric_limits<int>::max()},
      {"left of frame 0", [&] { return loaded->GetFrameByPos(19); }, 0},
      {"one frame on", [&] { return loaded->GetFrameByPos(25); }, 1},
      {"no frames a second divides as 20", [&] { return odd->FrameToTime(30); }, 1500},
      {"no pixels a frame divide as 1", [&] { return odd->GetFrameByPos(25); }, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value(), c.expected) << c.what;
  // 20 + 2 × 5 = 30, the inverse of GetFrameByPos.
  EXPECT_EQ(loaded->GetPosByFrame(2), 30.0f);

  // Before Load: nothing to scroll, no bars.
  AssertionRecorder assertions;
  // Without Load there is no panel to hold bars, so AddAnimationBar returns null.
  EXPECT_EQ(loaded->AddAnimationBar(u"bar", 1), nullptr);
  // Setting a scroll value with no scroll bar raises an assertion mentioning "scroll", and the
  // value reads back as 0.
  loaded->SetScrollValue(true, 5);
  EXPECT_EQ(loaded->GetScrollValue(true), 0.0f);
  EXPECT_TRUE(assertions.Saw("scroll"));
  loaded->Clear();
  EXPECT_EQ(loaded->EnumAnimationBars(), 0u);

  // Registration must come before CreateObject, or the factory has no "time_line_widget" type to
  // make.
  vq::gui::RegisterStandardWidgetTypes();
  const vq::gui::WidgetPtrT made(vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("time_line_widget")));
  const auto* timeLine = dynamic_cast<CTimeLineWidget*>(made.get());
  ASSERT_NE(timeLine, nullptr);
  // A factory-made timeline has not been loaded: 0 frames, 10 frames a second and a step line of
  // 5.
  EXPECT_EQ(timeLine->GetTotalFrames(), 0);
  EXPECT_EQ(timeLine->GetFramesPerSecond(), 10);
  EXPECT_EQ(timeLine->GetStepLine(), 5.0f);
}

// The 600 × 300 panel is split as follows. The 16-pixel close button and vertical scroll bar sit
// at x 584 (600 − 16). The labels take the left 100 pixels, so the main panel is 600 − 100 − 16 =
// 484 wide and 300 − 16 = 284 high. The scale takes its top 20 pixels, leaving 264 for the
// animations.
TEST_F(TimeLineTest, LoadLaysOutThePanelsAndScrollBars) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  auto at = [&](const char* _id) {
    const vq::gui::WidgetPtrT widget = m_TimeLine->GetWidget(_id, true);
    EXPECT_NE(widget, nullptr) << _id;
    return widget ? std::make_pair(widget->GetOffset(), widget->GetSize()) : std::make_pair(Vector<float>(), Vector<float>());
  };
  using Place = std::pair<Vector<float>, Vector<float>>;
  EXPECT_EQ(at("button_close"), Place({584, 0}, {16, 16}));
  EXPECT_EQ(at("panel_main"), Place({100, 0}, {484, 284}));
  EXPECT_EQ(at("panel_scale"), Place({0, 0}, {484, 20}));
  EXPECT_EQ(at("panel_animations"), Place({0, 20}, {484, 264}));
  EXPECT_EQ(at("panel_labels"), Place({0, 20}, {100, 264}));
  const vq::gui::CScrollWidget& vertical = *m_TimeLine->GetScroll(true);
  const vq::gui::CScrollWidget& horizontal = *m_TimeLine->GetScroll(false);
  EXPECT_TRUE(vertical.IsVertical());
  EXPECT_EQ(Place(vertical.GetOffset(), vertical.GetSize()), Place({584, 20}, {16, 264}));
  EXPECT_FALSE(horizontal.IsVertical());
  EXPECT_EQ(Place(horizontal.GetOffset(), horizontal.GetSize()), Place({100, 284}, {484, 16}));
  // The scale bar spans the whole content width, 1020, which is wider than the 484 shown, so it is
  // moved by the horizontal scroll bar.
  EXPECT_EQ(m_TimeLine->GetScaleBar()->GetSize(), Vector<float>(1020, 20));
  EXPECT_EQ(m_TimeLine->GetScaleBar()->GetParentWidget(), m_TimeLine->GetWidget("panel_scale", true).get());
  // The three panels carry FlagClipDraw and no other flag, so their children draw only inside
  // them.
  for (const char* clipped : {"panel_main", "panel_animations", "panel_labels"})
    EXPECT_EQ(m_TimeLine->GetWidget(clipped, true)->GetFlags(), CBaseWidget::FlagClipDraw) << clipped;
  // The background first, under everything, as large as the panel.
  const auto& background = m_TimeLine->GetChildWidgets().back();
  EXPECT_EQ(background->GetSize(), Vector<float>(600, 300));
  EXPECT_EQ(dynamic_cast<vq::gui::CImageWidget&>(*background).GetImage().GetTexture(),
            vq::graphics::CImage("tl_back").GetTexture());
}

// Each bar is 16 high and placed at the running total of the rows above it. Its label takes the
// same y in the 100-wide label panel.
TEST_F(TimeLineTest, BarsAndTheirLabelsStackFromTheTop) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  std::vector<CBar*> bars;
  // The names run "bar a" to "bar t" from u'a' + i.
  for (int i = 0; i < 20; ++i) bars.push_back(m_TimeLine->AddAnimationBar(u"bar " + std::u16string(1, u'a' + i), i));
  const auto& pairs = m_TimeLine->GetAnimationBars();
  ASSERT_EQ(m_TimeLine->EnumAnimationBars(), 20u);
  float y = 0;
  for (const auto& [bar, label] : pairs) {
    EXPECT_EQ(bar->GetOffset(), Vector<float>(0, y));
    EXPECT_EQ(bar->GetSize(), Vector<float>(1020, 16));
    EXPECT_EQ(label->GetOffset().y, y);
    EXPECT_EQ(label->GetSize().x, 100);
    EXPECT_EQ(label->GetFont(), m_TimeLine->GetFont());
    y += 16;
  }
  EXPECT_EQ(pairs.front().second->GetText(), u"bar a");
  vq::gui::CScrollWidget& vertical = *m_TimeLine->GetScroll(true);
  // The scroll range follows the content: 20 rows × 16 = 320. The page is the 264-pixel animations
  // panel, and one button step is one row.
  EXPECT_EQ(vertical.GetMaxValue(), 320.0f);
  EXPECT_EQ(vertical.GetPageSize(), 264.0f);
  EXPECT_EQ(vertical.GetButtonValue(), 16.0f);

  // Scrolling moves the containers of both bars and labels by −40, so rows and their labels stay
  // aligned.
  m_TimeLine->SetScrollValue(true, 40);
  EXPECT_EQ(bars[0]->GetParentWidget()->GetOffset(), Vector<float>(0, -40));
  EXPECT_EQ(pairs.front().second->GetParentWidget()->GetOffset(), Vector<float>(0, -40));
  // The new bar goes below the 20 others at 20 × 16 = 320, and the scroll value returns to 0.
  CBar* last = m_TimeLine->AddAnimationBar(u"last", 20);
  EXPECT_EQ(vertical.GetValue(), 0.0f) << "an addition scrolls back to the top";
  EXPECT_EQ(last->GetOffset(), Vector<float>(0, 320));
  EXPECT_EQ(bars[0]->GetParentWidget()->GetOffset(), Vector<float>(0, 0));

  // Removal closes the gap; a bar of another timeline is not removed.
  const boost::intrusive_ptr<CBar> kept(bars[1]);
  // Removing bar 0 lifts bar 1 to y 0. The range stays 320 because 20 of the 21 bars remain.
  ASSERT_TRUE(m_TimeLine->RemoveAnimationBar(*bars[0]));
  EXPECT_EQ(bars[1]->GetOffset(), Vector<float>(0, 0));
  EXPECT_EQ(vertical.GetMaxValue(), 320.0f);
  const vq::gui::CTimeLineWidgetPtrT other(new CTimeLineWidget("other", 10, 10, 5.0f));
  // This bar belongs to another timeline, so it is not among this timeline's bars and removal
  // reports false without changing the count.
  const boost::intrusive_ptr<CBar> stranger(new CBar(other.get(), "tl_bar", 7));
  EXPECT_FALSE(m_TimeLine->RemoveAnimationBar(*stranger));
  EXPECT_EQ(m_TimeLine->EnumAnimationBars(), 20u);
  m_TimeLine->Clear();
  EXPECT_EQ(m_TimeLine->EnumAnimationBars(), 0u);
  // The bar is detached only after frames pass, so Frame runs before its parent is checked.
  Frame(20);
  EXPECT_TRUE(kept->GetParentWidget() == nullptr) << "let go by its holder";
}

// The timeline sits at (100, 100), so the click at (690, 105) is (590, 5) inside it, within the 16
// × 16 close button at x 584. The only effect is the timeline_close event: the timeline stays in
// the window and stays visible.
TEST_F(TimeLineTest, TheCloseButtonOnlySaysSo) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  Click(690, 105);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>({"timeline timeline_close"}));
  EXPECT_EQ(m_TimeLine->GetParentWidget(), m_Window.get());
  EXPECT_EQ(m_TimeLine->GetFlags() & CBaseWidget::FlagHidden, 0u);
}

TEST_F(TimeLineTest, ThePanelIsDraggedByItsBackground) {
  for (const bool draggable : {true, false}) {
    ASSERT_NE(ShowTimeLine(draggable ? "" : "draggable='false'"), nullptr);
    // In timeline space the press is (50, 290). That is below the label panel (y 20 to 284) and
    // left of the horizontal scroll bar, which starts at x 100, so only the background is hit.
    Press(150, 390);  // below the labels, left of the horizontal scroll bar
    Move(170, 400);
    Move(175, 420);
    Release(180, 420);
    // The offset moves by the release point minus the press point, (30, 30), giving (130, 130). A
    // timeline with draggable='false' stays at (100, 100).
    EXPECT_EQ(m_TimeLine->GetOffset(), draggable ? Vector<float>(130, 130) : Vector<float>(100, 100)) << draggable;
    // After the release a move no longer drags.
    Move(300, 500);
    EXPECT_EQ(m_TimeLine->GetOffset(), draggable ? Vector<float>(130, 130) : Vector<float>(100, 100)) << draggable;
  }
}

// Case rules. Key points at or after the pressed frame move by the same number of frames, on every
// bar or, with Alt, on the pressed bar only. The shift is limited so no moved point comes closer
// than one frame to the point before it: a's 20 can reach 11 (10 + 1), so the shift is −9, giving
// 30 → 21 and b's 40 → 31.
TEST_F(TimeLineTest, AControlDragMovesTheFollowingKeyPoints) {
  constexpr int Control = CBaseWidget::ControlPressed;
  constexpr int Alt = CBaseWidget::AltPressed;
  struct Case {
    const char* what;
    int modifiers;
    std::vector<int> a, b;
    int press, to;
    std::vector<int> expectedA, expectedB;
  };
  const Case cases[] = {
      {"all bars", Control, {10, 20, 30}, {15, 40}, 20, 25, {10, 25, 35}, {15, 45}},
      {"all bars, no closer than the smallest gap", Control, {10, 20, 30}, {15, 40}, 20, -100, {10, 11, 21}, {15, 31}},
      {"its own bar with Alt", Control | Alt, {10, 20, 30}, {15, 40}, 20, 25, {10, 25, 35}, {15, 40}},
      {"its own bar's gap with Alt", Control | Alt, {10, 20, 30}, {15, 40}, 20, -100, {10, 11, 21}, {15, 40}},
      {"nothing before: down to frame 0", Control, {10, 20}, {30}, 10, -100, {0, 10}, {20}},
      {"past the last frame", Control, {10, 20}, {30}, 20, 400, {10, 199}, {209}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(ShowTimeLine(), nullptr);
    CBar* a = AddBar(u"a", 1, c.a);
    CBar* b = AddBar(u"b", 2, c.b);
    // This drops the events raised while the bars were added, so only the drag's events are
    // compared.
    TakeEvents();
    PressWith(FrameX(c.press), RowY(0), c.modifiers);
    // For a negative target the move goes to x 0, the far left of the widget.
    MoveWith(c.to < 0 ? 0 : FrameX(c.to), RowY(0), c.modifiers);
    ReleaseWith(FrameX(c.to), RowY(0), c.modifiers);
    EXPECT_EQ(Frames(*a), c.expectedA) << c.what;
    EXPECT_EQ(Frames(*b), c.expectedB) << c.what;
  }
}

// The press raises value_changed (the current frame) and key_point_selected. Each moved follower
// then raises key_point_changed before the dragged point does, and the release raises
// key_point_changing_ended.
TEST_F(TimeLineTest, TheParentHearsOfEachFollowerBeforeTheDraggedKeyPoint) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  AddBar(u"a", 1, {10, 20, 30});
  AddBar(u"b", 2, {15, 40});
  TakeEvents();
  PressWith(FrameX(20), RowY(0), CBaseWidget::ControlPressed);
  MoveWith(FrameX(25), RowY(0), CBaseWidget::ControlPressed);
  MoveWith(FrameX(25) + 1, RowY(0), CBaseWidget::ControlPressed);  // the same frame: nothing moves
  ReleaseWith(FrameX(25), RowY(0), CBaseWidget::ControlPressed);
  EXPECT_EQ(TakeEvents(),
            std::vector<std::string>({"timeline value_changed", "timeline key_point_selected",
                                      "timeline key_point_changed", "timeline key_point_changed",
                                      "timeline key_point_changed", "timeline key_point_changing_ended"}));
  // The followers are a's 30 → 35 and b's 40 → 45, then the dragged point 20 → 25. The second move
  // stays on frame 25 and adds no event.
  EXPECT_EQ(m_EventWindow->ChangedFrames, std::vector<int>({35, 45, 25}));
  EXPECT_EQ(m_TimeLine->GetCurrentFrame(), 20) << "the press set it; the drag does not";
  EXPECT_EQ(m_TimeLine->GetSelectedKeyPoint()->GetFrame(), 25);
}

// The followers are taken at the press. Once a bar or key point is removed, the drag goes on with
// the pressed key point alone: a's 30 no longer follows and stays at 30.
TEST_F(TimeLineTest, RemovalsDuringAControlDragEndTheGroup) {
  struct Case {
    const char* what;
    std::function<void(CTimeLineWidget&, CBar&, CBar&)> act;
    std::vector<int> expectedA;
  };
  const Case cases[] = {
      {"the other bar removed", [](CTimeLineWidget& _t, CBar&, CBar& _b) { EXPECT_TRUE(_t.RemoveAnimationBar(_b)); },
       {10, 25, 30}},
      {"a follower removed", [](CTimeLineWidget&, CBar&, CBar& _b) { EXPECT_TRUE(_b.RemoveKeyPoint(_b.GetKeyPointByFrame(40))); },
       {10, 25, 30}},
      {"everything cleared", [](CTimeLineWidget& _t, CBar&, CBar&) { _t.Clear(); }, {}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(ShowTimeLine(), nullptr);
    // Held here too, so a bar the timeline let go can still be read.
    const boost::intrusive_ptr<CBar> a(AddBar(u"a", 1, {10, 20, 30}));
    const boost::intrusive_ptr<CBar> b(AddBar(u"b", 2, {15, 40}));
    PressWith(FrameX(20), RowY(0), CBaseWidget::ControlPressed);
    c.act(*m_TimeLine, *a, *b);
    // Removed objects are let go only after frames pass, so the drag continues after that has
    // happened.
    Frame(20);  // what was removed is let go
    MoveWith(FrameX(25), RowY(0), CBaseWidget::ControlPressed);
    ReleaseWith(FrameX(25), RowY(0), CBaseWidget::ControlPressed);
    EXPECT_EQ(Frames(*a), c.expectedA) << c.what;
  }
}

// Each pass loads the template with one child left out. The load must assert and log "lack <id>".
// The timeline must then refuse bars and report no scroll, and still take a click, frames and a
// draw.
TEST_F(TimeLineTest, ATimeLineWithoutItsChildrenStaysEmpty) {
  const std::vector<std::pair<const char*, std::string>> children = {
      {"button_close", "<button_widget id='button_close' button_template='close' abs_pos='true'/>"},
      {"panel_labels", "<image_widget id='panel_labels' abs_pos='true'/>"},
      {"panel_main", "<image_widget id='panel_main' x='100' abs_pos='true'/>"},
      {"panel_scale", "<label_widget id='panel_scale' width='10' height='20' abs_pos='true'/>"},
      {"panel_animations", "<image_widget id='panel_animations' abs_pos='true'/>"},
      {"panel_animation_bar", "<image_widget id='panel_animation_bar' height='16' abs_pos='true'/>"},
  };
  for (const auto& [missing, unused] : children) {
    std::string present;
    // The XML is rebuilt from every other child, so exactly one id is missing in each pass.
    for (const auto& [id, element] : children)
      if (id != missing) present += element;
    AssertionRecorder assertions;
    LogCapture log;
    ASSERT_NE(ShowTimeLine("", present.c_str()), nullptr) << missing;
    EXPECT_TRUE(assertions.Saw(missing)) << missing;
    EXPECT_TRUE(log.Contains(std::string("lack ") + missing)) << log.Text();
    EXPECT_EQ(m_TimeLine->AddAnimationBar(u"bar", 1), nullptr) << missing;
    EXPECT_EQ(m_TimeLine->GetScrollValue(false), 0.0f) << missing;
    Click(300, 200);
    Frame(20);
    m_Window->Draw(&m_Renderer.Renderer());
  }
}

}  // namespace

namespace {

using namespace k47test;

// A script keeps a bar after the timeline let it go, or after the timeline itself went: every
// kind of call on the bar then works on the bar alone, and nothing reaches the timeline.
TEST_F(TimeLineTest, ABarHeldAfterItsTimeLineLetItGoWorksAlone) {
  struct Road {
    const char* what;
    std::function<void(CBar&)> leave;
  };
  // Each road ends the bar's tie to the timeline in a different way before the same calls are made
  // on the bar.
  const Road roads[] = {
      {"removed", [this](CBar& _bar) { EXPECT_TRUE(m_TimeLine->RemoveAnimationBar(_bar)); }},
      {"cleared", [this](CBar&) { m_TimeLine->Clear(); }},
      {"timeline destroyed",
       [this](CBar&) {
         // Clearing m_TimeLine also tells the checks below that there is no timeline left to read.
         EXPECT_TRUE(m_Window->RemoveWidget(m_TimeLine));
         m_TimeLine = nullptr;
       }},
  };
  for (const Road& road : roads) {
    ASSERT_NE(ShowTimeLine(), nullptr);
    const boost::intrusive_ptr<CBar> bar(AddBar(u"a", 1, {10, 20}));
    road.leave(*bar);
    // Two frames pass so the bar is let go before its parent is checked.
    Frame(20);
    Frame(20);
    EXPECT_EQ(bar->GetParentWidget(), nullptr) << road.what;
    // The current frame is kept so the bar's own calls can be shown not to change it.
    const int currentFrame = m_TimeLine ? m_TimeLine->GetCurrentFrame() : 0;
    TakeEvents();

    // Insert, select, drag, update, remove and clear are each called on the bar alone. None of
    // them may raise a timeline event.
    CKeyPoint* added = bar->InsertKeyPoint(30, false, 0);
    ASSERT_NE(added, nullptr) << road.what;
    bar->OnChildAction("selected", added);
    EXPECT_EQ(bar->GetSelectedKeyPoint(), added) << road.what;
    bar->OnMouseMove(Vector<int>(FrameX(35), RowY(0)), 0, true);
    bar->OnMouseUp(Vector<int>(FrameX(35), RowY(0)), CBaseWidget::LeftButton, 0, true);
    bar->DoUpdate();
    EXPECT_TRUE(bar->RemoveKeyPoint(added)) << road.what;
    bar->Clear();
    EXPECT_TRUE(bar->GetKeyPoints().empty()) << road.what;

    EXPECT_EQ(TakeEvents(), std::vector<std::string>()) << road.what << ": the timeline heard of a bar it let go";
    if (m_TimeLine) {
      EXPECT_EQ(m_TimeLine->GetCurrentFrame(), currentFrame) << road.what;
    }
  }
}

}  // namespace
