#include "vq/misc/TrackedList.h"

#include <atomic>

namespace vq::misc::detail {

u64 NextNodeSerial() {
  // Nothing keeps a list to the main thread; the count only has to be unique, so no ordering
  // is asked of it.
  static std::atomic<u64> s_Last{0};
  return s_Last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace vq::misc::detail
