#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ClipFuzzEntries.h"
#include "FuzzEntries.h"
#include "ParticleFuzzEntries.h"
#include "QuestFuzzEntries.h"
#include "ReplayFuzzEntries.h"
#include "SoundFuzzEntries.h"
#include "TextureFuzzEntries.h"
#include "VideoFuzzEntries.h"
#include "support/TestSupport.h"

namespace {

using Entry = bool (*)(const std::uint8_t*, std::size_t);

// Each committed input is named for what the reader must do with it: "accepted_..." or
// "refused_...". Every input runs, so the sanitizer builds replay the whole corpus.
// Readers whose damaged inputs are reported by development assertions (as designed) replay
// with a recorder; for the others an assertion fails the test.
void Replay(const char* _folder, Entry _entry, bool _damagedInputsAssert = false) {
  const std::filesystem::path folder = std::filesystem::path(K47_FUZZ_CORPUS_DIR) / _folder;
  std::optional<k47test::AssertionRecorder> asserts;
  if (_damagedInputsAssert) asserts.emplace();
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
TEST(CorpusReplay, PvrReader) {
  k47test::LogCapture log;
  Replay("pvr_reader", k47fuzz::FuzzPvrReader, true);
}
TEST(CorpusReplay, TextureBindump) {
  k47test::LogCapture log;
  Replay("texture_bindump", k47fuzz::FuzzTextureBindump, true);
}
TEST(CorpusReplay, AlphaBindump) {
  k47test::LogCapture log;
  Replay("alpha_bindump", k47fuzz::FuzzAlphaBindump, true);
}
TEST(CorpusReplay, VorbisStream) {
  k47test::LogCapture log;
  Replay("vorbis_stream", k47fuzz::FuzzVorbisStream);
}
TEST(CorpusReplay, SoundDump) {
  k47test::LogCapture log;
  Replay("sound_dump", k47fuzz::FuzzSoundDump);
}
TEST(CorpusReplay, ParticleBindump) {
  k47test::LogCapture log;
  Replay("particle_bindump", k47fuzz::FuzzParticleBindump, true);
}
TEST(CorpusReplay, Video) {
  k47test::LogCapture log;
  Replay("video", k47fuzz::FuzzVideo);
}
TEST(CorpusReplay, ClipBindump) {
  k47test::LogCapture log;
  Replay("clip_bindump", k47fuzz::FuzzClipBindump, true);
}
TEST(CorpusReplay, QuestBindump) {
  k47test::LogCapture log;
  Replay("quest_bindump", k47fuzz::FuzzQuestBindump, true);
}
TEST(CorpusReplay, EventFile) {
  k47test::LogCapture log;
  Replay("event_file", k47fuzz::FuzzEventFile);
}
