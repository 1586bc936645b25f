// The engine's lists that scripts walk: a std::list that counts every change
// which can free one of its nodes or take it to another list. A position or an
// element that a script keeps notes the count when it is made; once the count
// moved it looks its node up again, so it never reads a freed node (growth and
// reordering leave nodes where they are).
#pragma once
#include <initializer_list>
#include <iterator>
#include <list>
#include <utility>

#include "vq/misc/Types.h"

namespace vq::misc {

template <class T>
class CTrackedList : private std::list<T> {
  using Base = std::list<T>;

 public:
  using typename Base::allocator_type;
  using typename Base::const_iterator;
  using typename Base::const_pointer;
  using typename Base::const_reference;
  using typename Base::const_reverse_iterator;
  using typename Base::difference_type;
  using typename Base::iterator;
  using typename Base::pointer;
  using typename Base::reference;
  using typename Base::reverse_iterator;
  using typename Base::size_type;
  using typename Base::value_type;

  CTrackedList() = default;
  CTrackedList(std::initializer_list<T> _items) : Base(_items) {}
  explicit CTrackedList(size_type _count) : Base(_count) {}
  CTrackedList(size_type _count, const T& _value) : Base(_count, _value) {}
  template <class InputIterator, class = typename std::iterator_traits<InputIterator>::iterator_category>
  CTrackedList(InputIterator _first, InputIterator _last) : Base(_first, _last) {}
  CTrackedList(const CTrackedList& _other) : Base(_other) {}
  CTrackedList(CTrackedList&& _other) noexcept : Base(std::move(_other)) { _other.Changed(); }
  CTrackedList& operator=(const CTrackedList& _other) {
    Changed();
    Base::operator=(_other);
    return *this;
  }
  CTrackedList& operator=(CTrackedList&& _other) noexcept {
    Changed();
    _other.Changed();
    Base::operator=(std::move(_other));
    return *this;
  }

  using Base::back;
  using Base::begin;
  using Base::cbegin;
  using Base::cend;
  using Base::crbegin;
  using Base::crend;
  using Base::emplace;
  using Base::emplace_back;
  using Base::emplace_front;
  using Base::end;
  using Base::front;
  using Base::insert;
  using Base::max_size;
  using Base::push_back;
  using Base::push_front;
  using Base::rbegin;
  using Base::rend;
  using Base::sort;
  // Members of their own, not of the hidden base, so that bind files can
  // publish them.
  size_type size() const noexcept { return Base::size(); }
  bool empty() const noexcept { return Base::empty(); }
  void reverse() noexcept { Base::reverse(); }

  iterator erase(const_iterator _at) {
    Changed();
    return Base::erase(_at);
  }
  iterator erase(const_iterator _first, const_iterator _last) {
    Changed();
    return Base::erase(_first, _last);
  }
  void clear() noexcept {
    Changed();
    Base::clear();
  }
  void pop_front() {
    Changed();
    Base::pop_front();
  }
  void pop_back() {
    Changed();
    Base::pop_back();
  }
  void resize(size_type _count) {
    Changed();
    Base::resize(_count);
  }
  void resize(size_type _count, const T& _value) {
    Changed();
    Base::resize(_count, _value);
  }
  void assign(size_type _count, const T& _value) {
    Changed();
    Base::assign(_count, _value);
  }
  template <class InputIterator, class = typename std::iterator_traits<InputIterator>::iterator_category>
  void assign(InputIterator _first, InputIterator _last) {
    Changed();
    Base::assign(_first, _last);
  }
  template <class V>
  void remove(const V& _value) {
    Changed();
    Base::remove(_value);
  }
  template <class Predicate>
  void remove_if(Predicate _predicate) {
    Changed();
    Base::remove_if(_predicate);
  }
  void unique() {
    Changed();
    Base::unique();
  }
  void swap(CTrackedList& _other) noexcept {
    Changed();
    _other.Changed();
    Base::swap(_other);
  }
  // Nodes that come from another list leave it.
  void splice(const_iterator _at, CTrackedList& _other) {
    _other.Changed();
    Base::splice(_at, _other);
  }
  void splice(const_iterator _at, CTrackedList& _other, const_iterator _node) {
    _other.Changed();
    Base::splice(_at, _other, _node);
  }

  // Nodes of the other list move into this one (sorted lists).
  template <class Compare>
  void merge(CTrackedList& _other, Compare _compare) {
    _other.Changed();
    Base::merge(static_cast<Base&>(_other), _compare);
  }

  // Changes that may have freed a node or moved one away, since the list was
  // made.
  u32 GetChangeCount() const { return m_Changes; }
  // Whether _at is one of the list's positions (its end included); compares
  // nodes' addresses, never reads a node it does not find.
  bool Holds(const_iterator _at) const {
    for (const_iterator node = begin(); node != end(); ++node) {
      if (node == _at) return true;
    }
    return _at == end();
  }

 private:
  void Changed() { ++m_Changes; }

  u32 m_Changes = 0;
};

template <class T>
void swap(CTrackedList<T>& _first, CTrackedList<T>& _second) noexcept {
  _first.swap(_second);
}

}  // namespace vq::misc
