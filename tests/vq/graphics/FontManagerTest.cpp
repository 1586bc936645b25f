// Fonts made from declarations: properties from XML or from a ".bindump" image giving the
// same block, sharing per file, damaged images, and missing textures or files.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "support/TestSupport.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/FontProperties.h"

using vq::core::CFontManager;
using vq::core::CResourceDeclarations;
using vq::graphics::CFont;
using vq::graphics::FontData;

namespace {

// Glyph textures by id; the font code never looks inside a texture, so any address will do.
class CFakeTextures : public vq::core::CFontTextureSource {
 public:
  // Reports a texture only for the two ids the tests use; any other id fails, which the manager
  // treats as a missing texture. The pointer is a member's address, so it is non-null. The sizes
  // are what FinishFontBuild divides texture coordinates by. split_tex claims two parts so one
  // case can be refused.
  bool FindTexture(const vq::misc::InternedString& _id, TextureInfo& _info) override {
    const std::string id = _id.c_str();
    if (id != "sans12_tex" && id != "split_tex") return false;
    _info.texture = reinterpret_cast<vq::graphics::CTexture*>(&m_Anchor);
    _info.width = 256;
    _info.height = 512;
    _info.parts = id == "split_tex" ? 2 : 1;
    return true;
  }

 private:
  int m_Anchor = 0;
};

// Each test gets its own temporary folder, a fresh manager wired to the fake textures in SetUp,
// and one declaration set that Declare keeps adding to.
class FontManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Manager.SetTextureSource(&m_Textures); }

  // Copies the generated test font into a folder of the temporary folder; with the dump or not.
  std::string PlaceFont(const std::string& _folder, bool _withDump) {
    const std::string folder = m_Dir.File(_folder);
    k47test::WriteFile(folder + "/sans12.xml", k47test::ReadFile(k47test::DataPath("fonts/sans12.xml")));
    // Without the dump the manager has to read the XML; with it, the manager can read the block
    // image.
    if (_withDump)
      k47test::WriteFile(folder + "/sans12.xml.bindump",
                         k47test::ReadFile(k47test::DataPath("fonts/sans12.xml.bindump")));
    // Returns the XML path, which goes into a declaration's file attribute; the dump is looked for
    // beside it, with ".bindump" appended.
    return folder + "/sans12.xml";
  }

  // Appends the fonts to m_Decls and asks the manager to load the declared fonts, passing
  // m_Counter, which the first test expects to reach 2 after two fonts.
  void Declare(const std::string& _fonts) {
    const std::string xml = "<?xml version=\"1.0\"?><fonts>" + _fonts + "</fonts>";
    m_Decls.LoadFromMemory(xml.data(), xml.size(), nullptr);
    m_Manager.LoadResources(m_Decls.GetFonts(), &m_Counter);
  }

  // Builds one font element; _extra defaults to the known texture, so only the cases about
  // textures change it.
  static std::string Font(const std::string& _id, const std::string& _file,
                          const std::string& _extra = "image='sans12_tex'") {
    return "<font id='" + _id + "' file='" + _file + "' " + _extra + "/>";
  }

  k47test::TempDir m_Dir;
  CFakeTextures m_Textures;
  CResourceDeclarations m_Decls;
  CFontManager m_Manager;
  vq::u32 m_Counter = 0;
};

// Compares two blocks byte for byte up to the Size in their header. Returns false if either font
// has no block or the sizes differ, so memcmp never reads past the shorter one.
bool SameBlock(const CFont& _a, const CFont& _b) {
  return _a.m_Data && _b.m_Data && _a.m_Data->Size == _b.m_Data->Size &&
         std::memcmp(_a.m_Data, _b.m_Data, _a.m_Data->Size) == 0;
}

}  // namespace

