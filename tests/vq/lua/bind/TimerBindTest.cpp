// Timers from scripts: wrappers own and clone what they hold, the manager's attach calls, and
// references kept after their timer went.
#include <gtest/gtest.h>

#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/TimeManager.h"
#include "vq/lua/bind/CoreBindFixture.h"

namespace k47test {
namespace {

using vq::core::CGroupTimer;
using vq::core::CTimeManager;
using vq::core::CTimer;

// Each test gets the time manager singleton as the global "tm". m_Clock steps the time the timers
// read.
class TimerBindTest : public CoreBindTest {
 protected:
  void SetUp() override {
    CoreBindTest::SetUp();
    Publish("tm", CTimeManager::Instance());
  }
  CTimeManager& Manager() { return *CTimeManager::Instance(); }

  CSteppedClock m_Clock;
};

// A timer attached with tm.AttachTimer(nil) belongs to the wrapper that takes it over. Collecting
// that wrapper destroys the timer, after which script references to it report that it is gone.
TEST_F(TimerBindTest, WrapperOwnsTheTimerItTakesOver) {
  Run("empty = S.CTimerWrapper(nil); t = tm.AttachTimer(nil); w = S.CTimerWrapper(t)");
  const CTimer* timer = ObjectOf<CTimer>("t");
  // Reads the raw pointer behind the script's t, so the checks below can ask the manager about it
  // after the wrapper goes.
  ASSERT_TRUE(Manager().HoldsTimer(timer));
  // A wrapper of nil is allowed and holds nothing.
  ExpectResults({{"empty.Get()", "nil"}, {"w.Get() == nil", "false"}, {"S.CTimerWrapper(nil).Get()", "nil"}});
  Run("w = nil; empty = nil");
  Collect();
  EXPECT_FALSE(Manager().HoldsTimer(timer)) << "collecting the wrapper destroys its timer";
  ExpectReports({{"t.GetTime()", "vq.core.CTimer: the object is gone"},
                 {"S.CTimerWrapper(t)", "vq.core.CTimer: the object is gone"}});
}

// Copying a wrapper clones its timer with its time, speed factor and pause state, under the same
// parent group.
TEST_F(TimerBindTest, CopiedWrapperHoldsAClonedTimerUnderTheSameGroup) {
  Run("gw = S.CGroupTimerWrapper(tm.AttachGroupTimer('', nil)); g = gw.Get()\n"
      "w = S.CTimerWrapper(g.AttachTimer()); t = w.Get(); t.SetTime(500); t.SetK(3); t.Pause(true)\n"
      "copy = S.CTimerWrapper(w); c = copy.Get()");
  ASSERT_NE(ObjectOf<CTimer>("c"), ObjectOf<CTimer>("t"));
  EXPECT_EQ(ObjectOf<CTimer>("c")->GetParent(), ObjectOf<CGroupTimer>("g"));
  ExpectResults({{"c.GetTime()", "500"}, {"c.GetK()", "3"}, {"c.IsPaused()", "true"}});
  Run("t.Pause(false); c.Pause(false); t.Destroy()");
  // The clone runs at factor 3, so 40 steps add 120: 500 + 120 = 620. w holds nothing once its
  // timer is destroyed.
  m_Clock.Frame(40);
  ExpectResults({{"w.Get()", "nil"}, {"c.GetTime()", "620"}, {"copy.Get().GetFrameDelta()", "120"}});
  Run("g.Pause(true)");
  // With its group paused, the clone's time stays at 620.
  m_Clock.Frame(40);
  EXPECT_EQ(Eval("c.GetTime()"), "620") << "the clone runs in the group it was copied from";
}

// Copying a group wrapper clones the group, its timers and its child groups, keeps the group's
// time of 70, and hangs the clone under the same parent.
TEST_F(TimerBindTest, CopiedGroupWrapperClonesTheWholeSubtree) {
  Run("gw = S.CGroupTimerWrapper(tm.AttachGroupTimer('', nil)); g = gw.Get()\n"
      "g.AttachTimer(); inner = g.AttachGroupTimer(''); inner.AttachTimer(); inner.AttachTimer(); g.SetTime(70)\n"
      "copy = S.CGroupTimerWrapper(gw); c = copy.Get()");
  const CGroupTimer* original = ObjectOf<CGroupTimer>("g");
  const CGroupTimer* clone = ObjectOf<CGroupTimer>("c");
  ASSERT_NE(clone, original);
  EXPECT_EQ(clone->GetParent(), original->GetParent());
  EXPECT_EQ(clone->GetChildTimers().size(), 1u);
  ASSERT_EQ(clone->GetChildGroups().size(), 1u);
  EXPECT_EQ((*clone->GetChildGroups().begin())->GetChildTimers().size(), 2u);
  EXPECT_EQ(Eval("c.GetTime()"), "70");
  Run("copy = nil");
  // Collecting the copy's wrapper removes only the cloned group. The original and its inner group
  // stay.
  Collect();
  EXPECT_FALSE(Manager().HoldsGroup(clone));
  EXPECT_TRUE(Manager().HoldsGroup(original));
  // inner still reads 0 because the clock was never stepped in this test.
  EXPECT_EQ(Eval("inner.GetTime()"), "0");
}

// A named group is unique: a copy of it, or of a group with a named one below it, is refused.
TEST_F(TimerBindTest, NamedGroupsAreNotCopied) {
  Run("gw = S.CGroupTimerWrapper(tm.AttachGroupTimer('cutscene', nil)) "
      "outer = S.CGroupTimerWrapper(tm.AttachGroupTimer('', nil)) "
      "outer.Get().AttachGroupTimer('').AttachGroupTimer('hud')");
  // The copy is refused when the wrapped group is named, and also when a named group sits two
  // levels below it.
  ExpectReports({
      {"copy = S.CGroupTimerWrapper(gw)",
       "vq.core.CGroupTimerWrapper constructor: the group timer 'cutscene' has a name and cannot be copied\n"},
      {"copy = S.CGroupTimerWrapper(outer)",
       "vq.core.CGroupTimerWrapper constructor: the group timer 'hud' has a name and cannot be copied\n"},
  });
  Errors().clear();
  // copy stayed nil because both constructors failed, and the named group is still registered
  // under its id.
  ExpectResults(
      {{"copy", "nil"}, {"gw.Get().GetId().c_str()", "cutscene"}, {"tm.GetTimer('cutscene') == nil", "false"}});
  Run("gw = nil outer = nil");
}

// Speed factors are whole numbers: a fraction, or no number, is refused and changes nothing.
TEST_F(TimerBindTest, SpeedFactorsAreWhole) {
  Run("t = S.CTimerWrapper(tm.AttachTimer(nil)) g = S.CGroupTimerWrapper(tm.AttachGroupTimer('', nil)) "
      "t.Get().SetK(3) img = vq.graphics.CImage(nil)");
  ExpectReports({
      {"t.Get().SetK(2.5)", "vq.core.CTimer.SetK: the speed factor 2.5 is not a whole number\n"},
      {"g.Get().SetK(math.huge)", "vq.core.CGroupTimer.SetK: the speed factor inf is not a whole number\n"},
      {"img.SetAnimationK(-0.5)", "vq.graphics.CImage.SetAnimationK: the speed factor -0.5 is not a whole number\n"},
      // Found by the script fuzzer: a whole number past 32 bits reached the timers' assertion.
      {"t.Get().SetK(4294967296)", "vq.core.CTimer.SetK: the speed factor 4.29497e+09 is past the 32-bit whole numbers\n"},
      {"g.Get().SetK(-2147483904)",
       "vq.core.CGroupTimer.SetK: the speed factor -2.14748e+09 is past the 32-bit whole numbers\n"},
  });
  Errors().clear();
  ExpectResults({{"t.Get().GetK()", "3"}, {"g.Get().GetK()", "1"}});
  // 2.0004 is accepted and read back as 2, while 2.5 above is refused.
  Run("t.Get().SetK(2.0004) g.Get().SetK(-2) img.SetAnimationK(2)");
  ExpectResults({{"t.Get().GetK()", "2"}, {"g.Get().GetK()", "-2"}});
  // 2147483648 and -2147483648 raise no error, unlike 4294967296 and -2147483904 above.
  Run("t.Get().SetK(2147483648) g.Get().SetK(-2147483648)");
  EXPECT_TRUE(Errors().empty()) << LastError();
  Run("t = nil g = nil img = nil");
}

// tm.AttachTimer(nil) and AttachGroupTimer(..., nil) attach under the root, and one clock step
// advances both the timer and the app time by 30. tm.GetTimer finds a named group by its id.
TEST_F(TimerBindTest, ManagerAttachesUnderTheRootAndFindsGroupsById) {
  Run("t = S.CTimerWrapper(tm.AttachTimer(nil)); start = tm.GetAppTime()\n"
      "named = S.CGroupTimerWrapper(tm.AttachGroupTimer('hud', nil)); sub = named.Get().AttachGroupTimer('blink')\n"
      "deep = sub.AttachGroupTimer('deeper')");
  m_Clock.Frame(30);
  // GetChildGroupTimer looks only at direct children, so "deeper", a grandchild of "hud", is not
  // found. An empty or unknown id gives nil.
  ExpectResults({{"t.Get().GetTime()", "30"},
                 {"tm.GetAppTime() - start", "30"},
                 {"tm.GetTimer('')", "nil"},
                 {"tm.GetTimer('nothing')", "nil"},
                 {"tm.GetTimer('hud').GetChildGroupTimer('blink').GetId().c_str()", "blink"},
                 {"tm.GetTimer('hud').GetChildGroupTimer('deeper')", "nil"},
                 {"tm.GetTimer('hud').GetChildGroupTimer('')", "nil"}});
}

TEST_F(TimerBindTest, ReferencesToDestroyedTimersAreScriptErrorsInsteadOfTouchingThem) {
  Run("g = tm.AttachGroupTimer('', nil); t = g.AttachTimer(); other = "
      "S.CTimerWrapper(tm.AttachTimer(nil))");
  // Destroying the group also destroys its child timer t. Each use of either one below is then a
  // script error.
  Run("g.Destroy()");
  ExpectReports({{"t.SetTime(5)", "vq.core.CTimer: the object is gone"},
                 {"t.Destroy()", "vq.core.CTimer: the object is gone"},
                 {"g.Destroy()", "vq.core.CGroupTimer: the object is gone"},
                 {"g.AttachTimer()", "vq.core.CGroupTimer: the object is gone"},
                 {"tm.AttachTimer(g)", "vq.core.CGroupTimer: the object is gone"},
                 {"S.CGroupTimerWrapper(g)", "vq.core.CGroupTimer: the object is gone"},
                 {"tm.RemoveTimer(t)", "vq.core.CTimer: the object is gone"},
                 {"tm.RemoveGroupTimer(g)", "vq.core.CGroupTimer: the object is gone"}});
  Errors().clear();
  // Removing nil is accepted without error.
  Run("tm.RemoveTimer(nil)");
  EXPECT_TRUE(Errors().empty()) << LastError();
  // The unrelated wrapped timer is untouched and still reads 0, because the clock was never
  // stepped.
  EXPECT_EQ(Eval("other.Get().GetTime()"), "0");
}

// Passing the manager where a timer or group is expected fails overload matching. The report lists
// each candidate and the parameter types given.
TEST_F(TimerBindTest, WrongArguments) {
  ExpectReports(
      {{"S.CTimerWrapper(tm)",
        "Can't match constructor to create vq.core.CTimerWrapper, candidates are:\n"
        "CTimerWrapper(vq.core.CTimer*)\nCTimerWrapper(const vq.core.CTimerWrapper&)\nParameters are:\n"
        "* custom class: vq.core.CTimeManager\nCaused by: no one can be used."},
       {"tm.AttachTimer(tm)",
        "Can't match method to call 'vq.core.CTimeManager.AttachTimer', candidates are:\n"
        "AttachTimer(vq.core.CGroupTimer*)\nParameters are:\n* custom class: vq.core.CTimeManager\n"
        "Caused by: no one can be used.\n"}});
}

}  // namespace
}  // namespace k47test
