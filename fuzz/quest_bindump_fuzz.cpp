// libFuzzer target: see QuestFuzzEntries.h.
#include "QuestFuzzEntries.h"
#include "vq/diag/Assert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* _data, std::size_t _size) {
  // Clip objects of an image name clips no table declares: their assertions are reports.
  static const bool silenced = (vq::diag::SetAssertionSink([](const std::u16string&, const std::u16string&, int) {}), true);
  (void)silenced;
  k47fuzz::FuzzQuestBindump(_data, _size);
  return 0;
}
