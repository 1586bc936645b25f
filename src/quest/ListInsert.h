// The one insertion rule of the quest's ordered lists (levels, scenes, objects, box entries):
// right after a given element, at the front when there is none.
#pragma once
#include <algorithm>
#include <iterator>

namespace qe {

// Right after the first element for which _isAfter is true; at the front when none is.
template <class List, class Match>
void InsertAfterMatch(List& _list, const typename List::value_type& _item, Match _isAfter) {
  const auto found = std::find_if(_list.begin(), _list.end(), _isAfter);
  _list.insert(found == _list.end() ? _list.begin() : std::next(found), _item);
}

// For lists of smart pointers: right after the element holding _after.
template <class List, class T>
void InsertAfter(List& _list, const typename List::value_type& _item, const T* _after) {
  InsertAfterMatch(_list, _item, [_after](const typename List::value_type& _held) { return _after && _held.get() == _after; });
}

}  // namespace qe
