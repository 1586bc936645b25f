// The list of display modes scripts fill through the renderer: construction, walking, the
// list's members, the comparisons it reports, and every misuse of positions and counts.
#include "GraphicsBindFixture.h"

namespace k47test {
namespace {

// Fixture giving every test the list class L, the helpers Mode and Dump, and the one-mode lists x,
// y and z.
class ResolutionListBindTest : public GraphicsBindTest {
 protected:
  void SetUp() override {
    GraphicsBindTest::SetUp();
    // Dump walks from begin() until the position equals _end(). It prints each mode as WxH,
    // followed by '+' when Bpp32 is set. For example, a list holding 1024x768 with Bpp32 set dumps
    // as "1024x768+".
    Run(R"(
      L = vq.graphics.CRenderer.ResolutionsT
      -- A list of one mode w x h.
      function Mode(w, h)
        local l = L(1)
        local v = l.front()
        v.Width = w
        v.Height = h
        return l
      end
      function Dump(l)
        local t = {}
        local it, e = l.begin(), l._end()
        while not (it == e) do
          local v = it.value
          t[#t + 1] = v.Width .. 'x' .. v.Height .. (v.Bpp32 and '+' or '')
          it.inc()
        end
        return table.concat(t, ' ')
      end
      x, y, z = Mode(1, 1), Mode(2, 2), Mode(3, 3)
    )");
  }
};

TEST_F(ResolutionListBindTest, ListsAreBuiltWalkedAndEdited) {
  // Each global is named for the member it exercises. For example, rev is built as [2 1] by
  // push_back(x) then push_front(y), then push_back(z) gives [2 1 3], and reverse() gives [3 1 2].
  Run(R"(
    empty = L()
    three = L(3)
    two = L(2, y.front())
    copy = L(two); copy.front().Width = 9
    ab = L(); ab.push_back(x.front()); ab.push_back(y.front())
    rit = ab.rbegin(); last = rit.value.Width; rit.inc(); before = rit.value.Width
    edited = L(2); it = edited.begin(); it.value.Width = 7; it.inc(); it.value = z.front()
    ins = L(1); at = ins.insert(ins.begin(), x.front())
    cut = L(3); cut.front().Width = 5; cut.resize(1)
    grown = L(1); grown.resize(3, z.front())
    rev = L(); rev.push_back(x.front()); rev.push_front(y.front()); rev.push_back(z.front()); rev.reverse()
    popped = L(); popped.assign(3, x.front()); popped.pop_back(); popped.pop_front()
    ranged = L(); ranged.assign(rev.rbegin(), rev.rend())
    erased = L(); erased.assign(rev.begin(), rev._end()); after = erased.erase(erased.begin())
    inserted = L(); inserted.insert(inserted._end(), rev.begin(), rev._end()); inserted.insert(inserted.begin(), 2, y.front())
    swapped = L(); swapped.swap(inserted)
    cleared = L(2); cleared.clear()
  )");
  // Worked traces: copy gets Width 9 only in its own first entry. ranged walks rev backwards to
  // give 2 1 3. erased drops the 3 from [3 1 2], and after points at the 1. inserted becomes [2 2
  // 3 1 2] and is then left empty by the swap.
  ExpectResults({
      {"empty.size() .. ' ' .. tostring(empty.empty()) .. ' ' .. tostring(empty.begin() == empty._end())", "0 true true"},
      {"Dump(three)", "0x0 0x0 0x0"},
      {"Dump(two) .. ' / ' .. Dump(copy)", "2x2 2x2 / 9x2 2x2"},
      {"last .. ' ' .. before", "2 1"},
      {"Dump(edited)", "7x0 3x3"},
      {"tostring(at == ins.begin()) .. ' ' .. Dump(ins)", "true 1x1 0x0"},
      {"Dump(cut) .. ' / ' .. Dump(grown)", "5x0 / 0x0 3x3 3x3"},
      {"Dump(rev)", "3x3 1x1 2x2"},
      {"Dump(popped)", "1x1"},
      {"Dump(ranged)", "2x2 1x1 3x3"},
      {"Dump(erased) .. ' ' .. after.value.Width", "1x1 2x2 1"},
      {"Dump(swapped) .. ' / ' .. Dump(inserted)", "2x2 2x2 3x3 1x1 2x2 / "},
      {"cleared.size()", "0"},
      {"L().max_size()", "357913941"},
  });
}

// A call that would compare two modes is refused and changes nothing; where no two modes
// meet (an empty list, a list merged with itself) it goes on.
TEST_F(ResolutionListBindTest, ModesAreNeitherEqualNorOrderedForScripts) {
  // two holds 1x1 twice, xy holds 1x1 and 2x2, and zs holds 3x3.
  Run("two = L(); two.push_back(x.front()); two.push_back(x.front()) "
      "xy = L(); xy.push_back(x.front()); xy.push_back(y.front()); zs = L(); zs.push_back(z.front())");
  // remove would need equality and merge would need order between modes, so both calls are
  // refused.
  ExpectReports({
      {"two.remove(x.front())",
       "vq.graphics.CRenderer.ResolutionsT.remove: display modes have no equality for scripts\n"},
      {"xy.merge(zs)", "vq.graphics.CRenderer.ResolutionsT.merge: display modes have no order for scripts\n"},
  });
  Errors().clear();
  // The refused calls left all three lists as they were.
  EXPECT_EQ(Eval("Dump(two) .. ' / ' .. Dump(xy) .. ' / ' .. Dump(zs)"), "1x1 1x1 / 1x1 2x2 / 3x3");
  // None of these calls compares two modes: remove on an empty list, merge into an empty list,
  // merge of an empty list, and merge of a list with itself. empty.merge(zs) moves the 3x3 out of
  // zs, so zs ends up empty.
  Run("empty = L(); empty.remove(x.front()); empty.merge(zs); xy.merge(L()); xy.merge(xy)");
  EXPECT_EQ(Eval("Dump(empty) .. ' / ' .. Dump(zs) .. ' / ' .. Dump(xy)"), "3x3 /  / 1x1 2x2");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ResolutionListBindTest, ARendererFillsAListWithItsModes) {
  // The renderer gathers its modes before the script asks for them.
  Renderer().EnumerateResolutions();
  // l starts with two 0x0 entries, but neither shows in the dump, so the call replaces the list's
  // contents.
  Run("l = L(2); test.Renderer().GetAvailableResolutions(l)");
  EXPECT_EQ(Eval("Dump(l)"), "800x600+ 1024x768+ 1024x768+");
  // A count builds a list for the call, which ends with it.
  Run("test.Renderer().GetAvailableResolutions(5)");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ResolutionListBindTest, MisusedPositionsAndCountsAreLuaErrors) {
  // a and b hold one mode each, e is empty, and __const makes ro read-only.
  Run(R"(
    e = L(); a = Mode(1, 1); b = Mode(2, 2)
    ro = Mode(4, 4); __const(ro)
  )");
  // A count of -1 arrives as 4294967295. The insert case reports 357913942, which is the size the
  // one-entry list would reach, one above max_size.
  ExpectReports({
      {"local it = a._end(); it.inc()",
       "vq.graphics.CRenderer.ResolutionsT.iterator.inc: the position is at "
       "the end"},
      {"local v = a._end().value",
       "vq.graphics.CRenderer.ResolutionsT.iterator.value: the position is at "
       "the end"},
      {"local v = a.rend().value",
       "vq.graphics.CRenderer.ResolutionsT.reverse_iterator.value: the "
       "position is at the end"},
      {"local it = a.begin(); it.dec()",
       "vq.graphics.CRenderer.ResolutionsT.iterator.dec: the position is at "
       "the start"},
      {"local same = a.begin() == b.begin()",
       "vq.graphics.CRenderer.ResolutionsT.iterator.__eq: the positions belong "
       "to two containers"},
      {"a.erase(b.begin())",
       "vq.graphics.CRenderer.ResolutionsT.erase: the "
       "position belongs to another container"},
      {"a.insert(b.begin(), x.front())",
       "vq.graphics.CRenderer.ResolutionsT.insert: the position belongs to "
       "another container"},
      {"a.erase(a._end())", "vq.graphics.CRenderer.ResolutionsT.erase: the position is at the end"},
      {"e.pop_front()", "vq.graphics.CRenderer.ResolutionsT.pop_front: the list is empty\n"},
      {"e.pop_back()", "vq.graphics.CRenderer.ResolutionsT.pop_back: the list is empty\n"},
      {"local v = e.front()", "vq.graphics.CRenderer.ResolutionsT.front: the list is empty\n"},
      {"local v = e.back()", "vq.graphics.CRenderer.ResolutionsT.back: the list is empty\n"},
      {"local l = L(-1)",
       "vq.graphics.CRenderer.ResolutionsT constructor: "
       "count 4294967295 exceeds the maximum 357913941\n"},
      {"local l = L(357913942)",
       "vq.graphics.CRenderer.ResolutionsT constructor: count 357913942 "
       "exceeds the maximum 357913941\n"},
      {"a.resize(-1)",
       "vq.graphics.CRenderer.ResolutionsT.resize: count "
       "4294967295 exceeds the maximum 357913941\n"},
      {"a.assign(357913942, x.front())",
       "vq.graphics.CRenderer.ResolutionsT.assign: count 357913942 exceeds the maximum 357913941\n"},
      {"a.insert(a.begin(), 357913941, x.front())",
       "vq.graphics.CRenderer.ResolutionsT.insert: count 357913942 exceeds the maximum 357913941\n"},
      {"ro.begin().value.Width = 5",
       "MetaOperatorNewIndex: can't assign a value to a member 'Width' of a const object.\n"},
      {"local it = ro.begin(); it.value = x.front()",
       "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n"},
  });
  // Every refused call left a, b and ro unchanged.
  EXPECT_EQ(Eval("Dump(a) .. ' / ' .. Dump(b) .. ' / ' .. Dump(ro)"), "1x1 / 2x2 / 4x4");
}

}  // namespace
}  // namespace k47test
