// The positions that scripts hold in a published standard container: one of its four
// iterator kinds (forward or reverse, mutable or const) with the checks that the standard
// iterators leave to the caller. A breach becomes an exception, which the dispatcher reports
// under the class and member that were called.
#pragma once
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "vq/lua/vexbind/impl/Push.h"
#include "vq/lua/vexbind/impl/Types.h"
#include "vq/misc/GenericIterator.h"

namespace vexbind::i {

// The most elements a script may make a published container (or a string) hold: sizes cross
// to scripts as 32-bit numbers, and a count from a script never asks for gigabytes.
const u32 MAX_SCRIPT_CONTAINER_LENGTH = 0x0FFFFFFF;

// Throws the length error of a container that would hold _length elements beyond the limit.
void CheckScriptLength(unsigned long long _length);
[[noreturn]] void ThrowPositionError(const char* _text);

extern const char* const POSITION_AT_END;
extern const char* const POSITION_AT_START;
extern const char* const POSITION_OUTSIDE;
extern const char* const POSITION_STALE;
extern const char* const POSITIONS_OF_TWO_CONTAINERS;
extern const char* const POSITION_OF_ANOTHER_CONTAINER;
extern const char* const RANGE_REVERSED;

template <class C>
constexpr bool HasRandomAccess =
    std::is_base_of<std::random_access_iterator_tag,
                    typename std::iterator_traits<typename C::iterator>::iterator_category>::value;

// One position in a container of type C. Holders of random-access containers keep the container
// and an index, which every use checks against the container's size, so a holder whose
// container shrank or was swapped is reported, never read past. Holders of lists keep the
// list's iterator; over a tracked list (the engine's, vq::misc::CTrackedList) a holder whose
// node left the list is reported as stale, also once a new node took the freed one's address.
// A reverse holder keeps the position after its element, as std::reverse_iterator keeps its
// base. A holder does not keep its container alive; the script object of a holder does (see
// KeepOwnerAlive), when the container belongs to Lua.
template <class C, bool Const, bool Reverse>
class STLIteratorHolder {
 public:
  using Container = std::conditional_t<Const, const C, C>;
  using NativeIterator = std::conditional_t<Const, typename C::const_iterator, typename C::iterator>;
  using Element = std::remove_reference_t<decltype(*std::declval<NativeIterator>())>;
  static constexpr bool RANDOM_ACCESS = HasRandomAccess<C>;
  static constexpr bool TRACKED = vq::misc::detail::IsTrackedList<C>::value;
  static constexpr bool IS_CONST = Const;
  using Position = std::conditional_t<RANDOM_ACCESS, std::size_t, NativeIterator>;

  // The first position and the one past the last, in the direction of travel.
  static STLIteratorHolder First(Container& _container) {
    return STLIteratorHolder(&_container, Reverse ? EndOf(_container) : BeginOf(_container));
  }
  static STLIteratorHolder Last(Container& _container) {
    return STLIteratorHolder(&_container, Reverse ? BeginOf(_container) : EndOf(_container));
  }
  // The forward position of a native iterator of the container.
  static STLIteratorHolder At(Container& _container, NativeIterator _native) {
    static_assert(!Reverse, "reverse holders are made by First and Last");
    if constexpr (RANDOM_ACCESS) {
      return STLIteratorHolder(&_container, std::size_t(_native - _container.begin()));
    } else {
      return STLIteratorHolder(&_container, _native);
    }
  }

  Element& Value() const {
    CheckInside();
    if constexpr (Reverse) {
      if (AtBegin()) ThrowPositionError(POSITION_AT_END);
      return *std::prev(Native());
    } else {
      if (AtEnd()) ThrowPositionError(POSITION_AT_END);
      return *Native();
    }
  }
  // One step in the direction of travel, and one back.
  void Inc() {
    CheckInside();
    if (Reverse ? AtBegin() : AtEnd()) ThrowPositionError(POSITION_AT_END);
    Step(!Reverse);
  }
  void Dec() {
    CheckInside();
    if (Reverse ? AtEnd() : AtBegin()) ThrowPositionError(POSITION_AT_START);
    Step(Reverse);
  }

  // A position the container lost (see CheckInside) equals no position but itself, also one
  // whose node a new node took the memory of.
  bool operator==(const STLIteratorHolder& _other) const {
    CheckSameContainer(_other);
    if (!(m_Position == _other.m_Position)) return false;
    return this == &_other || (IsInside() && _other.IsInside());
  }
  bool operator<(const STLIteratorHolder& _other) const {
    static_assert(RANDOM_ACCESS, "only random-access holders are ordered");
    CheckSameContainer(_other);
    return Reverse ? _other.m_Position < m_Position : m_Position < _other.m_Position;
  }
  bool operator<=(const STLIteratorHolder& _other) const { return !(_other < *this); }
  STLIteratorHolder operator+(int _count) const { return Moved(_count); }
  STLIteratorHolder operator-(int _count) const { return Moved(-static_cast<long long>(_count)); }

