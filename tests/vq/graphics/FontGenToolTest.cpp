// k47_fontgen: a TrueType font rendered into a glyph texture and a font properties file that
// the engine reads into the same block the tool's own .bindump holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "PngImage.h"
#include "support/TestSupport.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontProperties.h"

namespace {

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

int RunFontGen(const std::string& _arguments) {
  const std::string command =
      std::string(K47_BINARY_DIR) + "/k47_fontgen " + _arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(FontGenTool, PropertiesReadByTheEngineGiveTheToolsBindump) {
  k47test::TempDir dir;
  ASSERT_EQ(RunFontGen(std::string("--font ") + kMono + " --size 10 --padding 2 --line-gap 3"
                       " --ranges latin,cyrillic --bindump --out '" + dir.Path() + "' --name mono"),
            0);
  k47test::Image texture;
  ASSERT_TRUE(k47test::ReadPng(dir.File("mono.png"), texture));
  const std::string xml = k47test::ReadFile(dir.File("mono.xml"));
  vq::core::FontBuild build;
  ASSERT_TRUE(vq::core::ReadFontProperties(xml.data(), xml.size(), build, "mono"));
  vq::core::FinishFontBuild(build, texture.Width, texture.Height);
  const std::vector<vq::u8> block = vq::core::CompileFontData(build);
  const std::string dump = k47test::ReadFile(dir.File("mono.xml.bindump"));
  ASSERT_EQ(dump.size(), block.size());
  EXPECT_EQ(dump, std::string(block.begin(), block.end()));

  vq::graphics::CFont font;
  font.SetData(reinterpret_cast<const vq::graphics::FontData*>(block.data()));
  EXPECT_EQ(font.m_PaddingLeft, 2);
  EXPECT_EQ(font.m_LineGap, 3);
  EXPECT_GT(font.m_Baseline, font.m_PixHeight / 2);  // from the top of the body to the baseline
  EXPECT_LT(font.m_Baseline, font.m_PixHeight);
  // A monospaced face: every letter advances as far as the space.
  std::set<vq::u16> advances;
  for (char16_t c : std::u16string(u"AMWimw.\u0416\u044B")) {
    ASSERT_NE(font.FindGlyph(c), nullptr) << char(c);
    advances.insert(font.FindGlyph(c)->Advance);
  }
  EXPECT_EQ(advances.size(), 1u);
  EXPECT_EQ(*advances.begin(), font.m_Space);
  EXPECT_EQ(font.FindGlyph(u'\u2014'), nullptr);  // punctuation was not asked for

  // The glyph cell of 'l' holds ink, and the cells never overlap the texture's edge.
  const vq::graphics::FontGlyph& l = font.GetGlyph(u'l');
  ASSERT_EQ(l.Height, font.GetCellHeight());
  int ink = 0;
  for (int y = l.Y; y < l.Y + l.Height; ++y)
    for (int x = l.X; x < l.X + l.Width; ++x) ink += (texture.Pixels[y * texture.Width + x] >> 24) > 128;
  EXPECT_GT(ink, 5);
  for (vq::u32 i = 0; i < font.GetData()->GlyphCount; ++i) {
    const vq::graphics::FontGlyph& g = font.GetGlyphs()[i];
    EXPECT_LE(g.U2, 1.0f);
    EXPECT_LE(g.V2, 1.0f);
  }
}

TEST(FontGenTool, RefusesBadArgumentsAndMissingFonts) {
  k47test::TempDir dir;
  const std::string out = " --out '" + dir.Path() + "' --name f";
  struct Case {
    std::string arguments;
    int status;
  };
  const Case cases[] = {
      {"", 1},
      {std::string("--font ") + kMono + " --size 1000" + out, 1},
      {std::string("--font ") + kMono + " --ranges greek" + out, 1},
      {std::string("--font ") + kMono + " --size" , 1},
      {"--font /no/such/font.ttf" + out, 1},
      {std::string("--font ") + kMono + " --out /no/such/folder --name f", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunFontGen(c.arguments), c.status) << c.arguments;
}
