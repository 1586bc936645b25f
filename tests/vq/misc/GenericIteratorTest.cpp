/*
 * Tests CGenericIterator and CConstGenericIterator, which step through a standard container given
 * by pointer using IsEnd, Next and Get. Walk drives one to its end and collects the values. The
 * tests cover iterators without a container, order over lists and vectors, writing through Get,
 * and what Next and Get do once the end is reached.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "vq/misc/GenericIterator.h"

using vq::misc::CConstGenericIterator;
using vq::misc::CGenericIterator;

namespace {

// Takes the iterator by value, so the caller's copy is not advanced.
template <class Iterator>
std::vector<int> Walk(Iterator _it) {
  std::vector<int> seen;
  while (!_it.IsEnd()) {
    seen.push_back(_it.Get());
    _it.Next();
  }
  return seen;
}

TEST(GenericIterator, WithoutContainerIsAtItsEnd) {
  CGenericIterator<std::list<int>> list;
  CConstGenericIterator<std::vector<int>> vector;
  EXPECT_TRUE(list.IsEnd());
  EXPECT_FALSE(list.IsValid());
  EXPECT_TRUE(vector.IsEnd());
  EXPECT_TRUE(CGenericIterator<std::vector<int>>(nullptr).IsEnd());
}

TEST(GenericIterator, WalksListsAndVectorsInOrder) {
  std::list<int> list{1, 2, 3};
  std::vector<int> vector{4, 5};
  std::vector<int> empty;
  EXPECT_EQ(Walk(CGenericIterator<std::list<int>>(&list)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Walk(CConstGenericIterator<std::list<int>>(&list)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Walk(CGenericIterator<std::vector<int>>(&vector)), (std::vector<int>{4, 5}));
  EXPECT_EQ(Walk(CConstGenericIterator<std::vector<int>>(&vector)), (std::vector<int>{4, 5}));
  EXPECT_TRUE(CGenericIterator<std::vector<int>>(&empty).IsEnd());
  EXPECT_TRUE(CGenericIterator<std::vector<int>>(&vector).IsValid());
}

TEST(GenericIterator, GetWritesThroughToTheContainer) {
  std::vector<std::string> names{"a", "b"};
  CGenericIterator<std::vector<std::string>> it(&names);
  it.Next();
  it.Get() = "changed";
  EXPECT_EQ(names[1], "changed");
}

// Next at the end raises the "!IsEnd()" assertion and stays at the end. Get there returns an empty
// string that a write does not change for the next Get, and the list keeps its one element.
TEST(GenericIterator, ReadingOrSteppingPastTheEndIsReportedAndTouchesNothing) {
  std::list<std::string> names{"only"};
  CGenericIterator<std::list<std::string>> it(&names);
  it.Next();
  k47test::AssertionRecorder asserts;
  it.Next();
  EXPECT_TRUE(it.IsEnd());
  it.Get() = "scribble";
  EXPECT_EQ(it.Get(), "");
  EXPECT_EQ(CConstGenericIterator<std::list<std::string>>().Get(), "");
  EXPECT_TRUE(asserts.Saw("!IsEnd()"));
  EXPECT_EQ(names, std::list<std::string>{"only"});
}

}  // namespace
