/*
 * Checks Color's constructors, packing to a 32-bit ARGB word, clamping, products, sums and
 * differences, equality and IsWhite. Channels are signed 16-bit values that may leave 0..255 until
 * clamped. ChannelsAre prints both sets of channels on a mismatch.
 */
#include <gtest/gtest.h>

#include <limits>

#include "vq/graphics/Color.h"

using vq::graphics::Color;

namespace {

::testing::AssertionResult ChannelsAre(const Color& _c, int _red, int _green, int _blue, int _alpha) {
  if (_c.Red == _red && _c.Green == _green && _c.Blue == _blue && _c.Alpha == _alpha) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << _c.Red << ", " << _c.Green << ", " << _c.Blue << ", " << _c.Alpha << "), expected ("
         << _red << ", " << _green << ", " << _blue << ", " << _alpha << ")";
}

struct Channels {
  int red, green, blue, alpha;
};

// Red, green, blue, alpha, in the channel order.
Color Rgba(int _red, int _green, int _blue, int _alpha) {
  // The four-value constructor takes alpha first, so the arguments are reordered here.
  return Color(static_cast<vq::s16>(_alpha), static_cast<vq::s16>(_red), static_cast<vq::s16>(_green),
               static_cast<vq::s16>(_blue));
}

}  // namespace

// A packed word reads alpha, red, green, blue from the top byte down: 0x80FF4020 gives alpha 128,
// red 255, green 64 and blue 32. The three-int constructor keeps values outside 0..255, but only
// their low 16 bits: 70000 - 65536 = 4464.
TEST(Color, Construction) {
  struct Case {
    Color got;
    Channels expected;
  } cases[] = {
      {Color(), {255, 255, 255, 255}},
      {Color(0x80FF4020u), {255, 64, 32, 128}},
      {Color(0xFFFFFFFFu), {255, 255, 255, 255}},
      {Color(0u), {0, 0, 0, 0}},
      {Color(10, 20, 30), {10, 20, 30, 255}},
      {Color(vq::s16(128), vq::s16(10), vq::s16(20), vq::s16(30)), {10, 20, 30, 128}},
      {Color(300, 0, -5), {300, 0, -5, 255}},   // stored as they are until clamped
      {Color(70000, 0, 0), {4464, 0, 0, 255}},  // the low 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ChannelsAre(c.got, c.expected.red, c.expected.green, c.expected.blue, c.expected.alpha));
  }
}

// Packing does not mask the channels: blue 256 lands in bit 8 of the word, and blue -1 sets every
// bit.
TEST(Color, PackingRoundTripsAndSpillsOutOfRangeChannels) {
  struct Case {
    Color color;
    vq::u32 packed;
  } cases[] = {
      {Color(0x80FF4020u), 0x80FF4020u}, {Color(), 0xFFFFFFFFu}, {Color(0u), 0u},
      {Rgba(0, 0, 256, 0), 0x00000100u},  // blue spills into green
      {Rgba(0, 0, -1, 0), 0xFFFFFFFFu},   // sign-extended over every byte
      {Rgba(1, 0, 0, 255), 0xFF010000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.color.ToARGB(), c.packed) << std::hex << c.packed;
  }
}

// Clamping maps each channel into 0..255, so 300 and 32767 become 255, and -5 and -32768 become 0.
TEST(Color, ClampBringsEveryChannelIntoRange) {
  Color c = Rgba(300, -5, 128, 32767);
  c.Clamp();
  EXPECT_TRUE(ChannelsAre(c, 255, 0, 128, 255));
  c = Rgba(-32768, 0, 255, 256);
  c.Clamp();
  EXPECT_TRUE(ChannelsAre(c, 0, 0, 255, 255));
}

