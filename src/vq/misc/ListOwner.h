// The owner of a tracked list whose entries scripts may write through a position (an
// iterator's Get): it puts another element where one stands by its own rules, as its own
// removal of that element and insertion of the other would leave the list, the links between
// the objects and what it notes of them, and lets two of its entries trade their elements. A
// list handed out without its owner refuses such writes.
#pragma once
#include <utility>

namespace vq::misc {

template <class List>
class CListOwner {
 public:
  using Position = typename List::const_iterator;
  using Value = typename List::value_type;

  // Why no write may go through the entry at _at at all (its element has left the list and is
  // listed only until the owner lets it go), or null. Asked before every write and for both
  // entries of a trade. Most lists let go of what leaves at once.
  virtual const char* ClosedEntry(const List&, Position) const { return nullptr; }
  // Why _incoming may not take the place of the element at _at (what the owner's insertion
  // refuses), or null; the layer itself refuses nil. Most insertions refuse nothing more.
  virtual const char* RefuseEntry(const List&, Position, const Value&) const { return nullptr; }
  // _incoming stands in the list afterwards, where the owner's order puts it: in the same node,
  // or in a node of its own, and what left is let go as the owner lets go of what it removes.
  // Asked only after RefuseEntry gave null. It reaches no script: a swap of two lists' entries
  // asks both owners before it writes either, and must find both as they were asked. Nodes
  // never move toward the front, where a walk of the list has been, so that a walk writing
  // every entry it stands on ends.
  virtual void ReplaceEntry(const List& _list, Position _at, const Value& _incoming) = 0;
  // The same where what leaves goes on into another list at once (entries of two lists trading
  // their elements): it leaves this one at once as well.
  virtual void HandOverEntry(const List& _list, Position _at, const Value& _incoming) {
    ReplaceEntry(_list, _at, _incoming);
  }
  // The elements at _first and _second, both of the list, trade places as far as the owner's
  // order lets them; nothing leaves the list and no node moves. Most lists keep no order of
  // their own: the elements trade nodes.
  virtual void ExchangeEntries(const List&, Position _first, Position _second) {
    using std::swap;
    swap(const_cast<Value&>(*_first), const_cast<Value&>(*_second));
  }

 protected:
  ~CListOwner() = default;
};

}  // namespace vq::misc
