// Declarators that publish a standard sequence container (a string, a vector, a list) with
// the four classes of positions scripts hold in it, and the engine's generic iterators:
//
//   vexbind::Namespace("gui")
//       .AddClass(vexbind::i::DeclareSTLContainer<Nodes>("SelectedNodesT").Method("at", ...))
//       .AddNamespace(vexbind::i::DeclareSTLIterators<Nodes>("SelectedNodesT"))
//       .AddClass(vexbind::i::DeclareGenericIterator<Widgets>("WidgetIteratorT"))
//       .AddClass(vexbind::i::DeclareConstGenericIterator<Widgets>("ConstWidgetIteratorT"));
//
// Every position made from a container that Lua owns keeps that container alive.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <type_traits>

#include "vq/lua/vexbind/Declarations.h"
#include "vq/lua/vexbind/impl/ElementView.h"
#include "vq/lua/vexbind/impl/STLIteratorHolder.h"
#include "vq/misc/GenericIterator.h"

namespace vexbind::i {

// The container operations that take or give positions; the container comes first.
template <class C>
struct STLContainerOps {
  using Iterator = typename STLHolders<C>::Iterator;
  using ConstIterator = typename STLHolders<C>::ConstIterator;
  using ReverseIterator = typename STLHolders<C>::ReverseIterator;
  using ConstReverseIterator = typename STLHolders<C>::ConstReverseIterator;

  static Iterator Begin(C& _container) { return Iterator::First(_container); }
  static ConstIterator BeginConst(const C& _container) { return ConstIterator::First(_container); }
  static Iterator End(C& _container) { return Iterator::Last(_container); }
  static ConstIterator EndConst(const C& _container) { return ConstIterator::Last(_container); }
  static ReverseIterator RBegin(C& _container) { return ReverseIterator::First(_container); }
  static ConstReverseIterator RBeginConst(const C& _container) { return ConstReverseIterator::First(_container); }
  static ReverseIterator REnd(C& _container) { return ReverseIterator::Last(_container); }
  static ConstReverseIterator REndConst(const C& _container) { return ConstReverseIterator::Last(_container); }

  static Iterator Erase(C& _container, const Iterator& _where) {
    _where.CheckElementOf(_container);
    return Iterator::At(_container, _container.erase(_where.Native()));
  }
  static Iterator EraseRange(C& _container, const Iterator& _first, const Iterator& _last) {
    _first.CheckBelongsTo(_container);
    std::size_t count = 0;
    const auto range = Iterator::NativeRange(_first, _last, count);
    return Iterator::At(_container, _container.erase(range.first, range.second));
  }
  // Inserts [_first, _last) of any container of the type before _where.
  template <class Source>
  static void InsertRange(C& _container, const Iterator& _where, const Source& _first, const Source& _last) {
    _where.CheckBelongsTo(_container);
    std::size_t count = 0;
    const auto range = Source::NativeRange(_first, _last, count);
    CheckScriptLength(static_cast<unsigned long long>(_container.size()) + count);
    if (_first.GetContainer() == &_container) {
      // A range of the container itself is copied first: inserting it in place would read
      // elements that the insertion moves.
      const C copy(range.first, range.second);
      _container.insert(_where.Native(), copy.begin(), copy.end());
    } else {
      _container.insert(_where.Native(), range.first, range.second);
    }
  }
};

// The container class with its constructors and the methods on positions; the caller may
// chain further methods and adds it to a namespace.
template <class C>
Class<C> DeclareSTLContainer(const char* _name, AuxDeclarationList* = nullptr) {
  using Ops = STLContainerOps<C>;
  Class<C> container(_name);
  container.template Constructor<>()
      .template ExplicitConstructor<const C&>()
      .Method("begin", &Ops::Begin)
      .Method("begin", &Ops::BeginConst)
      .Method("clear", &C::clear)
      .Method("empty", &C::empty)
      .Method("_end", &Ops::End)
      .Method("_end", &Ops::EndConst)
      .Method("erase", &Ops::Erase)
      .Method("erase", &Ops::EraseRange)
      .Method("insert", &Ops::template InsertRange<typename Ops::Iterator>)
      .Method("insert", &Ops::template InsertRange<typename Ops::ConstIterator>)
      .Method("insert", &Ops::template InsertRange<typename Ops::ReverseIterator>)
      .Method("insert", &Ops::template InsertRange<typename Ops::ConstReverseIterator>)
      .Method("rbegin", &Ops::RBegin)
      .Method("rbegin", &Ops::RBeginConst)
      .Method("rend", &Ops::REnd)
      .Method("rend", &Ops::REndConst)
      .Method("size", &C::size)
      .Method("swap", &C::swap);
  return container;
}

// A class of positions (one STLHolders kind): ==, inc and dec.
template <class H>
Class<H> DeclareSTLIteratorClass(const char* _name, AuxDeclarationList* = nullptr) {
  Class<H> holder(_name);
  holder.template NativeOperator<OpEq>().Method("inc", &H::Inc).Method("dec", &H::Dec);
  return holder;
}

// The same with the order of positions and moves by a count: <, <=, + n, - n.
template <class H>
Class<H> DeclareSTLRandomAccessIteratorClass(const char* _name, AuxDeclarationList* _aux = nullptr) {
  Class<H> holder = DeclareSTLIteratorClass<H>(_name, _aux);
  holder.template NativeOperator<OpLt>()
      .template NativeOperator<OpLe>()
      .template NativeOperator<OpAdd, int>()
      .template NativeOperator<OpSub, int>();
  return holder;
}

// The element at a position: in place for a tracked list (a view that reads as gone once its
// node leaves the list); a string's character or a vector's element as before.
template <class H>
decltype(auto) PositionValue(const H& _holder) {
  if constexpr (std::is_class<std::remove_const_t<typename H::Element>>::value) {
    typename H::Element& element = _holder.Value();
    (void)element;
    return ElementAt<typename H::List, H::IS_CONST>(*_holder.GetContainer(), _holder.NativeAt());
  } else {
    return static_cast<typename H::Element&>(_holder.Value());
  }
}
template <class H>
void SetPositionValue(H& _holder, const std::remove_const_t<typename H::Element>& _value) {
  _holder.Value() = _value;
}

// One position class with its "value" property, writable for the mutable kinds.
template <class H>
Class<H> DeclareSTLPositionClass(const char* _name) {
  Class<H> holder = [_name] {
    if constexpr (H::RANDOM_ACCESS) {
      return DeclareSTLRandomAccessIteratorClass<H>(_name);
    } else {
      return DeclareSTLIteratorClass<H>(_name);
    }
  }();
  if constexpr (H::IS_CONST) {
    holder.Property("value", &PositionValue<H>);
  } else {
    holder.Property("value", &PositionValue<H>, &SetPositionValue<H>);
  }
  return holder;
}

// The four position classes of C in a namespace named like the container's class, so that
// added next to it they become fields of its table (C.iterator ...).
template <class C>
Namespace DeclareSTLIterators(const char* _containerName) {
  using H = STLHolders<C>;
  Namespace positions(_containerName);
  positions.AddClass(DeclareSTLPositionClass<typename H::Iterator>("iterator"))
      .AddClass(DeclareSTLPositionClass<typename H::ConstIterator>("const_iterator"))
      .AddClass(DeclareSTLPositionClass<typename H::ReverseIterator>("reverse_iterator"))
      .AddClass(DeclareSTLPositionClass<typename H::ConstReverseIterator>("const_reverse_iterator"));
  return positions;
}

// ---- The engine's generic iterators ----------------------------------------------------

// A cursor whose container changed under it is reported as the holders report theirs. Get hands
// out the list's own entry in place, as a view that reads as gone once it left the list (a
// holder entry is written by swapping it, the way of the list's owner that handed out the
// cursor: see EntrySwapPolicy).
template <class It>
struct GenericIteratorOps {
  using Element = typename It::value_type;
  using Container = std::remove_const_t<std::remove_pointer_t<decltype(std::declval<const It&>().GetContainer())>>;
  // Elements that are no class objects are numbers or texts for scripts: copies anyway.
  static constexpr bool COPIES = !std::is_class<Element>::value;
  using ConstResult = std::conditional_t<COPIES, const Element, ListElement<Container, true>>;
  using MutableResult = std::conditional_t<COPIES, Element, ListElement<Container, false>>;

