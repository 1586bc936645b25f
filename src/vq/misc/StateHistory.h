// A bounded undo and redo history of whole states (the edit widget keeps its texts in one):
// the current state and at most `depth` earlier ones, and the states undone since the last
// new one, which a new state discards.
#pragma once
#include <deque>

#include "vq/diag/Assert.h"
#include "vq/misc/Types.h"

namespace vq::misc {

template <class State>
class StateHistory {
 public:
  explicit StateHistory(u32 _depth) : m_Depth(_depth) {}

  // A state equal to the current one records nothing (so setting an undone state again
  // does not count as a change).
  void AddState(const State& _state) {
    if (m_Current > 0 && m_States[m_Current - 1] == _state) return;
    m_States.resize(m_Current);
    if (m_States.size() > m_Depth) m_States.pop_front();
    m_States.push_back(_state);
    m_Current = static_cast<u32>(m_States.size());
  }

  bool CanUndo() const { return m_Current > 1; }
  bool CanRedo() const { return m_Current > 0 && m_Current < m_States.size(); }

  // The state before the current one, which becomes current. Without one the current state
  // stays (an empty state on an empty history).
  State Undo() {
    VQ_ASSERT_TEXT(CanUndo(), "CanUndo()");
    if (CanUndo()) --m_Current;
    return m_Current > 0 ? m_States[m_Current - 1] : State();
  }
  // The state after the current one, which becomes current; without one as Undo.
  State Redo() {
    VQ_ASSERT_TEXT(CanRedo(), "CanRedo()");
    if (CanRedo()) ++m_Current;
    return m_Current > 0 ? m_States[m_Current - 1] : State();
  }

  u32 GetDepth() const { return m_Depth; }
  // The states held, undone ones included, oldest first.
  const std::deque<State>& GetStates() const { return m_States; }
  // How many states lead up to the current one (0 when empty).
  u32 GetCurrent() const { return m_Current; }

 private:
  std::deque<State> m_States;
  u32 m_Current = 0;
  u32 m_Depth;
};

}  // namespace vq::misc
