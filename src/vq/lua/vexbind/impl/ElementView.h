// Elements of tracked lists handed to scripts in place, so that an assignment
// through them changes the list's own element: the script value is a view whose
// watch reads as gone once the element's node left its list (a new node at the
// freed node's address is another node), or once the list's owner is gone. An
// element that is a holder is written by swapping it, the way of the list's
// owner (see EntrySwapPolicy).
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "vq/lua/vexbind/impl/Push.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/ListOwner.h"
#include "vq/misc/TrackedList.h"
#include "vq/misc/WeakLink.h"

namespace vexbind::i {

template <class T>
struct IsCountedHolder : std::false_type {};
template <class T>
struct IsCountedHolder<boost::intrusive_ptr<T>> : std::true_type {};

template <class Value>
struct HeldObject {
  using Type = void;
};
template <class T>
struct HeldObject<boost::intrusive_ptr<T>> {
  using Type = T;
};

extern const char* const ENTRY_TAKES_OBJECTS;
extern const char* const ENTRY_WITHOUT_OWNER;

// How the writes through holder entries ended, since the process started: what shows that a
// script fuzzer's writes reached the owners' own refusals and replacements, which none of its
// calls names. Main thread only, as every entry.
struct EntryWriteCounts {
  u64 replaced = 0;        // the owner's replacement took the object in
  u64 refusedByOwner = 0;  // the owner refused it, or its entry (its element had left)
  u64 refusedByLayer = 0;  // nil, an empty holder, or a list handed out without its owner
  u64 traded = 0;          // two entries of one list went to their owner's trade
};
EntryWriteCounts& CountedEntryWrites();

// The watch of a view of a list's entry that is itself a holder (H). The engine walks such
// lists and the objects in them link back to the list's owner, so a write never leaves the
// entry empty and goes the way of the owner's own replacement (vq::misc::CListOwner).
template <class H>
class CEntryCell : public vq::misc::CLifeCell {
 public:
  using Object = typename H::element_type;
  // The entry while it stands in its list, else null.
  virtual H* Entry() const = 0;
  // Throws the script's error when _incoming may not take the entry's place.
  virtual void CheckIncoming(Object* _incoming) const = 0;
  // _incoming stands in the list afterwards, by the owner's rules (after CheckIncoming);
  // _handOver when what leaves goes into another list's entry at once.
  virtual void Replace(Object* _incoming, bool _handOver) const = 0;
  // When _other is an entry of the same list: the two trade their elements by the owner's rules
  // (throws when the list has no owner) and true; else false, and nothing happened.
  virtual bool Exchange(const CEntryCell& _other) const = 0;

 protected:
  CEntryCell() : CLifeCell(true) {}
};

class CPlainElementCell : public vq::misc::CLifeCell {
 protected:
  CPlainElementCell() : CLifeCell(true) {}
};

template <class Value>
using ElementCellBase = std::conditional_t<IsCountedHolder<Value>::value, CEntryCell<Value>, CPlainElementCell>;

// A walk makes and drops one cell per element a script reads, by the thousand a frame: cells of
// one size come from a free list of their own instead of the heap's allocator. Main thread
// only, as every cell; at most MAX_FREE are kept for the next walk. Under AddressSanitizer
// every cell goes back to the heap, so a use of a freed cell is reported, not read from its
// successor.
template <std::size_t Size>
class CCellPool {
 public:
  static void* Take() {
    if (SANITIZED || !s_Free) return ::operator new(Size);
    Node* node = s_Free;
    s_Free = node->next;
    --s_Count;
    return node;
  }
  static void Give(void* _memory) {
    if (SANITIZED || s_Count >= MAX_FREE) {
      ::operator delete(_memory);
      return;
    }
    s_Free = new (_memory) Node{s_Free};
    ++s_Count;
  }

 private:
  static constexpr std::size_t MAX_FREE = 4096;
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool SANITIZED = true;
#else
  static constexpr bool SANITIZED = false;
#endif
  struct Node {
    Node* next;
  };
  static inline Node* s_Free = nullptr;
  static inline std::size_t s_Count = 0;
};

template <class List>
class CElementCell final : public ElementCellBase<typename List::value_type> {
  static_assert(vq::misc::detail::IsTrackedList<List>::value,
                "elements handed to scripts in place come from tracked lists, whose nodes they can "
                "find again");
  using Value = typename List::value_type;
  using Owner = vq::misc::CListOwner<List>;

 public:
  static void* operator new(std::size_t) { return CCellPool<sizeof(CElementCell)>::Take(); }
  static void operator delete(void* _memory) { CCellPool<sizeof(CElementCell)>::Give(_memory); }

  CElementCell(const List& _list, typename List::const_iterator _at, Owner* _owner)
      : m_List(&_list), m_At(_at), m_Owner(_owner) {
    m_Node.Take(_list, _at);
  }

  bool AdoptParent(vq::misc::CLifeCell* _parent) override {
    if (m_Parent || !_parent) return false;
    m_Parent = _parent;
    return true;
  }