  static void CheckInside(const It& _iterator) {
    if (_iterator.IsStale()) ThrowPositionError(POSITION_STALE);
    if (_iterator.IsEnd()) ThrowPositionError(POSITION_AT_END);
  }
  static ConstResult Get(const It& _iterator) {
    CheckInside(_iterator);
    if constexpr (COPIES) {
      return _iterator.Get();
    } else {
      return ElementAt<Container, true>(*_iterator.GetContainer(), _iterator.GetNative());
    }
  }
  static MutableResult GetMutable(It& _iterator) {
    CheckInside(_iterator);
    if constexpr (COPIES) {
      return _iterator.Get();
    } else {
      return ElementAt<Container, false>(*_iterator.GetContainer(), _iterator.GetNative(), _iterator.GetOwner());
    }
  }
  static void Next(It& _iterator) {
    CheckInside(_iterator);
    _iterator.Next();
  }
  static bool IsEnd(const It& _iterator) {
    if (_iterator.IsStale()) ThrowPositionError(POSITION_STALE);
    return _iterator.IsEnd();
  }
};

// A cursor over an engine list or vector (names end in "IteratorT"): Get, Next and IsEnd.
template <class C>
Class<vq::misc::CGenericIterator<C>> DeclareGenericIterator(const char* _name, AuxDeclarationList* = nullptr) {
  using Ops = GenericIteratorOps<vq::misc::CGenericIterator<C>>;
  Class<vq::misc::CGenericIterator<C>> iterator(_name);
  iterator.Method("Get", &Ops::Get).Method("Get", &Ops::GetMutable).Method("Next", &Ops::Next).Method("IsEnd", &Ops::IsEnd);
  return iterator;
}

// Its read-only twin (the name with "Const" in front).
template <class C>
Class<vq::misc::CConstGenericIterator<C>> DeclareConstGenericIterator(const char* _name,
                                                                       AuxDeclarationList* = nullptr) {
  using Ops = GenericIteratorOps<vq::misc::CConstGenericIterator<C>>;
  Class<vq::misc::CConstGenericIterator<C>> iterator(_name);
  iterator.Method("Next", &Ops::Next).Method("Get", &Ops::Get).Method("IsEnd", &Ops::IsEnd);
  return iterator;
}


}  // namespace vexbind::i
