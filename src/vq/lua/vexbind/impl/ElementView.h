// Elements of containers handed to scripts in place, so that an assignment
// through them changes the container's own element: the script value is a view
// whose watch reads as gone once the element's node left its tracked list (or
// the vector moved or shrank), or once the container's owner is gone. An
// element that is a holder is written by swapping it (see EntrySwapPolicy).
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "vq/lua/vexbind/impl/Push.h"
#include "vq/misc/GenericIterator.h"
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

// What a list's bind file adds to the rules of writes into its entries (a holder swapped
// through a view of the entry): Check refuses an object for the entry at _at (it throws the
// script's error) and gives what Settle needs, found before the swap changed anything (the
// list's owner); Settle mends the links between the owner and the objects once the entry at
// _at holds its new object in place of _old.
template <class List>
struct EntryRules {
  using Object = typename HeldObject<typename List::value_type>::Type;
  static inline void* (*Check)(const List&, typename List::const_iterator, Object*) = nullptr;
  static inline void (*Settle)(const List&, typename List::const_iterator, Object*, void*) = nullptr;
};

// The watch of a view of a list's entry that is itself a holder (H): the engine walks such
// lists, so a write never leaves the entry empty, and the list's own rules run around it.
template <class H>
class CEntryCell : public vq::misc::CLifeCell {
 public:
  using Object = typename H::element_type;
  // The entry while it stands in its list, else null.
  virtual H* Entry() const = 0;
  // Throws when _incoming may not take the entry's place; what it gives goes to Settle.
  virtual void* Check(Object* _incoming) const = 0;
  virtual void Settle(Object* _old, void* _checked) const = 0;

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
  static constexpr bool TRACKED = vq::misc::detail::IsTrackedList<List>::value;
  static_assert(TRACKED || vq::misc::detail::IsRandomAccess<List>,
                "elements handed to scripts in place come from tracked lists "
                "or random-access containers");
  using Value = typename List::value_type;

 public:
  static void* operator new(std::size_t) { return CCellPool<sizeof(CElementCell)>::Take(); }
  static void operator delete(void* _memory) { CCellPool<sizeof(CElementCell)>::Give(_memory); }

  CElementCell(const List& _list, typename List::const_iterator _at) : m_List(&_list), m_At(_at) {
    if constexpr (TRACKED) {
      m_Seen = _list.GetChangeCount();
    } else {
      m_Index = std::size_t(_at - _list.begin());
      m_Data = _list.data();
    }
  }

  bool AdoptParent(vq::misc::CLifeCell* _parent) override {
    if (m_Parent || !_parent) return false;
    m_Parent = _parent;
    return true;
  }

  Value* Entry() const {
    if (this->IsGone()) return nullptr;
    if constexpr (TRACKED) {
      return const_cast<Value*>(&*m_At);
    } else {
      return const_cast<Value*>(m_List->data() + m_Index);
    }
  }
  void* Check(typename EntryRules<List>::Object* _incoming) const {
    if (!_incoming) throw std::invalid_argument("a list entry holds an object, not nil or an empty holder");
    return EntryRules<List>::Check ? EntryRules<List>::Check(*m_List, Position(), _incoming) : nullptr;
  }
  void Settle(typename EntryRules<List>::Object* _old, void* _checked) const {
    if (EntryRules<List>::Settle && !this->IsGone()) EntryRules<List>::Settle(*m_List, Position(), _old, _checked);
  }

 private:
  typename List::const_iterator Position() const {
    if constexpr (TRACKED) {
      return m_At;
    } else {
      return m_List->begin() + static_cast<std::ptrdiff_t>(m_Index);
    }
  }

  // The container is read only while its owner lives, which the parent's watch
  // says. A random-access container's element stays where it was while the
  // container neither moved its storage nor shrank below it.
  bool IsGoneDerived() const override {
    if (m_Parent && m_Parent->IsGone()) return true;
    if constexpr (TRACKED) {
      if (m_List->GetChangeCount() == m_Seen) return false;
      if (m_At == m_List->end() || !m_List->Holds(m_At)) {
        this->MarkGone();
        return true;
      }
      m_Seen = m_List->GetChangeCount();
      return false;
    } else {
      return m_List->data() != m_Data || m_Index >= m_List->size();
    }
  }

  boost::intrusive_ptr<vq::misc::CLifeCell> m_Parent;
  const List* m_List;
  typename List::const_iterator m_At;
  mutable u32 m_Seen = 0;
  std::size_t m_Index = 0;
  const typename List::value_type* m_Data = nullptr;
};

// What an accessor returns for an element of a tracked list that scripts get in
// place.
template <class List, bool Const>
struct ListElement {
  using Element = std::conditional_t<Const, const typename List::value_type, typename List::value_type>;
  using Iterator = std::conditional_t<Const, typename List::const_iterator, typename List::iterator>;
  const List* list;
  Iterator at;
};

template <class List, bool Const>
ListElement<List, Const> ElementAt(std::conditional_t<Const, const List&, List&> _list,
                                   typename ListElement<List, Const>::Iterator _at) {
  return {&_list, _at};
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
                           new CElementCell<List>(*_element.list, _element.at));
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
