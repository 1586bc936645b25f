// The engine's lists that scripts walk: a std::list that counts every change
// which can free one of its nodes or take it to another list, and gives each
// node a serial that no other node of the process ever has. A position or an
// element that a script keeps marks its node (CNodeMark); once the count moved
// it looks the node up again, by its address and then by its serial, so it
// never reads a freed node nor takes a new node that reuses a freed one's
// address for its own (growth and reordering leave nodes where they are).
// Neither number ever comes round: the count stops at its end, after which
// every mark looks its node up at each use, and the serials stop at one that
// names no node.
#pragma once
#include <boost/iterator/iterator_adaptor.hpp>

#include <atomic>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <list>
#include <type_traits>
#include <utility>

#include "vq/misc/Types.h"

namespace vq::misc {

namespace detail {

// Serials count up across the whole process, so a node spliced in from another list never
// meets the serial of a node this list freed. Once the process used every other serial, each
// new node gets SERIALS_END, which names no node: a mark on such a node reads as lost after
// the list's next change instead of naming a node made later.
constexpr u64 SERIALS_END = std::numeric_limits<u64>::max();
u64 NextNodeSerial();
// The next serial of the counter _last: one more than it, until it reached SERIALS_END.
u64 TakeSerial(std::atomic<u64>& _last);

template <class T>
struct TrackedNode {
  template <class... A, class = std::enable_if_t<std::is_constructible<T, A&&...>::value>>
  explicit TrackedNode(A&&... _arguments) : value(std::forward<A>(_arguments)...), serial(NextNodeSerial()) {}
  // A copied node is another node.
  TrackedNode(const TrackedNode& _other) : value(_other.value), serial(NextNodeSerial()) {}
  TrackedNode& operator=(const TrackedNode& _other) {
    value = _other.value;
    return *this;
  }

  T value;
  u64 serial;
};

// The list's positions read the element, never the node around it.
template <class Value, class NodeIterator>
class CTrackedIterator
    : public boost::iterator_adaptor<CTrackedIterator<Value, NodeIterator>, NodeIterator, Value> {
  using Adaptor = boost::iterator_adaptor<CTrackedIterator<Value, NodeIterator>, NodeIterator, Value>;

 public:
  CTrackedIterator() = default;
  explicit CTrackedIterator(NodeIterator _node) : Adaptor(_node) {}
  // A mutable position converts to a read-only one.
  template <class OtherValue, class OtherNode,
            class = std::enable_if_t<std::is_convertible<OtherNode, NodeIterator>::value>>
  CTrackedIterator(const CTrackedIterator<OtherValue, OtherNode>& _other) : Adaptor(_other.base()) {}

 private:
  friend class boost::iterator_core_access;
  Value& dereference() const { return this->base()->value; }
};

}  // namespace detail

// Count is the type of the change count; the engine's lists keep the default, whose end no game
// reaches.
template <class T, class Count = u64>
class CTrackedList {
  static_assert(std::is_unsigned<Count>::value && sizeof(Count) <= sizeof(u64),
                "a change count is an unsigned number that a mark's stamp holds");
  using Node = detail::TrackedNode<T>;
  using Nodes = std::list<Node>;

 public:
  using value_type = T;
  using size_type = typename Nodes::size_type;
  using difference_type = typename Nodes::difference_type;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = detail::CTrackedIterator<T, typename Nodes::iterator>;
  using const_iterator = detail::CTrackedIterator<const T, typename Nodes::const_iterator>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  CTrackedList() = default;
  CTrackedList(std::initializer_list<T> _items) { assign(_items.begin(), _items.end()); }
  explicit CTrackedList(size_type _count) { resize(_count); }
  CTrackedList(size_type _count, const T& _value) { assign(_count, _value); }
  template <class InputIterator, class = typename std::iterator_traits<InputIterator>::iterator_category>
  CTrackedList(InputIterator _first, InputIterator _last) {
    assign(_first, _last);
  }
  CTrackedList(const CTrackedList& _other) : m_Nodes(_other.m_Nodes) {}
  CTrackedList(CTrackedList&& _other) noexcept : m_Nodes(std::move(_other.m_Nodes)) { _other.Changed(); }
  CTrackedList& operator=(const CTrackedList& _other) {
    if (this == &_other) return *this;
    Changed();
    m_Nodes = _other.m_Nodes;
    return *this;
  }
  CTrackedList& operator=(CTrackedList&& _other) noexcept {
    Changed();
    _other.Changed();
    m_Nodes = std::move(_other.m_Nodes);
    return *this;
  }

