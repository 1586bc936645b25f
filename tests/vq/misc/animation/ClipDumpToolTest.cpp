// k47_clipdump: the dump it writes is the block that compiling the same files gives, and
// the game reads it back whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "ClipFixtures.h"

namespace {

using namespace k47test;
using namespace vq;

// Runs the built tool on _folder with all its output discarded. It returns the tool's exit code,
// or -1 when the tool did not exit normally.
int RunTool(const std::string& _folder) {
  const std::string command = std::string(K47_BINARY_DIR) + "/k47_clipdump '" + _folder + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ClipDumpTool, WritesTheDumpOfTheClipFilesThatCompilingGives) {
  const std::string first = ClipXml(
      "<Clip id='intro' w='100' h='50'><image id='logo' i_id='red'><kp t='0' itpl='true'/><kp t='800' p='5 5'/>"
      "<sd k='0' id='tone'/></image><path id='p'><p a='0 0'/><p a='1 1'/></path></Clip>");
  const std::string second = ClipXml("<Clip id='outro' w='20' h='20'><text id='t' ft='sans' tx='Bye'><kp t='0'/></text></Clip>");
  TempDir dir;
  WriteFile(dir.File("clips/first.xml"), first);
  WriteFile(dir.File("clips/second.xml"), second);
  // A groups file sits beside the clip files; the count of 2 below shows that the tool leaves it
  // out.
  WriteFile(dir.File("clips/groups.xml"), ClipXml("<Clip id='group'/>"));
  ASSERT_EQ(RunTool(dir.Path()), 0);
  const std::string dump = ReadFile(dir.File("properties/clips.bindump"));

  CClipsLoader fromDump;
  ASSERT_TRUE(fromDump.LoadBindumpFromMemory(dump.data(), u32(dump.size())));
  EXPECT_EQ(fromDump.GetCount(), 2u);
  const ClipBase* intro = fromDump.GetClip(CClipsLoader::Id("intro"));
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->FirstObject()->KeyPoints()[1].time, 800);

  // A folder holding only the two clip files must compile to the same bytes as the tool's dump.
  // This shows the groups file added nothing to the dump.
  WorkingFolder folder;
  folder.Put("clips/first.xml", first);
  folder.Put("clips/second.xml", second);
  CClipsLoader compiled;
  ASSERT_TRUE(compiled.LoadXml());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(compiled.GetData()), compiled.GetSize()), dump);
}

TEST(ClipDumpTool, FailsWithoutClipFilesOrFolder) {
  TempDir dir;
  // An empty folder and a folder that does not exist both make the tool exit with 1.
  EXPECT_EQ(RunTool(dir.Path()), 1);
  EXPECT_EQ(RunTool(dir.File("missing")), 1);
}

}  // namespace