TEST_F(FontManagerTest, XmlAndBindumpGiveTheSameGlyphsKerningAndMetrics) {
  // The same XML goes into two folders, only the second with the dump, so one font is compiled
  // from XML and the other read from the image.
  Declare(Font("from_xml", PlaceFont("xml", false)) + Font("from_dump", PlaceFont("dump", true)));
  CFont* xml = m_Manager.GetItem("from_xml");
  CFont* dump = m_Manager.GetItem("from_dump");
  ASSERT_NE(xml, nullptr);
  ASSERT_NE(dump, nullptr);
  // Two separate blocks in memory, yet equal byte for byte.
  EXPECT_NE(xml->m_Data, dump->m_Data);
  EXPECT_TRUE(SameBlock(*xml, *dump));
  EXPECT_EQ(xml->m_PixHeight, dump->m_PixHeight);
  EXPECT_EQ(xml->m_Baseline, dump->m_Baseline);
  EXPECT_EQ(xml->m_PaddingTop, 1);
  EXPECT_STREQ(xml->m_Id.c_str(), "from_xml");
  // DejaVu Sans kerns o after T and covers Cyrillic.
  EXPECT_LT(xml->GetKerning(xml->GetGlyph(u'o'), u'T'), 0);
  EXPECT_NE(xml->FindGlyph(u'\u0416'), nullptr);
  // The counter passed to LoadResources reached 2, one per declared font.
  EXPECT_EQ(m_Counter, 2u);

  // What the engine writes back for the XML-built block is the generator's dump, byte for byte.
  ASSERT_TRUE(m_Manager.SaveBindumps());
  EXPECT_EQ(k47test::ReadFile(m_Dir.File("xml/sans12.xml.bindump")),
            k47test::ReadFile(k47test::DataPath("fonts/sans12.xml.bindump")));
}

TEST_F(FontManagerTest, DeclarationsOfOneFileShareItsBlock) {
  const std::string file = PlaceFont("shared", false);
  Declare(Font("white", file) + Font("red", file, "image='sans12_tex' color='-65536'"));
  CFont* white = m_Manager.GetItem("white");
  CFont* red = m_Manager.GetItem("red");
  ASSERT_NE(white, nullptr);
  ASSERT_NE(red, nullptr);
  // Both declarations name the same file, so they point at one block; only the colour differs,
  // with -65536 read as 0xFFFF0000.
  EXPECT_EQ(white->m_Data, red->m_Data);
  EXPECT_EQ(white->m_Color.ToARGB(), 0xFFFFFFFFu);
  EXPECT_EQ(red->m_Color.ToARGB(), 0xFFFF0000u);
  // A font is found back by its id, also through the read-only manager; a copy is not the manager's.
  const vq::core::CFontManager& manager = m_Manager;
  EXPECT_EQ(manager.GetItem("red"), red);
  EXPECT_STREQ(manager.GetItemId(*red), "red");
  const CFont copy = *red;
  // Equal contents are not enough: the copy yields null, while the manager's own object yields
  // "red".
  EXPECT_EQ(manager.GetItemId(copy), nullptr);
}

