// The k47_replay tool: the example list of the README becomes a file the player loads
// unchanged; a bad list is refused with its line and writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "ReplayTestSupport.h"
#include "support/TestSupport.h"
#include "vq/replay/Playback.h"

namespace {

// Six event lines after a comment line, covering each event kind, a mouse button and single and
// combined modifiers; the tool must report exactly 6 events for this list.
const char kReadmeList[] =
    "# time(ms)  kind     fields                       modifiers\n"
    "0           move     512 384\n"
    "250         down     512 384 left\n"
    "300         up       512 384 left                 ctrl\n"
    "900         wheel    100 200 -1\n"
    "1200        keydown  65 0                         shift+alt\n"
    "1210        char     'a'\n";

// Runs the built tool through the shell with both paths quoted and its standard output and error
// sent to _log; the result is std::system's status, so a refusal can only be seen as a nonzero
// value.
int RunTool(const std::string& _list, const std::string& _out, const std::string& _log) {
  const std::string command =
      std::string(K47_BINARY_DIR) + "/k47_replay '" + _list + "' '" + _out + "' > '" + _log + "' 2>&1";
  return std::system(command.c_str());
}

TEST(ReplayTool, WritesAFileThePlayerLoadsUnchanged) {
  k47test::TempDir dir;
  k47test::WriteFile(dir.File("events.txt"), kReadmeList);
  ASSERT_EQ(RunTool(dir.File("events.txt"), dir.File("replay"), dir.File("out")), 0) << k47test::ReadFile(dir.File("out"));
  EXPECT_EQ(k47test::ReadFile(dir.File("out")), "k47_replay: " + dir.File("replay") + ": 6 events\n");
  vq::replay::CPlayback& player = vq::replay::g_Playback::Instance();
  // The player loads by UTF-16 path, so the UTF-8 temporary path is converted first.
  ASSERT_TRUE(player.LoadEvents(vq::misc::Utf8ToUtf16(dir.File("replay")).c_str()));
  const vq::replay::EventRecords expected = k47test::ParseEvents(kReadmeList);
  ASSERT_EQ(player.GetCount(), expected.size());
  // Each record the player loaded must equal, byte for byte, what ParseEvents makes in-process
  // from the same list.
  for (vq::u32 i = 0; i < player.GetCount(); ++i)
    EXPECT_EQ(std::memcmp(&player.GetEvent(i), &expected[i], sizeof(vq::replay::EventRecord)), 0) << i;
}

TEST(ReplayTool, RefusesABadListWithItsLine) {
  k47test::TempDir dir;
  k47test::WriteFile(dir.File("events.txt"), "0 move 1 2\n5 move 1\n");
  EXPECT_NE(RunTool(dir.File("events.txt"), dir.File("replay"), dir.File("out")), 0);
  const std::string out = k47test::ReadFile(dir.File("out"));
  EXPECT_NE(out.find("[k47_replay][3]: " + dir.File("events.txt") + ": line 2: missing y\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nk47_replay: 1 problem, nothing written\n"), std::string::npos) << out;
  EXPECT_FALSE(std::ifstream(dir.File("replay")).good()) << "nothing written";
}

}  // namespace