  Container* GetContainer() const { return m_Container; }
  using List = C;
  // The native position of the element (after Value's checks).
  NativeIterator NativeAt() const {
    if constexpr (Reverse) {
      return std::prev(Native());
    } else {
      return Native();
    }
  }
  // The native iterator at the kept position (for a reverse holder, its base).
  NativeIterator Native() const {
    if constexpr (RANDOM_ACCESS) {
      return m_Container->begin() + static_cast<std::ptrdiff_t>(m_Position);
    } else {
      return m_Position;
    }
  }
  // The position as a forward offset from the start (random-access containers).
  std::size_t Offset() const {
    static_assert(RANDOM_ACCESS, "only random-access holders have offsets");
    CheckInside();
    return m_Position;
  }
  // A position where _container's operations may act (its end included).
  void CheckBelongsTo(const C& _container) const {
    if (m_Container != &_container) ThrowPositionError(POSITION_OF_ANOTHER_CONTAINER);
    CheckInside();
  }
  // The same, and not at the end.
  void CheckElementOf(const C& _container) const {
    CheckBelongsTo(_container);
    if (AtEnd()) ThrowPositionError(POSITION_AT_END);
  }

  // The native iterators of the range [_first, _last) in the direction of travel, after the
  // checks that both belong to one container and that _last does not come before _first;
  // the range's length is given in _count.
  static auto NativeRange(const STLIteratorHolder& _first, const STLIteratorHolder& _last, std::size_t& _count) {
    _first.CheckSameContainer(_last);
    _first.CheckInside();
    _last.CheckInside();
    if constexpr (RANDOM_ACCESS) {
      const bool reversed = Reverse ? _first.m_Position < _last.m_Position : _last.m_Position < _first.m_Position;
      if (reversed) ThrowPositionError(RANGE_REVERSED);
      _count = Reverse ? _first.m_Position - _last.m_Position : _last.m_Position - _first.m_Position;
    } else {
      // A list's range is walked once to find that _last follows _first; the operation that
      // takes the range walks it anyway.
      _count = 0;
      for (STLIteratorHolder at = _first; !(at.m_Position == _last.m_Position); ++_count) {
        if (Reverse ? at.AtBegin() : at.AtEnd()) ThrowPositionError(RANGE_REVERSED);
        at.Step(!Reverse);
      }
    }
    if constexpr (Reverse) {
      return std::make_pair(std::make_reverse_iterator(_first.Native()), std::make_reverse_iterator(_last.Native()));
    } else {
      return std::make_pair(_first.Native(), _last.Native());
    }
  }

 private:
  STLIteratorHolder(Container* _container, Position _position) : m_Container(_container), m_Position(_position) {
    Mark();
  }
  void Mark() {
    if constexpr (TRACKED) m_Node.Take(*m_Container, m_Position);
  }

  static Position BeginOf(Container& _container) {
    if constexpr (RANDOM_ACCESS) {
      return 0;
    } else {
      return _container.begin();
    }
  }
  static Position EndOf(Container& _container) {
    if constexpr (RANDOM_ACCESS) {
      return _container.size();
    } else {
      return _container.end();
    }
  }
  bool AtBegin() const { return m_Position == BeginOf(*m_Container); }
  bool AtEnd() const { return m_Position == EndOf(*m_Container); }
  // An index past the container's size comes from a change of the container since; so does a
  // node that a tracked list no longer holds.
  bool IsInside() const {
    if constexpr (RANDOM_ACCESS) {
      return m_Position <= m_Container->size();
    } else if constexpr (TRACKED) {
      return !m_Node.Lost(*m_Container, m_Position);
    } else {
      return true;
    }
  }
  void CheckInside() const {
    if (!IsInside()) ThrowPositionError(POSITION_STALE);
  }
  void CheckSameContainer(const STLIteratorHolder& _other) const {
    if (m_Container != _other.m_Container) ThrowPositionError(POSITIONS_OF_TWO_CONTAINERS);
  }
  // One step toward the end (forward) or toward the start of the container.
  void Step(bool _forward) {
    if (_forward) {
      ++m_Position;
    } else {
      --m_Position;
    }
    Mark();
  }
  STLIteratorHolder Moved(long long _count) const {
    static_assert(RANDOM_ACCESS, "only random-access holders move by counts");
    CheckInside();
    const long long target = static_cast<long long>(m_Position) + (Reverse ? -_count : _count);
    if (target < 0 || target > static_cast<long long>(m_Container->size())) ThrowPositionError(POSITION_OUTSIDE);
    return STLIteratorHolder(m_Container, std::size_t(target));
  }

  Container* m_Container;
  Position m_Position;
  // The node of a tracked list the holder stands on.
  vq::misc::CNodeMark m_Node;
};

template <class C>
struct STLHolders {
  using Iterator = STLIteratorHolder<C, false, false>;
  using ConstIterator = STLIteratorHolder<C, true, false>;
  using ReverseIterator = STLIteratorHolder<C, false, true>;
  using ConstReverseIterator = STLIteratorHolder<C, true, true>;
};

template <class C, bool Const, bool Reverse>
struct IsContainerPosition<STLIteratorHolder<C, Const, Reverse>> : std::true_type {};

}  // namespace vexbind::i
