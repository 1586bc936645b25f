#include "vq/misc/TrackedList.h"

namespace vq::misc::detail {

u64 TakeSerial(std::atomic<u64>& _last) {
  // Nothing keeps a list to the main thread; the serials only have to be unique, so no ordering
  // is asked of them.
  u64 last = _last.load(std::memory_order_relaxed);
  do {
    if (last == SERIALS_END) return SERIALS_END;
  } while (!_last.compare_exchange_weak(last, last + 1, std::memory_order_relaxed));
  return last + 1;
}

u64 NextNodeSerial() {
  static std::atomic<u64> s_Last{0};
  return TakeSerial(s_Last);
}

}  // namespace vq::misc::detail
