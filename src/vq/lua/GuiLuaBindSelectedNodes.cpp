// The tree's selection vector for scripts: a standard vector of counted nodes with its four
// position classes; scripts read and write its elements as nodes. Element reads, positions and
// counts are checked and refused through the host's error report; counts are limited to the
// largest vector scripts were written against, so a script's -1 (which arrives as
// 4,294,967,295) never allocates gigabytes. Element parameters take a node or nil, as node
// pointers do everywhere else.
#include <stdexcept>
#include <string>

#include "vq/gui/TreeWidget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/vexbind/IteratorAdapters.h"

namespace vq::lua::gui_bind {

namespace {

using CNode = gui::CTreeWidget::CNode;
using Nodes = gui::CTreeWidget::SelectedNodesT;
using Positions = vexbind::i::STLHolders<Nodes>;
using Iterator = Positions::Iterator;

// The largest element count of a vector of 4-byte pointers on the platform the scripts were
// written for.
const u32 MAX_NODES = 1073741823;

void CheckCount(unsigned long long _count) {
  if (_count > MAX_NODES) {
    throw std::length_error("count " + std::to_string(_count) + " exceeds the maximum " + std::to_string(MAX_NODES));
  }
}

template <class V>
V& NotEmpty(V& _nodes) {
  if (_nodes.empty()) throw std::out_of_range("the vector is empty");
  return _nodes;
}

Nodes VectorOfCount(u32 _count) {
  CheckCount(_count);
  return Nodes(_count);
}
Nodes VectorOfCopies(u32 _count, CNode* _value) {
  CheckCount(_count);
  return Nodes(_count, _value);
}

template <class V>
CNode* Front(V& _nodes) {
  return NotEmpty(_nodes).front().get();
}
template <class V>
CNode* Back(V& _nodes) {
  return NotEmpty(_nodes).back().get();
}
template <class V>
CNode* At(V& _nodes, u32 _index) {
  if (_index >= _nodes.size()) {
    throw std::out_of_range("index " + std::to_string(_index) + " is outside the vector of " +
                            std::to_string(_nodes.size()));
  }
  return _nodes[_index].get();
}

void AssignCopies(Nodes& _nodes, u32 _count, CNode* _value) {
  CheckCount(_count);
  _nodes.assign(_count, _value);
}
// The range is copied first, so a range of the vector itself is read before it changes.
template <class Source>
void AssignRange(Nodes& _nodes, const Source& _first, const Source& _last) {
  std::size_t count = 0;
  const auto range = Source::NativeRange(_first, _last, count);
  Nodes copy(range.first, range.second);
  _nodes.swap(copy);
}

void InsertCopies(Nodes& _nodes, const Iterator& _where, u32 _count, CNode* _value) {
  _where.CheckBelongsTo(_nodes);
  CheckCount(static_cast<unsigned long long>(_nodes.size()) + _count);
  _nodes.insert(_where.Native(), _count, _value);
}
Iterator InsertValue(Nodes& _nodes, const Iterator& _where, CNode* _value) {
  _where.CheckBelongsTo(_nodes);
  CheckCount(static_cast<unsigned long long>(_nodes.size()) + 1);
  return Iterator::At(_nodes, _nodes.insert(_where.Native(), _value));
}

u32 MaxSize(const Nodes&) { return MAX_NODES; }

void PopBack(Nodes& _nodes) {
  if (!_nodes.empty()) _nodes.pop_back();
}
void PushBack(Nodes& _nodes, CNode* _value) {
  CheckCount(static_cast<unsigned long long>(_nodes.size()) + 1);
  _nodes.push_back(_value);
}
void Reserve(Nodes& _nodes, u32 _count) {
  CheckCount(_count);
  _nodes.reserve(_count);
}
void Resize(Nodes& _nodes, u32 _count, CNode* _value) {
  CheckCount(_count);
  _nodes.resize(_count, _value);
}
u32 Capacity(const Nodes& _nodes) { return u32(_nodes.capacity()); }

// A position's element is a node for scripts, never the vector's own holder.
template <class H>
CNode* PositionNode(const H& _position) {
  return _position.Value().get();
}
template <class H>
void SetPositionNode(H& _position, CNode* _node) {
  _position.Value() = _node;
}

template <class H>
vexbind::Class<H> DeclarePosition(const char* _name) {
  vexbind::Class<H> position = vexbind::i::DeclareSTLRandomAccessIteratorClass<H>(_name);
  if constexpr (H::IS_CONST) {
    position.Property("value", &PositionNode<H>);
  } else {
    position.Property("value", &PositionNode<H>, &SetPositionNode<H>);
  }
  return position;
}

}  // namespace

vexbind::Namespace DeclareSelectedNodes(const char* _name) {
  vexbind::Namespace positions(_name);
  positions.AddClass(DeclarePosition<Positions::Iterator>("iterator"))
      .AddClass(DeclarePosition<Positions::ConstIterator>("const_iterator"))
      .AddClass(DeclarePosition<Positions::ReverseIterator>("reverse_iterator"))
      .AddClass(DeclarePosition<Positions::ConstReverseIterator>("const_reverse_iterator"));
  vexbind::Class<Nodes> nodes = vexbind::i::DeclareSTLContainer<Nodes>(_name);
  nodes.FactoryConstructor(&VectorOfCount)
      .FactoryConstructor(&VectorOfCopies)
      .Method("front", &Front<Nodes>)
      .Method("front", &Front<const Nodes>)
      .Method("assign", &AssignCopies)
      .Method("assign", &AssignRange<Positions::Iterator>)
      .Method("assign", &AssignRange<Positions::ConstIterator>)
      .Method("assign", &AssignRange<Positions::ReverseIterator>)
      .Method("assign", &AssignRange<Positions::ConstReverseIterator>)
      .Method("at", &At<Nodes>)
      .Method("at", &At<const Nodes>)
      .Method("back", &Back<Nodes>)
      .Method("back", &Back<const Nodes>)
      .Method("capacity", &Capacity)
      .Method("insert", &InsertCopies)
      .Method("insert", &InsertValue)
      .Method("max_size", &MaxSize)
      .Method("pop_back", &PopBack)
      .Method("push_back", &PushBack)
      .Method("reserve", &Reserve)
      .Method("resize", &Resize);
  vexbind::Namespace declarations;
  declarations.AddClass(nodes).AddNamespace(positions);
  return declarations;
}

}  // namespace vq::lua::gui_bind