TEST_F(FontManagerTest, DamagedBindumpsAreRefusedAndTheXmlIsRead) {
  const std::string good = k47test::ReadFile(k47test::DataPath("fonts/sans12.xml.bindump"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Finds the first glyph that has kerning, so the damaged offset below lies in a record the check
  // has to follow.
  std::string badKerning = good;
  const auto* header = reinterpret_cast<const FontData*>(good.data());
  const auto* glyphs = reinterpret_cast<const vq::graphics::FontGlyph*>(header + 1);
  vq::u32 kerned = 0;
  while (kerned < header->GlyphCount && glyphs[kerned].KerningCount == 0) ++kerned;
  ASSERT_LT(kerned, header->GlyphCount);
  const vq::u32 pastTheEnd = vq::u32(good.size()) - 2;
  // Overwrites byte 32 of that glyph's 36-byte record, which follows the 48-byte header, with an
  // offset two bytes before the end of the file.
  std::memcpy(&badKerning[48 + 36 * kerned + 32], &pastTheEnd, 4);
  std::string badCount = good;
  const vq::u32 manyGlyphs = 0x7FFFFFFF;
  // Bytes 44 to 47, the header's last four, get 0x7FFFFFFF as the glyph count, far more records
  // than the file holds.
  std::memcpy(&badCount[44], &manyGlyphs, 4);
  const Case cases[] = {
      {"one byte short", good.substr(0, good.size() - 1)},
      {"cut to the header", good.substr(0, 20)},
      {"empty", ""},
      {"wrong revision", std::string("FNT\x02", 4) + good.substr(4)},
      {"glyph count past the end", badCount},
      {"kerning run past the end", badKerning},
  };
  // Each case gets its own folder and so its own file, so fonts declared by earlier cases share no
  // block with it.
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = "bad" + std::to_string(n++);
    const std::string file = PlaceFont(folder, false);
    k47test::WriteFile(file + ".bindump", c.bytes);
    k47test::LogCapture log;
    Declare(Font(folder, file));
    CFont* font = m_Manager.GetItem(folder.c_str());
    // Refusing the dump does not lose the font: it is built from the XML beside it and still has
    // 'A', and the logged message names the refused dump.
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_NE(font->FindGlyph(u'A'), nullptr) << c.name;
    EXPECT_TRUE(log.Contains("caption: Error\nmessage: '" + file +
                             ".bindump' has wrong format version or is corrupted."))
        << c.name << "\n" << log.Text();
  }
}

TEST_F(FontManagerTest, FontsWithoutTextureOrPropertiesAreNotMade) {
  struct Case {
    const char* name;
    std::string declaration;
    const char* message;
  };
  // One good properties file, and one that holds XML text without the XML declaration.
  const std::string file = PlaceFont("ok", false);
  k47test::WriteFile(m_Dir.File("notxml.xml"), "<Font PixHeight='12'/>");
  const Case cases[] = {
      {"unknown texture", Font("f1", file, "image='nothing'"),
       "[font][3]: Cannot find 'f1' font's texture 'nothing'"},
      {"missing properties", Font("f2", m_Dir.File("none.xml")),
       "[font][3]: Cannot find 'f2' font's properties file '"},
      {"several texture parts", Font("f3", PlaceFont("split", false), "image='split_tex'"),
       "[font][3]: Font 'f3': texture 'split_tex' has 2 parts"},
      {"not XML", Font("f4", m_Dir.File("notxml.xml")), "[font][3]: Font 'f4' properties file"},
  };
  // Each case must log its own reason; a fresh capture per case keeps earlier messages out.
  for (const Case& c : cases) {
    k47test::LogCapture log;
    Declare(c.declaration);
    EXPECT_TRUE(log.Contains(c.message)) << c.name << "\n" << log.Text();
  }
  // None of the four ids was made, and a null id finds nothing.
  for (const char* id : {"f1", "f2", "f3", "f4"}) EXPECT_EQ(m_Manager.GetItem(id), nullptr) << id;
  EXPECT_EQ(m_Manager.GetItem(nullptr), nullptr);
}

TEST_F(FontManagerTest, ReloadKeepsTheFontObjectAndTakesNewDeclarations) {
  const std::string file = PlaceFont("reload", false);
  Declare(Font("r", file));
  CFont* before = m_Manager.GetItem("r");
  ASSERT_NE(before, nullptr);
  CResourceDeclarations changed;
  const std::string xml = "<?xml version=\"1.0\"?><fonts>" +
                          Font("r", file, "image='sans12_tex' color='255'") + "</fonts>";
  changed.LoadFromMemory(xml.data(), xml.size(), nullptr);
  // Reloads from a separate declaration set, with the second argument true and no counter; the
  // test expects the existing font object to be updated in place rather than replaced.
  m_Manager.ReloadResources(changed.GetFonts(), true, nullptr);
  EXPECT_EQ(m_Manager.GetItem("r"), before);
  // 255 is read as 0x000000FF, so the new declaration's colour reached the old object.
  EXPECT_EQ(before->m_Color.ToARGB(), 0x000000FFu);
}

TEST(FontProperties, ElementsAndAttributesAsWritten) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><FontProperties>"
      "<Font Padding='1 2 3 4' PixHeight='20' Baseline='5' Space='6' SymbolGap='1' LineGap='2'"
      " KernPairs='AV To  QZ A' KernData='-2'/>"
      "<Char Code='A' Width='7.9' Rect='10 20 18 35'/>"
      "<Char Code='V' Width='9'/>"  // Rect left out: keeps the previous element's rectangle
      "<Char Code='o' Rect='0x10 010'/>"  // Width left out; missing corners count as 0
      "<Char Code='&#x54;' Width='3' Rect='1 1 2 2'/>"
      "<Char Code='\xD0\x96' Width='11' Rect='0 0 5 5'/>"
      "<Char Code=' ' Width='40' Rect='0 0 9 9'/>"  // space comes from the metrics instead
      "<char code='' width='4'/>"                   // lower case names; an empty code is 0
      "<Ch Wi='5'/>"                                // abbreviated names, code still 0
      "<Charm Code='B' Width='1'/>"                 // not a keyword: ignored
      "</FontProperties>";
  vq::core::FontBuild build;
  ASSERT_TRUE(vq::core::ReadFontProperties(xml.data(), xml.size(), build, "t"));
  EXPECT_EQ(build.PaddingLeft, 1);
  EXPECT_EQ(build.PaddingTop, 2);
  EXPECT_EQ(build.PaddingRight, 3);
  EXPECT_EQ(build.PaddingBottom, 4);
  // Padding is read as left, top, right, bottom. PixHeight is 20 less the top and bottom padding
  // of 2 and 4, giving 14. Baseline becomes that height less the written 5, giving 9.
  EXPECT_EQ(build.PixHeight, 14);
  EXPECT_EQ(build.Baseline, 9);
  EXPECT_EQ(build.Space, 6);
  EXPECT_EQ(build.KernPairsRead, 3u);  // "A" is too short to be a pair

  // The Rect corners 10 20 18 35 give a width of 18 - 10 = 8 and a height of 35 - 20 + 1 = 16, and
  // a Width of 7.9 is cut to an advance of 7.
  const vq::core::FontCharRecord& a = build.Glyphs.at(u'A');
  EXPECT_EQ(a.X, 10);
  EXPECT_EQ(a.Y, 20);
  EXPECT_EQ(a.Width, 8);
  EXPECT_EQ(a.Height, 16);
  EXPECT_EQ(a.Advance, 7u);
  const vq::core::FontCharRecord& v = build.Glyphs.at(u'V');
  EXPECT_EQ(v.X, 10);
  EXPECT_EQ(v.Height, 16);
  // The pair "AV" stores its value on V, keyed by A. KernData holds one value, so only the first
  // of the three pairs gets -2.
  EXPECT_EQ(v.Kerning.at(u'A'), -2);
  const vq::core::FontCharRecord& o = build.Glyphs.at(u'o');
  // 0x10 and 010 are read as hexadecimal 16 and octal 8. With the missing corners at 0, the width
  // is 0 - 16 and the height is 0 - 8 + 1 = -7; the advance of 9 carries over from V.
  EXPECT_EQ(o.X, 16);
  EXPECT_EQ(o.Y, 8);
  EXPECT_EQ(o.Width, -16);
  EXPECT_EQ(o.Height, -7);
  EXPECT_EQ(o.Advance, 9u);
  EXPECT_EQ(o.Kerning.at(u'T'), 0);  // no data for the second pair
  EXPECT_EQ(build.Glyphs.at(u'T').Advance, 3u);
  EXPECT_EQ(build.Glyphs.at(u'\u0416').Advance, 11u);
  // The empty code and the abbreviated element without a code both use code 0, and the later Width
  // of 5 replaced 4.
  EXPECT_EQ(build.Glyphs.at(0).Advance, 5u);
  EXPECT_EQ(build.Glyphs.count(u'B'), 0u);
  EXPECT_EQ(build.Glyphs.count(u'Z'), 0u);  // kerning of a glyph without Char is dropped

  // Finishing takes the space's advance from the Space metric with no width, whatever its Char
  // said, and adds a newline glyph with no advance.
  vq::core::FinishFontBuild(build, 100, 100);
  EXPECT_EQ(build.Glyphs.at(u' ').Advance, 6u);
  EXPECT_EQ(build.Glyphs.at(u' ').Width, 0);
  EXPECT_EQ(build.Glyphs.at(u'\n').Advance, 0u);
}

