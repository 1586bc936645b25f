/*
 * Sets both malloc thresholds through a function-local static whose initializer runs on the first
 * call only, so later calls do nothing.
 */
#include "vq/misc/sys/HeapPolicy.h"

#include <malloc.h>

namespace vq::misc::sys {
namespace {

constexpr int HeapBlockLimit = 32 * 1024 * 1024;
constexpr int KeptFreeHeap = 64 * 1024 * 1024;

}  // namespace

void KeepFreedMemoryForReuse() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, HeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, KeptFreeHeap);
    return true;
  }();
  (void)done;
}

}  // namespace vq::misc::sys
