// The safe save and the engine's writers built on it: a link is followed and stays, a
// device is written into, other special files are refused untouched, and a write that fails
// leaves the previous file as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/FailingRename.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/misc/FileCrc.h"
#include "vq/misc/Utf.h"
#include "vq/misc/animation/ClipsLoader.h"
#include "vq/misc/imagelib/ImageLib.h"
#include "vq/misc/sys/SafeSave.h"
#include "vq/replay/EventFile.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace {

using k47test::ReadFile;
using k47test::TempDir;
using k47test::WriteFile;
using vq::misc::sys::SaveFileSafely;
namespace fs = std::filesystem;

// kNew is written without its terminating zero: every call passes sizeof(kNew) - 1, 15 bytes, so
// ReadFile of a target compares equal to kNew only when the file holds exactly those bytes.
const char kNew[] = "the new content";

// Lists the names directly inside a folder, sorted so the comparisons below do not depend on the
// iterator's order; a temporary file left beside a target would show up as an extra name.
std::vector<std::string> Entries(const std::string& _folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(_folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(SafeSave, ASymbolicLinkIsFollowedAndStays) {
  TempDir dir;
  fs::create_directories(dir.File("elsewhere"));
  WriteFile(dir.File("elsewhere/saves.xml"), "the old content");
  // The cases run in order in the same dir: the second link points at saves.xml, the link the
  // first case made, so it resolves through two links, and the third points at a file not there
  // yet, so the save has to create the target.
  const struct {
    const char* name;
    const char* link;    // in dir
    const char* points;  // what the link holds
    const char* target;  // the file that takes the bytes, in dir
  } cases[] = {
      {"a link into another folder", "saves.xml", "elsewhere/saves.xml", "elsewhere/saves.xml"},
      {"a link to a link", "chain.xml", "saves.xml", "elsewhere/saves.xml"},
      {"a link to a file not made yet", "records.xml", "elsewhere/records.xml", "elsewhere/records.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // create_symlink stores c.points as written, a relative path, so it resolves against the
    // link's own folder, dir.
    fs::create_symlink(c.points, dir.File(c.link));
    ASSERT_TRUE(SaveFileSafely(dir.File(c.link), kNew, sizeof(kNew) - 1));
    // The link must still be a link holding the same text after the save; a save that renamed a
    // new file onto the link's path would leave a plain file there instead.
    EXPECT_TRUE(fs::is_symlink(dir.File(c.link)));
    EXPECT_EQ(fs::read_symlink(dir.File(c.link)), c.points);
    EXPECT_EQ(ReadFile(dir.File(c.target)), kNew);
  }
  // Only the three links and the elsewhere folder remain in dir.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"chain.xml", "elsewhere", "records.xml", "saves.xml"}));
  EXPECT_EQ(Entries(dir.File("elsewhere")), (std::vector<std::string>{"records.xml", "saves.xml"}))
      << "no temporary file is left beside the link's target";
}

TEST(SafeSave, ADeviceIsWrittenIntoAndOtherSpecialFilesAreRefusedUntouched) {
  TempDir dir;
  const std::string device = dir.File("null");
  // haveDevice may be false; the null case is then skipped and the expected listing at the end
  // leaves null out.
  const bool haveDevice = k47test::MakeNullDevice(device);
  ASSERT_TRUE(k47test::MakeFifo(dir.File("unread")));
  ASSERT_TRUE(k47test::MakeFifo(dir.File("read")));
  ASSERT_TRUE(k47test::MakeSocket(dir.File("socket")));
  fs::create_directories(dir.File("folder"));
  // A reader on the FIFO: the save is refused all the same, as a save is read back later.
  const int reader = ::open(dir.File("read").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Only the device is expected to take the bytes; both FIFOs, with and without a reader, the
  // socket and the folder are refused.
  const struct {
    const char* name;
    bool written;
  } cases[] = {{"null", true}, {"unread", false}, {"read", false}, {"socket", false}, {"folder", false}};
  for (const auto& c : cases) {
    if (std::string(c.name) == "null" && !haveDevice) continue;  // only root may make a device
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    // The identity is taken before the save and compared after it, so a special file swapped for a
    // regular one would fail the check even when the call returns false.
    const k47test::FileIdentity before = k47test::IdentityOf(path);
    const auto start = std::chrono::steady_clock::now();
    // Declared inside the loop, so each case sees only its own log lines; the refusal message must
    // appear exactly when the save is refused.
    k47test::LogCapture log;
    EXPECT_EQ(SaveFileSafely(path, kNew, sizeof(kNew) - 1), c.written);
    // Opening a FIFO for writing with no reader blocks under POSIX, so a save that tried it would
    // blow this time bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "a FIFO nobody reads holds nobody";
    EXPECT_TRUE(k47test::IdentityOf(path) == before) << "the special file itself is still there";
    EXPECT_EQ(log.Contains("[core][3]: " + path + " is not a file; nothing is written into it"), !c.written) << log.Text();
  }
  // The reader end is non-blocking and no writer is open, so read returns 0 at once; a byte that
  // had gone into the FIFO would make it return 1.
  char byte = 0;
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
  ::close(reader);
  std::vector<std::string> expected = {"folder", "read", "socket", "unread"};
  // Inserting at position 1 keeps the list in the sorted order Entries returns: folder, null,
  // read, socket, unread.
  if (haveDevice) expected.insert(expected.begin() + 1, "null");
  EXPECT_EQ(Entries(dir.Path()), expected) << "no temporary file is left behind";
}

// Each writer of the engine, its last step failing: the file it would replace keeps its
// bytes and no temporary file is left; with the step back, the same call replaces it.
TEST(SafeSave, EveryEngineWriterKeepsThePreviousFileWhenItsWriteFails) {
  // Every path in this test is relative; the files Put places in the folder are what the loaders
  // read and where the writers' out/ files land.
  k47test::WorkingFolder folder;
  folder.Put("properties/particle.xml", "<?xml version='1.0'?><particles><particle id='fire'/></particles>");
  folder.Put("properties/clips.xml", "<?xml version='1.0'?><Clips><Clip id='intro' w='2' h='2'/></Clips>");
  folder.Put("properties/sounds.xml", "<?xml version='1.0'?><sounds><sound id='a' file='a.ogg'/></sounds>");
  folder.Put("properties/resources.xml", "<?xml version='1.0'?><resources><surfaces/></resources>");
  folder.Put("source.txt", "some bytes to compress");
  // source.gz is made up front so the Uncompress writer has input; this call itself is not the one
  // being tested.
  ASSERT_TRUE(vq::misc::Compress(u"source.txt", u"source.gz"));
  vq::graphics::CParticlesLoader particles;
  ASSERT_TRUE(particles.LoadXml());
  vq::misc::anim::CClipsLoader clips;
  ASSERT_TRUE(clips.LoadXml());
  vq::sound::CSoundDeclarations sounds;
  ASSERT_TRUE(sounds.LoadXml());
  vq::core::CTextureDeclarationsLoader textures;
  ASSERT_TRUE(textures.LoadXml("properties/resources.xml"));
  // A 2 by 2 image for the JPEG writer, four pixels of the same value.
  const std::vector<vq::u32> pixels(4, 0xFF336699u);

  // Each writer is a closure over the loaders above, so the same call can be made twice: once
  // inside the failing block and once after it.
  const struct {
    const char* name;
    const char* file;
    std::function<bool()> write;
  } writers[] = {
      {"particles", "out/particles.bindump", [&] { return particles.SaveBindumpAs("out/particles.bindump"); }},
      {"clips", "out/clips.bindump", [&] { return clips.SaveBinaryAs("out/clips.bindump"); }},
      {"sounds", "out/sounds.bindump", [&] { return sounds.SaveAs("out/sounds.bindump"); }},
      {"textures", "out/resources.bindump", [&] { return textures.SaveBindumpAs("out/resources.bindump"); }},
      {"event file", "out/replay", [] { return vq::replay::WriteEventFile("out/replay", vq::replay::EventRecords(2)); }},
      {"JPEG", "out/logo.jpg", [&] { return vq::misc::imagelib::SaveJPEG(u"out/logo.jpg", pixels.data(), 2, 2, 90); }},
      {"Compress", "out/compressed.gz", [] { return vq::misc::Compress(u"source.txt", u"out/compressed.gz"); }},
      {"Uncompress", "out/uncompressed.txt", [] { return vq::misc::Uncompress(u"source.gz", u"out/uncompressed.txt"); }},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    // Put creates out/ on the first pass and places a known previous file at the writer's path, so
    // the failed call has something to keep.
    folder.Put(writer.file, "the previous file");
    {
      // FailingRename and LogCapture live only in this block; the second write below runs after
      // they are gone.
      k47test::FailingRename failing;
      k47test::LogCapture log;
      EXPECT_FALSE(writer.write());
    }
    EXPECT_EQ(ReadFile(writer.file), "the previous file");
    // out must hold only the previous file, so nothing the failed write made is left behind.
    EXPECT_EQ(Entries("out"), std::vector<std::string>{fs::path(writer.file).filename()});
    EXPECT_TRUE(writer.write());
    EXPECT_NE(ReadFile(writer.file), "the previous file");
    // Removed so out holds nothing when the next writer starts.
    fs::remove(writer.file);
  }
}
