// The standard widget effects on their own timers: a delay counted from the moment they are
// attached, a linear change over their duration ending exactly on the target, then death and
// removal at the widget's next update.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "support/SteppedClock.h"
#include "vq/core/TimeManager.h"
#include "vq/gui/ChangeEffects.h"

namespace {

using namespace k47test;
using vq::graphics::Color;
using vq::gui::CColorChangeEffect;
using vq::gui::CFlagsChangeEffect;
using vq::gui::CPositionChangeEffect;

class EffectsTest : public ::testing::Test {
 protected:
  // Steps the clock, then runs the widget's update.
  void After(double _ms) {
    m_Clock.Frames(_ms);
    m_Widget->Update();
  }
  size_t EffectCount() {
    size_t n = 0;
    // Walks the widget's effect iterator to its end; finished effects count until an update
    // removes them.
    for (auto it = m_Widget->GetEffects(); !it.IsEnd(); it.Next()) ++n;
    return n;
  }

  CSteppedClock m_Clock;
  boost::intrusive_ptr<CProbeWidget> m_Widget{Probe("w", 0, 0, 10, 10)};
};

TEST_F(EffectsTest, PositionMovesLinearlyAfterItsDelayAndEndsOnTheTarget) {
  // Made, then left alone for 300 ms before it is attached: a delay counted from its making
  // would have it 200 ms into its move at the first step below.
  const vq::gui::CEffectPtrT effect(new CPositionChangeEffect(Vector<float>(100, 50), 1000, 500, nullptr));
  // The clock runs 300 ms before AddEffect, so a delay counted from construction would already be
  // 300 ms spent.
  m_Clock.Frames(300);
  m_Widget->AddEffect(effect);
  struct Step {
    double ms;
    Vector<float> offset;
  };
  // Times are counted from attaching. At 400 and 500 ms the 500 ms delay has not run out. At 1000
  // ms the effect is 500 of its 1000 ms into the move, giving (50, 25). At 1250 ms it is 75%,
  // giving (75, 37.5). At 1650 ms it has passed the end and sits exactly on (100, 50).
  const Step steps[] = {{400, {0, 0}}, {100, {0, 0}}, {500, {50, 25}}, {250, {75, 37.5f}}, {400, {100, 50}}};
  for (const Step& s : steps) {
    After(s.ms);
    EXPECT_EQ(m_Widget->GetOffset(), s.offset) << "at " << m_Clock.Now();
  }
  EXPECT_EQ(EffectCount(), 1u) << "a finished effect leaves at the next update";
  m_Widget->Update();
  EXPECT_EQ(EffectCount(), 0u);
}

TEST_F(EffectsTest, AnEffectWithoutDurationOrDelaySetsItsTargetAtTheFirstUpdate) {
  // Zero duration and zero delay: the first update already sets the target and marks the effect
  // dead.
  const vq::gui::CEffectPtrT effect(new CPositionChangeEffect(Vector<float>(7, 8), 0, 0, nullptr));
  m_Widget->AddEffect(effect);
  m_Widget->Update();
  EXPECT_EQ(m_Widget->GetOffset(), Vector<float>(7, 8));
  EXPECT_TRUE(effect->IsDead());
}

TEST_F(EffectsTest, ColourFadesChannelByChannelTruncatedAndClamped) {
  struct Case {
    Color from, to;
    Color half, end;
  };
  // Halfway through, each channel moves half-way and the fraction is dropped: 255 to 0 gives
  // 127.5, stored as 127, and 200 to 201 gives 200. In the third case, 300 to 400 passes 350 and
  // is clamped to 255, and -50 to -150 passes -100 and is clamped to 0. At the end, though, the
  // target is set as given, unclamped.
  const Case cases[] = {
      {Color(255, 255, 255, 255), Color(0, 0, 0, 0), Color(127, 127, 127, 127), Color(0, 0, 0, 0)},
      {Color(255, 0, 100, 200), Color(255, 255, 0, 201), Color(255, 127, 50, 200), Color(255, 255, 0, 201)},
      {Color(255, 300, 0, -50), Color(255, 400, 0, -150), Color(255, 255, 0, 0), Color(255, 400, 0, -150)},
  };
  for (const Case& c : cases) {
    m_Widget->SetColor(c.from);
    m_Widget->AddEffect(new CColorChangeEffect(c.to, 1000, 0, nullptr));
    After(500);
    const Color half = m_Widget->GetColor();
    EXPECT_EQ(std::vector<int>({half.Alpha, half.Red, half.Green, half.Blue}),
              std::vector<int>({c.half.Alpha, c.half.Red, c.half.Green, c.half.Blue}));
    After(500);
    const Color end = m_Widget->GetColor();
    EXPECT_EQ(std::vector<int>({end.Alpha, end.Red, end.Green, end.Blue}),
              std::vector<int>({c.end.Alpha, c.end.Red, c.end.Green, c.end.Blue}))
        << "the target itself at the end";
    // This extra update removes the finished effect, so the next case starts with no effect on the
    // widget.
    m_Widget->Update();
  }
}

TEST_F(EffectsTest, FlagsChangeAfterTheDelayAndEffectsRunOnDisabledWidgets) {
  m_Widget->AddFlags(CBaseWidget::FlagDisabled);
  // The third argument is the delay: hidden is set at 200 ms and disabled is cleared at 400 ms.
  m_Widget->AddEffect(new CFlagsChangeEffect(CBaseWidget::FlagHidden, true, 200, nullptr));
  m_Widget->AddEffect(new CFlagsChangeEffect(CBaseWidget::FlagDisabled, false, 400, nullptr));
  After(180);
  // At 180 ms neither delay has run out, so only the starting flag is set.
  EXPECT_EQ(m_Widget->GetFlags(), vq::u32(CBaseWidget::FlagDisabled));
  After(20);
  EXPECT_EQ(m_Widget->GetFlags(), vq::u32(CBaseWidget::FlagDisabled | CBaseWidget::FlagHidden));
  EXPECT_EQ(m_Widget->Updates, 0) << "its own update is skipped while disabled, the effects run";
  After(200);
  EXPECT_EQ(m_Widget->GetFlags(), vq::u32(CBaseWidget::FlagHidden));
  // The flag is cleared by the effect within the same update, so the probe's own update already
  // runs in that frame.
  EXPECT_EQ(m_Widget->Updates, 1) << "enabled by its effect before its own update of that frame";
}

TEST_F(EffectsTest, PausingTheGroupTimerHoldsTheEffect) {
  vq::core::CTimeManager* time = vq::core::CTimeManager::Instance();
  vq::core::CGroupTimerWrapper group(time->AttachGroupTimer("", nullptr));
  // The effect reads time from the group timer instead of the global clock.
  m_Widget->AddEffect(new CPositionChangeEffect(Vector<float>(100, 0), 1000, 0, group.Get()));
  After(200);
  // 200 of 1000 ms toward x = 100 gives 20.
  EXPECT_EQ(m_Widget->GetOffset().x, 20);
  group->Pause(true);
  After(500);
  EXPECT_EQ(m_Widget->GetOffset().x, 20);
  group->Pause(false);
  After(300);
  // The 500 paused ms do not count. 200 + 300 ms of group time gives 50.
  EXPECT_EQ(m_Widget->GetOffset().x, 50);
}

TEST_F(EffectsTest, TheLaterOfTwoEffectsWinsAndAnEffectKilledFromOutsideStopsWhereItIs) {
  const vq::gui::CEffectPtrT first(new CPositionChangeEffect(Vector<float>(100, 0), 1000, 0, nullptr));
  m_Widget->AddEffect(first);
  m_Widget->AddEffect(new CPositionChangeEffect(Vector<float>(0, 100), 1000, 0, nullptr));
  After(500);
  // Both effects run each update, and the later one writes last, so x stays 0 while y reaches 50
  // of 100.
  EXPECT_EQ(m_Widget->GetOffset(), Vector<float>(0, 50));
  m_Widget->RemoveAllEffects();

  const vq::gui::CEffectPtrT killed(new CPositionChangeEffect(Vector<float>(100, 0), 1000, 0, nullptr));
  m_Widget->AddEffect(killed);
  After(100);
  const Vector<float> stopped = m_Widget->GetOffset();
  // The effect starts from the current (0, 50). After 100 of 1000 ms toward (100, 0), x is 10 and
  // y is 50 - 5 = 45.
  EXPECT_EQ(stopped, Vector<float>(10, 45));
  // Killed from outside, the effect stops moving the widget and leaves at the next update.
  killed->SetDead(true);
  After(400);
  EXPECT_EQ(m_Widget->GetOffset(), stopped);
  EXPECT_EQ(EffectCount(), 0u);
}

}  // namespace
