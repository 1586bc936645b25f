/*
 * Checks the image library's PNG and JPEG decoders, its choice of decoder by file extension, the
 * JPEG writer, the box scaler and the in-memory byte source against images the fixtures header
 * builds in memory. Most tests encode known pixels, decode them through CPNGDecoder or
 * CJPEGDecoder (directly, or by path through DecodeImage), and compare the ARGB words read back.
 * PNG results must match exactly, while lossy JPEG results are compared channel by channel within
 * a tolerance. Failure cases also require the ImageData to be empty afterwards. Files for the
 * path-based calls live in a TempDir.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vq/graphics/ImageFixtures.h"
#include "support/TestSupport.h"
#include "vq/misc/imagelib/ImageDecoder.h"
#include "vq/misc/imagelib/ImageLib.h"
#include "vq/misc/Utf.h"

using namespace vq::misc::imagelib;
using vq::u32;
using vq::u8;

namespace {

// A fresh decoder on each call, so no state carries from one case to the next; an empty string
// passes a size of zero.
bool DecodePng(const std::string& _bytes, ImageData& _image) {
  CPNGDecoder decoder;
  return decoder.DecodeFromMemory(_bytes.data(), _bytes.size(), _image);
}

bool DecodeJpeg(const std::string& _bytes, ImageData& _image) {
  CJPEGDecoder decoder;
  return decoder.DecodeFromMemory(_bytes.data(), _bytes.size(), _image);
}

// The encoder takes the row stride as rows.size() / height, so _rows must hold exactly two rows in
// the colour type's own layout, e.g. 12 bytes for 8-bit RGB (6 a row).
k47test::PngLayout TwoByTwo(int _colorType, int _bitDepth, std::vector<unsigned char> _rows) {
  k47test::PngLayout layout;
  layout.width = 2;
  layout.height = 2;
  layout.colorType = _colorType;
  layout.bitDepth = _bitDepth;
  layout.rows = std::move(_rows);
  return layout;
}

std::vector<u32> Pixels(const ImageData& _image) {
  // The multiply is done in std::size_t, so the pixel count is not computed in 32-bit arithmetic.
  return std::vector<u32>(_image.Pixels, _image.Pixels + std::size_t(_image.Width) * _image.Height);
}

// 16x16: red, green / blue, white quarters, each 8x8 so JPEG blocks stay flat.
std::vector<unsigned char> QuarterColours() {
  // Listed in quarter order: top-left, top-right, bottom-left, bottom-right.
  const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<unsigned char> rgb;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Quarter index is (y/8)*2 + x/8: pixel (12,3) gives 0*2+1 = 1, green; (3,12) gives 1*2+0 =
      // 2, blue.
      const unsigned char* c = colours[(y / 8) * 2 + x / 8];
      rgb.insert(rgb.end(), c, c + 3);
    }
  return rgb;
}

// Compares each of the four bytes of the words on its own, so each channel, alpha included, may
// differ by up to _tolerance; every out-of-range byte reports its own failure.
void ExpectNear(u32 _actual, u32 _expected, int _tolerance, const std::string& _what) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int((_actual >> shift) & 0xFF), e = int((_expected >> shift) & 0xFF);
    EXPECT_LE(std::abs(a - e), _tolerance) << _what << std::hex << " got 0x" << _actual << " want 0x" << _expected;
  }
}

}  // namespace

TEST(PngDecoder, EveryKindOfPngBecomesArgbWithItsTrueColours) {
  struct Case {
    const char* name;
    k47test::PngLayout layout;
    std::vector<u32> expected;
  };
  // Indices 0, 1, 2, 0: the tRNS entries give index 0 alpha 0 and index 1 alpha 128, and index 2,
  // which has no entry, is expected to come out opaque.
  k47test::PngLayout palette = TwoByTwo(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 0});
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  palette.trns = {0, 128};
  // Same pixels as the plain rgb8 case and the same expected words, so the Adam7 passes must be
  // put back together in place.
  k47test::PngLayout interlaced = TwoByTwo(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7});
  interlaced.interlace = PNG_INTERLACE_ADAM7;
  // Worked examples: in "grey 1 bit" each row is one byte read from its top bit, so 0x40 gives
  // black then white and 0x80 white then black; in "rgba16" the second pixel's green 0x1234 and
  // alpha 0x8000 keep only their high bytes, giving 0x80001200.
  const Case cases[] = {
      {"rgba8", TwoByTwo(PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4}),
       {0xFFFF0000, 0x8000FF00, 0x000000FF, 0x04010203}},
      {"rgb8 gets opaque alpha", TwoByTwo(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}),
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF090807}},
      {"grey8", TwoByTwo(PNG_COLOR_TYPE_GRAY, 8, {0, 255, 0x40, 0x80}),
       {0xFF000000, 0xFFFFFFFF, 0xFF404040, 0xFF808080}},
      {"grey alpha", TwoByTwo(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x10, 0xFF, 0xFF, 0, 0, 0x80, 0x80}),
       {0x10404040, 0xFFFFFFFF, 0x00000000, 0x80808080}},
      {"grey 1 bit", TwoByTwo(PNG_COLOR_TYPE_GRAY, 1, {0x40, 0x80}),
       {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
      {"palette with transparency chunk", palette, {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x00FF0000}},
      {"rgba16 keeps the high bytes",
       TwoByTwo(PNG_COLOR_TYPE_RGB_ALPHA, 16,
                {0xFF, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x12, 0x34, 0, 0, 0x80, 0, 0, 0, 0, 0, 0xAB, 0xCD, 0x11, 0x11,
                 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55}),
       {0xFFFF0000, 0x80001200, 0x110000AB, 0x55223344}},
      {"interlaced", interlaced, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF090807}},
  };
  for (const Case& c : cases) {
    const std::string bytes = k47test::EncodePng(c.layout);
    // An empty string means the encoder itself failed, so the case stops here instead of being
    // reported as a decode failure.
    ASSERT_FALSE(bytes.empty()) << c.name;
    ImageData image;
    ASSERT_TRUE(DecodePng(bytes, image)) << c.name;
    EXPECT_EQ(image.Width, 2u) << c.name;
    EXPECT_EQ(image.Height, 2u) << c.name;
    EXPECT_EQ(Pixels(image), c.expected) << c.name;
  }
}

TEST(PngDecoder, RedPixelIsStoredAsBytesBlueGreenRedAlpha) {
  const std::string bytes =
      k47test::EncodePng(TwoByTwo(PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
  ImageData image;
  ASSERT_TRUE(DecodePng(bytes, image));
  // Reads the first pixel as raw bytes, checking its memory layout directly rather than its value
  // as a word.
  const u8* first = reinterpret_cast<const u8*>(image.Pixels);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[1], 0);
  EXPECT_EQ(first[2], 255);
  EXPECT_EQ(first[3], 255);
}

TEST(PngDecoder, ReadsSizeFromTheHeaderAlone) {
  k47test::PngLayout layout;
  layout.width = 37;
  layout.height = 5;
  layout.colorType = PNG_COLOR_TYPE_GRAY;
  // An odd width of 37 with one byte a sample gives 185 bytes, 37 a row.
  layout.rows.assign(37 * 5, 7);
  const std::string bytes = k47test::EncodePng(layout);
  CPNGDecoder decoder;
  u32 w = 0, h = 0;
  ASSERT_TRUE(decoder.ReadSizeFromMemory(bytes.data(), bytes.size(), w, h));
  EXPECT_EQ(w, 37u);
  EXPECT_EQ(h, 5u);
}

TEST(PngDecoder, DamagedFilesFailAndLeaveNoImage) {
  const std::string good = k47test::EncodePng(
      TwoByTwo(PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4}));
  std::string corrupt = good;
  corrupt[good.size() / 2] ^= 0x5A;  // inside the pixel data: its checksum no longer matches
  std::string badSignature = good;
  // Spoils the second byte of the eight-byte PNG signature.
  badSignature[1] = 'X';
  k47test::PngLayout huge;
  // One pixel wider than the limit; at one bit a pixel, the row takes only (width + 7) / 8 bytes,
  // so the file stays small.
  huge.width = int(MaximumImageSide) + 1;
  huge.height = 1;
  huge.colorType = PNG_COLOR_TYPE_GRAY;
  huge.bitDepth = 1;
  huge.rows.assign((huge.width + 7) / 8, 0);
  k47test::PngLayout many = huge;  // both sides allowed, their product not
  many.width = 9000;
  many.height = 8200;
  // 9000 wide rounds to 1125 bytes a row, times 8200 rows.
  many.rows.assign(std::size_t((many.width + 7) / 8) * many.height, 0);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"signature only", good.substr(0, 8)},
      {"cut in the header", good.substr(0, 20)},
      {"cut in the pixels", good.substr(0, good.size() / 2)},
      {"cut before the end chunk", good.substr(0, good.size() - 12)},
      {"corrupt pixel data", corrupt},
      {"bad signature", badSignature},
      {"not a png", std::string(200, 'x')},
      {"wider than allowed", k47test::EncodePng(huge)},
      {"more pixels than allowed", k47test::EncodePng(many)},
  };
  for (const auto& c : cases) {
    ImageData image;
    // The image holds a 1x1 buffer before each decode, so Empty and a zero Width afterwards show
    // that a refused file also clears what was there.
    image.Adopt(static_cast<u32*>(std::malloc(4)), 1, 1);
    EXPECT_FALSE(DecodePng(c.bytes, image)) << c.name;
    EXPECT_TRUE(image.Empty()) << c.name;
    EXPECT_EQ(image.Width, 0u) << c.name;
  }
}

TEST(JpegDecoder, ColoursComeOutAsArgbValues) {
  // Quality 100 and 8x8 quarters that fall on block boundaries keep each block one flat colour, so
  // a tolerance of 4 is enough.
  const std::string bytes = k47test::EncodeJpeg(QuarterColours(), 16, 16, 100);
  ImageData image;
  ASSERT_TRUE(DecodeJpeg(bytes, image));
  ASSERT_EQ(image.Width, 16u);
  ASSERT_EQ(image.Height, 16u);
  const struct {
    int x, y;
    u32 expected;
  } probes[] = {{2, 2, 0xFFFF0000}, {12, 3, 0xFF00FF00}, {3, 12, 0xFF0000FF}, {13, 13, 0xFFFFFFFF}};
  for (const auto& p : probes)
    ExpectNear(image.Pixels[p.y * 16 + p.x], p.expected, 4, "pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
}

TEST(JpegDecoder, GreyscaleBecomesGreyRgb) {
  std::vector<unsigned char> grey(8 * 8, 0x60);
  ImageData image;
  // One component in the grayscale colour space; the single grey must come back in red, green and
  // blue with opaque alpha.
  ASSERT_TRUE(DecodeJpeg(k47test::EncodeJpeg(grey, 8, 8, 100, 1, JCS_GRAYSCALE), image));
  ExpectNear(image.Pixels[0], 0xFF606060, 2, "grey");
}

TEST(JpegDecoder, TruncatedFileDecodesToItsFullSize) {
  // Busy pixels, so that most of the file is scan data and the cut falls inside it.
  std::vector<unsigned char> rgb(64 * 64 * 3);
  // Multiplying by a large odd number and shifting gives bytes that vary from pixel to pixel, e.g.
  // i = 1 gives 7919 >> 3 = 989, cast to 221.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>((i * 7919) >> 3);
  const std::string bytes = k47test::EncodeJpeg(rgb, 64, 64, 95);
  ImageData image;
  // Only the first three quarters of the file; the decode must still succeed at the header's full
  // size.
  ASSERT_TRUE(DecodeJpeg(bytes.substr(0, bytes.size() * 3 / 4), image));
  EXPECT_EQ(image.Width, 64u);
  EXPECT_EQ(image.Height, 64u);
}

TEST(JpegDecoder, HeaderFarLargerThanItsDataIsRefused) {
  std::vector<unsigned char> rgb(64 * 64 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>((i * 7919) >> 3);
  std::string bytes = k47test::EncodeJpeg(rgb, 64, 64, 95);
  // The baseline frame header: marker, length, precision, then height and width.
  const std::size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // Skips the two-byte marker, the two-byte length and the one-byte precision, then overwrites the
  // big-endian height and width.
  bytes.replace(frame + 5, 4, std::string("\x20\x00\x20\x00", 4));  // 8192 x 8192
  // Cut to 1200 bytes, far too few for the 8192 x 8192 the header now claims.
  bytes.resize(1200);
  ImageData image;
  EXPECT_FALSE(DecodeJpeg(bytes, image));
  EXPECT_TRUE(image.Empty());
  u32 w = 0, h = 0;
  CJPEGDecoder sizeReader;
  // The size reader looks only at the header, so it accepts what the decoder refused.
  ASSERT_TRUE(sizeReader.ReadSizeFromMemory(bytes.data(), bytes.size(), w, h));
  EXPECT_EQ(w, 8192u);  // the header alone still reads
}

TEST(JpegDecoder, UnusableFilesFailAndLeaveNoImage) {
  const std::string good = k47test::EncodeJpeg(QuarterColours(), 16, 16, 90);
  std::vector<unsigned char> cmyk(8 * 8 * 4, 0x30);
  // A grey image 8 pixels wider than MaximumImageSide, one byte a pixel, 8 rows.
  std::vector<unsigned char> wide(std::size_t(MaximumImageSide + 8) * 8, 0x10);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"start marker only", good.substr(0, 2)},
      {"cut in the header", good.substr(0, 40)},
      {"not a jpeg", std::string(300, 'x')},
      {"cmyk", k47test::EncodeJpeg(cmyk, 8, 8, 90, 4, JCS_CMYK)},
      {"wider than allowed", k47test::EncodeJpeg(wide, int(MaximumImageSide + 8), 8, 50, 1, JCS_GRAYSCALE)},
  };
  for (const auto& c : cases) {
    ImageData image;
    EXPECT_FALSE(DecodeJpeg(c.bytes, image)) << c.name;
    EXPECT_TRUE(image.Empty()) << c.name;
  }
}

TEST(JpegDecoder, ReadsSize) {
  const std::string bytes = k47test::EncodeJpeg(std::vector<unsigned char>(24 * 8 * 3, 9), 24, 8, 80);
  CJPEGDecoder decoder;
  u32 w = 0, h = 0;
  ASSERT_TRUE(decoder.ReadSizeFromMemory(bytes.data(), bytes.size(), w, h));
  EXPECT_EQ(w, 24u);
  EXPECT_EQ(h, 8u);
}

// Only a final ".png" or ".jpg" counts, in any case; ".jpeg", an extension on a directory name, a
// later ".bak", an empty path and a null path all give ImageKindUnknown.
TEST(ImageKind, ChosenByTheLastExtensionWithoutRegardToCase) {
  const struct {
    const char* path;
    ImageKind kind;
  } cases[] = {
      {"a/b.png", ImageKindPNG},     {"a/B.PNG", ImageKindPNG},    {"x.jpg", ImageKindJPEG},
      {"x.JpG", ImageKindJPEG},      {"x.jpeg", ImageKindUnknown}, {"noext", ImageKindUnknown},
      {"dir.png/file", ImageKindUnknown}, {"a.png.bak", ImageKindUnknown}, {"", ImageKindUnknown},
      {nullptr, ImageKindUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(GetImageKind(c.path), c.kind) << (c.path ? c.path : "null");
}

TEST(SaveJPEG, WrittenFileDecodesToTheSameColours) {
  k47test::TempDir dir;
  const std::vector<unsigned char> rgb = QuarterColours();
  std::vector<u32> argb;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    argb.push_back(0xFF000000u | u32(rgb[i]) << 16 | u32(rgb[i + 1]) << 8 | rgb[i + 2]);
  const std::string path = dir.File("out.jpg");
  // SaveJPEG takes a UTF-16 path, so the UTF-8 path from the TempDir is converted.
  ASSERT_TRUE(SaveJPEG(vq::misc::Utf8ToUtf16(path).c_str(), argb.data(), 16, 16, 100));
  ImageData image;
  ASSERT_TRUE(DecodeJpeg(k47test::ReadFile(path), image));
  // Every 37th pixel: indices 0, 37, ..., 222, seven samples spread over all four quarters.
  for (std::size_t i = 0; i < argb.size(); i += 37) ExpectNear(image.Pixels[i], argb[i], 4, "index " + std::to_string(i));
}

TEST(SaveJPEG, QualityAboveHundredWritesQualityHundred) {
  k47test::TempDir dir;
  std::vector<u32> argb(16 * 16);
  // Even at i = 255 the product is 249135, under 2^24, so it never reaches the alpha byte.
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | u32(i * 977);
  const std::string at100 = dir.File("q100.jpg"), at150 = dir.File("q150.jpg"), at50 = dir.File("q50.jpg");
  ASSERT_TRUE(SaveJPEG(vq::misc::Utf8ToUtf16(at100).c_str(), argb.data(), 16, 16, 100));
  ASSERT_TRUE(SaveJPEG(vq::misc::Utf8ToUtf16(at150).c_str(), argb.data(), 16, 16, 150));
  ASSERT_TRUE(SaveJPEG(vq::misc::Utf8ToUtf16(at50).c_str(), argb.data(), 16, 16, 50));
  // Byte-for-byte equal files show that a quality of 150 is written as 100; the quality-50 file
  // must differ, showing that the quality argument does change the output.
  EXPECT_EQ(k47test::ReadFile(at150), k47test::ReadFile(at100));
  EXPECT_NE(k47test::ReadFile(at50), k47test::ReadFile(at100));
}

TEST(SaveJPEG, UnwritablePathFails) {
  u32 pixel = 0xFFFFFFFF;
  // The directory does not exist, so opening the file for writing must fail and SaveJPEG returns
  // false.
  EXPECT_FALSE(SaveJPEG(u"/nonexistent-folder/x.jpg", &pixel, 1, 1, 90));
}

TEST(ScaleImage, AveragesEachChannelOverItsBlock) {
  // 4x2 -> 2x1: each destination pixel averages a 2x2 block, channels apart.
  const u32 source[8] = {0x10203040, 0x30405060, 0xFF000000, 0x00FF0000,
                         0x10203040, 0x30405060, 0x0000FF00, 0x000000FF};
  u32 dest[2] = {0, 0};
  // Worked result: dest[0] averages 0x10, 0x30, 0x10, 0x30 to 0x20 in each corresponding channel,
  // giving 0x20304050; dest[1] sees 0xFF once in each channel, and 255/4 truncates to 0x3F.
  ScaleImage(source, 4, 2, dest, 2, 1);
  EXPECT_EQ(dest[0], 0x20304050u);
  EXPECT_EQ(dest[1], 0x3F3F3F3Fu);
}

TEST(ScaleImage, ZeroDestinationWritesNothing) {
  const u32 source[1] = {0xFFFFFFFF};
  u32 dest[1] = {0x12345678};
  // Zero width, then zero height: neither call may write to dest.
  ScaleImage(source, 1, 1, dest, 0, 1);
  ScaleImage(source, 1, 1, dest, 1, 0);
  EXPECT_EQ(dest[0], 0x12345678u);
}

TEST(MemorySource, ReadStopsAtTheEnd) {
  const u8 bytes[5] = {1, 2, 3, 4, 5};
  MemorySource src{bytes, 5, 0};
  u8 out[8] = {};
  // A read of zero bytes returns 0. The reads of 3 then 8 return 3 and then only the 2 bytes left
  // (4 and 5, into out[0] and out[1]), and after that nothing.
  EXPECT_EQ(src.Read(out, 0), 0u);
  EXPECT_EQ(src.Read(out, 3), 3u);
  EXPECT_EQ(src.Read(out, 8), 2u);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(src.Read(out, 1), 0u);
  // A default-constructed source reads nothing.
  MemorySource none;
  EXPECT_EQ(none.Read(out, 1), 0u);
}

TEST(DecodeImage, FilesAreReadByPathAndKindOfExtension) {
  k47test::TempDir dir;
  const std::string png =
      k47test::EncodePng(TwoByTwo(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}));
  // An upper-case ".PNG" must still be read as PNG.
  k47test::WriteFile(dir.File("upper.PNG"), png);
  k47test::WriteFile(dir.File("long.jpeg"), k47test::EncodeJpeg(QuarterColours(), 16, 16, 90));
  k47test::WriteFile(dir.File("photo.jpg"), k47test::EncodeJpeg(QuarterColours(), 16, 16, 90));
  ImageData image;
  ASSERT_TRUE(DecodeImage(dir.File("upper.PNG").c_str(), image));
  EXPECT_EQ(image.Pixels[0], 0xFFFF0000u);
  u32 w = 0, h = 0;
  ASSERT_TRUE(ReadImageSize(dir.File("photo.jpg").c_str(), w, h));
  EXPECT_EQ(w, 16u);
  // "long.jpeg" holds real JPEG data but is refused by its extension alone, both for size and for
  // decoding.
  EXPECT_FALSE(ReadImageSize(dir.File("long.jpeg").c_str(), w, h));
  EXPECT_FALSE(DecodeImage(dir.File("long.jpeg").c_str(), image));
  EXPECT_TRUE(image.Empty());
  EXPECT_FALSE(DecodeImage(dir.File("missing.png").c_str(), image));
}

TEST(DecodeImage, FileOfAnotherSizeThanExpectedIsRefusedWithItsHeaderSize) {
  k47test::TempDir dir;
  k47test::WriteFile(dir.File("two.png"),
                     k47test::EncodePng(TwoByTwo(PNG_COLOR_TYPE_RGB, 8, std::vector<unsigned char>(12, 7))));
  k47test::WriteFile(dir.File("quarters.jpg"), k47test::EncodeJpeg(QuarterColours(), 16, 16, 90));
  const struct {
    const char* file;
    u32 width, height;
    bool decoded;
    u32 headerWidth, headerHeight;
  } cases[] = {
      {"two.png", 2, 2, true, 2, 2},          {"two.png", 4, 2, false, 2, 2},
      {"quarters.jpg", 16, 16, true, 16, 16}, {"quarters.jpg", 16, 8, false, 16, 16},
      {"missing.png", 2, 2, false, 0, 0},
  };
  for (const auto& c : cases) {
    ImageData image;
    // Starting at 99 shows that w and h are always written: the header size when the file opens,
    // and 0 for a missing file.
    u32 w = 99, h = 99;
    EXPECT_EQ(DecodeImageOfSize(dir.File(c.file).c_str(), image, c.width, c.height, w, h), c.decoded) << c.file;
    EXPECT_EQ(image.Empty(), !c.decoded) << c.file;
    EXPECT_EQ(w, c.headerWidth) << c.file;
    EXPECT_EQ(h, c.headerHeight) << c.file;
  }
}