  Value* Entry() const {
    if (this->IsGone()) return nullptr;
    return const_cast<Value*>(&*m_At);
  }
  void CheckIncoming(typename HeldObject<Value>::Type* _incoming) const {
    if (!_incoming || !m_Owner) {
      ++CountedEntryWrites().refusedByLayer;
      throw std::invalid_argument(_incoming ? ENTRY_WITHOUT_OWNER : ENTRY_TAKES_OBJECTS);
    }
    CheckOpen();
    if (const char* refused = m_Owner->RefuseEntry(*m_List, m_At, Value(_incoming))) {
      ++CountedEntryWrites().refusedByOwner;
      throw std::invalid_argument(refused);
    }
  }
  void Replace(typename HeldObject<Value>::Type* _incoming, bool _handOver) const {
    ++CountedEntryWrites().replaced;
    if (_handOver) {
      m_Owner->HandOverEntry(*m_List, m_At, Value(_incoming));
    } else {
      m_Owner->ReplaceEntry(*m_List, m_At, Value(_incoming));
    }
  }
  bool Exchange(const ElementCellBase<Value>& _other) const {
    const auto* other = dynamic_cast<const CElementCell*>(&_other);
    if (!other || other->m_List != m_List) return false;
    if (!m_Owner) {
      ++CountedEntryWrites().refusedByLayer;
      throw std::invalid_argument(ENTRY_WITHOUT_OWNER);
    }
    CheckOpen();
    other->CheckOpen();
    ++CountedEntryWrites().traded;
    m_Owner->ExchangeEntries(*m_List, m_At, other->m_At);
    return true;
  }

 private:
  // Throws the owner's reason when its entry takes no write (the element left); m_Owner set.
  void CheckOpen() const {
    if (const char* closed = m_Owner->ClosedEntry(*m_List, m_At)) {
      ++CountedEntryWrites().refusedByOwner;
      throw std::invalid_argument(closed);
    }
  }

  // The list is read only while its owner lives, which the parent's watch says; its node is
  // found again by its mark.
  bool IsGoneDerived() const override {
    if (m_Parent && m_Parent->IsGone()) return true;
    if (!m_Node.Lost(*m_List, m_At)) return false;
    this->MarkGone();
    return true;
  }

  boost::intrusive_ptr<vq::misc::CLifeCell> m_Parent;
  const List* m_List;
  typename List::const_iterator m_At;
  vq::misc::CNodeMark m_Node;
  // Who replaces an entry by its rules; null for a list handed out without it.
  Owner* m_Owner;
};

// What an accessor returns for an element of a tracked list that scripts get in
// place; with the list's owner, when writes through a holder entry may go its way.
template <class List, bool Const>
struct ListElement {
  using Element = std::conditional_t<Const, const typename List::value_type, typename List::value_type>;
  using Iterator = std::conditional_t<Const, typename List::const_iterator, typename List::iterator>;
  const List* list;
  Iterator at;
  vq::misc::CListOwner<List>* owner;
};

template <class List, bool Const>
ListElement<List, Const> ElementAt(std::conditional_t<Const, const List&, List&> _list,
                                   typename ListElement<List, Const>::Iterator _at,
                                   vq::misc::CListOwner<List>* _owner = nullptr) {
  return {&_list, _at, _owner};
}

template <class List, bool Const>
struct HasOwnPusher<ListElement<List, Const>> : std::true_type {};
template <class List, bool Const>
struct ResultPusher<ListElement<List, Const>> {
  static int Push(lua_State* _state, CHost* _host, const ListElement<List, Const>& _element) {
    // An accessor that has no element at the place asked for answers nil.
    if (_element.at == _element.list->end()) {
      lua_pushnil(_state);
      return 1;
    }
    using Element = typename ListElement<List, Const>::Element;
    using Plain = std::remove_cv_t<Element>;
    GenericClass* cls = ClassOf<Plain>(_host);
    // An unbound class is reported by the plain push.
    if (!cls) return PushByPtr<Element>(_state, _host, &*_element.at);
    // An element that counts or watches its object on its own needs no cell.
    cls->CreateElementView(_state, const_cast<Plain*>(&*_element.at), std::is_const<Element>::value,
                           new CElementCell<List>(*_element.list, _element.at, _element.owner));
    return 1;
  }
};

template <class List, bool Const>
struct IsListElement<ListElement<List, Const>> : std::true_type {};

// The element lives in the list's owner: the call that returned it passes the
// owner on.
template <class List, bool Const>
struct RefersIntoOwner<ListElement<List, Const>> : std::true_type {};

// An element of a value class is a checked view; one that counts or watches its object is
// safe on its own.
template <class List, bool Const>
struct PlaceOf<ListElement<List, Const>> {
  static ResultPlace Get() {
    const ResultPlace view = ViewPlace<typename List::value_type>();
    return view.kind == InPlace::View ? ResultPlace{InPlace::Element, view.type} : ResultPlace{};
  }
};

}  // namespace vexbind::i
