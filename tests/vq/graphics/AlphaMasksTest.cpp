/*
 * Builds alpha-mask files, either by hand or through WriteAlphaMasks, and checks three things:
 * that CAlphaMasks loads them, that IsOpaque answers per pixel, and that damaged or foreign files
 * are refused with one log line on the textures_alpha channel. A file is an 8-byte header holding
 * the magic and the count, then one 112-byte descriptor per mask, then each mask's runs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/TestSupport.h"
#include "vq/graphics/AlphaMasks.h"

using vq::u16;
using vq::u32;
using vq::u8;
using vq::graphics::AlphaMaskSource;
using vq::graphics::CAlphaMasks;
using vq::graphics::WriteAlphaMasks;
using Id = vq::String<char, 88>;

namespace {

// uniform with uniformValue gives one answer for every pixel; rowMajor picks the order in which
// pixels are counted.
struct MaskLayout {
  const char* id;
  u16 width, height;
  std::vector<u16> runs;
  u8 uniform, uniformValue, rowMajor;
};

// A file written by hand, field by field, as the format describes it.
std::string MakeFile(const std::vector<MaskLayout>& _masks) {
  std::string bytes(8 + 112 * _masks.size(), '\0');
  const u32 magic = CAlphaMasks::Magic, count = u32(_masks.size());
  std::memcpy(&bytes[0], &magic, 4);
  std::memcpy(&bytes[4], &count, 4);
  for (std::size_t i = 0; i < _masks.size(); ++i) {
    const MaskLayout& m = _masks[i];
    CAlphaMasks::Descriptor d{};
    d.id = m.id;
    d.id.UpdateHash();
    d.width = m.width;
    d.height = m.height;
    // bytes already spans the header and every descriptor slot, so each mask's runs land after the
    // table, in mask order.
    d.runs_offset = u32(bytes.size());
    // runs_size counts bytes, two for each 16-bit run.
    d.runs_size = u32(m.runs.size() * 2);
    d.uniform = m.uniform;
    d.uniform_value = m.uniformValue;
    d.row_major = m.rowMajor;
    std::memcpy(&bytes[8 + 112 * i], &d, sizeof(d));
    bytes.append(reinterpret_cast<const char*>(m.runs.data()), m.runs.size() * 2);
  }
  return bytes;
}

// Traced through the cases below, a run's top bit marks opaque pixels and its low bits count them.
// row, 4x2 and row-major, is 5 opaque pixels then 3 clear ones. col, 2x4, counts down each column:
// 3 clear, then 5 opaque. short covers only its first 2 pixels.
const std::vector<MaskLayout> kMasks = {
    {"col", 2, 4, {0x0003, 0x8005}, 0, 0, 0},
    {"row", 4, 2, {0x8005, 0x0003}, 0, 0, 1},
    {"short", 4, 4, {0x8002}, 0, 0, 1},
    {"solid", 1000, 1000, {}, 1, 1, 1},
};

}  // namespace

TEST(AlphaMasks, PixelsAreLookedUpThroughTheRuns) {
  CAlphaMasks masks;
  const std::string file = MakeFile(kMasks);
  ASSERT_TRUE(masks.LoadFromMemory(file.data(), u32(file.size())));
  EXPECT_TRUE(masks.IsAvailable());
  // Pixels past the last run, as in short, are clear. A uniform mask answers for any point, even
  // 5000,0, while a non-uniform one answers false outside its size.
  const struct {
    const char* id;
    int x, y;
    bool opaque;
  } cases[] = {
      {"row", 0, 0, true},   {"row", 0, 1, true},    {"row", 1, 1, false},  {"row", 3, 1, false},
      {"col", 0, 2, false},  {"col", 1, 0, true},    {"col", 0, 3, true},   {"short", 1, 0, true},
      {"short", 2, 0, false}, {"short", 3, 3, false}, {"solid", 999, 999, true}, {"solid", 5000, 0, true},
      {"row", -1, 0, false}, {"row", 4, 0, false},   {"row", 0, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(masks.IsOpaque(Id(c.id), c.x, c.y), c.opaque) << c.id << " " << c.x << "," << c.y;
}

TEST(AlphaMasks, TextureWithoutAMaskIsTransparentAndReported) {
  CAlphaMasks masks;
  const std::string file = MakeFile(kMasks);
  ASSERT_TRUE(masks.LoadFromMemory(file.data(), u32(file.size())));
  k47test::AssertionRecorder asserts;
  EXPECT_FALSE(masks.IsOpaque(Id("nothing"), 0, 0));
  EXPECT_TRUE(asserts.Saw("desc"));
}

TEST(AlphaMasks, WrongMagicIsLoggedWithTheRevisions) {
  std::string file = MakeFile(kMasks);
  // Changes one byte of the magic. The log line then names both the loader's revision and the
  // revision read from the file.
  file[3] = 2;
  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;
  CAlphaMasks masks;
  EXPECT_FALSE(masks.LoadFromMemory(file.data(), u32(file.size())));
  EXPECT_FALSE(masks.IsAvailable());
  EXPECT_TRUE(asserts.Saw("head->magick == g_Magick"));
  EXPECT_TRUE(log.Contains("[textures_alpha][3]: Textures alpha bindump is corrupted or has another version. Current "
                           "revision: 1, bindump's revision2"))
      << log.Text();
}

TEST(AlphaMasks, DamagedFilesAreRefusedWithOneLogLine) {
  const std::string good = MakeFile(kMasks);
  auto with = [&](std::size_t _offset, u32 _value) {
    std::string s = good;
    std::memcpy(&s[_offset], &_value, 4);
    return s;
  };
  // Flips a bit inside the first descriptor's id, so the hash stored with it no longer matches.
  std::string badHash = good;
  badHash[8 + 4] ^= 0x10;
  // Descriptor fields sit at fixed offsets in each 112-byte slot after the 8-byte header:
  // runs_offset at 100 and runs_size at 104.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"count past the end", with(4, 5)},
      {"huge count", with(4, 0xFFFFFFFF)},
      {"runs past the end", with(8 + 104, 1000)},
      {"runs offset past the end", with(8 + 100, 0xFFFFFFF0)},
      {"id hash does not match", badHash},
      {"cut inside the descriptors", good.substr(0, 100)},
  };
  for (const auto& c : cases) {
    k47test::LogCapture log;
    CAlphaMasks masks;
    EXPECT_FALSE(masks.LoadFromMemory(c.bytes.data(), u32(c.bytes.size()))) << c.name;
    EXPECT_FALSE(masks.IsAvailable()) << c.name;
    EXPECT_TRUE(log.Contains("[textures_alpha][3]: Textures alpha bindump is corrupted")) << c.name;
  }
}

TEST(AlphaMasks, WrittenMasksAnswerAsTheirPixels) {
  // 5x3 pixels with a transparent border column, plus a fully clear and a fully solid texture.
  std::vector<u32> pixels(5 * 3);
  for (u32 y = 0; y < 3; ++y)
    for (u32 x = 0; x < 5; ++x) pixels[y * 5 + x] = (x == 0 || (x + y) % 3 == 0) ? 0x00FFFFFF : 0x01000000;
  std::vector<u32> clear(4, 0x00FF0000), solid(4, 0xFF000000);
  const std::string file = WriteAlphaMasks({{"shape", 5, 3, pixels.data(), 5},
                                            {"clear", 2, 2, clear.data(), 2},
                                            {"a-solid", 2, 2, solid.data(), 2}});
  CAlphaMasks masks;
  ASSERT_TRUE(masks.LoadFromMemory(file.data(), u32(file.size())));
  for (u32 y = 0; y < 3; ++y)
    for (u32 x = 0; x < 5; ++x)
      EXPECT_EQ(masks.IsOpaque(Id("shape"), int(x), int(y)), (pixels[y * 5 + x] >> 24) != 0) << x << "," << y;
  EXPECT_FALSE(masks.IsOpaque(Id("clear"), 1, 1));
  EXPECT_TRUE(masks.IsOpaque(Id("a-solid"), 0, 1));
}
