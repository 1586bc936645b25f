// The list of display modes that scripts fill through CRenderer.GetAvailableResolutions: the
// standard list of Resolution, its positions and the list's own members. Positions and
// element reads are checked (end, empty list, positions of another list) and counts are
// limited to the largest list scripts were written against.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "vq/lua/GraphicsLuaBindParts.h"
#include "vq/lua/vexbind/IteratorAdapters.h"
#include "vq/lua/vexbind/impl/ElementView.h"

namespace vq::graphics {

namespace {

using List = CRenderer::ResolutionsT;
using Positions = vexbind::i::STLHolders<List>;
using Iterator = Positions::Iterator;

// The largest element count of the list on the platform the scripts were written for.
const u32 MAX_RESOLUTIONS = 357913941;

void CheckCount(unsigned long long _count) {
  if (_count > MAX_RESOLUTIONS) {
    throw std::length_error("count " + std::to_string(_count) + " exceeds the maximum " +
                            std::to_string(MAX_RESOLUTIONS));
  }
}

template <class L>
L& NotEmpty(L& _list) {
  if (_list.empty()) throw std::out_of_range("the list is empty");
  return _list;
}

// Display modes have neither equality nor order for scripts: a call that would compare two of
// them is refused.
void RefuseComparison(const char* _what) {
  throw std::invalid_argument(std::string("display modes have no ") + _what + " for scripts");
}

List ListOfCount(u32 _count) {
  CheckCount(_count);
  return List(_count);
}
List ListOfCopies(u32 _count, const Resolution& _value) {
  CheckCount(_count);
  return List(_count, _value);
}

void AssignCopies(List& _list, u32 _count, const Resolution& _value) {
  CheckCount(_count);
  _list.assign(_count, _value);
}
// The range is copied first, so a range of the list itself is read before the list changes.
template <class Source>
void AssignRange(List& _list, const Source& _first, const Source& _last) {
  std::size_t count = 0;
  const auto range = Source::NativeRange(_first, _last, count);
  List copy(range.first, range.second);
  _list.swap(copy);
}

// In place, as a view that reads as gone once its element left the list.
template <class L>
auto Front(L& _list) {
  return vexbind::i::ElementAt<List, std::is_const_v<L>>(_list, NotEmpty(_list).begin());
}
template <class L>
auto Back(L& _list) {
  return vexbind::i::ElementAt<List, std::is_const_v<L>>(_list, std::prev(NotEmpty(_list).end()));
}

void InsertCopies(List& _list, const Iterator& _where, u32 _count, const Resolution& _value) {
  _where.CheckBelongsTo(_list);
  CheckCount(static_cast<unsigned long long>(_list.size()) + _count);
  _list.insert(_where.Native(), _count, _value);
}
Iterator InsertValue(List& _list, const Iterator& _where, const Resolution& _value) {
  _where.CheckBelongsTo(_list);
  CheckCount(static_cast<unsigned long long>(_list.size()) + 1);
  return Iterator::At(_list, _list.insert(_where.Native(), _value));
}

u32 MaxSize(const List& _list) { return u32(std::min<std::size_t>(_list.max_size(), MAX_RESOLUTIONS)); }

// Two modes are never compared when one of the lists is empty: the other's modes move over.
void Merge(List& _list, List& _other) {
  if (&_list == &_other) return;
  if (!_list.empty() && !_other.empty()) RefuseComparison("order");
  CheckCount(static_cast<unsigned long long>(_list.size()) + _other.size());
  _list.splice(_list.end(), _other);
}

void PopBack(List& _list) { NotEmpty(_list).pop_back(); }
void PopFront(List& _list) { NotEmpty(_list).pop_front(); }
void PushBack(List& _list, const Resolution& _value) {
  CheckCount(static_cast<unsigned long long>(_list.size()) + 1);
  _list.push_back(_value);
}
void PushFront(List& _list, const Resolution& _value) {
  CheckCount(static_cast<unsigned long long>(_list.size()) + 1);
  _list.push_front(_value);
}

void Remove(List& _list, const Resolution&) {
  if (!_list.empty()) RefuseComparison("equality");
}

void ResizeWith(List& _list, u32 _count, Resolution _value) {
  CheckCount(_count);
  _list.resize(_count, _value);
}
void Resize(List& _list, u32 _count) {
  CheckCount(_count);
  _list.resize(_count);
}

}  // namespace

vexbind::Class<List> BindResolutionListContainer(const char* _name) {
  return vexbind::i::DeclareSTLContainer<List>(_name);
}

vexbind::Namespace BindResolutionList(const char* _name) {
  // Four position classes, the const reverse one included: the container's range insert
  // takes it, and a parameter of an unpublished class could never be matched.
  vexbind::Namespace positions = vexbind::i::DeclareSTLIterators<List>(_name);
  // Positions come only from a list: calling their tables is a constructor mismatch.
  for (vexbind::i::GenericClass* position : positions.Classes()) position->RefuseConstruction();
  vexbind::Class<List> list = BindResolutionListContainer(_name);
  list.FactoryConstructor(&ListOfCount)
      .FactoryConstructor(&ListOfCopies)
      .Method("assign", &AssignCopies)
      .Method("assign", &AssignRange<Positions::Iterator>)
      .Method("assign", &AssignRange<Positions::ConstIterator>)
      .Method("assign", &AssignRange<Positions::ReverseIterator>)
      .Method("assign", &AssignRange<Positions::ConstReverseIterator>)
      .Method("back", &Back<List>)
      .Method("back", &Back<const List>)
      .Method("front", &Front<List>)
      .Method("front", &Front<const List>)
      .Method("insert", &InsertCopies)
      .Method("insert", &InsertValue)
      .Method("max_size", &MaxSize)
      .Method("merge", &Merge)
      .Method("pop_back", &PopBack)
      .Method("pop_front", &PopFront)
      .Method("push_back", &PushBack)
      .Method("push_front", &PushFront)
      .Method("remove", &Remove)
      .Method("resize", &ResizeWith)
      .Method("resize", &Resize)
      .Method("reverse", &List::reverse);
  vexbind::Namespace declarations;
  declarations.AddClass(list).AddNamespace(positions);
  return declarations;
}

}  // namespace vq::graphics
