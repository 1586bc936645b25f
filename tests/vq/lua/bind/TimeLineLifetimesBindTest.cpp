// What scripts keep of a timeline after it let go: positions over bars, key points and
// animations fail with the position error once their entry left, a bar's pair read in place
// reads as gone, bars, key points and animations stay whole; and a bar's pair is never written
// through a position.
#include "vq/gui/editors/TimeLineFixture.h"
#include "vq/lua/bind/ChunkRows.h"
#include "vq/lua/bind/WidgetBindTestSupport.h"

namespace {

using namespace k47test;

constexpr const char* STALE = "error: the position is no longer inside its container";
// The layer's report of a write to a property that has no setter.
constexpr const char* READ_ONLY = "error: FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.";

class TimeLineLifetimesBindTest : public ScriptedWidgetTest<TimeLineTest> {
 protected:
  // The fixture's timeline as "tl" (read-only: "ro"); before each row it holds the bars of
  // user data 7 (key points at 10, 20 and 40, label "bar") and 8 (one at 5, label "two").
  void Rows(std::initializer_list<ChunkRow> _rows) {
    ASSERT_NE(ShowTimeLine(), nullptr);
    Global<CTimeLineWidget>("tl", m_TimeLine.get());
    Global<const CTimeLineWidget>("ro", m_TimeLine.get());
    Run("function Bar() return tl.GetAnimationBarByUserData(7) end "
        "function Bars() local out = {} local it = tl.GetAnimationBars() while not it.IsEnd() do "
        "out[#out + 1] = it.Get().first.get().GetUserData() it.Next() end return table.concat(out, ' ') end "
        "function Reset() tl.Clear() local b = tl.AddAnimationBar(std.wstring('bar'), 7) "
        "for _, f in ipairs({10, 20, 40}) do b.InsertKeyPoint(f, false, 0) end "
        "tl.AddAnimationBar(std.wstring('two'), 8).InsertKeyPoint(5, false, 0) end");
    ExpectChunkRows(*m_Lua, _rows, "Reset() collectgarbage()");
    Frame(20);
    Run("tl = nil ro = nil Bar = nil Bars = nil Reset = nil");
  }
};

TEST_F(TimeLineLifetimesBindTest, Bars) {
  Rows({
      {"a bar position after RemoveAnimationBar", "local it = tl.GetAnimationBars() tl.RemoveAnimationBar(Bar()) return it.Get()",
       STALE},
      {"a pair read in place after Clear", "local p = tl.GetAnimationBars().Get() tl.Clear() return p.first",
       "error: the object is gone"},
  });
}

TEST_F(TimeLineLifetimesBindTest, KeptBarsKeyPointsAndAnimations) {
  Rows({
      {"a bar after RemoveAnimationBar",
       "local b = Bar() tl.RemoveAnimationBar(b) collectgarbage() b.InsertKeyPoint(5, false, 0) return b.EnumKeyPoints()",
       "4"},
      {"a bar after Clear", "local b = Bar() tl.Clear() collectgarbage() b.InsertKeyPoint(5, false, 0) return b.EnumKeyPoints()",
       "1"},
  });
}

TEST_F(TimeLineLifetimesBindTest, KeyPointsAndAnimations) {
  Rows({
      {"a key point position after RemoveKeyPoint",
       "local b = Bar() local it = b.GetKeyPoints() b.RemoveKeyPoint(b.GetKeyPointByFrame(10)) return it.Get()", STALE},
      {"a key point after RemoveKeyPoint",
       "local b = Bar() local k = b.GetKeyPointByFrame(20) b.RemoveKeyPoint(k) b = nil collectgarbage() "
       "k.SetFrame(25, false) return k.GetFrame()",
       "25"},
      {"an animation position after the bar's Clear", "local b = Bar() local it = b.GetAnimations() b.Clear() it.Next()",
       "error: the position"},
      {"an animation and its ends after the bar's Clear",
       "local b = Bar() local a = b.GetAnimations().Get().get() local l = a.GetLeft() b.Clear() b = nil collectgarbage() "
       "return a.GetLeft().GetFrame() .. '-' .. a.GetRight().GetFrame() .. ' ' .. l.GetFrame()",
       "10-20 10"},
      {"a label's text view after Clear",
       "local text = tl.GetAnimationBars().Get().second.get().GetText() tl.Clear() collectgarbage() "
       "return tostring(text == std.wstring('bar'))",
       "true"},
  });
}

// The timeline has no way to put another bar or label in a bar's row that keeps each bar with
// its own label once: a pair's halves read as copies and are never written.
TEST_F(TimeLineLifetimesBindTest, PairsAreNotWrittenThroughAPosition) {
  Rows({
      {"a read copy emptied changes nothing",
       "tl.GetAnimationBars().Get().first.swap(vq.gui.CTimeLineWidget.CAnimationBarWidgetPtrT(nil)) return Bars()", "7 8"},
      {"nil", "tl.GetAnimationBars().Get().first = nil", READ_ONLY},
      {"a bar of the same timeline", "tl.GetAnimationBars().Get().first = tl.GetAnimationBarByUserData(8)", READ_ONLY},
      {"a label", "local l = vq.gui.CLabelWidget() tl.GetAnimationBars().Get().second = l", READ_ONLY},
      {"the list as it was", "pcall(function() tl.GetAnimationBars().Get().first = tl.GetAnimationBarByUserData(8) end) "
                             "return Bars()",
       "error: can't assign - no setter available.\n => 7 8"},
  });
}

}  // namespace
