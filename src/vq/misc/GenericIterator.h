// Cursors over an engine list or vector that accessors hand to scripts by value: the
// container (null allowed) and a position in it. They neither own nor pin the container.
#pragma once
#include "vq/diag/Assert.h"

namespace vq::misc {

template <class Container>
class CGenericIterator {
 public:
  using value_type = typename Container::value_type;

  // Holds no container: at its end.
  CGenericIterator() = default;
  explicit CGenericIterator(Container* _container)
      : m_Container(_container), m_Position(_container ? _container->begin() : Position()) {}

  // Scripts step these cursors themselves; one that reads or steps past the end gets an empty
  // element or stays where it is instead of touching memory outside the container.
  value_type& Get() {
    VQ_ASSERT(!IsEnd());
    if (IsEnd()) return EmptyElement();
    return *m_Position;
  }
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

 private:
  using Position = typename Container::iterator;

  // Reset on every use, so a write through one past-the-end read never shows up in the next.
  static value_type& EmptyElement() {
    static value_type s_Empty{};
    s_Empty = value_type{};
    return s_Empty;
  }

  Container* m_Container = nullptr;
  Position m_Position{};
};

template <class Container>
class CConstGenericIterator {
 public:
  using value_type = typename Container::value_type;

  CConstGenericIterator() = default;
  explicit CConstGenericIterator(const Container* _container)
      : m_Container(_container), m_Position(_container ? _container->begin() : Position()) {}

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

 private:
  using Position = typename Container::const_iterator;

  static const value_type& EmptyElement() {
    static const value_type s_Empty{};
    return s_Empty;
  }

  const Container* m_Container = nullptr;
  Position m_Position{};
};

}  // namespace vq::misc
