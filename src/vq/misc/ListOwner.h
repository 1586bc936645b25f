// The owner of a tracked list whose entries scripts may write through a position (an
// iterator's Get): it puts another element where one stands by its own rules, as its own
// removal of that element and insertion of the other at that place would leave the list, the
// links between the objects and what it notes of them. A list handed out without its owner
// refuses such writes.
#pragma once

namespace vq::misc {

template <class List>
class CListOwner {
 public:
  using Position = typename List::const_iterator;
  using Value = typename List::value_type;

  // Why _incoming may not take the place of the element at _at (what the owner's insertion
  // refuses), or null; the layer itself refuses nil. Most insertions refuse nothing more.
  virtual const char* RefuseEntry(const List&, Position, const Value&) const { return nullptr; }
  // _incoming stands at _at afterwards, in the same node; what left is let go as the owner lets
  // go of what it removes. Asked only after RefuseEntry gave null. It reaches no script: a swap
  // of two lists' entries asks both owners before it writes either, and must find both as
  // they were asked.
  virtual void ReplaceEntry(const List& _list, Position _at, const Value& _incoming) = 0;

 protected:
  ~CListOwner() = default;
};

}  // namespace vq::misc