TEST(FontProperties, OversizedValuesAreRefusedWithoutOverrun) {
  k47test::LogCapture log;
  // A 40000-byte value is dropped whole rather than parsed, leaving the field at zero, while the
  // other attribute of the same element is still read.
  const std::string big(40000, '7');
  const std::string xml = "<?xml version=\"1.0\"?><F><Font Space='" + big +
                          "' SymbolGap='2'/><Char Code='a' Width='" + big + "'/></F>";
  vq::core::FontBuild build;
  ASSERT_TRUE(vq::core::ReadFontProperties(xml.data(), xml.size(), build, "big"));
  EXPECT_EQ(build.Space, 0);
  EXPECT_EQ(build.SymbolGap, 2);
  EXPECT_EQ(build.Glyphs.at(u'a').Advance, 0u);
  EXPECT_TRUE(log.Contains("[font][2]: Font 'big': attribute value of 40000 bytes ignored"));
}

TEST(FontProperties, MetricsPastThe32BitRangeAreHeldAtTheEdgeAndLogged) {
  const vq::s32 max = std::numeric_limits<vq::s32>::max();
  const vq::s32 min = std::numeric_limits<vq::s32>::min();
  // Each case pairs a Font element and a Char width with the clamped values and the log text
  // expected. The logged number is the value before clamping, e.g. 2147483647 - (-5) - 0 =
  // 2147483652 for PixHeight, with 1e30 printed as its exact double value.
  const struct {
    const char* font;
    const char* width;
    vq::s32 pixHeight;
    vq::s32 baseline;
    vq::u32 advance;
    const char* line;
  } cases[] = {
      {"Padding='0 -5 0 0' PixHeight='2147483647'", "1", max, 0, 1u,
       "Font 'f': PixHeight 2147483652 is out of range, 2147483647 used"},
      {"Padding='0 1 0 1' PixHeight='-2147483648'", "1", min, 0, 1u,
       "Font 'f': PixHeight -2147483650 is out of range, -2147483648 used"},
      {"PixHeight='-2147483648' Baseline='1'", "1", min, min, 1u,
       "Font 'f': Baseline -2147483649 is out of range, -2147483648 used"},
      {"PixHeight='10' Baseline='-2147483647'", "1", 10, max, 1u,
       "Font 'f': Baseline 2147483657 is out of range, 2147483647 used"},
      {"PixHeight='10'", "1e30", 10, 0, vq::u32(max),
       "Font 'f': Width 1000000000000000019884624838656 is out of range, 2147483647 used"},
      {"PixHeight='10'", "-1e30", 10, 0, vq::u32(min),
       "Font 'f': Width -1000000000000000019884624838656 is out of range, -2147483648 used"},
      {"PixHeight='10'", "nan", 10, 0, 0u, "Font 'f': Width nan is out of range, 0 used"},
  };
  // A fresh capture and build per case, so each log line is checked on its own.
  for (const auto& c : cases) {
    k47test::LogCapture log;
    const std::string xml = std::string("<?xml version=\"1.0\"?><F><Font ") + c.font + "/><Char Code='a' Width='" +
                            c.width + "'/></F>";
    vq::core::FontBuild build;
    ASSERT_TRUE(vq::core::ReadFontProperties(xml.data(), xml.size(), build, "f"));
    EXPECT_EQ(build.PixHeight, c.pixHeight) << c.font;
    // Without a Baseline attribute the expected baseline stays 0.
    EXPECT_EQ(build.Baseline, c.baseline) << c.font;
    // The advance is unsigned, so a width held at the signed minimum appears as vq::u32(min), and
    // nan becomes 0.
    EXPECT_EQ(build.Glyphs.at(u'a').Advance, c.advance) << c.width;
    EXPECT_TRUE(log.Contains(std::string("[font][2]: ") + c.line)) << log.Text();
  }
}
