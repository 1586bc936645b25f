// Elements of containers handed to scripts in place, so that an assignment
// through them changes the container's own element: the script value is a view
// whose watch reads as gone once the element's node left its tracked list (or
// the vector moved or shrank), or once the container's owner is gone.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <type_traits>

#include "vq/lua/vexbind/impl/Push.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/WeakLink.h"

namespace vexbind::i {

template <class List>
class CElementCell final : public vq::misc::CLifeCell {
  static constexpr bool TRACKED = vq::misc::detail::IsTrackedList<List>::value;
  static_assert(TRACKED || vq::misc::detail::IsRandomAccess<List>,
                "elements handed to scripts in place come from tracked lists "
                "or random-access containers");

 public:
  CElementCell(const List& _list, typename List::const_iterator _at) : CLifeCell(true), m_List(&_list), m_At(_at) {
    if constexpr (TRACKED) {
      m_Seen = _list.GetChangeCount();
    } else {
      m_Index = std::size_t(_at - _list.begin());
      m_Data = _list.data();
    }
  }

  bool AdoptParent(CLifeCell* _parent) override {
    if (m_Parent || !_parent) return false;
    m_Parent = _parent;
    return true;
  }

 private:
  // The container is read only while its owner lives, which the parent's watch
  // says. A random-access container's element stays where it was while the
  // container neither moved its storage nor shrank below it.
  bool IsGoneDerived() const override {
    if (m_Parent && m_Parent->IsGone()) return true;
    if constexpr (TRACKED) {
      if (m_List->GetChangeCount() == m_Seen) return false;
      if (m_At == m_List->end() || !m_List->Holds(m_At)) {
        MarkGone();
        return true;
      }
      m_Seen = m_List->GetChangeCount();
      return false;
    } else {
      return m_List->data() != m_Data || m_Index >= m_List->size();
    }
  }

  boost::intrusive_ptr<CLifeCell> m_Parent;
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
    const int pushed = PushByPtr<Element>(_state, _host, &*_element.at);
    CustomLuaVariable* view = pushed == 1 ? ToBlock(_state, -1) : nullptr;
    // An element that counts or watches its object on its own needs no cell.
    if (view && !view->NeedsFinaliser()) {
      view->WatchElement(new CElementCell<List>(*_element.list, _element.at));
      view->GetClass()->UpdateFinaliser(_state, -1, view);
    }
    return pushed;
  }
};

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
