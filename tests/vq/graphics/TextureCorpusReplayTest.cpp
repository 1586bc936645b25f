// Replays the committed fuzz corpus of the texture readers in every build, so the
// sanitizer builds run it too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../../fuzz/TextureFuzzEntries.h"
#include "support/TestSupport.h"

namespace {

using Entry = bool (*)(const std::uint8_t*, std::size_t);

// Each input is named for what the reader must do with it: "accepted_..." or "refused_...".
void Replay(const char* _folder, Entry _entry) {
  const std::filesystem::path folder = std::filesystem::path(K47_TEST_DATA_DIR) / "../../fuzz/corpus" / _folder;
  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;  // damaged containers are reported by assertions, as designed
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    const std::string name = file.path().filename().string();
    const std::string data = k47test::ReadFile(file.path().string());
    const bool accepted = _entry(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    if (name.rfind("accepted_", 0) == 0) EXPECT_TRUE(accepted) << name;
    if (name.rfind("refused_", 0) == 0) EXPECT_FALSE(accepted) << name;
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << folder;
}

}  // namespace

TEST(TextureCorpusReplay, PvrReader) { Replay("pvr_reader", k47fuzz::FuzzPvrReader); }
TEST(TextureCorpusReplay, TextureBindump) { Replay("texture_bindump", k47fuzz::FuzzTextureBindump); }
TEST(TextureCorpusReplay, AlphaBindump) { Replay("alpha_bindump", k47fuzz::FuzzAlphaBindump); }
