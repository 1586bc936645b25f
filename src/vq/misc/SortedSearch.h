// The one binary search over records sorted by their key, as every binary declaration file,
// the data pack and the string table store them (lo = 0, hi = count - 1, mid = (lo + hi) / 2).
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc {

// _compare(record) is negative when the record sorts before the key, zero on the key and
// positive after it. Null when no record holds the key.
template <class Record, class Compare>
const Record* FindSorted(const Record* _records, s64 _count, Compare _compare) {
  s64 lo = 0;
  s64 hi = _count - 1;
  while (lo <= hi) {
    const s64 mid = (lo + hi) / 2;
    const int order = _compare(_records[mid]);
    if (order == 0) return &_records[mid];
    if (order > 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// The usual three-way answer from two comparable keys.
template <class A, class B>
int CompareKeys(const A& _record, const B& _key) {
  if (_record == _key) return 0;
  return _key < _record ? 1 : -1;
}

}  // namespace vq::misc
