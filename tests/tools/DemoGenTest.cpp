// k47_demogen: what a description makes (sounds that decode to their length, a Theora clip,
// pictures whose pixels are the shapes described) and what it refuses, line by line, with
// nothing written.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace {

namespace fs = std::filesystem;
using k47test::TempDir;

// The outcome of one k47_demogen run: how the child ended and its error text.
struct GenRun {
  k47test::ProcessEnd end;
  std::string errors;
};

// Writes the description to <folder>/media.txt and runs the generator with that file and the
// folder as its output root.
GenRun DemoGen(const std::string& _description, const std::string& _folder) {
  const std::string path = _folder + "/media.txt";
  k47test::WriteFile(path, _description);
  k47test::CChildProcess child({std::string(K47_BINARY_DIR) + "/k47_demogen", path, _folder});
  GenRun run;
  run.end = child.Wait(60);
  run.errors = child.Errors();
  return run;
}

// Every file below the folder but the description.
std::vector<std::string> Written(const TempDir& _dir) {
  // Paths are made relative to the folder so they compare and print briefly; media.txt is skipped
  // because DemoGen itself writes it.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(_dir.Path()))
    if (entry.is_regular_file() && entry.path().filename() != "media.txt")
      files.push_back(fs::relative(entry.path(), _dir.Path()).string());
  return files;
}

double SecondsOfVorbis(const std::string& _path) {
  OggVorbis_File file;
  // ov_fopen returns 0 on success. The -1 returned for an unreadable file can never be within 0.01
  // of a real length, so the check fails. ov_time_total with link -1 gives the whole stream's
  // length.
  if (ov_fopen(_path.c_str(), &file) != 0) return -1;
  const double seconds = ov_time_total(&file, -1);
  ov_clear(&file);
  return seconds;
}

}  // namespace

TEST(DemoGen, MakesDecodableSoundsAClipAndPicturesOfTheDescribedShapes) {
  k47test::WorkingFolder folder;
  // Relative paths such as pictures/dot.png, used below, resolve inside this working folder.
  const std::string dir = fs::current_path().string();
  // Four notes of 100 ms, one of them the rest 0, give 0.4 s, which is the length checked below.
  const GenRun run = DemoGen(
      "# a tune of three notes and a rest, 100 ms each\n"
      "sound sounds/tune.ogg notes=440,0,660,880 note_ms=100 volume=0.3 rate=22050\n"
      "video video/band.ogv size=64x16 frames=10 fps=25 back=#000000 band=#ffffff\n"
      "picture pictures/dot.png size=20x10 top=#00000000 shape=ellipse color=#ff0000 at=0,0,10,10\n"
      "draw shape=rect color=#800000ff at=12,2,4,4\n"
      "picture branch/logo.jpg size=64x48 top=#204080 bottom=#000000\n",
      dir);
  ASSERT_EQ(run.end.ExitCode, 0) << run.errors;

  EXPECT_NEAR(SecondsOfVorbis(dir + "/sounds/tune.ogg"), 0.4, 0.01);
  const std::string clip = k47test::ReadFile(dir + "/video/band.ogv");
  EXPECT_EQ(clip.substr(0, 4), "OggS");
  // The clip must start with an Ogg page and contain a Theora header packet.
  EXPECT_NE(clip.find("\x80theora"), std::string::npos);

  vq::misc::imagelib::ImageData dot;
  ASSERT_TRUE(vq::misc::imagelib::DecodeImage("pictures/dot.png", dot));
  ASSERT_EQ(dot.Width, 20u);
  ASSERT_EQ(dot.Height, 10u);
  const struct {
    unsigned x, y;
    vq::u32 argb;
  } pixels[] = {{5, 5, 0xFFFF0000}, {0, 0, 0x00000000}, {13, 3, 0x800000FF}, {18, 8, 0x00000000}};
  for (const auto& p : pixels) EXPECT_EQ(dot.Pixels[p.y * dot.Width + p.x], p.argb) << p.x << "," << p.y;

  vq::u32 width = 0, height = 0;
  ASSERT_TRUE(vq::misc::imagelib::ReadImageSize("branch/logo.jpg", width, height));
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 48u);
}

TEST(DemoGen, ABadLineFailsTheRunWithItsNumberAndNothingIsWritten) {
  const std::string good = "sound a.ogg notes=440 note_ms=50\n";
  const struct {
    const char* line;
    const char* reported;
  } cases[] = {
      {"noise b.ogg", "unknown kind 'noise'"},
      {"sound ../b.ogg notes=440 note_ms=50", "needs a relative path without '..'"},
      {"sound /tmp/b.ogg notes=440 note_ms=50", "needs a relative path without '..'"},
      {"sound b.wav notes=440 note_ms=50", "a sound is written as .ogg"},
      {"sound b.ogg notes=440", "'note_ms' is missing"},
      {"sound b.ogg notes=440,x note_ms=50", "notes 'x' is not a whole number"},
      {"sound b.ogg notes=440 note_ms=50 volume=2", "volume '2' is not a number"},
      {"sound b.ogg notes=440 note_ms=50 speed=2", "unknown key 'speed'"},
      {"sound a.ogg notes=440 note_ms=50", "'a.ogg' is made on line 1 already"},
      {"video b.ogv size=64 frames=5 back=#000000 band=#ffffff", "size '64' is not WIDTHxHEIGHT"},
      {"video b.ogv size=64x16 frames=0 back=#000000 band=#ffffff", "frames '0' is not a whole number"},
      {"picture b.png size=99999x2 top=#000000", "width '99999' is not a whole number"},
      {"picture b.png size=2x2 top=red", "top 'red' is not a colour"},
      {"picture b.png size=2x2 top=#000000 shape=star color=#ffffff at=0,0,1,1", "shape 'star' is not rect"},
      {"picture b.png size=2x2 top=#000000 shape=rect color=#ffffff at=0,0,1", "at needs 4 numbers"},
      {"draw shape=rect color=#ffffff at=0,0,1,1", "'draw' adds a shape to the picture on the line before"},
  };
  for (const auto& c : cases) {
    // A fresh folder per case keeps files from one case out of the next case's Written check.
    TempDir dir;
    const GenRun run = DemoGen(good + c.line + "\n", dir.Path());
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run.end.ExitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("media.txt:2: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.reported), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("k47_demogen: 1 problem, nothing written"), std::string::npos) << run.errors;
    EXPECT_EQ(Written(dir), std::vector<std::string>{});
  }
}

// Comment lines and blank lines describe nothing, and that alone fails the run.
TEST(DemoGen, ADescriptionOfOnlyCommentsMakesNothingAndFails) {
  TempDir dir;
  const GenRun run = DemoGen("# nothing here\n\n", dir.Path());
  EXPECT_EQ(run.end.ExitCode, 1);
  EXPECT_NE(run.errors.find("describes nothing to make"), std::string::npos) << run.errors;
  EXPECT_EQ(Written(dir), std::vector<std::string>{});
}
