/*
 * Tests the PVR container reader on files that the fixtures build in memory. It covers header
 * reading, the pixel lookup for every listed pixel type, refusal of malformed headers, and the
 * LZO-wrapped form with its eight-byte trailer. Results of Decompress go into a Decompressed
 * holder whose destructor calls FreeDecompressed, so each buffer is released even when an
 * assertion ends a test early. Cases that work by path write files into a temporary directory and
 * expect ReadHeader and UsePixels to accept both the plain and the compressed form.
 * AssertionRecorder counts the reader's assertions, so a refusal that reports can be told from a
 * silent one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestSupport.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/PVRImageContainer.h"
#include "vq/graphics/SurfaceFormat.h"

using vq::u32;
using vq::u8;
using vq::graphics::CPVRImageContainer;
using vq::graphics::PVRPixels;

namespace {

// Holds the out values of one Decompress call. Only ok gates the release, so a failed call frees
// nothing; the damaged-file cases also expect data to stay null.
struct Decompressed {
  bool ok = false;
  void* data = nullptr;
  u32 size = 0;
  // The size cases expect this to be true only for results above 262144 bytes. It goes back to
  // FreeDecompressed so that the right kind of buffer is released.
  bool allocated = false;
  ~Decompressed() {
    if (ok) CPVRImageContainer::FreeDecompressed(data, allocated);
  }
};

// size goes in as the compressed length and comes back as the decompressed length, so it must be
// seeded before the call.
void Decompress(const std::string& _file, Decompressed& _out) {
  _out.size = u32(_file.size());
  _out.ok = CPVRImageContainer::Decompress(_file.data(), &_out.size, &_out.data, &_out.allocated);
}

}  // namespace

// Each row gives the format code and byte count the reader must derive, and the payload holds
// exactly that many bytes. Type 5 at 8x4 is 32 pixels at 4 bytes, 128 in all. Types 25 and 24 show
// a floor: type 25 needs 32 bytes at both 4x4 and 8x8 but 128 at 16x16, which is 256 pixels at
// four bits. Type 24 gives 64 at 16x16, which is two bits per pixel, yet still 32 at 4x4.
TEST(PVRContainer, EveryListedPixelTypeGivesItsFormatAndDataSize) {
  const struct {
    u32 type, width, height;
    u8 format;
    u32 bytes;
  } cases[] = {
      {0, 8, 4, 3, 64},      {1, 8, 4, 6, 64},      {2, 8, 4, 5, 64},      {5, 8, 4, 1, 128},
      {16, 8, 4, 4, 64},     {17, 8, 4, 7, 64},     {18, 8, 4, 2, 128},    {19, 8, 4, 5, 64},
      {25, 4, 4, 8, 32},     {25, 8, 8, 8, 32},     {25, 16, 16, 8, 128},  {24, 16, 16, 9, 64},
      {24, 4, 4, 9, 32},     {32, 8, 8, 11, 32},    {34, 8, 8, 13, 64},    {36, 8, 8, 15, 64},
      {54, 8, 8, 10, 32},
  };
  for (const auto& c : cases) {
    const std::string file = k47test::MakePvr(c.type, c.width, c.height, std::string(c.bytes, '\x5A'));
    u32 w = 0, h = 0;
    u8 format = 0;
    ASSERT_TRUE(CPVRImageContainer::ReadHeaderFromMemory(file.data(), u32(file.size()), &w, &h, &format)) << c.type;
    EXPECT_EQ(w, c.width) << c.type;
    EXPECT_EQ(h, c.height) << c.type;
    EXPECT_EQ(format, c.format) << c.type;
    PVRPixels pixels;
    ASSERT_TRUE(CPVRImageContainer::GetPixels(file.data(), u32(file.size()), pixels)) << c.type;
    EXPECT_EQ(pixels.Size, c.bytes) << c.type;
    // Data must point into the caller's buffer just past the 52-byte header, not into a copy.
    EXPECT_EQ(pixels.Data, reinterpret_cast<const u8*>(file.data()) + 52) << c.type;
    EXPECT_EQ(pixels.InternalFormat, c.format) << c.type;
  }
}

// Null out pointers are accepted: the header is still checked and the call succeeds.
TEST(PVRContainer, HeaderOutValuesMayBeOmitted) {
  const std::string file = k47test::MakePvr(5, 1, 1, std::string(4, '\0'));
  EXPECT_TRUE(CPVRImageContainer::ReadHeaderFromMemory(file.data(), u32(file.size()), nullptr, nullptr, nullptr));
}

TEST(PVRContainer, UnsupportedPixelTypesAreRefused) {
  // The list includes gaps between listed types (3, 4, 6, 20, 33, 35, 53) as well as a far value.
  for (u32 type : {3u, 4u, 6u, 20u, 33u, 35u, 53u, 255u}) {
    const std::string file = k47test::MakePvr(type, 4, 4, std::string(64, '\0'));
    EXPECT_FALSE(CPVRImageContainer::ReadHeaderFromMemory(file.data(), u32(file.size()), nullptr, nullptr, nullptr))
        << type;
  }
}

// At 64x64 with 4 bytes per pixel the reader needs 16384 bytes, and one less must fail. In the
// overflow case 0x10000 x 0x10000 wraps to 0 in 32 bits, so a size computed that way would wrongly
// fit the 64-byte payload. The last case cuts the file one byte into the 52-byte header.
TEST(PVRContainer, HeadersThatLieAboutTheFileAreRefused) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"pixels cut short", k47test::MakePvr(5, 64, 64, std::string(64 * 64 * 4 - 1, '\0'))},
      {"no pixels at all", k47test::MakePvr(5, 2, 2, "")},
      {"zero width", k47test::MakePvr(5, 0, 4, std::string(64, '\0'))},
      {"size that overflows 32 bits", k47test::MakePvr(5, 0x10000, 0x10000, std::string(64, '\0'))},
      {"PVRTC blocks cut short", k47test::MakePvr(25, 4, 4, std::string(31, '\0'))},
      {"header cut short", k47test::MakePvr(5, 1, 1, std::string(4, '\0')).substr(0, 51)},
  };
  for (const auto& c : cases) {
    PVRPixels pixels;
    EXPECT_FALSE(CPVRImageContainer::GetPixels(c.file.data(), u32(c.file.size()), pixels)) << c.name;
    // A refused file must also leave Data null, so no caller reads through a pointer left from a
    // failed lookup.
    EXPECT_EQ(pixels.Data, nullptr) << c.name;
  }
}

TEST(PVRContainer, WrongTagIsRefusedAndReported) {
  const std::string file = k47test::MakePvr(5, 1, 1, std::string(4, '\0'), "PVR?");
  EXPECT_FALSE(CPVRImageContainer::ReadHeaderFromMemory(file.data(), u32(file.size()), nullptr, nullptr, nullptr));
  // The recorder starts after the header check, so only what GetPixels reports is counted, and
  // exactly one assertion is expected.
  k47test::AssertionRecorder asserts;
  PVRPixels pixels;
  EXPECT_FALSE(CPVRImageContainer::GetPixels(file.data(), u32(file.size()), pixels));
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST(PVRLzo, DecompressesToTheOriginalFile) {
  std::string payload(16 * 16 * 4, '\0');
  // i * 31 / 7 truncated to a char gives a varied pattern, so a decompressor that misplaces bytes
  // fails the comparison.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 31 / 7);
  const std::string pvr = k47test::MakePvr(5, 16, 16, payload);
  Decompressed d;
  Decompress(k47test::MakePvrLzo(pvr), d);
  ASSERT_TRUE(d.ok);
  // The result must equal the whole PVR file, header included, because MakePvrLzo compresses the
  // entire file.
  EXPECT_EQ(std::string(static_cast<char*>(d.data), d.size), pvr);
  PVRPixels pixels;
  ASSERT_TRUE(CPVRImageContainer::GetPixels(d.data, d.size, pixels));
  EXPECT_EQ(pixels.Width, 16u);
}

// 262144 bytes is the largest result expected in the shared buffer; one byte more must get its own
// allocation. A run of 'k' compresses to very little, so the inputs stay small.
TEST(PVRLzo, UsesTheSharedBufferUpToItsSizeAndAnAllocationAbove) {
  const struct {
    u32 size;
    bool allocated;
  } cases[] = {{262144, false}, {262145, true}};
  for (const auto& c : cases) {
    const std::string file(c.size, 'k');
    Decompressed d;
    Decompress(k47test::MakePvrLzo(file), d);
    ASSERT_TRUE(d.ok) << c.size;
    EXPECT_EQ(d.size, c.size);
    EXPECT_EQ(d.allocated, c.allocated) << c.size;
    EXPECT_EQ(std::string(static_cast<char*>(d.data), d.size), file);
  }
}

TEST(PVRLzo, DamagedFilesAreRefused) {
  const std::string pvr = k47test::MakePvr(5, 8, 8, std::string(256, 'q'));
  const std::string good = k47test::MakePvrLzo(pvr);
  // Rewrites the trailer's last word, the declared decompressed size, and leaves the stream and
  // the magic word untouched.
  auto withSize = [&](u32 _size) {
    std::string s = good;
    k47test::PutU32(s, s.size() - 4, _size);
    return s;
  };
  std::string garbage = good;
  // Every byte before the 8-byte trailer becomes 0xFF, which keeps a valid trailer on an
  // unreadable stream.
  std::fill(garbage.begin(), garbage.end() - 8, char(0xFF));
  // asserts tells whether the refusal must be reported. A file shorter than the trailer, a huge
  // declared size and a zero declared size are expected to fail silently.
  const struct {
    const char* name;
    std::string file;
    bool asserts;
  } cases[] = {
      {"shorter than the trailer", good.substr(good.size() - 7), false},
      {"wrong trailer word", k47test::MakePvrLzo(pvr, 0x12345678), true},
      {"declares more than it holds", withSize(u32(pvr.size()) + 100), true},
      {"declares less than it holds", withSize(u32(pvr.size()) - 1), true},
      {"declares a huge size", withSize(0xFFFFFFF0u), false},
      {"declares nothing", withSize(0), false},
      {"garbage stream", garbage, true},
      {"compressed bytes cut short", good.substr(0, 10) + good.substr(good.size() - 8), true},
  };
  for (const auto& c : cases) {
    k47test::AssertionRecorder asserts;
    Decompressed d;
    Decompress(c.file, d);
    EXPECT_FALSE(d.ok) << c.name;
    EXPECT_EQ(d.data, nullptr) << c.name;
    EXPECT_EQ(asserts.Count() > 0, c.asserts) << c.name;
  }
}

// One image is written both plain and LZO-wrapped. Type 5 at 4x2 is 8 pixels at 4 bytes, 32 bytes
// reported as format 1, and both files must yield the same header and payload.
TEST(PVRContainer, FilesAreReadByPathPlainOrCompressed) {
  k47test::TempDir dir;
  std::string payload(4 * 2 * 4, '\0');
  payload[0] = '\x11';
  const std::string pvr = k47test::MakePvr(5, 4, 2, payload);
  k47test::WriteFile(dir.File("a.pvr"), pvr);
  k47test::WriteFile(dir.File("a.pvrlzo"), k47test::MakePvrLzo(pvr));
  for (const char* name : {"a.pvr", "a.pvrlzo"}) {
    const std::string path = dir.File(name);
    u32 w = 0, h = 0;
    u8 format = 0;
    ASSERT_TRUE(CPVRImageContainer::ReadHeader(path.c_str(), &w, &h, &format)) << name;
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(format, 1);
    std::string seen;
    EXPECT_TRUE(CPVRImageContainer::UsePixels(path.c_str(), [&](const PVRPixels& _p) {
      seen.assign(reinterpret_cast<const char*>(_p.Data), _p.Size);
      return true;
    })) << name;
    EXPECT_EQ(seen, payload) << name;
  }
  const auto never = [](const PVRPixels&) {
    ADD_FAILURE() << "pixels of a missing file";
    return true;
  };
  // An empty path and a missing file must both fail without ever calling the callback.
  EXPECT_FALSE(CPVRImageContainer::UsePixels("", never));
  EXPECT_FALSE(CPVRImageContainer::UsePixels(dir.File("missing.pvr").c_str(), never));
  EXPECT_FALSE(CPVRImageContainer::ReadHeader(dir.File("missing.pvr").c_str(), nullptr, nullptr, nullptr));
}

// Types 18, 16 and 17 must reach the callback already converted to formats 1, 3 and 6. Type 5 is
// already format 1, so its bytes pass through unchanged.
TEST(PVRContainer, OpenGLOrderPixelsArriveInTheirArgbTwin) {
  k47test::TempDir dir;
  const struct {
    u32 type;
    std::string payload;
    u8 format;
    std::string pixels;
  } cases[] = {
      // R, G, B, A bytes become B, G, R, A.
      {18, std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8), 1, std::string("\x30\x20\x10\x40\x70\x60\x50\x80", 8)},
      // RGBA 4444 words 0x1234 (R 1, G 2, B 3, A 4) and 0x0FF0 become ARGB 4444 0x4123 and 0x00FF.
      {16, std::string("\x34\x12\xF0\x0F", 4), 3, std::string("\x23\x41\xFF\x00", 4)},
      // RGBA 5551 red with alpha, 0xF801, becomes ARGB 1555 0xFC00; blue without alpha, 0x003E, 0x001F.
      {17, std::string("\x01\xF8\x3E\x00", 4), 6, std::string("\x00\xFC\x1F\x00", 4)},
      {5, std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8), 1, std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8)},
  };
  for (const auto& c : cases) {
    // The width comes from the payload length: 4 bytes per pixel for types 18 and 5 and 2 for the
    // 16-bit types, so 8 bytes of type 18 give width 2.
    const u32 width = u32(c.payload.size()) / (c.type == 18 || c.type == 5 ? 4 : 2);
    const std::string path = dir.File("t" + std::to_string(c.type) + ".pvr");
    k47test::WriteFile(path, k47test::MakePvr(c.type, width, 1, c.payload));
    PVRPixels seen;
    std::string bytes;
    ASSERT_TRUE(CPVRImageContainer::UsePixels(path.c_str(), [&](const PVRPixels& _p) {
      seen = _p;
      bytes.assign(reinterpret_cast<const char*>(_p.Data), _p.Size);
      return true;
    })) << c.type;
    EXPECT_EQ(seen.InternalFormat, c.format) << c.type;
    EXPECT_EQ(bytes, c.pixels) << c.type;
  }
}
