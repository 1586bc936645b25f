// Links that do not own: up from an object to the container that holds it (a scene's level, a
// state's group), and from script values to engine objects. Scripts keep objects after their
// container dropped them, and such a link survives removal and copies of the object, so no
// container could find every link to clear it: the object carries a life token, the link
// watches it and reads as gone once the object is.
#pragma once
#include <boost/intrusive_ptr.hpp>

#include "vq/misc/Types.h"

namespace vq::misc {

// What a token and its watchers share: whether the object still lives. Counted without atomics:
// tokens and watches are made, read and dropped on the main thread only.
class CLifeCell {
 public:
  CLifeCell() = default;
  CLifeCell(const CLifeCell&) = delete;
  CLifeCell& operator=(const CLifeCell&) = delete;
  virtual ~CLifeCell() = default;

  // One load and one compare while a plain cell lives; a cell that stands for something else
  // (a position in a list) asks it.
  bool IsGone() const { return m_Flags != 0 && ((m_Flags & GONE) != 0 || IsGoneDerived()); }
  void MarkGone() const { m_Flags |= GONE; }
  // A cell that also depends on something else's life (an element on its list's owner) takes
  // that one's cell once; others refuse.
  virtual bool AdoptParent(CLifeCell*) { return false; }

  void AddRef() { ++m_Refs; }
  void Release() {
    if (--m_Refs == 0) delete this;
  }

 protected:
  explicit CLifeCell(bool _derived) : m_Flags(_derived ? DERIVED : 0) {}
  virtual bool IsGoneDerived() const { return false; }

 private:
  static constexpr u8 GONE = 1;
  static constexpr u8 DERIVED = 2;

  u32 m_Refs = 0;
  mutable u8 m_Flags = 0;
};

inline void intrusive_ptr_add_ref(CLifeCell* _cell) { _cell->AddRef(); }
inline void intrusive_ptr_release(CLifeCell* _cell) { _cell->Release(); }

// What a link keeps of a token: reads as gone once the token's object is.
class CLifeWatch {
 public:
  CLifeWatch() = default;
  explicit CLifeWatch(CLifeCell* _cell) : m_Cell(_cell) {}

  bool IsGone() const { return !m_Cell || m_Cell->IsGone(); }
  CLifeCell* GetCell() const { return m_Cell.get(); }

 private:
  boost::intrusive_ptr<CLifeCell> m_Cell;
};

// Each object has a token of its own: a copy of the object gets a new one. The object's
// destruction marks the token's cell gone for every watcher. The cell is made when something
// first watches the object, so objects that nothing watches pay nothing for it.
class CLifeToken {
 public:
  CLifeToken() = default;
  CLifeToken(const CLifeToken&) {}
  CLifeToken& operator=(const CLifeToken&) { return *this; }
  ~CLifeToken() { EndLife(); }

  CLifeWatch Watch() const { return CLifeWatch(GetCell()); }
  CLifeCell* GetCell() const {
    if (!m_Cell) {
      m_Cell = new CLifeCell;
      if (m_Ended) m_Cell->MarkGone();
    }
    return m_Cell.get();
  }
  // For an object whose watchers must read it as gone from the start of its destruction
  // (finalisers that run while it closes), not only from its end.
  void EndLife() {
    m_Ended = true;
    if (m_Cell) m_Cell->MarkGone();
  }

 private:
  mutable boost::intrusive_ptr<CLifeCell> m_Cell;
  bool m_Ended = false;
};

// T has GetLifeToken() -> const CLifeToken&.
template <class T>
class CWeakLink {
 public:
  T* Get() const { return m_Watch.IsGone() ? nullptr : m_Target; }
  void Set(T* _target) {
    m_Target = _target;
    m_Watch = _target ? _target->GetLifeToken().Watch() : CLifeWatch();
  }

 private:
  T* m_Target = nullptr;
  CLifeWatch m_Watch;
};

}  // namespace vq::misc
