// k47_particledump: the bindump it writes loads into the declarations that compiling gives.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "ParticleFixtures.h"

namespace {

using namespace k47test;
using namespace vq;

// The folder is passed in single quotes and the tool's output is discarded. The result is the exit
// code, or -1 when the tool did not exit normally.
int RunTool(const std::string& _folder) {
  const std::string command = std::string(K47_BINARY_DIR) + "/k47_particledump '" + _folder + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ParticleDumpTool, WritesTheBindumpOfTheFolderDeclarations) {
  TempDir dir;
  WriteFile(dir.File("properties/particles/fire.xml"),
            ParticleXml("<particle id='fire' emission='30' size='1 2 0.5 0 0' start_color='4294901760' "
                        "flags='4096' tex_id='spark'/>"));
  // The smoke particle is wrapped in an `effects` element, so the tool must find particles below
  // the top level.
  WriteFile(dir.File("properties/particles/smoke.xml"),
            ParticleXml("<effects><particle id='smoke' emiter_size='64 16' spin='0 1 2 0 0'/></effects>"));
  ASSERT_EQ(RunTool(dir.Path()), 0);
  const std::string dump = ReadFile(dir.File("properties/particles.bindump"));
  // Two declarations give the 8-byte header plus two 384-byte records.
  ASSERT_EQ(dump.size(), 8u + 2 * 384u);

  CParticlesLoader fromDump;
  ASSERT_TRUE(fromDump.LoadBindumpFromMemory(dump.data(), u32(dump.size())));
  // The same two files are copied into a working folder so the loader's own compile path reads
  // them.
  WorkingFolder folder;
  folder.Put("properties/particles/fire.xml", ReadFile(dir.File("properties/particles/fire.xml")));
  folder.Put("properties/particles/smoke.xml", ReadFile(dir.File("properties/particles/smoke.xml")));
  CParticlesLoader compiled;
  ASSERT_TRUE(compiled.LoadXml());
  ASSERT_EQ(compiled.GetSize(), fromDump.GetSize());
  // The tool's dump must equal the in-process compile byte for byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(compiled.GetData()), compiled.GetSize()), dump);
  const ParticleDesc* fire = fromDump.Find(vq::String<char, 88>("fire"));
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->start_color.ToARGB(), 0xFFFF0000u);
  EXPECT_EQ(fire->size[1], 2);
  ASSERT_NE(fromDump.Find(vq::String<char, 88>("smoke")), nullptr);
}

TEST(ParticleDumpTool, FailsWithoutDeclarationsOrFolder) {
  TempDir dir;
  // An empty folder and a folder that does not exist both end with exit code 1.
  EXPECT_EQ(RunTool(dir.Path()), 1);
  EXPECT_EQ(RunTool(dir.File("missing")), 1);
}

}  // namespace
