// A fixed stack of 32 drawing-state entries. The development build reports misuse with
// assertions; in every build nothing is written or read outside the 32 entries.
#pragma once
#include "vq/diag/Assert.h"
#include "vq/misc/Types.h"

namespace vq::graphics {

template <class T>
class StateStack {
 public:
  static constexpr s32 MaxSize = 32;

  void Push(const T& _entry) {
    VQ_ASSERT_TEXT(Top >= -1 && Top < MaxSize - 1, "Top>=-1 && Top<MaxSize-1");
    if (Top >= MaxSize - 1) return;
    m_Entries[++Top] = _entry;
  }
  void Pop() {
    VQ_ASSERT_TEXT(Top - 1 >= -1, "Top>=-1");
    if (Top >= 0) --Top;
  }
  void Clear() {
    VQ_ASSERT_TEXT(Top >= -1, "Top>=-1");
    Top = -1;
  }
  T& GetTop() {
    VQ_ASSERT_TEXT(Top >= 0 && Top < MaxSize - 1, "Top>=0 && Top<MaxSize-1");
    return m_Entries[Top < 0 ? 0 : Top];
  }
  const T& GetTop() const {
    VQ_ASSERT_TEXT(Top >= 0 && Top < MaxSize - 1, "Top>=0 && Top<MaxSize-1");
    return m_Entries[Top < 0 ? 0 : Top];
  }
  bool Empty() const {
    VQ_ASSERT_TEXT(Top >= -1 && Top < MaxSize - 1, "Top>=-1 && Top<MaxSize-1");
    return Top == -1;
  }

  s32 Top = -1;

 private:
  T m_Entries[MaxSize] = {};
};

}  // namespace vq::graphics
