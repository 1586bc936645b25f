// What a mark kept outside a tracked list knows of its node: it is lost once its node left the
// list, also when a new node took the freed node's address (which the allocator hands out again
// at once in the plain build: ASan's quarantine hides that case), and kept through growth,
// reordering and a write in place.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "vq/misc/GenericIterator.h"
#include "vq/misc/TrackedList.h"

namespace {

using List = vq::misc::CTrackedList<std::string>;

struct MarkCase {
  const char* what;
  std::function<void(List&)> change;
  bool lost;
};

TEST(TrackedList, AMarkFollowsItsOwnNodeAndNoOther) {
  const MarkCase cases[] = {
      {"nothing changed", [](List&) {}, false},
      {"growth before and after", [](List& _l) { _l.push_front("x"); _l.push_back("y"); }, false},
      {"the list sorted and reversed", [](List& _l) { _l.sort(std::greater<>()); _l.reverse(); }, false},
      {"another node erased", [](List& _l) { _l.pop_front(); }, false},
      {"its node written in place", [](List& _l) { _l.Exchange(std::next(_l.begin()), "new"); }, false},
      {"the list written over where its nodes stand", [](List& _l) { _l.assign(3, "p"); }, false},
      {"its node erased", [](List& _l) { _l.erase(std::next(_l.begin())); }, true},
      {"its node erased and new nodes made", [](List& _l) {
         _l.erase(std::next(_l.begin()));
         for (int i = 0; i < 20; ++i) _l.push_back("n" + std::to_string(i));
       }, true},
      {"the list cleared and filled again", [](List& _l) {
         _l.clear();
         for (int i = 0; i < 20; ++i) _l.push_back("n" + std::to_string(i));
       }, true},
      {"the list shrunk below it and grown again", [](List& _l) {
         _l.resize(1);
         _l.resize(20);
       }, true},
      {"its node taken by another list", [](List& _l) {
         List other;
         other.splice(other.end(), _l, std::next(_l.begin()));
       }, true},
      {"the nodes swapped with another list's", [](List& _l) {
         List other{"o1", "o2", "o3"};
         _l.swap(other);
       }, true},
  };
  for (const MarkCase& c : cases) {
    List list{"a", "b", "c"};
    const List::const_iterator at = std::next(list.cbegin());
    vq::misc::CNodeMark mark;
    mark.Take(list, at);
    c.change(list);
    EXPECT_EQ(mark.Lost(list, at), c.lost) << c.what;
  }
}

// A copy's nodes are other nodes; a node moved within its list stays itself.
TEST(TrackedList, CopiesAreOtherNodesAndSplicesWithinAListKeepThem) {
  List list{"a", "b", "c"};
  const List copy(list);
  EXPECT_NE(list.SerialOf(list.begin()), copy.SerialOf(copy.begin()));
  const vq::u64 serial = list.SerialOf(std::next(list.begin()));
  list.splice(list.begin(), list, std::next(list.begin()));
  EXPECT_EQ(list.front(), "b");
  EXPECT_EQ(list.SerialOf(list.begin()), serial);
  EXPECT_TRUE(list.Holds(list.begin(), serial));
  EXPECT_TRUE(list.Holds(list.end(), 0));
  EXPECT_FALSE(list.Holds(list.end(), serial));
}

// The process's serials never come round to one a live node may have: the last one names no
// node, and every node made after it gets that one.
TEST(TrackedList, SerialsStopAtTheOneThatNamesNoNode) {
  using vq::misc::detail::SERIALS_END;
  std::atomic<vq::u64> last{SERIALS_END - 2};
  EXPECT_EQ(vq::misc::detail::TakeSerial(last), SERIALS_END - 1);
  EXPECT_EQ(vq::misc::detail::TakeSerial(last), SERIALS_END);
  EXPECT_EQ(vq::misc::detail::TakeSerial(last), SERIALS_END);
}

// A cursor over a tracked list is stale once its node left, however the node's memory was used
// since.
TEST(TrackedList, ACursorOnAFreedNodeIsStaleAfterNewNodesCame) {
  List list{"a", "b", "c"};
  vq::misc::CGenericIterator<List> cursor(&list);
  cursor.Next();
  list.clear();
  for (int i = 0; i < 20; ++i) list.push_back("n" + std::to_string(i));
  EXPECT_TRUE(cursor.IsStale());
  EXPECT_TRUE(cursor.IsEnd());
}

}  // namespace
