// libFuzzer target: see VideoFuzzEntries.h.
#include "VideoFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* _data, std::size_t _size) {
  k47fuzz::FuzzVideo(_data, _size);
  return 0;
}
