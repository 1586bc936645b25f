// The tree's selection vector through vq.gui.CTreeWidget.SelectedNodesT: its members, its four
// position classes and the checks that refuse what would read outside the vector or allocate
// without bound.
#include "vq/lua/bind/GuiBindTestSupport.h"

namespace {

using namespace k47test;

// Fixture with a tree of three nodes, n1, n2 and n3, whose user data are 1, 2 and 3, plus the
// vector class S.
class SelectedNodesBindTest : public GuiBindTest {
 protected:
  void SetUp() override {
    GuiBindTest::SetUp();
    // Three top-level nodes with the user data 1, 2 and 3; Dump shows a vector's entries.
    Run("S = vq.gui.CTreeWidget.SelectedNodesT t = vq.gui.CTreeWidget() icon = vq.graphics.CImage('') "
        "n1 = t.AddNode(icon, 'a', 0, 1) n2 = t.AddNode(icon, 'b', 0, 2) n3 = t.AddNode(icon, 'c', 0, 3) "
        "function Dump(v) local out = {} for i = 0, v.size() - 1 do local n = v.at(i) "
        "out[#out + 1] = n and tostring(n.GetUserData()) or 'nil' end return table.concat(out, ' ') end "
        "function Three() local v = S() v.push_back(n1) v.push_back(n2) v.push_back(n3) return v end");
  }
  void TearDown() override {
    // Every global the tests may set is cleared and then collected, so the vectors and nodes are
    // released before the base teardown.
    Run("S = nil t = nil icon = nil n1 = nil n2 = nil n3 = nil v = nil w = nil e = nil ro = nil it = nil ci = nil");
    Collect();
    GuiBindTest::TearDown();
  }
};

TEST_F(SelectedNodesBindTest, MembersBehaveAsAVectorOfNodes) {
  // Traces: inserted starts as [1 2 3]. A nil at begin()+1 gives [1 nil 2 3], with at on that nil,
  // and two n1 at the end give [1 nil 2 3 1 1]. swap(2) leaves two empty entries, so the number is
  // taken as a vector of that count.
  Run("empty = S() counted = S(3) copies = S(2, n2) copy = S(Three()) "
      "sized = S() sized.resize(5, nil) shrunk = S(sized) shrunk.resize(2, nil) "
      "popped = S() popped.pop_back() "
      "swapped = Three() swapped.swap(2) "
      "erased = S() erased.push_back(n1) erased.push_back(n2) after = erased.erase(erased.begin()) "
      "inserted = Three() at = inserted.insert(inserted.begin() + 1, nil) inserted.insert(inserted._end(), 2, n1) "
      "source = Three() ranged = S() ranged.assign(source.rbegin(), source.rend()) "
      "nilpushed = S() nilpushed.push_back(nil) "
      "reserved = S() reserved.reserve(40) reserved.clear()");
  ExpectResults({
      {"empty.size() .. ' ' .. tostring(empty.empty()) .. ' ' .. empty.capacity()", "0 true 0"},
      {"tostring(empty.begin() == empty._end())", "true"},
      {"Dump(counted) .. ' / ' .. Dump(copies) .. ' / ' .. Dump(copy)", "nil nil nil / 2 2 / 1 2 3"},
      {"Dump(sized) .. ' / ' .. Dump(shrunk)", "nil nil nil nil nil / nil nil"},
      {"popped.size()", "0"},
      {"Dump(swapped)", "nil nil"},
      {"Dump(erased) .. ' ' .. after.value.GetUserData()", "2 2"},
      {"Dump(inserted) .. ' ' .. tostring(at.value)", "1 nil 2 3 1 1 nil"},
      {"Dump(ranged)", "3 2 1"},
      {"Dump(nilpushed)", "nil"},
      {"reserved.size() .. ' ' .. reserved.capacity()", "0 40"},
      {"S().max_size()", "1073741823"},
      {"Three().front().GetUserData() .. Three().back().GetUserData()", "13"},
  });
  // Releases this test's vectors before the fixture's teardown collects.
  Run("empty = nil counted = nil copies = nil copy = nil sized = nil shrunk = nil popped = nil swapped = nil "
      "erased = nil after = nil inserted = nil at = nil source = nil ranged = nil nilpushed = nil reserved = nil");
}

TEST_F(SelectedNodesBindTest, PositionsMoveCompareAndWrite) {
  // it is moved to the second entry, n2.
  Run("v = Three() it = v.begin() it.inc()");
  // Forward and reverse positions support + and -, and order comparisons within their own class.
  // rend()-1 reaches the first entry.
  ExpectResults({
      {"tostring(v.begin() + 3 == v._end())", "true"},
      {"v.rbegin().value.GetUserData()", "3"},
      {"(v.rend() - 1).value.GetUserData()", "1"},
      {"tostring(v.begin() < v._end()) .. tostring(v.rbegin() < v.rend()) .. tostring(v._end() <= v.begin())",
       "truetruefalse"},
      {"it.value.GetUserData()", "2"},
      // Positions of different classes are different values to Lua.
      {"tostring(v.begin() == v.rend())", "false"},
  });
  // Writes through a forward position at the first entry and a reverse position at the last one,
  // turning [1 2 3] into [nil 2 1].
  Run("local p = v.begin() p.value = nil local r = v.rbegin() r.value = n1");
  EXPECT_EQ(Eval("Dump(v)"), "nil 2 1");
}

TEST_F(SelectedNodesBindTest, BrokenPreconditionsAreRefusedAndChangeNothing) {
  // v and w are separate vectors with equal contents, e is empty, and ro is made read-only by
  // __const.
  Run("v = Three() w = Three() e = S() ro = Three() __const(ro)");
  // -1 arrives as 4294967295. begin()+4 on three entries passes _end(), while begin()+3 equals it.
  // Counts above 1073741823, the max_size, are refused before any allocation.
  ExpectReports({
      {"local n = v.at(3)",
       "vq.gui.CTreeWidget.SelectedNodesT.at: index 3 is "
       "outside the vector of 3\n"},
      {"local n = v.at(-1)",
       "vq.gui.CTreeWidget.SelectedNodesT.at: index "
       "4294967295 is outside the vector of 3\n"},
      {"local n = e.front()", "vq.gui.CTreeWidget.SelectedNodesT.front: the vector is empty\n"},
      {"local n = e.back()", "vq.gui.CTreeWidget.SelectedNodesT.back: the vector is empty\n"},
      {"v.erase(w.begin())",
       "vq.gui.CTreeWidget.SelectedNodesT.erase: the "
       "position belongs to another container"},
      {"v.assign(v.begin(), w._end())",
       "vq.gui.CTreeWidget.SelectedNodesT.assign: the positions belong to two "
       "containers"},
      {"v.erase(v._end())", "vq.gui.CTreeWidget.SelectedNodesT.erase: the position is at the end"},
      {"v.insert(w.begin(), n1)",
       "vq.gui.CTreeWidget.SelectedNodesT.insert: "
       "the position belongs to another container"},
      {"local it = v._end() it.inc()",
       "vq.gui.CTreeWidget.SelectedNodesT.iterator.inc: the position is at the "
       "end"},
      {"local n = v._end().value",
       "vq.gui.CTreeWidget.SelectedNodesT.iterator."
       "value: the position is at the end"},
      {"local it = v.begin() + 4",
       "vq.gui.CTreeWidget.SelectedNodesT.iterator.__add: the position would "
       "leave the container"},
      {"local it = ro.begin() it.value = n1",
       "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n"},
      {"local x = S(-1)",
       "vq.gui.CTreeWidget.SelectedNodesT constructor: count 4294967295 exceeds the maximum 1073741823\n"},
      {"v.reserve(-1)", "vq.gui.CTreeWidget.SelectedNodesT.reserve: count 4294967295 exceeds the maximum 1073741823\n"},
      {"v.resize(1073741824, nil)",
       "vq.gui.CTreeWidget.SelectedNodesT.resize: count 1073741824 exceeds the maximum 1073741823\n"},
      {"v.assign(-1, nil)",
       "vq.gui.CTreeWidget.SelectedNodesT.assign: count 4294967295 exceeds the maximum 1073741823\n"},
  });
  // None of the refused calls changed v.
  EXPECT_EQ(Eval("Dump(v)"), "1 2 3");
  // Each chunk's argument types match no bound overload, so the report comes from overload
  // matching, not from a check inside the binding.
  const char* const unmatched[] = {
      "v.resize(2)",                 // the count alone is no overload
      "local it = 1 + v.begin()",    // the number first matches no operator
      "v.push_back(icon)",           // not a node
      "v.push_back(t)",              // a widget is no node
      "v.swap(t)",
  };
  for (const char* chunk : unmatched) {
    // Reports are read straight from the host, since ExpectReports would need the full message
    // text.
    m_Host->m_Errors.clear();
    m_Host->Run(chunk);
    ASSERT_EQ(m_Host->m_Errors.size(), 1u) << chunk;
    EXPECT_NE(m_Host->m_Errors[0].find("Can't match"), std::string::npos) << chunk << ": " << m_Host->m_Errors[0];
  }
  EXPECT_EQ(Eval("Dump(v) .. ' / ' .. Dump(ro)"), "1 2 3 / 1 2 3");
}

}  // namespace
