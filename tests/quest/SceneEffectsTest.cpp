// Alpha fades on the stepped clock: the factor over the effect's clock, the end of an effect,
// held fades, tiny durations, paused and faster group timers, and the list that runs them.
#include <gtest/gtest.h>

#include <cmath>

#include "quest/ImageObject.h"
#include "quest/SceneEffects.h"
#include "support/SteppedClock.h"
#include "vq/core/TimeManager.h"

namespace k47test {
namespace {

using qe::CAlphaEffect;
using qe::CEffectsList;

class SceneEffectsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CEffectsList::Instance().Clear();
    if (m_Group) m_Group->Destroy();
  }
  // The clock steps _ms (in frames of at most 50 ms), then the effects run once.
  void Frame(double _ms) {
    m_Clock.Frames(_ms, 50);
    CEffectsList::Instance().Update();
  }
  vq::core::CGroupTimer* Group() {
    if (!m_Group) m_Group = vq::core::CTimeManager::Instance()->AttachGroupTimer("", nullptr);
    return m_Group;
  }

  CSteppedClock m_Clock;
  vq::core::CGroupTimer* m_Group = nullptr;
  boost::intrusive_ptr<qe::CImageObject> m_Target{new qe::CImageObject()};
};

TEST_F(SceneEffectsTest, AFadeFollowsItsClockAndEndsAfterItsDuration) {
  const struct {
    const char* name;
    bool fadeIn, hold;
    float duration;
    std::vector<std::pair<double, float>> steps;  // frame ms, factor after it (-1: ended)
  } cases[] = {
      {"fade in of 500 ms", true, false, 500, {{250, 0.5f}, {250, 1.0f}, {1, -1.0f}}},
      {"fade out of 500 ms", false, false, 500, {{100, 0.8f}, {300, 0.2f}, {100, 0.0f}, {20, -1.0f}}},
      {"held fade out", false, true, 300, {{0, 1.0f}, {150, 1.0f}, {150, 1.0f}, {1, -1.0f}}},
      {"a duration of 0.05 never sets a factor", true, false, 0.05f, {{0, 0.7f}, {1, -1.0f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_Target->SetAlphaFactor(0.7f);
    CEffectsList::Instance().AddEffect(new CAlphaEffect(m_Target, c.fadeIn, c.hold, c.duration, nullptr));
    for (const auto& step : c.steps) {
      Frame(step.first);
      EXPECT_NEAR(m_Target->GetAlphaFactor(), step.second, 1e-6) << "after " << step.first << " ms";
      EXPECT_EQ(CEffectsList::Instance().GetCount(), step.second == -1.0f ? 0u : 1u);
    }
  }
}

TEST_F(SceneEffectsTest, AFadeFollowsItsGroupTimersPauseAndSpeed) {
  CEffectsList::Instance().AddEffect(new CAlphaEffect(m_Target, true, false, 400, Group()));
  Frame(100);
  EXPECT_NEAR(m_Target->GetAlphaFactor(), 0.25f, 1e-6);
  Group()->Pause(true);
  Frame(100);
  EXPECT_NEAR(m_Target->GetAlphaFactor(), 0.25f, 1e-6);
  Group()->Pause(false);
  Group()->SetK(2.0f);
  Frame(100);
  EXPECT_NEAR(m_Target->GetAlphaFactor(), 0.75f, 1e-6);
  Frame(60);
  EXPECT_EQ(m_Target->GetAlphaFactor(), -1.0f);
  EXPECT_EQ(CEffectsList::Instance().GetCount(), 0u);
}

TEST_F(SceneEffectsTest, TheListRunsEffectsInOrderDropsFinishedOnesAndClears) {
  // A bare effect leaves at the next update.
  CEffectsList::Instance().AddEffect(new qe::CBaseEffect());
  // Two fades on one object: the later one's value is what stays.
  CEffectsList::Instance().AddEffect(new CAlphaEffect(m_Target, true, false, 100, nullptr));
  CEffectsList::Instance().AddEffect(new CAlphaEffect(m_Target, false, false, 100, nullptr));
  Frame(20);
  EXPECT_EQ(CEffectsList::Instance().GetCount(), 2u);
  EXPECT_NEAR(m_Target->GetAlphaFactor(), 0.8f, 1e-6);
  // The effects hold their target.
  qe::CBaseSceneObject* target = m_Target.get();
  m_Target.reset();
  EXPECT_EQ(target->GetRefCount(), 2u);
  qe::g_EffectsList::Instance().Clear();
  EXPECT_EQ(CEffectsList::Instance().GetCount(), 0u);
}

TEST_F(SceneEffectsTest, AFadeWhoseClockWasRemovedOrWhoseDurationIsNoNumberEnds) {
  CEffectsList::Instance().AddEffect(new CAlphaEffect(m_Target, true, false, 400, Group()));
  Frame(100);
  Group()->Destroy();
  m_Group = nullptr;
  Frame(20);
  EXPECT_EQ(m_Target->GetAlphaFactor(), -1.0f);
  EXPECT_EQ(CEffectsList::Instance().GetCount(), 0u);
  CEffectsList::Instance().AddEffect(new CAlphaEffect(m_Target, true, false, NAN, nullptr));
  Frame(20);
  EXPECT_EQ(CEffectsList::Instance().GetCount(), 0u);
}

}  // namespace
}  // namespace k47test