// Products multiply channel by channel, divide by 255 and truncate, then clamp. For example, 128 *
// 128 / 255 = 64.25 gives 64, and 100 * 51 / 255 = 20. Float products scale each channel and clamp
// too; a negative or NaN factor gives 0.
TEST(Color, Products) {
  Color inPlace = Rgba(100, 100, 100, 100);
  inPlace *= Rgba(51, 255, 0, 255);
  const Color left = Rgba(200, 100, 50, 255);
  const Color product = left * Rgba(128, 128, 128, 255);
  struct Case {
    Color got;
    Channels expected;
  } cases[] = {
      {Color() * Rgba(10, 20, 30, 40), {10, 20, 30, 40}},  // white is neutral
      {Rgba(10, 20, 30, 40) * Color(), {10, 20, 30, 40}},
      {Rgba(128, 128, 128, 128) * Rgba(128, 128, 128, 128), {64, 64, 64, 64}},  // 64.25 truncated
      {product, {100, 50, 25, 255}},
      {Rgba(10, 20, 30, 255) * Rgba(255, 255, 255, 0), {10, 20, 30, 0}},  // zero alpha wins
      {Rgba(300, -5, 255, 255) * Color(), {255, 0, 255, 255}},            // 300 stays 300, then clamped
      {inPlace, {20, 100, 0, 100}},
      // A product far above 255 stays bright instead of wrapping through 16 bits.
      {Rgba(32767, 32767, -32768, 255) * Rgba(32767, 2, -32768, 255), {255, 255, 255, 255}},
      {Color() * 0.5f, {127, 127, 127, 127}},
      {Rgba(100, 20, 0, 255) * 2.f, {200, 40, 0, 255}},
      {Rgba(255, 255, 255, 255) * 200.f, {255, 255, 255, 255}},  // 51000 would wrap in 16 bits
      {Color() * -1.f, {0, 0, 0, 0}},
      {Color() * std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ChannelsAre(c.got, c.expected.red, c.expected.green, c.expected.blue, c.expected.alpha));
  }
  EXPECT_TRUE(ChannelsAre(left, 200, 100, 50, 255));  // operands are not changed
}

// Sums and differences clamp each channel. An unsigned int operand reads as a packed colour, so
// 255u adds only to blue, and 3 + 255 then clamps to 255.
TEST(Color, SumAndDifferenceClamp) {
  EXPECT_TRUE(ChannelsAre(Color(200, 200, 200) + Color(100, 100, 100), 255, 255, 255, 255));
  EXPECT_TRUE(ChannelsAre(Color(10, 10, 10) - Color(20, 20, 20), 0, 0, 0, 0));
  EXPECT_TRUE(ChannelsAre(Rgba(10, 20, 30, 40) + Rgba(1, 2, 3, 4), 11, 22, 33, 44));
  EXPECT_TRUE(ChannelsAre(Rgba(32767, 0, 0, 0) + Rgba(32767, 0, 0, 0), 255, 0, 0, 0));
  // A packed number stands in for a colour: 255 is blue alone.
  EXPECT_TRUE(ChannelsAre(Rgba(1, 2, 3, 4) + 255u, 1, 2, 255, 4));
}

TEST(Color, EqualityComparesPackedWords) {
  EXPECT_TRUE(Color(1, 2, 3) == Color(1, 2, 3));
  EXPECT_FALSE(Color(1, 2, 3) == Color(1, 2, 4));
  EXPECT_TRUE(Color(1, 2, 3) != Color(1, 2, 4));
  EXPECT_TRUE(Color() == Color(0xFFFFFFFFu));
}

// Every channel must reach 255; a red of 300 still counts as white.
TEST(Color, IsWhite) {
  struct Case {
    Color color;
    bool white;
  } cases[] = {
      {Color(), true},
      {Rgba(300, 255, 255, 255), true},
      {Rgba(255, 255, 255, 254), false},
      {Rgba(254, 255, 255, 255), false},
      {Rgba(255, 255, 0, 255), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.color.IsWhite(), c.white) << c.color.Red << " " << c.color.Alpha;
  }
}
