// The timeline with its bars, animations and key points, and the transformation widget, through
// vq.gui: scripts walk the engine's lists through iterators, reach read-only twins from
// read-only objects, and move locations with the transformation widget.
#include <string>

#include "vq/gui/editors/TimeLineFixture.h"
#include "vq/lua/bind/EntryRows.h"
#include "vq/lua/bind/WidgetBindTestSupport.h"

namespace {

using namespace k47test;

// Runs the timeline fixture with the scripted-widget harness, which supplies Run, Global and the
// row-checking helpers used below.
class TimeLineBindTest : public ScriptedWidgetTest<TimeLineTest> {
 protected:
  // The fixture's timeline as the global "tl" (and read-only as "ro") with the bar of user data
  // 7 and key points at the frames 10, 20 and 40 as "bar".
  void ShowBar(const std::string& _attributes = "") {
    // ASSERT inside a void helper returns only from the helper. The test body keeps running unless
    // it checks for a fatal failure.
    ASSERT_NE(ShowTimeLine(_attributes), nullptr);
    ASSERT_NE(AddBar(u"bar", 7, {10, 20, 40}), nullptr);
    Global<CTimeLineWidget>("tl", m_TimeLine.get());
    // The same timeline is published twice. "ro" is const, so scripts reach only the read-only
    // twins of its methods.
    Global<const CTimeLineWidget>("ro", m_TimeLine.get());
    // Walk advances an iterator to its end and joins what read returns for each entry. Frame and
    // Span read an entry through its holder's get().
    Run("bar = tl.GetAnimationBarByUserData(7) "
        "function Walk(it, read) local out = {} while not it.IsEnd() do out[#out + 1] = read(it.Get()) it.Next() end "
        "return table.concat(out, ' ') end "
        "function Frame(holder) return holder.get().GetFrame() end "
        "function Span(holder) local a = holder.get() return a.GetLeft().GetFrame() .. '-' .. a.GetRight().GetFrame() end");
  }
};

TEST_F(TimeLineBindTest, BarsKeyPointsAndAnimationsAreWalkedAndSearched) {
  ShowBar();
  // Frame 30 is nearest to key point 20, and frame 5 has none at or before it. InsertKeyPoint at
  // the existing frame 20 returns that point and keeps the count at 3, which concatenates to
  // "203".
  ExpectResults({
      {"tl.EnumAnimationBars() .. ' ' .. bar.EnumKeyPoints() .. ' ' .. bar.GetUserData()", "1 3 7"},
      {"Walk(bar.GetKeyPoints(), Frame)", "10 20 40"},
      {"Walk(ro.GetAnimationBarByUserData(7).GetKeyPoints(), Frame)", "10 20 40"},
      {"Walk(bar.GetAnimations(), Span)", "10-20 20-40"},
      {"Walk(tl.GetAnimationBars(), function(p) return p.first.get().GetUserData() .. tostring(p.second.get() ~= nil) end)",
       "7true"},
      {"Walk(ro.GetAnimationBars(), function(p) return p.first.get().EnumKeyPoints() end)", "3"},
      {"bar.GetNearestKeyPointByFrame(30).GetFrame() .. ' ' .. tostring(bar.GetNearestKeyPointByFrame(5))", "20 nil"},
      {"tostring(bar.GetKeyPointByFrame(30)) .. ' ' .. bar.GetKeyPointByFrame(20).GetFrame()", "nil 20"},
      {"bar.InsertKeyPoint(20, false, 0).GetFrame() .. bar.EnumKeyPoints()", "203"},
      {"tostring(tl.GetAnimationBarByUserData(8))", "nil"},
  });
  // The read-only twins give read-only objects.
  ExpectMismatches({"ro.GetAnimationBarByUserData(7).Clear()", "ro.GetAnimationBarByUserData(7).GetKeyPointByFrame(10).SetLock(true)",
                    "bar.GetAnimations().Get().get().GetLeft().SetFrame(3, false)",
                    // Key points and animations are no widgets.
                    "tl.AddWidget(bar.GetKeyPointByFrame(10))", "tl.AddWidget(bar.GetAnimations().Get().get())"});
  // No entry can be emptied: that would leave the timeline a null key point or bar.
  ExpectRefusals("vq.gui.CTimeLineWidget.CKeyPointWidgetPtrT.swap: a list entry holds an object",
                 {"bar.GetKeyPoints().Get().swap(vq.gui.CTimeLineWidget.CKeyPointWidgetPtrT(nil))",
                  "vq.gui.CTimeLineWidget.CKeyPointWidgetPtrT(nil).swap(bar.GetKeyPoints().Get())"});
  // Span entries refuse to be emptied by swap, just like key point entries.
  ExpectRefusals("vq.gui.CTimeLineWidget.CAnimationWidgetPtrT.swap: a list entry holds an object",
                 {"bar.GetAnimations().Get().swap(vq.gui.CTimeLineWidget.CAnimationWidgetPtrT(nil))"});
  // A pair's halves have no setter, so assigning to first is refused whatever the value: a null
  // bar or a string.
  ExpectRefusals("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.",
                 {"tl.GetAnimationBars().Get().first = vq.gui.CTimeLineWidget.CAnimationBarWidgetPtrT(nil)",
                  "tl.GetAnimationBars().Get().first = 'bar'"});
  // Advancing the fixture by 20 frames leaves the lists the scripts walk unchanged.
  Frame(20);
  ExpectResults({{"Walk(bar.GetKeyPoints(), Frame)", "10 20 40"},
                 {"Walk(tl.GetAnimationBars(), function(p) return p.first.get().GetUserData() end)", "7"}});
  // RemoveKeyPoint(nil) answers false. Removing the point at 20 joins its two spans into 10-40.
  // Removing the bar leaves zero bars.
  ExpectResults({{"tostring(bar.RemoveKeyPoint(nil)) .. tostring(bar.RemoveKeyPoint(bar.GetKeyPointByFrame(20)))", "falsetrue"},
                 {"Walk(bar.GetAnimations(), Span)", "10-40"},
                 {"tostring(tl.RemoveAnimationBar(bar)) .. tl.EnumAnimationBars()", "true0"}});
  // Drops the bar so that no script reference outlives the test.
  Run("bar = nil");
}

// The timeline hands its lists out without an owner that could put another key point, span or
// bar in an entry's place by its rules (frames in order, spans joining them, each bar with its
// label once): writes through their entries are refused, also two entries trading places, and
// what a script keeps names its own element.
TEST_F(TimeLineBindTest, KeyPointsSpansAndBarsAreReadOnlyThroughTheirEntries) {
  ASSERT_NE(ShowTimeLine(), nullptr);
  // This test builds its own bars in each chunk instead of using ShowBar, so it publishes the
  // timeline itself.
  Global<CTimeLineWidget>("tl", m_TimeLine.get());
  Global<const CTimeLineWidget>("ro", m_TimeLine.get());
  // The shared part clears the timeline and gives the bar four key points. KeyPoint(n) makes a
  // point on a second bar, "other", and wraps it in a holder, giving Write a foreign key point to
  // try to swap in.
  const std::string keyPoints =
      "tl.Clear() bar = tl.AddAnimationBar(std.wstring('bar'), 7) for _, f in ipairs({10, 20, 40, 80}) do "
      "bar.InsertKeyPoint(f, false, 0) end "
      "function KeyPoint(n) local other = tl.AddAnimationBar(std.wstring('other'), 8) "
      "return vq.gui.CTimeLineWidget.CKeyPointWidgetPtrT(other.InsertKeyPoint(n, false, 0)) end "
      "function Walk() local t = {} local it = Entries() while not it.IsEnd() do t[#t + 1] = Name(it.Get()) it.Next() "
      "end return table.concat(t, ' ') end "
      "function Clear() bar.Clear() end "
      "function Append(n) bar.InsertKeyPoint(100 + n, false, 0) end "
      "function InsertFront(n) bar.InsertKeyPoint(5, false, 0) end "
      "function RemoveFirst() bar.RemoveKeyPoint(bar.GetKeyPoints().Get().get()) end ";
  // The key point variant walks key points by frame, and Write tries to swap a foreign point into
  // an entry.
  const std::string points = keyPoints +
                             "function Entries() return bar.GetKeyPoints() end "
                             "function Name(e) return tostring(e.get().GetFrame()) end "
                             "function Write(e, n) e.swap(KeyPoint(n)) end ";
  // The span variant names spans by their end frames. Write builds a two-point span on another bar
  // and tries to swap it into an entry.
  const std::string spans = keyPoints +
                            "function Entries() return bar.GetAnimations() end "
                            "function Name(e) local s = e.get() return s.GetLeft().GetFrame() .. '-' .. "
                            "s.GetRight().GetFrame() end "
                            "function Write(e, n) local other = tl.AddAnimationBar(std.wstring('other'), 8) "
                            "other.InsertKeyPoint(n, false, 0) other.InsertKeyPoint(n + 1, false, 0) "
                            "e.swap(vq.gui.CTimeLineWidget.CAnimationWidgetPtrT(other.GetAnimations().Get().get())) end ";
  // The bar variant has its own Walk and helpers because it walks the timeline's bars, named by
  // user data. Append and InsertFront both add a bar.
  const std::string bars =
      "tl.Clear() for i = 1, 3 do tl.AddAnimationBar(std.wstring('bar'), i) end "
      "function Entries() return tl.GetAnimationBars() end "
      "function Name(e) return tostring(e.first.get().GetUserData()) end "
      "function Walk() local t = {} local it = Entries() while not it.IsEnd() do t[#t + 1] = Name(it.Get()) it.Next() "
      "end return table.concat(t, ' ') end "
      "function Write(e, n) e.first = nil end "
      "function Clear() tl.Clear() end "
      "function Append(n) tl.AddAnimationBar(std.wstring('new'), n) end "
      "InsertFront = Append "
      "function RemoveFirst() tl.RemoveAnimationBar(tl.GetAnimationBars().Get().first.get()) end ";
  // Bar entries fail on write with the no-setter report, since a pair's halves have no setter,
  // rather than with an overload mismatch.
  const char* const NO_SETTER = "error: FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.";
  const EntryList lists[] = {
      {"a bar's key points", points.c_str(), ENTRY_READ_ONLY, "Entries().Get().swap(bar) return Walk()",
       "error: Can't match method to call", "40 40 20 40 80"},
      {"a bar's spans", spans.c_str(), ENTRY_READ_ONLY, "Entries().Get().swap(bar) return Walk()",
       "error: Can't match method to call", "40-80 40-80 20-40 40-80"},
      {"a timeline's bars", bars.c_str(), NO_SETTER, "Entries().Get().first = tl return Walk()",
       NO_SETTER, "3 3 3 0"},
  };
  // Each list runs through the same entry rows, each with its own setup chunk and expected
  // outcomes.
  for (const EntryList& list : lists) ExpectEntryRows(*m_Lua, list);
  // Two entries of one list do not trade places either.
  ExpectChunkRows(*m_Lua,
                  {{"two key points", "local a, b = Entries(), Entries() b.Next() a.Get().swap(b.Get()) return Walk()",
                    ENTRY_READ_ONLY}},
                  points.c_str());
  // Clears every global the setups defined so that the next chunk starts without them.
  Run("bar = nil Entries, Name, Walk, Write, Clear, Append, InsertFront, RemoveFirst, KeyPoint = nil");
  // The read-only walks have no swap at all.
  Run(points);
  // An entry reached through the const timeline has no swap method at all, so the call is an
  // overload mismatch.
  ExpectMismatches({"ro.GetAnimationBarByUserData(7).GetKeyPoints().Get().swap(bar.GetKeyPoints().Get())"});
  Run("bar = nil");
}

TEST_F(TimeLineBindTest, FramesTimesAndKeyPointStates) {
  // The bar's timeline is shown at 30 frames per second, which decides the frame and time
  // conversions below.
  ShowBar("frames_per_second='30'");
  // While the point is locked, SetFrame(12, true) leaves it at 10, which is kept in locked. After
  // unlocking, SetFrame(12, false) moves it.
  Run("k = bar.GetKeyPointByFrame(10) k.SetLock(true) k.SetFrame(12, true) locked = k.GetFrame() "
      "k.SetLock(false) k.SetFrame(12, false)");
  // At 30 frames per second, frame 30 maps to 990 ms, while 1000 ms maps back to frame 30. A
  // position before frame 0 clamps to frame 0.
  ExpectResults({
      {"tl.FrameToTime(30) .. ' ' .. tl.TimeToFrame(1000) .. ' ' .. tl.GetFramesPerSecond()", "990 30 30"},
      {"locked .. ' ' .. k.GetFrame() .. ' ' .. tostring(k.IsLock())", "10 12 false"},
      {"tl.GetFrameByPos(tl.GetPosByFrame(0) - 2)", "0"},
      {"tl.GetFrameByPos(tl.GetPosByFrame(6))", "6"},
  });
  Run("tl.SetScrollValue(false, 1) k = nil locked = nil");
  // The script's scroll value has to match the widget's own, truncated to int.
  EXPECT_EQ(Eval("tl.GetScrollValue(false)"), std::to_string(int(m_TimeLine->GetScrollValue(false))));
}

TEST_F(TimeLineBindTest, TheTransformationWidgetCarriesLocations) {
  // With no locations added, GetFirstTransformingLocation answers false and leaves loc's position
  // at 5,6.
  Run("w = vq.gui.CTransformationWidget() named = vq.gui.CTransformationWidget(vq.StringA88('frame')) "
      "loc = vq.misc.Location() loc.Pos = vq.misc.FloatVector(5, 6) untouched = w.GetFirstTransformingLocation(loc)");
  // The last row concatenates two constants as strings, not a sum.
  ExpectResults({
      {"tostring(untouched) .. ' ' .. loc.Pos.X .. ',' .. loc.Pos.Y", "false 5,6"},
      {"w.GetTransformFlags() .. ' ' .. w.GetDragType() .. ' ' .. named.GetId().c_str()", "7 0 frame"},
      {"vq.gui.CTransformationWidget.DragAll .. vq.gui.CTransformationWidget.FlagMaintainRatio", "48"},
  });
  // After one location is added and moved, the first query finds it and the next query finds no
  // second one.
  Run("w.AddTransformingLocation(loc) w.Move(vq.misc.FloatVector(1, 1)) "
      "got = vq.misc.Location() first = w.GetFirstTransformingLocation(got) second = w.GetNextTransformingLocation(got)");
  ExpectResults({{"tostring(first) .. ' ' .. tostring(second)", "true false"}});
  // No constructor takes two numbers.
  ExpectRefusals("Can't match constructor", {"local x = vq.gui.CTransformationWidget(1, 2)"});
  // Releases every global so that the widgets and locations can be collected.
  Run("w = nil named = nil loc = nil got = nil untouched = nil first = nil second = nil");
}

}  // namespace
