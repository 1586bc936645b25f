// Cursors over an engine list or vector that accessors hand to scripts by value: the
// container (null allowed) and a position in it. They neither own nor pin the container.
#pragma once
#include <type_traits>

#include "vq/diag/Assert.h"

namespace vq::misc {

namespace detail {

// The walk both cursors share; HeldContainer is const for the read-only cursor.
template <class HeldContainer, class Position>
class CGenericCursor {
 public:
  using value_type = typename std::remove_const_t<HeldContainer>::value_type;

  // Holds no container: at its end.
  CGenericCursor() = default;
  explicit CGenericCursor(HeldContainer* _container)
      : m_Container(_container), m_Position(_container ? _container->begin() : Position()) {}

  // Scripts step these cursors themselves; one that reads or steps past the end gets an empty
  // element or stays where it is instead of touching memory outside the container.
  const value_type& Get() const {
    VQ_ASSERT(!IsEnd());
    if (IsEnd()) return EmptyElement();
    return *m_Position;
  }
  void Next() {
    VQ_ASSERT(!IsEnd());
    if (!IsEnd()) ++m_Position;
  }
  bool IsEnd() const { return !m_Container || m_Position == m_Container->end(); }
  bool IsValid() const { return !IsEnd(); }

 protected:
  // Reset on every use, so a write through one past-the-end read never shows up in the next.
  static value_type& EmptyElement() {
    static value_type s_Empty{};
    s_Empty = value_type{};
    return s_Empty;
  }

  HeldContainer* m_Container = nullptr;
  Position m_Position{};
};

}  // namespace detail

template <class Container>
class CGenericIterator : public detail::CGenericCursor<Container, typename Container::iterator> {
  using Base = detail::CGenericCursor<Container, typename Container::iterator>;

 public:
  using typename Base::value_type;
  using Base::Base;
  using Base::Get;

  value_type& Get() {
    VQ_ASSERT(!this->IsEnd());
    if (this->IsEnd()) return Base::EmptyElement();
    return *this->m_Position;
  }
};

template <class Container>
class CConstGenericIterator
    : public detail::CGenericCursor<const Container, typename Container::const_iterator> {
  using Base = detail::CGenericCursor<const Container, typename Container::const_iterator>;

 public:
  using Base::Base;
};

}  // namespace vq::misc
