/*
 * Tests the timer tree. A CTimeManager reads its clock through a callable, and each Tick moves the
 * root group and every group and timer attached below it, scaled by per-node factors K and stopped
 * by nesting pause counts. Groups can be named, cloned, reparented and removed with their
 * subtrees. Wrappers own one timer or group, clone it on copy and read null once the manager has
 * removed what they held. The fixture steps a hand-driven clock, so frame deltas are exact whole
 * milliseconds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"
#include "vq/core/TimeManager.h"

using vq::core::CGroupTimer;
using vq::core::CGroupTimerWrapper;
using vq::core::CTimeManager;
using vq::core::CTimer;
using vq::core::CTimerWrapper;

namespace {

// A manager on a clock stepped by hand. Ticking once at 1000 ms puts the manager past the
// initial offset, so later frames advance by exactly what the clock is stepped.
class TimeManagerTest : public ::testing::Test {
 protected:
  // The lambda reads m_Now, which is declared before manager and therefore initialised first. The
  // tick at 6000 ms moves the manager past its initial offset.
  TimeManagerTest() : manager([this] { return m_Now; }) {
    m_Now += 1000.0;
    manager.Tick();
  }

  void Frame(double _ms) {
    m_Now += _ms;
    manager.Tick();
  }

  double m_Now = 5000.0;
  CTimeManager manager;
};

TEST_F(TimeManagerTest, FrameStepIsCappedAt100MsAndManagerTimeFollowsTheClock) {
  CTimer* timer = manager.AttachTimer(nullptr);
  timer->SetK(2);
  const int before = manager.GetTime();
  // 250 ms passes on the clock, but a frame step is capped at 100. K 2 doubles that to 200 for the
  // timer, while the manager time still moves the full 250.
  Frame(250);
  EXPECT_EQ(timer->GetTime(), 200);
  EXPECT_EQ(timer->GetFrameDelta(), 200);
  EXPECT_EQ(manager.GetFrameDelta(), 100);
  EXPECT_EQ(manager.GetTime(), before + 250);
  EXPECT_EQ(vq::core::g_CurrentTime, manager.GetTime());
  Frame(16.5);
  Frame(16.5);  // the half milliseconds add up in the manager time
  // Steps of 16.5 ms give whole deltas of 16 then 17, each doubled by K 2, so nothing is lost to
  // rounding.
  EXPECT_EQ(timer->GetTime(), 200 + 2 * 16 + 2 * 17);
}

TEST_F(TimeManagerTest, FactorsMultiplyDownTheTreeAndPausesStopSubtrees) {
  CGroupTimer* outer = manager.AttachGroupTimer("", nullptr);
  CGroupTimer* middle = outer->AttachGroupTimer("");
  CGroupTimer* inner = middle->AttachGroupTimer("");
  CTimer* leaf = inner->AttachTimer();
  CTimer* sibling = outer->AttachTimer();
  outer->SetK(3);
  inner->SetK(2);
  // 1 ms through outer K 3 and inner K 2 gives the leaf 6. The sibling sees only outer and gets 3.
  Frame(1);
  EXPECT_EQ(leaf->GetTime(), 6);
  EXPECT_EQ(sibling->GetTime(), 3);

  middle->Pause(true);
  Frame(10);
  EXPECT_EQ(leaf->GetTime(), 6);
  EXPECT_EQ(leaf->GetFrameDelta(), 0);
  EXPECT_EQ(inner->GetFrameDelta(), 0);
  // The sibling gains 10 × 3 while the paused middle freezes the leaf: 3 + 30 = 33.
  EXPECT_EQ(sibling->GetTime(), 33);

  middle->Pause(false);
  leaf->SetK(-1);  // runs backwards, below 0
  Frame(2);
  // The leaf now moves at -1 × 2 × 3 = -6 per ms, so 2 ms subtract 12.
  EXPECT_EQ(leaf->GetTime(), 6 - 12);
}

TEST_F(TimeManagerTest, PauseCountsNestAndNeverDropBelowZero) {
  CTimer* timer = manager.AttachTimer(nullptr);
  // A resume with no pause does nothing, and two pauses need two resumes.
  timer->Pause(false);
  EXPECT_FALSE(timer->IsPaused());
  timer->Pause(true);
  timer->Pause(true);
  timer->Pause(false);
  EXPECT_TRUE(timer->IsPaused());
  Frame(10);
  EXPECT_EQ(timer->GetTime(), 0);
  timer->Pause(false);
  Frame(10);
  EXPECT_EQ(timer->GetTime(), 10);
}

TEST_F(TimeManagerTest, ResumingAfterALongPauseAddsNothing) {
  CTimer* timer = manager.AttachTimer(nullptr);
  const int appTime = manager.GetAppTime();
  Frame(50);
  const int managerTime = manager.GetTime();
  manager.Pause(true);
  manager.Pause(true);
  // The ten seconds pass on the clock while the manager is paused, and they are not counted
  // anywhere.
  m_Now += 10000;  // ten seconds inactive: no frames run
  manager.Pause(false);
  manager.Pause(false);
  manager.Pause(false);  // one more resume than pauses changes nothing
  Frame(20);
  EXPECT_EQ(timer->GetTime(), 70);
  EXPECT_EQ(manager.GetTime(), managerTime + 20);
  // App time counts only the two ticked frames, 50 + 20.
  EXPECT_EQ(manager.GetAppTime(), appTime + 70);
}

TEST_F(TimeManagerTest, SetKKeepsWholeFactors) {
  CTimer* timer = manager.AttachTimer(nullptr);
  struct Case {
    float k;
    float stored;
    bool reported;
  } cases[] = {{2.f, 2.f, false}, {-1.f, -1.f, false}, {1.5f, 1.f, true}, {0.f, 0.f, false},
               {200.f, -56.f, false}};  // low 8 bits, as scripts have always seen it
  for (const auto& c : cases) {
    k47test::AssertionRecorder asserts;
    timer->SetK(c.k);
    EXPECT_EQ(timer->GetK(), c.stored) << c.k;
    // 1.5 is truncated to 1 and reported by the assertion. 200 keeps its low 8 bits read as
    // signed: 200 - 256 = -56.
    EXPECT_EQ(asserts.Saw("fabs(_k - (float((int)_k))) < 0.001"), c.reported) << c.k;
  }
}

TEST_F(TimeManagerTest, RemovingIgnoresWhatTheManagerDoesNotHold) {
  // A second manager on a frozen clock supplies a timer and a group that this manager does not
  // hold.
  CTimeManager other([] { return 0.0; });
  CTimer* foreign = other.AttachTimer(nullptr);
  CGroupTimer* foreignGroup = other.AttachGroupTimer("g", nullptr);
  manager.RemoveTimer(foreign);
  manager.RemoveTimer(nullptr);
  manager.RemoveGroupTimer(foreignGroup);
  EXPECT_TRUE(other.HoldsTimer(foreign));
  EXPECT_EQ(other.GetTimer("g"), foreignGroup);

  k47test::AssertionRecorder asserts;
  CTimer* orphan = manager.AttachTimer(foreignGroup);  // reported, then placed under the root
  EXPECT_TRUE(asserts.Saw("!_parent || m_GroupTimers.find(_parent)!=m_GroupTimers.end()"));
  // The orphan ends up under this manager's root rather than under the foreign group.
  EXPECT_EQ(orphan->GetParent(), manager.GetRoot());
  manager.RemoveGroupTimer(manager.GetRoot());  // the root stays
  EXPECT_TRUE(manager.HoldsGroup(manager.GetRoot()));
}

TEST_F(TimeManagerTest, RemovingAGroupRemovesItsSubtreeAndItsIdByName) {
  CGroupTimer* first = manager.AttachGroupTimer("scene", nullptr);
  CTimer* timer = first->AttachTimer();
  CGroupTimer* child = first->AttachGroupTimer("child");
  CTimer* grandchild = child->AttachTimer();
  EXPECT_EQ(manager.GetTimer("scene"), first);
  EXPECT_EQ(first->GetChildGroupTimer("child"), child);
  EXPECT_EQ(first->GetChildGroupTimer(""), nullptr);

  // A second group under the same id takes over the id lookup.
  CGroupTimer* second = manager.AttachGroupTimer("scene", nullptr);
  EXPECT_EQ(manager.GetTimer("scene"), second);
  // Destroying first removes its timer, its child group, the grandchild timer and the child's id.
  first->Destroy();
  EXPECT_FALSE(manager.HoldsTimer(timer));
  EXPECT_FALSE(manager.HoldsTimer(grandchild));
  EXPECT_FALSE(manager.HoldsGroup(child));
  EXPECT_EQ(manager.GetTimer("child"), nullptr);
  // The replacement loses its id entry with the group it replaced, but lives on.
  EXPECT_EQ(manager.GetTimer("scene"), nullptr);
  EXPECT_TRUE(manager.HoldsGroup(second));
  EXPECT_EQ(manager.GetTimer(""), nullptr);
}

TEST_F(TimeManagerTest, ClonesCopyStateAndSubtrees) {
  CGroupTimer* group = manager.AttachGroupTimer("", nullptr);
  CTimer* timer = group->AttachTimer();
  group->AttachGroupTimer("")->AttachTimer();
  group->SetK(2);
  Frame(5);
  timer->Pause(true);

  // With a null parent, the clone goes under the source's parent. It copies the time 10 (5 ms at K
  // 2) and the pause.
  CTimer* timerCopy = timer->Clone(nullptr);
  EXPECT_EQ(timerCopy->GetParent(), group);
  EXPECT_EQ(timerCopy->GetTime(), 10);
  EXPECT_TRUE(timerCopy->IsPaused());

  // A copy placed inside the group itself must not copy itself again.
  CGroupTimer* groupCopy = group->Clone(group);
  EXPECT_EQ(groupCopy->GetParent(), group);
  EXPECT_EQ(groupCopy->GetK(), 2.f);
  EXPECT_EQ(groupCopy->GetTime(), 10);
  // group now holds two timers, the original and its copy, and still has one child group, since
  // the clone placed inside it is not counted among its child groups.
  EXPECT_EQ(groupCopy->GetChildTimers().size(), 2u);
  EXPECT_EQ(groupCopy->GetChildGroups().size(), 1u);

  k47test::AssertionRecorder asserts;
  CGroupTimer* named = manager.AttachGroupTimer("unique", nullptr);
  CGroupTimer* namedCopy = named->Clone(nullptr);
  // Cloning a named group asserts, and the copy gets no id, so the id still finds the original.
  EXPECT_TRUE(asserts.Saw("m_Id.empty() && \"Timer with non-empty Id is not copyable!\""));
  EXPECT_TRUE(namedCopy->GetId().empty());
  EXPECT_EQ(manager.GetTimer("unique"), named);
}

TEST_F(TimeManagerTest, CloneIntoOwnDescendantCopiesTheSubtreeAsItStood) {
  CGroupTimer* group = manager.AttachGroupTimer("", nullptr);
  CGroupTimer* child = group->AttachGroupTimer("");
  CGroupTimer* grandchild = child->AttachGroupTimer("");
  grandchild->AttachTimer()->SetTime(7);
  group->AttachTimer();

  // The copy goes into the grandchild, yet it reproduces group's tree as it stood: one timer and a
  // chain of two groups, the last holding the timer set to 7.
  CGroupTimer* copy = group->Clone(grandchild);
  ASSERT_EQ(copy->GetParent(), grandchild);
  EXPECT_EQ(copy->GetChildTimers().size(), 1u);
  ASSERT_EQ(copy->GetChildGroups().size(), 1u);
  const CGroupTimer* copiedChild = *copy->GetChildGroups().begin();
  ASSERT_EQ(copiedChild->GetChildGroups().size(), 1u);
  const CGroupTimer* copiedGrandchild = *copiedChild->GetChildGroups().begin();
  // The copy that was placed in the grandchild is not part of what was copied.
  EXPECT_TRUE(copiedGrandchild->GetChildGroups().empty());
  ASSERT_EQ(copiedGrandchild->GetChildTimers().size(), 1u);
  EXPECT_EQ((*copiedGrandchild->GetChildTimers().begin())->GetTime(), 7);
  EXPECT_EQ(grandchild->GetChildGroups().size(), 1u);
}

TEST_F(TimeManagerTest, GroupHandleResetToAGroupInsideTheHeldOneHoldsNull) {
  CGroupTimerWrapper handle(manager.AttachGroupTimer("", nullptr));
  CGroupTimer* held = handle.Get();
  CGroupTimer* inner = held->AttachGroupTimer("")->AttachGroupTimer("");
  handle.Reset(inner);  // removing the held group removes the inner one too
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_FALSE(manager.HoldsGroup(held));
  EXPECT_FALSE(manager.HoldsGroup(inner));

  CGroupTimer* outside = manager.AttachGroupTimer("", nullptr);
  // After being nulled, the handle can take a fresh group.
  handle.Reset(outside);
  EXPECT_EQ(handle.Get(), outside);
}

TEST_F(TimeManagerTest, SetParentMovesBetweenGroupsAndRefusesCycles) {
  CGroupTimer* a = manager.AttachGroupTimer("", nullptr);
  CGroupTimer* b = a->AttachGroupTimer("");
  CTimer* timer = a->AttachTimer();
  // Moving a timer takes it out of a's set and puts it in b's.
  timer->SetParent(b);
  EXPECT_EQ(timer->GetParent(), b);
  EXPECT_EQ(a->GetChildTimers().count(timer), 0u);
  EXPECT_EQ(b->GetChildTimers().count(timer), 1u);
  timer->SetParent(nullptr);
  EXPECT_TRUE(b->GetChildTimers().empty());
  Frame(10);
  EXPECT_EQ(timer->GetTime(), 0);  // outside the tree nothing ticks it

  k47test::AssertionRecorder asserts;
  // Making a a child of its own child b, or of itself, would form a cycle. Both calls are reported
  // and ignored, so a stays under the root.
  a->SetParent(b);
  a->SetParent(a);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(a->GetParent(), manager.GetRoot());
  EXPECT_EQ(b->GetParent(), a);
}

TEST_F(TimeManagerTest, WrappersOwnTheirTimersAndCloneOnCopy) {
  CGroupTimer* group = manager.AttachGroupTimer("", nullptr);
  CTimer* raw = nullptr;
  {
    CTimerWrapper wrapper(group->AttachTimer());
    raw = wrapper.Get();
    wrapper->SetTime(42);
    // Copying a wrapper clones its timer into the same group, with the same time.
    CTimerWrapper copy = wrapper;
    ASSERT_NE(copy.Get(), raw);
    EXPECT_EQ(copy->GetParent(), group);
    EXPECT_EQ(copy->GetTime(), 42);
    CTimer* copied = copy.Get();
    copy = copy;  // self-assignment keeps the timer
    EXPECT_EQ(copy.Get(), copied);
    // Reset with null removes the held timer from the manager.
    copy.Reset(nullptr);
    EXPECT_FALSE(manager.HoldsTimer(copied));
    // Moving hands over ownership, and the source is left holding null.
    vq::core::TimerPtr moved = std::move(wrapper);
    EXPECT_EQ(moved.Get(), raw);
    EXPECT_EQ(wrapper.Get(), nullptr);
  }
  // The moved-to wrapper ends with the scope and removes the timer, so group is empty again.
  EXPECT_FALSE(manager.HoldsTimer(raw));
  EXPECT_TRUE(group->GetChildTimers().empty());
}

TEST_F(TimeManagerTest, GroupHandlesCloneTheirSubtreeOnCopyAndAssignment) {
  CGroupTimerWrapper source(manager.AttachGroupTimer("", nullptr));
  source->AttachTimer()->SetTime(9);
  source->AttachGroupTimer("")->AttachTimer();
  // A copy clones the whole subtree under the same parent: one timer, and one child group with its
  // own timer.
  const CGroupTimerWrapper copy = source;
  ASSERT_NE(copy.Get(), source.Get());
  EXPECT_EQ(copy->GetParent(), source->GetParent());
  ASSERT_EQ(copy->GetChildTimers().size(), 1u);
  EXPECT_EQ((*copy->GetChildTimers().begin())->GetTime(), 9);
  ASSERT_EQ(copy->GetChildGroups().size(), 1u);
  EXPECT_EQ((*copy->GetChildGroups().begin())->GetChildTimers().size(), 1u);

  CGroupTimerWrapper target(manager.AttachGroupTimer("", nullptr));
  CGroupTimer* replaced = target.Get();
  // Assignment removes the target's own group before holding a clone of the source.
  target = source;
  EXPECT_FALSE(manager.HoldsGroup(replaced));
  ASSERT_NE(target.Get(), source.Get());
  EXPECT_EQ(target->GetChildTimers().size(), 1u);
  CGroupTimer* assigned = target.Get();
  target = target;  // self-assignment keeps the group
  EXPECT_EQ(target.Get(), assigned);
  // Assigning an empty handle removes the group it held. The earlier copy is unaffected.
  target = CGroupTimerWrapper();
  EXPECT_EQ(target.Get(), nullptr);
  EXPECT_FALSE(manager.HoldsGroup(assigned));
  EXPECT_TRUE(manager.HoldsGroup(copy.Get()));
}

TEST_F(TimeManagerTest, HandlesOfTimersRemovedWithTheirGroupHoldNull) {
  CGroupTimerWrapper scene(manager.AttachGroupTimer("scene", nullptr));
  CTimerWrapper effect(scene->AttachTimer());
  CGroupTimerWrapper nested(scene->AttachGroupTimer(""));
  // Removing the scene through its id nulls every handle to something inside it.
  manager.RemoveGroupTimer(manager.GetTimer("scene"));
  EXPECT_EQ(scene.Get(), nullptr);
  EXPECT_EQ(effect.Get(), nullptr);
  EXPECT_EQ(nested.Get(), nullptr);
  // Ending the handles now touches nothing (checked under AddressSanitizer).
  effect.Reset(manager.AttachTimer(nullptr));
  EXPECT_NE(effect.Get(), nullptr);
}

TEST(TimeManager, FirstFramesBeforeTheOffsetDoNotRunBackwards) {
  double now = 0.0;
  CTimeManager manager([&now] { return now; });
  CTimer* timer = manager.AttachTimer(nullptr);
  // At 5 ms the clock has not reached the initial offset. The manager time reads -15, but the
  // timer is held at 0 instead of running backwards.
  now = 5;
  manager.Tick();
  EXPECT_EQ(timer->GetTime(), 0);
  EXPECT_EQ(manager.GetTime(), -15);
  now = 40;
  manager.Tick();
  // Once past the offset, the timer gains 35 ms.
  EXPECT_EQ(timer->GetTime(), 35);
}

TEST(TimeManager, InstanceRunsOnTheSystemClockAndLogsItsChoice) {
  k47test::LogCapture log;
  // A null clock selects the system clock, and the choice is logged.
  CTimeManager local(nullptr);
  EXPECT_TRUE(log.Contains("[core][1]: Time system choose multimedia timer"));
  // Instance returns one shared manager, whose real time never decreases between two reads.
  EXPECT_EQ(CTimeManager::Instance(), CTimeManager::Instance());
  const float before = CTimeManager::Instance()->GetRealTime();
  EXPECT_GE(CTimeManager::Instance()->GetRealTime(), before);
}

}  // namespace

TEST_F(TimeManagerTest, ANewClockTakesOverWithoutAJumpAndDropsUntickedTime) {
  CTimer* timer = manager.AttachTimer(nullptr);
  Frame(40);
  const float real = manager.GetRealTime();
  m_Now += 70;  // passes on the old clock but is never ticked
  double other = 123456.0;
  // The switch keeps real time continuous, so the 70 ms that were never ticked still appear in it.
  // The timer receives only ticked frames: 40, then 30 from the new clock.
  manager.SetClock([&other] { return other; });
  EXPECT_FLOAT_EQ(manager.GetRealTime(), real + 70);
  other += 30;
  manager.Tick();
  EXPECT_EQ(timer->GetTime(), 40 + 30);
  EXPECT_EQ(manager.GetFrameDelta(), 30);
  manager.SetClock(nullptr);  // back on the system clock, again without a step
  manager.Tick();
  // On the system clock again, one tick adds less than 5 ms, so the timer does not jump to the
  // system clock's reading.
  EXPECT_LT(timer->GetTime(), 40 + 30 + 5);
}
