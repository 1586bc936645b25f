// Containers published through the iterator adapters: a vector of numbers (random-access
// positions), a tracked list of a small bound class (positions that only step), and the
// engine's generic iterators over a vector.
#include <vector>

#include "LuaTestFixture.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/IteratorAdapters.h"
#include "vq/misc/TrackedList.h"

namespace k47test {
namespace {

// A small bound class with two int members, used as the element of the tracked list.
struct CSpot {
  int x = 0;
  int y = 0;
};

using Numbers = std::vector<int>;
using Spots = vq::misc::CTrackedList<CSpot>;

}  // namespace
}  // namespace k47test

// The engine's containers of the tests live as long as the test program.
VEXBIND_LIVES_WITH_PROCESS(k47test::Numbers);
// The tracked list of spots gets the same declaration as the vector of numbers.
VEXBIND_LIVES_WITH_PROCESS(k47test::Spots);

namespace k47test {
namespace {

// The engine-side containers that the bound functions hand to scripts. SetUp resets them before
// each test.
Numbers g_Numbers;
Spots g_Spots;

// These return references to g_Numbers, so a script's edits land in the global. The const version
// gives const positions and a const object, which refuses clear.
Numbers& EngineNumbers() { return g_Numbers; }
const Numbers& ConstEngineNumbers() { return g_Numbers; }
// Returned by value, so the script gets its own copy. Later tests use it as a second container and
// as one that Lua owns.
Numbers CopyOfNumbers() { return g_Numbers; }
Spots& EngineSpots() { return g_Spots; }
Spots CopyOfSpots() { return g_Spots; }
// Takes a const reference, so it accepts the engine vector and a script-made copy alike: {10, 20,
// 30} sums to 60.
int SumOf(const Numbers& _numbers) {
  int sum = 0;
  for (int n : _numbers) sum += n;
  return sum;
}
// Generic cursors hold a pointer to g_Numbers, which lets later tests change the vector under a
// cursor a script already holds.
vq::misc::CGenericIterator<Numbers> WalkNumbers() { return vq::misc::CGenericIterator<Numbers>(&g_Numbers); }
vq::misc::CConstGenericIterator<Numbers> WalkConstNumbers() {
  return vq::misc::CConstGenericIterator<Numbers>(&g_Numbers);
}

class IteratorAdaptersTest : public LuaTest {
 protected:
  // The globals are reset before binding, so every test starts with {10, 20, 30} and two spots,
  // (1, 2) and (3, 4).
  void SetUp() override {
    LuaTest::SetUp();
    g_Numbers = {10, 20, 30};
    g_Spots = {CSpot{1, 2}, CSpot{3, 4}};
    Bind([](vexbind::CHost& _host) {
      // One auxiliary list is passed to every container and generic iterator declaration in this
      // binding.
      vexbind::i::AuxDeclarationList aux;
      _host.Bind(vexbind::Namespace("eng")
                     .AddClass(vexbind::Class<CSpot>("CSpot").Constructor<>().Member("x", &CSpot::x).Member(
                         "y", &CSpot::y))
                     .AddClass(vexbind::i::DeclareSTLContainer<Numbers>("NumbersT", &aux))
                     .AddNamespace(vexbind::i::DeclareSTLIterators<Numbers>("NumbersT"))
                     .AddClass(vexbind::i::DeclareSTLContainer<Spots>("SpotsT", &aux))
                     .AddNamespace(vexbind::i::DeclareSTLIterators<Spots>("SpotsT"))
                     .AddClass(vexbind::i::DeclareGenericIterator<Numbers>("NumberIteratorT", &aux))
                     .AddClass(vexbind::i::DeclareConstGenericIterator<Numbers>("ConstNumberIteratorT", &aux))
                     .AddFunction(vexbind::Function("Numbers", &EngineNumbers))
                     .AddFunction(vexbind::Function("ConstNumbers", &ConstEngineNumbers))
                     .AddFunction(vexbind::Function("CopyOfNumbers", &CopyOfNumbers))
                     .AddFunction(vexbind::Function("Spots", &EngineSpots))
                     .AddFunction(vexbind::Function("CopyOfSpots", &CopyOfSpots))
                     .AddFunction(vexbind::Function("SumOf", &SumOf))
                     .AddFunction(vexbind::Function("Walk", &WalkNumbers))
                     .AddFunction(vexbind::Function("WalkConst", &WalkConstNumbers)));
    });
  }
};

// v is the engine vector itself, so each script edit is checked against g_Numbers. Scripts spell
// the end position _end because end is a Lua reserved word.
TEST_F(IteratorAdaptersTest, VectorOfNumbersWalksAndChanges) {
  Run("v = eng.Numbers()");
  ExpectResults({
      {"v.size()", "3"},
      {"v.empty()", "false"},
      {"eng.NumbersT().empty()", "true"},
      {"(function() local n = eng.NumbersT() return n.begin() == n._end() end)()", "true"},
      {"v.begin().value", "10"},
      {"v.rbegin().value", "30"},
      {"(v.begin() + 2).value", "30"},
      {"(v.rbegin() + 1).value", "20"},
      {"v.begin() + v.size() == v._end()", "true"},
      {"v.begin() < v._end()", "true"},
      {"v.rbegin() < v.rend()", "true"},
      {"v._end() <= v.begin()", "false"},
      {"__get_type(v.begin())", "eng.NumbersT.iterator"},
      {"__get_type(eng.ConstNumbers().begin())", "eng.NumbersT.const_iterator"},
      {"__get_type(eng.ConstNumbers().rend())", "eng.NumbersT.const_reverse_iterator"},
      {"eng.SumOf(v)", "60"},
      {"eng.SumOf(eng.NumbersT(v))", "60"},
  });
  // {10, 20, 30} becomes {11, 20, 30}, and erasing at position 1 removes 20, leaving {11, 30}. The
  // returned position then points at 30.
  Run("v.begin().value = 11; e = v.erase(v.begin() + 1)");
  EXPECT_EQ(g_Numbers, (Numbers{11, 30}));
  ExpectResults({{"e.value", "30"}});
  // The reversed copy {30, 11} is appended at the end, giving {11, 30, 30, 11}.
  Run("c = eng.CopyOfNumbers(); v.insert(v._end(), c.rbegin(), c.rend())");
  EXPECT_EQ(g_Numbers, (Numbers{11, 30, 30, 11}));
  // The vector's own whole range is inserted at its start, doubling it to eight elements.
  Run("v.insert(v.begin(), v.begin(), v._end())");
  EXPECT_EQ(g_Numbers, (Numbers{11, 30, 30, 11, 11, 30, 30, 11}));
  // Erasing from position 1 to the end leaves {11}, and the returned position equals the new end.
  Run("d = v.erase(v.begin() + 1, v._end())");
  EXPECT_EQ(g_Numbers, (Numbers{11}));
  ExpectResults({{"d == v._end()", "true"}});
  // Swapping with an empty container empties g_Numbers and gives other the one element.
  Run("other = eng.NumbersT(); v.swap(other)");
  EXPECT_TRUE(g_Numbers.empty());
  ExpectResults({{"other.size()", "1"}, {"v.begin() == v._end()", "true"}, {"v.rbegin() == v.rend()", "true"}});
  Run("other.clear()");
  ExpectResults({{"other.empty()", "true"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The reports list each class's candidates in declaration order: both constructors, then the four
// insert overloads, one per kind of source range.
TEST_F(IteratorAdaptersTest, ContainerClassesDeclareConstructorsAndMethodsInOrder) {
  ExpectReports({
      {"eng.NumbersT(1)",
       "Can't match constructor to create eng.NumbersT, candidates are:\nNumbersT()\n"
       "NumbersT(const eng.NumbersT&)\nParameters are:\n* number\nCaused by: no one can be used."},
      {"eng.ConstNumbers().clear()",
       "Can't match method to call 'eng.NumbersT.clear const', candidates are:\nclear()\n"
       "Parameters are:\nNone\nCaused by: no one can be used.\n"},
      {"v = eng.Numbers(); v.insert(v.begin(), v.begin())",
       "Can't match method to call 'eng.NumbersT.insert', candidates are:\n"
       "insert(const eng.NumbersT.iterator&, const eng.NumbersT.iterator&, const eng.NumbersT.iterator&)\n"
       "insert(const eng.NumbersT.iterator&, const eng.NumbersT.const_iterator&, const "
       "eng.NumbersT.const_iterator&)\n"
       "insert(const eng.NumbersT.iterator&, const eng.NumbersT.reverse_iterator&, const "
       "eng.NumbersT.reverse_iterator&)\n"
       "insert(const eng.NumbersT.iterator&, const eng.NumbersT.const_reverse_iterator&, const "
       "eng.NumbersT.const_reverse_iterator&)\n"
       "Parameters are:\n* custom class: eng.NumbersT.iterator\n* custom class: eng.NumbersT.iterator\n"
       "Caused by: no one can be used.\n"},
      {"eng.ConstNumbers().begin().value = 1",
       "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n"},
  });
  // Positions have no script-reachable constructor, so the chunk fails as a Lua error rather than
  // a report.
  EXPECT_FALSE(Host().Run("x = eng.NumbersT.iterator()")) << "positions are made only by their container";
}

TEST_F(IteratorAdaptersTest, ListOfABoundClassStepsButHasNoOrder) {
  Run("l = eng.Spots(); h = l.begin()");
  ExpectResults({
      {"h.value.x", "1"},
      {"l.rbegin().value.y", "4"},
      {"l.size()", "2"},
      {"__get_type(h.value)", "eng.CSpot"},
  });
  // On the two-spot list, the first inc reaches the second spot, whose x is written in place. The
  // second inc reaches the end.
  Run("h.inc(); h.value.x = 7; h.inc()");
  EXPECT_EQ(g_Spots.back().x, 7) << "the element is read in place";
  ExpectResults({{"h == l._end()", "true"}});
  Run("h.dec(); h.dec()");
  ExpectResults({{"h == l.begin()", "true"}});
  // Assigning a whole CSpot through value copies it into the front element, so its x becomes 9.
  Run("s = eng.CSpot(); s.x = 9; h.value = s");
  EXPECT_EQ(g_Spots.front().x, 9);
  // The list {9, 7} gets the copy {9, 7} appended, then loses its first node. That leaves {7, 9,
  // 7}: three spots with front x = 7.
  Run("c = eng.CopyOfSpots(); l.insert(l._end(), c.begin(), c._end()); l.erase(l.begin())");
  ASSERT_EQ(g_Spots.size(), 3u);
  EXPECT_EQ(g_Spots.front().x, 7);
  EXPECT_TRUE(Errors().empty()) << LastError();
  // A list's positions declare no order and no moves by a count: Lua itself refuses them.
  EXPECT_FALSE(Host().Run("x = l.begin() < l._end()"));
  // List positions define no __lt or __add, so Lua itself raises an error and Run fails.
  EXPECT_FALSE(Host().Run("x = l.begin() + 1"));
  // In the last case the range runs from c's end to its begin, so it is inverted.
  ExpectReports({
      {"x = l._end().value", "eng.SpotsT.iterator.value: the position is at the end"},
      {"l.begin().dec()", "eng.SpotsT.iterator.dec: the position is at the start"},
      {"l.rend().inc()", "eng.SpotsT.reverse_iterator.inc: the position is at the end"},
      {"x = l.erase(l._end())", "eng.SpotsT.erase: the position is at the end"},
      {"x = l.begin() == c.begin()", "eng.SpotsT.iterator.__eq: the positions belong to two containers"},
      {"l.insert(l.begin(), c._end(), c.begin())", "eng.SpotsT.insert: the range ends before it starts"},
  });
}

// The engine removes the node under a position and an element a script kept: each use of them
// is a script error, not a read of the freed node; a position whose node stayed goes on.
TEST_F(IteratorAdaptersTest, ListPositionsAndElementsNoticeTheirNodeLeavingTheList) {
  // h and e refer to the first node. n has stepped to the second node, and r starts at the last.
  Run("l = eng.Spots(); h = l.begin(); e = h.value; n = l.begin(); n.inc(); r "
      "= l.rbegin()");
  // Removing the front node on the engine side invalidates h and e, but not n or r.
  g_Spots.pop_front();
  ExpectReports({
      {"x = h.value",
       "eng.SpotsT.iterator.value: the position is no longer "
       "inside its container"},
      {"h.inc()",
       "eng.SpotsT.iterator.inc: the position is no longer inside "
       "its container"},
      {"x = l.erase(h)", "eng.SpotsT.erase: the position is no longer inside its container"},
      {"x = e.x", "eng.CSpot: the object is gone"},
      {"e.y = 1", "eng.CSpot: the object is gone"},
  });
  // n still reads the second spot's x = 3, and r reads the last spot's y = 4.
  ExpectResults({{"n.value.x", "3"}, {"r.value.y", "4"}});
  // Clearing the list also removes n's node, so n is now reported as well.
  g_Spots.clear();
  ExpectReports({{"x = n.value",
                  "eng.SpotsT.iterator.value: the position is "
                  "no longer inside its container"}});
}

// w is a copy, so its positions belong to a different container than v's.
TEST_F(IteratorAdaptersTest, VectorPositionsOutsideTheirContainerAreReported) {
  Run("v = eng.Numbers(); w = eng.CopyOfNumbers()");
  // With three elements, begin() + 3 is the end, so + 4 leaves the vector. In the last case h sits
  // at index 3; the erase shrinks the vector to two elements, so h is no longer inside it.
  ExpectReports({
      {"x = v._end().value", "eng.NumbersT.iterator.value: the position is at the end"},
      {"x = v.rend().value", "eng.NumbersT.reverse_iterator.value: the position is at the end"},
      {"v._end().inc()", "eng.NumbersT.iterator.inc: the position is at the end"},
      {"v.begin().dec()", "eng.NumbersT.iterator.dec: the position is at the start"},
      {"x = v.begin() + 4", "eng.NumbersT.iterator.__add: the position would leave the container"},
      {"x = v.rbegin() - 1",
       "eng.NumbersT.reverse_iterator.__sub: the "
       "position would leave the container"},
      {"x = v.begin() < w.begin()", "eng.NumbersT.iterator.__lt: the positions belong to two containers"},
      {"x = v.erase(w.begin())", "eng.NumbersT.erase: the position belongs to another container"},
      {"x = v.erase(v._end(), v.begin())", "eng.NumbersT.erase: the range ends before it starts"},
      {"h = v._end(); v.erase(v.begin()); x = h.value",
       "eng.NumbersT.iterator.value: the position is no longer inside its "
       "container"},
  });
  // Only the erase inside the last case removed anything: the refused erases left the vector
  // unchanged.
  EXPECT_EQ(g_Numbers.size(), 2u);
}

// A position made from a container that Lua owns keeps the container alive; the last
// position gone, the container goes too.
TEST_F(IteratorAdaptersTest, PositionsKeepAScriptOwnedContainerAlive) {
  // The weak table holds the copy only weakly, so after r is cleared, h and r2 are the only
  // references to it. spot is taken from a list copy that is then dropped.
  Run("weak = setmetatable({}, {__mode = 'v'}); weak.c = eng.CopyOfNumbers(); h = weak.c.begin() + 1; "
      "r = weak.c.rbegin(); r2 = r + 1; r = nil; l = eng.CopyOfSpots(); spot = l.begin().value; l = nil");
  Collect();
  // In {10, 20, 30}, begin() + 1 and rbegin() + 1 both land on 20. spot still reads y = 2 after
  // its list was dropped and collected.
  ExpectResults({{"weak.c ~= nil", "true"}, {"h.value", "20"}, {"r2.value", "20"}, {"spot.y", "2"}});
  Run("h.inc(); h = nil");
  Collect();
  // With h gone, r2 alone keeps the copy.
  ExpectResults({{"weak.c ~= nil", "true"}});
  Run("r2 = nil");
  Collect();
  // With r2 gone no position remains, so collection frees the copy and the weak entry clears.
  ExpectResults({{"weak.c", "nil"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Stepping and comparing positions work in place: the arena hands out no block for them.
TEST_F(IteratorAdaptersTest, SteppingAndComparingAllocateNothing) {
  // 1000 elements make the walk long, so any allocation per step would show in the count.
  g_Numbers.assign(1000, 1);
  // inc and dec are fetched once, so the loop only steps and compares. walk goes to the end, steps
  // back the same count, then runs 100 rounds of < and <=.
  Run("v = eng.Numbers(); h = v.begin(); e = v._end(); inc = h.inc; dec = h.dec "
      "function walk() local n = 0 while not (h == e) do inc(); n = n + 1 end for i = 1, n do dec() end "
      "for i = 1, 100 do local x = h < e; x = h <= e end end");
  Collect();
  lua_getglobal(L(), "walk");
  // The count is read just before the call, so only walk's own allocations are measured.
  const vexbind::u64 before = vexbind::LuaArena::Instance().GetAllocationCount();
  ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0);
  EXPECT_EQ(vexbind::LuaArena::Instance().GetAllocationCount() - before, 0u);
  // After n steps forward and n back, h is at begin again.
  ExpectResults({{"h == v.begin()", "true"}});
}

TEST_F(IteratorAdaptersTest, GenericIteratorsWalkAnEngineVector) {
  // The cursor is driven by IsEnd, Get and Next until the end, summing {10, 20, 30} to 60.
  Run("sum = 0; it = eng.Walk(); while not it.IsEnd() do sum = sum + it.Get(); it.Next() end");
  ExpectResults({{"sum", "60"}, {"__get_type(eng.WalkConst())", "eng.ConstNumberIteratorT"}});
  // With one element, a single Next puts the const cursor at the end.
  g_Numbers = {5};
  Run("c = eng.WalkConst(); first = c.Get(); c.Next()");
  ExpectResults({{"first", "5"}, {"c.IsEnd()", "true"}});
  g_Numbers.clear();
  ExpectResults({{"eng.Walk().IsEnd()", "true"}, {"eng.WalkConst().IsEnd()", "true"}});
  ExpectReports({
      {"x = eng.Walk().Get()", "eng.NumberIteratorT.Get: the position is at the end"},
      {"eng.WalkConst().Next()", "eng.ConstNumberIteratorT.Next: the position is at the end"},
  });
  EXPECT_FALSE(Host().Run("x = eng.NumberIteratorT()")) << "generic iterators are made only by the engine";
}

// A script keeps its cursor while the engine's vector reallocates or empties under it: the
// cursor reads the vector as it is now, and a place the vector no longer has is reported.
TEST_F(IteratorAdaptersTest, GenericIteratorsFollowTheVectorThroughGrowthAndClearing) {
  // it is left at index 1 and c at index 2.
  Run("it = eng.Walk(); it.Next(); c = eng.WalkConst(); c.Next(); c.Next()");
  // Growing past the capacity forces a reallocation, yet the cursors still read the values at
  // their indexes: 20 and 30.
  g_Numbers.resize(g_Numbers.capacity() * 4 + 64, 7);
  ExpectResults({{"it.Get()", "20"}, {"c.Get()", "30"}});
  // With one element left, it at index 1 equals the size and is reported as at the end. c at index
  // 2 is past the size and is no longer inside.
  g_Numbers = {1};
  ExpectReports({
      {"x = it.Get()", "eng.NumberIteratorT.Get: the position is at the end"},
      {"x = c.Get()",
       "eng.ConstNumberIteratorT.Get: the position is no longer "
       "inside its container"},
      {"c.Next()",
       "eng.ConstNumberIteratorT.Next: the position is no longer "
       "inside its container"},
      {"x = c.IsEnd()",
       "eng.ConstNumberIteratorT.IsEnd: the position is no "
       "longer inside its container"},
  });
  // Now the vector is empty, so it at index 1 is past the size and no longer inside.
  g_Numbers.clear();
  g_Numbers.shrink_to_fit();
  ExpectReports({{"x = it.Get()",
                  "eng.NumberIteratorT.Get: the position is no "
                  "longer inside its container"}});
}

}  // namespace
}  // namespace k47test