  iterator begin() noexcept { return iterator(m_Nodes.begin()); }
  const_iterator begin() const noexcept { return const_iterator(m_Nodes.begin()); }
  iterator end() noexcept { return iterator(m_Nodes.end()); }
  const_iterator end() const noexcept { return const_iterator(m_Nodes.end()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
  const_reverse_iterator crbegin() const noexcept { return rbegin(); }
  const_reverse_iterator crend() const noexcept { return rend(); }

  T& front() { return m_Nodes.front().value; }
  const T& front() const { return m_Nodes.front().value; }
  T& back() { return m_Nodes.back().value; }
  const T& back() const { return m_Nodes.back().value; }
  size_type size() const noexcept { return m_Nodes.size(); }
  bool empty() const noexcept { return m_Nodes.empty(); }
  size_type max_size() const noexcept { return m_Nodes.max_size(); }

  // Growth: new nodes, nothing freed.
  iterator insert(const_iterator _at, const T& _value) { return iterator(m_Nodes.emplace(_at.base(), _value)); }
  iterator insert(const_iterator _at, T&& _value) { return iterator(m_Nodes.emplace(_at.base(), std::move(_value))); }
  iterator insert(const_iterator _at, size_type _count, const T& _value) {
    CTrackedList added(_count, _value);
    return Adopt(_at, added);
  }
  template <class InputIterator, class = typename std::iterator_traits<InputIterator>::iterator_category>
  iterator insert(const_iterator _at, InputIterator _first, InputIterator _last) {
    CTrackedList added(_first, _last);
    return Adopt(_at, added);
  }
  template <class... A>
  iterator emplace(const_iterator _at, A&&... _arguments) {
    return iterator(m_Nodes.emplace(_at.base(), std::forward<A>(_arguments)...));
  }
  template <class... A>
  T& emplace_back(A&&... _arguments) {
    return m_Nodes.emplace_back(std::forward<A>(_arguments)...).value;
  }
  template <class... A>
  T& emplace_front(A&&... _arguments) {
    return m_Nodes.emplace_front(std::forward<A>(_arguments)...).value;
  }
  void push_back(const T& _value) { m_Nodes.emplace_back(_value); }
  void push_back(T&& _value) { m_Nodes.emplace_back(std::move(_value)); }
  void push_front(const T& _value) { m_Nodes.emplace_front(_value); }
  void push_front(T&& _value) { m_Nodes.emplace_front(std::move(_value)); }

  // Puts _value in the node at _at and gives back what the node held: the node stays, so
  // whatever marked it names it still.
  T Exchange(const_iterator _at, T _value) {
    T& held = const_cast<T&>(*_at);
    std::swap(held, _value);
    return _value;
  }

  // Reordering: the nodes stay in this list.
  template <class Compare>
  void sort(Compare _compare) {
    m_Nodes.sort([&_compare](const Node& _a, const Node& _b) { return _compare(_a.value, _b.value); });
  }
  void reverse() noexcept { m_Nodes.reverse(); }

  iterator erase(const_iterator _at) {
    Changed();
    return iterator(m_Nodes.erase(_at.base()));
  }
  iterator erase(const_iterator _first, const_iterator _last) {
    Changed();
    return iterator(m_Nodes.erase(_first.base(), _last.base()));
  }
  void clear() noexcept {
    Changed();
    m_Nodes.clear();
  }
  void pop_front() {
    Changed();
    m_Nodes.pop_front();
  }
  void pop_back() {
    Changed();
    m_Nodes.pop_back();
  }
  void resize(size_type _count) {
    Changed();
    m_Nodes.resize(_count);
  }
  void resize(size_type _count, const T& _value) {
    Changed();
    m_Nodes.resize(_count, Node(_value));
  }
  // Written over in place where nodes stand, as std::list does: a node that stays names the
  // element it holds now.
  void assign(size_type _count, const T& _value) {
    Changed();
    m_Nodes.assign(_count, Node(_value));
  }
  template <class InputIterator, class = typename std::iterator_traits<InputIterator>::iterator_category>
  void assign(InputIterator _first, InputIterator _last) {
    Changed();
    auto node = m_Nodes.begin();
    for (; node != m_Nodes.end() && _first != _last; ++node, ++_first) node->value = *_first;
    if (_first == _last) {
      m_Nodes.erase(node, m_Nodes.end());
      return;
    }
    for (; _first != _last; ++_first) m_Nodes.emplace_back(*_first);
  }
  template <class Predicate>
  void remove_if(Predicate _predicate) {
    Changed();
    m_Nodes.remove_if([&_predicate](const Node& _node) { return _predicate(_node.value); });
  }
  void swap(CTrackedList& _other) noexcept {
    Changed();
    _other.Changed();
    m_Nodes.swap(_other.m_Nodes);
  }
  // Nodes that come from another list leave it; a node moved within this list stays, which is
  // no change.
  void splice(const_iterator _at, CTrackedList& _other) {
    _other.Changed();
    m_Nodes.splice(_at.base(), _other.m_Nodes);
  }
  void splice(const_iterator _at, CTrackedList& _other, const_iterator _node) {
    if (&_other != this) _other.Changed();
    m_Nodes.splice(_at.base(), _other.m_Nodes, _node.base());
  }

  // Changes that may have freed a node or moved one away, since the list was made; the count
  // stops at its end, and changes after it go uncounted.
  Count GetChangeCount() const { return m_Changes; }
  // What a mark keeps of the count when it finds its node: the count, or once the count stopped
  // a stamp that it never equals again, so that every mark then looks its node up at each use.
  u64 GetChangeStamp() const { return m_Changes == COUNT_END ? STAMP_AFTER_END : m_Changes; }
  // The serial of the node at _at; 0 for the end, which is no node.
  u64 SerialOf(const_iterator _at) const { return _at == end() ? 0 : _at.base()->serial; }
  // Whether _at is one of the list's positions (its end included) and the node there is the
  // one of that serial; compares nodes' addresses first, never reads a node it does not find.
  bool Holds(const_iterator _at, u64 _serial) const {
    if (_at == end()) return _serial == 0;
    if (_serial == detail::SERIALS_END) return false;
    for (auto node = m_Nodes.begin(); node != m_Nodes.end(); ++node) {
      if (node == _at.base()) return node->serial == _serial;
    }
    return false;
  }

 private:
  static constexpr Count COUNT_END = std::numeric_limits<Count>::max();
  // The count's first value, which it never shows again once it moved.
  static constexpr u64 STAMP_AFTER_END = 0;

  void Changed() {
    if (m_Changes != COUNT_END) ++m_Changes;
  }
  // Moves every node of _added in front of _at; the first of them, or _at when none came.
  iterator Adopt(const_iterator _at, CTrackedList& _added) {
    if (_added.empty()) return iterator(m_Nodes.erase(_at.base(), _at.base()));
    const auto first = _added.m_Nodes.begin();
    m_Nodes.splice(_at.base(), _added.m_Nodes);
    return iterator(first);
  }

  Nodes m_Nodes;
  Count m_Changes = 0;
};

template <class T, class Count>
void swap(CTrackedList<T, Count>& _first, CTrackedList<T, Count>& _second) noexcept {
  _first.swap(_second);
}

// What a position or an element kept outside a tracked list knows of its node: the list's
// change stamp when it last found the node there, and the node's serial.
class CNodeMark {
 public:
  template <class List>
  void Take(const List& _list, typename List::const_iterator _at) {
    m_Seen = _list.GetChangeStamp();
    m_Serial = _list.SerialOf(_at);
  }
  // Whether the node left _list since (_at being where it stood): it is looked up only once the
  // list's change count moved.
  template <class List>
  bool Lost(const List& _list, typename List::const_iterator _at) const {
    if (_list.GetChangeCount() == m_Seen) return false;
    if (!_list.Holds(_at, m_Serial)) return true;
    m_Seen = _list.GetChangeStamp();
    return false;
  }

 private:
  mutable u64 m_Seen = 0;
  u64 m_Serial = 0;
};

}  // namespace vq::misc
