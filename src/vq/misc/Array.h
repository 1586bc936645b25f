// Fixed-capacity stack (32 entries unless told otherwise) that never allocates: the binding
// layer's stack of current hosts and the renderer's clip polygons live in it.
#pragma once
#include <cstddef>

#include "vq/diag/Assert.h"

namespace vq::misc {

template <class T, int MaxEntries = 32>
class Array {
 public:
  static constexpr int MaxSize = MaxEntries;

  // A push onto a full stack is refused (false); nothing is written past the entries.
  bool Push(const T& _entry) {
    VQ_ASSERT_TEXT(m_Top >= -1 && m_Top < MaxSize - 1, "Top>=-1 && Top<MaxSize-1");
    if (m_Top >= MaxSize - 1) return false;
    m_Entries[++m_Top] = _entry;
    return true;
  }

  // The entry itself is left as it is; popping an empty stack does nothing.
  void Pop() {
    VQ_ASSERT_TEXT(m_Top > -1, "Top>-1");
    if (m_Top > -1) --m_Top;
  }

  // On an empty stack the first slot is returned so the caller never reads outside the stack.
  T& Top() {
    VQ_ASSERT_TEXT(!Empty(), "!Empty()");
    return m_Entries[Empty() ? 0 : m_Top];
  }
  const T& Top() const {
    VQ_ASSERT_TEXT(!Empty(), "!Empty()");
    return m_Entries[Empty() ? 0 : m_Top];
  }

  T& operator[](std::size_t _num) { return m_Entries[CheckedIndex(_num)]; }
  const T& operator[](std::size_t _num) const { return m_Entries[CheckedIndex(_num)]; }

  bool Empty() const { return m_Top == -1; }
  int Size() const { return m_Top + 1; }
  void Clear() { m_Top = -1; }

 private:
  std::size_t CheckedIndex(std::size_t _num) const {
    VQ_ASSERT_TEXT(m_Top >= 0 && _num <= std::size_t(m_Top), "_num <= size_t(Top)");
    return _num < std::size_t(MaxSize) ? _num : std::size_t(MaxSize - 1);
  }

  T m_Entries[MaxSize]{};
  int m_Top = -1;
};

}  // namespace vq::misc
