// Routing of input through a widget tree: hit testing offers a mouse event to the top-most
// child under the position first; broadcasts reach every widget whose mask asks for the event;
// keys reach every child that asked for them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "WidgetTestSupport.h"
#include "support/ChildProcess.h"
#include "vq/gui/FlashWidget.h"

namespace {

using namespace k47test;
using vq::u32;
using vq::gui::CBaseWindow;
using Ptr = boost::intrusive_ptr<CProbeWidget>;

TEST(WidgetInput, HitTestingOffersTheClickToTheFrontChildThenToTheOnesBehind) {
  EventLog log;
  CBaseWindow root;
  const Ptr back = Probe("back", 0, 0, 100, 100, 0, &log);
  const Ptr front = Probe("front", 50, 50, 100, 100, 0, &log);
  root.AddWidget(back);
  root.AddWidget(front);

  // The front child was added last, so it is offered the click first, in its own coordinates: 60 -
  // 50 = 10 and 70 - 50 = 20. Neither child takes the click, so the root answers false.
  EXPECT_FALSE(root.OnMouseDown({60, 70}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(log, (EventLog{"front down0 10,20", "back down0 60,70"}));

  log.clear();
  // Makes the probe's handler return true, which ends the walk and makes the root return true.
  front->Takes = true;
  EXPECT_TRUE(root.OnMouseDown({60, 70}, CBaseWidget::RightButton, CBaseWidget::ShiftPressed, false));
  // down1 is the right button and mods1 is ShiftPressed.
  EXPECT_EQ(log, (EventLog{"front down1 10,20 mods1"})) << "a taken click does not fall through";

  log.clear();
  // The point (20, 20) lies outside the front child, which spans 50..150.
  EXPECT_FALSE(root.OnMouseDown({20, 20}, CBaseWidget::LeftButton, 0, false)) << "only the back one is there";
  // The point (500, 500) misses both children, so nothing is logged and the root answers false.
  EXPECT_FALSE(root.OnMouseDown({500, 500}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(log, (EventLog{"back down0 20,20"}));
}

TEST(WidgetInput, HiddenWidgetsTakeInputButDisabledAndDeadOnesWithTheirChildrenDoNot) {
  struct Case {
    u32 flags;
    EventLog expected;
  };
  // Hiding a widget only affects drawing, so a hidden widget and its child still get both passes.
  // Disabled and dead widgets block the event for themselves and their children alike. In both
  // passes the parent's line comes before its child's.
  const Case cases[] = {
      {0, {"w up0 5,5", "inner up0 5,5"}},
      {CBaseWidget::FlagHidden, {"w up0 5,5", "inner up0 5,5"}},
      {CBaseWidget::FlagDisabled, {}},
      {CBaseWidget::FlagDead, {}},
  };
  for (const Case& c : cases) {
    EventLog log;
    CBaseWindow root;
    // Both masks ask for mouse-up, so both widgets also receive the broadcast pass.
    const Ptr w = Probe("w", 0, 0, 50, 50, CWidget::BroadcastOnMouseUp, &log);
    const Ptr inner = Probe("inner", 0, 0, 50, 50, CWidget::BroadcastOnMouseUp, &log);
    root.AddWidget(w);
    w->AddWidget(inner);
    // Only w gets the case's flags; inner keeps its own.
    w->SetFlags(c.flags);
    root.OnMouseUp({5, 5}, CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(log, c.expected) << "flags " << c.flags << " hit pass";
    log.clear();
    // In the broadcast pass the same widgets are expected in the same order, each line ending in "
    // broadcast".
    root.OnMouseUp({5, 5}, CBaseWidget::LeftButton, 0, true);
    EventLog broadcast;
    for (const std::string& line : c.expected) broadcast.push_back(line + " broadcast");
    EXPECT_EQ(log, broadcast) << "flags " << c.flags << " broadcast pass";
  }
}

TEST(WidgetInput, BroadcastsReachWidgetsWhereverThePointerIsAndPassThroughParentsThatDidNotAsk) {
  EventLog log;
  CBaseWindow root;
  const Ptr watcher = Probe("watcher", 0, 0, 10, 10, CWidget::BroadcastOnMouseMove, &log);
  const Ptr parent = Probe("parent", 100, 100, 50, 50, 0, &log);
  const Ptr child = Probe("child", 10, 10, 10, 10, CWidget::BroadcastOnMouseMove, &log);
  const Ptr deaf = Probe("deaf", 200, 200, 10, 10, CWidget::BroadcastOnMouseDown, &log);
  root.AddWidget(watcher);
  root.AddWidget(parent);
  root.AddWidget(deaf);
  parent->AddWidget(child);

  // As the widget manager does: the hit pass, then the broadcast pass.
  root.OnMouseMove({5, 5}, 0, false);
  // The first call is the hit pass, where only the watcher lies under (5, 5). The second is the
  // broadcast pass, which reaches the child far from the pointer.
  root.OnMouseMove({5, 5}, 0, true);
  // The child gets coordinates relative to itself: 5 - (100 + 10) = -105. Its parent's mask is
  // empty, so the parent logs nothing, yet the walk still goes through it. The deaf widget asks
  // only for mouse-down and is skipped. The child's line comes first because its parent was added
  // after the watcher.
  EXPECT_EQ(log, (EventLog{"watcher move 5,5", "child move -105,-105 broadcast", "watcher move 5,5 broadcast"}))
      << "over the watcher it sees the move twice; the parent's own handler is bypassed";
}

TEST(WidgetInput, EachEventKindIsBroadcastOnlyToWidgetsWhoseMaskHoldsItsBit) {
  using Send = std::function<void(CBaseWindow&)>;
  struct Case {
    const char* name;
    u32 bit;
    Send send;
  };
  // A point that lies under no widget, so only the broadcast masks decide who is called.
  const Vector<int> far(900, 900);
  // The key cases are sent with broadcast set to false, yet the log still expects "broadcast",
  // because keys are handed to children as broadcasts either way.
  const Case cases[] = {
      {"move", CWidget::BroadcastOnMouseMove, [&](CBaseWindow& _w) { _w.OnMouseMove(far, 0, true); }},
      {"down0", CWidget::BroadcastOnMouseDown,
       [&](CBaseWindow& _w) { _w.OnMouseDown(far, CBaseWidget::LeftButton, 0, true); }},
      {"up2", CWidget::BroadcastOnMouseUp,
       [&](CBaseWindow& _w) { _w.OnMouseUp(far, CBaseWidget::MiddleButton, 0, true); }},
      {"double", CWidget::BroadcastOnDoubleClick, [&](CBaseWindow& _w) { _w.OnDoubleClick(far, 0, true); }},
      {"wheel-2", CWidget::BroadcastOnMouseWheel, [&](CBaseWindow& _w) { _w.OnMouseWheel(far, -2, 0, true); }},
      {"char 65", CWidget::BroadcastOnChar, [&](CBaseWindow& _w) { _w.OnChar(u'A', 0, 0, false); }},
      {"keydown 10000", CWidget::BroadcastOnKeyDown, [&](CBaseWindow& _w) { _w.OnKeyDown(10000, 0, 0, false); }},
      {"keyup 13", CWidget::BroadcastOnKeyUp, [&](CBaseWindow& _w) { _w.OnKeyUp(13, 0, 0, false); }},
  };
  for (const Case& c : cases) {
    EventLog log;
    CBaseWindow root;
    const Ptr wants = Probe("wants", 0, 0, 10, 10, c.bit, &log);
    // Gives the other widget every bit of 511 except the case's own, so it must stay silent.
    const Ptr others = Probe("others", 0, 0, 10, 10, 511u & ~c.bit, &log);
    root.AddWidget(others);
    root.AddWidget(wants);
    c.send(root);
    ASSERT_EQ(log.size(), 1u) << c.name;
    // Checks the prefix only, for example "wants keydown 10000".
    EXPECT_EQ(log[0].substr(0, 6 + std::string(c.name).size()), std::string("wants ") + c.name);
    EXPECT_NE(log[0].find("broadcast"), std::string::npos) << "keys always reach children as broadcasts";
  }
}

TEST(WidgetInput, KeysReachEveryChildThatAskedAndTheBaseAnswersFalse) {
  EventLog log;
  CBaseWindow root;
  const Ptr a = Probe("a", 0, 0, 10, 10, CWidget::BroadcastOnKeyDown, &log);
  const Ptr b = Probe("b", 0, 0, 10, 10, CWidget::BroadcastOnKeyDown, &log);
  a->Takes = true;
  b->Takes = true;
  root.AddWidget(a);
  root.AddWidget(b);
  // 'Q' is 81 and ControlPressed logs as mods2. Both children take the key, yet both still receive
  // it, and the root answers false.
  EXPECT_FALSE(root.OnKeyDown('Q', CBaseWidget::ControlPressed, 0x10001, false));
  EXPECT_EQ(log, (EventLog{"b keydown 81 broadcast mods2", "a keydown 81 broadcast mods2"}));
}

TEST(WidgetInput, RotatedChildIsHitByItsRotatedOutlineAndGetsItsOwnCoordinates) {
  EventLog log;
  CBaseWindow root;
  // 100 x 20, turned a quarter: it covers x 80..100, y 0..100 of the parent.
  const Ptr bar = Probe("bar", 100, 0, 100, 20, 0, &log);
  // Rotating a quarter turn maps local (x, y) to (-y, x). Local (70, 10) therefore becomes (-10,
  // 70), and adding the offset gives (90, 70).
  bar->SetRotation(vq::misc::MatrixRotation(static_cast<float>(M_PI / 2)));
  root.AddWidget(bar);
  root.OnMouseDown({90, 70}, CBaseWidget::LeftButton, 0, false);
  // This point lies outside the turned outline, so nothing is logged.
  root.OnMouseDown({50, 10}, CBaseWidget::LeftButton, 0, false);
  EXPECT_EQ(log, (EventLog{"bar down0 70,10"}));
}

TEST(WidgetInput, AHandlerMayRemoveEveryWidgetWhileTheEventIsRouted) {
  struct CClearer : CProbeWidget {
    using CProbeWidget::CProbeWidget;
    bool OnMouseDown(const Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override {
      // The parent here is the root, so this call removes the clearer itself along with "behind".
      GetParentWidget()->RemoveAllWidgets();
      return CProbeWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
    }
  };
  EventLog log;
  CBaseWindow root;
  boost::intrusive_ptr<CClearer> clearer(new CClearer("clearer", CWidget::BroadcastOnMouseDown, &log));
  clearer->SetSize(10, 10);
  root.AddWidget(Probe("behind", 0, 0, 10, 10, CWidget::BroadcastOnMouseDown, &log));
  root.AddWidget(clearer);
  // Drops the test's own reference, so once the handler clears the root, the clearer is held only
  // by whatever the walk keeps.
  clearer.reset();
  root.OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, true);
  // "behind" is still called after being removed, because it was among the children when the walk
  // began.
  EXPECT_EQ(log, (EventLog{"clearer down0 5,5 broadcast", "behind down0 5,5 broadcast"}))
      << "the walk goes on over the children it started with";
  // The removal itself took effect.
  EXPECT_TRUE(root.GetChildWidgets().empty());
}

// A handler that ends the process (a script's os.exit, Lua's panic) while the walk holds the
// children it removed: a Flash widget among them, whose player's list is a static of another
// file, made after the walk's own statics and so destroyed before them.
K47_CHILD_SCENARIO(ExitWhileAWalkHoldsARemovedFlashWidget) {
  struct CExiter : CProbeWidget {
    using CProbeWidget::CProbeWidget;
    bool OnMouseDown(const Vector<int>&, MouseButtons, int, bool) override {
      GetParentWidget()->RemoveAllWidgets();
      // Ends the process inside the handler, while the walk still holds the children just removed.
      std::exit(0);
    }
  };
  CBaseWindow root;
  // Added first, so it sits behind the exiter and is among the removed children held when the
  // process ends.
  root.AddWidget(vq::gui::CFlashWidgetPtrT(new vq::gui::CFlashWidget(u"", 0, 0, "", "movie", 0, 0)));
  boost::intrusive_ptr<CExiter> exiter(new CExiter("exiter", CWidget::BroadcastOnMouseDown));
  root.AddWidget(exiter);
  exiter.reset();
  root.OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, true);
  // This line is reached only if std::exit did not end the process, and the non-zero code then
  // fails the parent test.
  return 1;
}

TEST(WidgetInput, AProcessThatEndsWhileAWalkHoldsRemovedChildrenEndsCleanly) {
  // The scenario calls std::exit, so it runs in a separate process.
  CChildProcess child(ScenarioCommand("ExitWhileAWalkHoldsARemovedFlashWidget"));
  const ProcessEnd end = child.Wait(60);
  ASSERT_TRUE(end.Exited) << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  // A sanitizer report in the child's error output means static destruction touched freed memory.
  EXPECT_EQ(child.Errors().find("Sanitizer"), std::string::npos) << child.Errors();
}

}  // namespace
