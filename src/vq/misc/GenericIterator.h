// Cursors over an engine list or vector that accessors hand to scripts by value: the
// container (null allowed) and a position in it. They neither own nor pin the container.
#pragma once
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "vq/diag/Assert.h"
#include "vq/misc/ListOwner.h"
#include "vq/misc/TrackedList.h"
#include "vq/misc/Types.h"

namespace vq::misc {

namespace detail {

template <class C>
constexpr bool IsRandomAccess =
    std::is_base_of<std::random_access_iterator_tag,
                    typename std::iterator_traits<typename C::iterator>::iterator_category>::value;

// Lists that count the changes which may free a node (CTrackedList).
template <class C, class = void>
struct IsTrackedList : std::false_type {};
template <class C>
struct IsTrackedList<C, std::void_t<decltype(std::declval<const C&>().GetChangeCount())>> : std::true_type {};

// The walk both cursors share; HeldContainer is const for the read-only cursor. Over a vector
// the cursor keeps an index, checked against the current size on every use: a vector that grew
// or was cleared under it reallocated, and its old iterators point into freed memory. Over a
// list it keeps the list's iterator, which growth leaves valid; over a tracked list it also
// marks its node, and once the list's change count moved it finds that very node again before
// it reads it: a cursor whose node was removed is lost (stale), never read, also when a new
// node took the freed node's address.
template <class HeldContainer, class NativeIterator>
class CGenericCursor {
 public:
  using value_type = typename std::remove_const_t<HeldContainer>::value_type;

  // Holds no container: at its end.
  CGenericCursor() = default;
  explicit CGenericCursor(HeldContainer* _container)
      : m_Container(_container), m_Position(_container ? Begin(*_container) : Position()) {
    Mark();
  }

  // Scripts step these cursors themselves; one that reads or steps past the end gets an empty
  // element or stays where it is instead of touching memory outside the container.
  const value_type& Get() const {
    VQ_ASSERT(!IsEnd());
    if (IsEnd()) return EmptyElement();
    return *Native();
  }
  void Next() {
    VQ_ASSERT(!IsEnd());
    if (IsEnd()) return;
    ++m_Position;
    Mark();
  }
  // A stale cursor (its vector shrank below it, its node left the list) is at its end too.
  bool IsEnd() const {
    if (!m_Container) return true;
    if constexpr (RandomAccess) {
      return m_Position >= m_Container->size();
    } else {
      return IsLost() || m_Position == m_Container->end();
    }
  }
  bool IsValid() const { return !IsEnd(); }
  // The container and the native position, for callers that hand the element out in place
  // (after their own checks that the cursor is not at its end).
  HeldContainer* GetContainer() const { return m_Container; }
  NativeIterator GetNative() const { return Native(); }
  // The container lost the cursor's place: the vector holds fewer elements than the cursor has
  // passed, or the node it stands on left the list.
  bool IsStale() const {
    if constexpr (RandomAccess) {
      return m_Container && m_Position > m_Container->size();
    } else {
      return IsLost();
    }
  }

 protected:
  static constexpr bool RandomAccess = IsRandomAccess<std::remove_const_t<HeldContainer>>;
  static constexpr bool Tracked = IsTrackedList<std::remove_const_t<HeldContainer>>::value;

  bool IsLost() const {
    if constexpr (Tracked) {
      return m_Container && m_Node.Lost(*m_Container, m_Position);
    } else {
      return false;
    }
  }
  void Mark() {
    if constexpr (Tracked) {
      if (m_Container) m_Node.Take(*m_Container, m_Position);
    }
  }
  using Position = std::conditional_t<RandomAccess, std::size_t, NativeIterator>;

  static Position Begin(HeldContainer& _container) {
    if constexpr (RandomAccess) {
      return 0;
    } else {
      return _container.begin();
    }
  }
  NativeIterator Native() const {
    if constexpr (RandomAccess) {
      return m_Container->begin() + static_cast<std::ptrdiff_t>(m_Position);
    } else {
      return m_Position;
    }
  }

  // Reset on every use, so a write through one past-the-end read never shows up in the next.
  static value_type& EmptyElement() {
    static value_type s_Empty{};
    s_Empty = value_type{};
    return s_Empty;
  }

  HeldContainer* m_Container = nullptr;
  Position m_Position{};
  // The node of a tracked list the cursor stands on.
  CNodeMark m_Node;
};

}  // namespace detail

// The writable cursor carries the list's owner when the owner handed it out, so that a write
// through the cursor's element can go the owner's way (see ListOwner.h).
template <class Container>
class CGenericIterator : public detail::CGenericCursor<Container, typename Container::iterator> {
  using Base = detail::CGenericCursor<Container, typename Container::iterator>;

 public:
  using typename Base::value_type;
  using Owner = CListOwner<Container>;
  using Base::Get;

  CGenericIterator() = default;
  explicit CGenericIterator(Container* _container, Owner* _owner = nullptr) : Base(_container), m_Owner(_owner) {}

  Owner* GetOwner() const { return m_Owner; }

  value_type& Get() {
    VQ_ASSERT(!this->IsEnd());
    if (this->IsEnd()) return Base::EmptyElement();
    return *this->Native();
  }

 private:
  Owner* m_Owner = nullptr;
};

template <class Container>
class CConstGenericIterator
    : public detail::CGenericCursor<const Container, typename Container::const_iterator> {
  using Base = detail::CGenericCursor<const Container, typename Container::const_iterator>;

 public:
  using Base::Base;
};

}  // namespace vq::misc
