#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FuzzEntries.h"
#include "support/TestSupport.h"

namespace {

using Entry = bool (*)(const std::uint8_t*, std::size_t);

// Each committed input is named for what the reader must do with it: "accepted_..." or
// "refused_...". Every input runs, so the sanitizer builds replay the whole corpus.
void Replay(const char* _folder, Entry _entry) {
  const std::filesystem::path folder = std::filesystem::path(K47_FUZZ_CORPUS_DIR) / _folder;
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    const std::string name = file.path().filename().string();
    const std::string data = k47test::ReadFile(file.path().string());
    const bool accepted = _entry(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    if (name.rfind("accepted_", 0) == 0) {
      EXPECT_TRUE(accepted) << name;
    }
    if (name.rfind("refused_", 0) == 0) {
      EXPECT_FALSE(accepted) << name;
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << folder;
}

}  // namespace

TEST(CorpusReplay, XmlReader) { Replay("xml_reader", k47fuzz::FuzzXmlReader); }
TEST(CorpusReplay, PackReader) {
  k47test::LogCapture log;  // refused packs log their line instead of reaching the console
  Replay("pack_reader", k47fuzz::FuzzPackReader);
}
TEST(CorpusReplay, StringImage) { Replay("string_image", k47fuzz::FuzzStringImage); }
