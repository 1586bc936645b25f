// Damaged font files, made by flipping bytes of good ones with a fixed seed: whatever a
// properties file says compiles into a block that passes the structural check, and whatever
// block passes the check can be searched and walked without leaving it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/TestSupport.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontProperties.h"
#include "vq/graphics/TextRender.h"

namespace {

std::string Damage(std::string _bytes, std::mt19937& _random, int _flips) {
  if (_bytes.empty()) return _bytes;
  std::uniform_int_distribution<std::size_t> where(0, _bytes.size() - 1);
  std::uniform_int_distribution<int> what(0, 255);
  for (int i = 0; i < _flips; ++i) _bytes[where(_random)] = char(what(_random));
  return _bytes;
}

}  // namespace

TEST(FontCorruption, DamagedPropertiesStillCompileIntoACheckedBlock) {
  k47test::LogCapture log;  // oversized values are logged
  const std::string good = k47test::ReadFile(k47test::DataPath("fonts/sans12.xml"));
  std::mt19937 random(47);
  for (int round = 0; round < 200; ++round) {
    const std::string xml = Damage(good, random, 1 + round % 20);
    vq::core::FontBuild build;
    vq::core::ReadFontProperties(xml.data(), xml.size(), build, "damaged");
    vq::core::FinishFontBuild(build, 256, 512);
    const std::vector<vq::u8> block = vq::core::CompileFontData(build);
    std::string why;
    ASSERT_TRUE(vq::graphics::CheckFontData(block.data(), block.size(), &why)) << round << ": " << why;
  }
}

TEST(FontCorruption, AcceptedDamagedDumpsAreSafeToUse) {
  const std::string good = k47test::ReadFile(k47test::DataPath("fonts/sans12.xml.bindump"));
  std::u16string text;
  for (char16_t c = 1; c < 0x500; ++c) text += c;
  std::mt19937 random(4747);
  vq::graphics::CTextRender render;
  int accepted = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = Damage(good, random, 1 + round % 4);
    std::vector<vq::u32> aligned(bytes.size() / 4 + 1);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    if (!vq::graphics::CheckFontData(aligned.data(), bytes.size(), nullptr)) continue;
    ++accepted;
    vq::graphics::CFont font;
    font.SetData(reinterpret_cast<const vq::graphics::FontData*>(aligned.data()));
    for (vq::u32 i = 0; i < font.GetData()->GlyphCount; ++i)
      ASSERT_EQ(font.FindGlyph(font.GetGlyphs()[i].Code), &font.GetGlyphs()[i]) << round;
    vq::s32 w = 0, h = 0;
    ASSERT_TRUE(render.GetTextSize(font, text.c_str(), vq::misc::Rect<int>(0, 0, 300, 300), 0, 0, w, h));
    font.GetStringWidth(text);
  }
  EXPECT_GT(accepted, 0);  // flips in metrics and texture coordinates leave the structure intact
}
