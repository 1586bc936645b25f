// libFuzzer target: see ReplayFuzzEntries.h.
#include "ReplayFuzzEntries.h"
#include "vq/diag/Assert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* _data, std::size_t _size) {
  // Damaged files are expected here: their assertions are reports, not findings.
  static const bool silenced = (vq::diag::SetAssertionSink([](const std::u16string&, const std::u16string&, int) {}), true);
  (void)silenced;
  k47fuzz::FuzzEventFile(_data, _size);
  return 0;
}
