// Font declarations read from a fonts.xml document.
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "vq/graphics/ResourceDeclarations.h"

using vq::core::CResourceDeclarations;
using vq::core::DeclarationGroup;
using vq::core::FontDeclaration;

namespace {

void Load(CResourceDeclarations& _decls, const std::string& _body, const char* _group = nullptr) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + _body;
  _decls.LoadFromMemory(xml.data(), xml.size(), _group);
}

// Converts an interned id to std::string so EXPECT_EQ compares text rather than pointers.
std::string Id(const vq::misc::InternedString& _id) { return _id.c_str(); }

}  // namespace

TEST(FontDeclarations, FirstDeclarationOfAnIdWins) {
  k47test::LogCapture log;
  CResourceDeclarations decls;
  Load(decls,
       "<fonts><font id='white' image='tex_a' file='fonts/a.xml'/>"
       "<font id='white' image='tex_b' file='fonts/b.xml'/><font id='red' image='t' file='f'/></fonts>");
  // The second 'white' is dropped, so the list holds the first 'white' and then 'red', in document
  // order.
  ASSERT_EQ(decls.m_Declarations.size(), 2u);
  EXPECT_EQ(Id(decls.m_Declarations[0].m_Image), "tex_a");
  EXPECT_EQ(decls.m_Declarations[0].m_File, "fonts/a.xml");
  EXPECT_EQ(Id(decls.m_Declarations[1].m_Id), "red");
  EXPECT_TRUE(log.Contains("[resdecl][2]: Resource declaration \"white\" already loaded."))
      << log.Text();
}

TEST(FontDeclarations, NamedLoadsShareOneGroupAndCheckDuplicatesAfresh) {
  k47test::LogCapture log;
  CResourceDeclarations decls;
  Load(decls, "<fonts id='ignored'><font id='a' file='1'/></fonts>", "menu");
  Load(decls, "<fonts><font id='a' file='2'/></fonts>", "menu");
  // Both loads named "menu" land in one child group; the id on the fonts element does not name a
  // group.
  ASSERT_EQ(decls.m_Children.size(), 1u);
  DeclarationGroup* menu = decls.FindGroup("menu", false);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->m_Declarations.size(), 2u);
  // The second 'a' is kept beside the first and nothing is logged, so an id already in the group
  // is not treated as a duplicate by a later load.
  EXPECT_EQ(menu->m_Declarations[1].m_File, "2");
  // Declarations loaded into a group stay out of the top-level list.
  EXPECT_TRUE(decls.m_Declarations.empty());
  EXPECT_FALSE(log.Contains("resdecl"));
}

TEST(FontDeclarations, NestedGroupsAndFindGroup) {
  CResourceDeclarations decls;
  Load(decls,
       "<fonts><group id='outer' flags='7'><group id='inner'><font id='f' image='i'/></group>"
       "</group></fonts>");
  // With false, FindGroup looks only at direct children; with true, it also searches nested
  // groups.
  EXPECT_EQ(decls.FindGroup("inner", false), nullptr);
  DeclarationGroup* inner = decls.FindGroup("inner", true);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->m_Declarations.size(), 1u);
  EXPECT_EQ(Id(inner->m_Declarations[0].m_Id), "f");
  EXPECT_EQ(decls.FindGroup("outer", false)->m_Flags, 0u);  // flags are read as 0
  EXPECT_EQ(decls.FindGroup("Inner", true), nullptr);        // ids compare exactly
}

TEST(FontDeclarations, AttributesByAbbreviationAndColours) {
  struct Case {
    const char* attributes;
    vq::u32 color;
  };
  // The colour is read as a signed 32-bit integer and taken as ARGB bits. Leading spaces and a
  // plus sign are allowed, reading stops at the first non-digit, and no digits give 0. Values past
  // the range stop at the 32-bit signed maximum or minimum.
  const Case cases[] = {
      {"COLOR='-1'", 0xFFFFFFFF},
      {"color='16711680'", 0x00FF0000},        // red, fully transparent
      {"col='  +255'", 0x000000FF},
      {"color='99999999999'", 0x7FFFFFFF},     // saturates
      {"color='-99999999999'", 0x80000000},
      {"color='12abc'", 12},
      {"color='abc'", 0},
      {"", 0xFFFFFFFF},                        // opaque white by default
  };
  for (const Case& c : cases) {
    CResourceDeclarations decls;
    // Attribute names match in any case and by prefix, as "COLOR", "col", "i", "im" and "fi" show.
    Load(decls, std::string("<fonts><font i='x' im='tex' fi='path' ") + c.attributes + "/></fonts>");
    ASSERT_EQ(decls.m_Declarations.size(), 1u) << c.attributes;
    const FontDeclaration& d = decls.m_Declarations[0];
    EXPECT_EQ(d.m_Color.ToARGB(), c.color) << c.attributes;
    EXPECT_EQ(Id(d.m_Id), "x");
    EXPECT_EQ(Id(d.m_Image), "tex");
    EXPECT_EQ(d.m_File, "path");
  }
}

TEST(FontDeclarations, EqualityComparesWhatTheFontIsMadeOf) {
  CResourceDeclarations decls;
  Load(decls,
       "<fonts><font id='a' image='t' file='f' color='-1'/><font id='b' image='t' file='f'/>"
       "<font id='c' image='t' file='f' color='-2'/></fonts>");
  ASSERT_EQ(decls.m_Declarations.size(), 3u);
  // Declarations with different ids compare equal, so the id is left out of the comparison; an
  // explicit -1 equals the default white.
  EXPECT_TRUE(decls.m_Declarations[0] == decls.m_Declarations[1]);
  EXPECT_FALSE(decls.m_Declarations[0] == decls.m_Declarations[2]);
}

TEST(FontDeclarations, BadDocumentsAddNothingAndNeverTouchOtherMemory) {
  k47test::AssertionRecorder asserts;
  k47test::LogCapture log;
  CResourceDeclarations decls;
  // An empty fonts element adds nothing.
  Load(decls, "<fonts/>");
  Load(decls, "<fonts><font id='a'");  // ends early: keeps what was read, and says so
  const std::string noDeclaration = "<fonts><font id='b'/></fonts>";
  // The fourth argument names the document in messages; this text lacks the XML declaration, so
  // 'b' is never added.
  decls.LoadFromMemory(noDeclaration.data(), noDeclaration.size(), nullptr, "fonts.xml");
  // Only 'a', read before the truncated document ended, survives.
  ASSERT_EQ(decls.m_Declarations.size(), 1u);
  EXPECT_EQ(Id(decls.m_Declarations[0].m_Id), "a");
  EXPECT_TRUE(log.Contains("[resdecl][3]: 'resource declarations' is damaged at line 2: the document ends inside a tag\n"))
      << log.Text();
  EXPECT_TRUE(log.Contains("[resdecl][3]: 'fonts.xml' is damaged at line 1: no XML declaration\n")) << log.Text();

  // Unknown elements, and anything nested in them or in a font, are ignored.
  Load(decls,
       "<fonts><sound id='s'><font id='lost'/></sound><font id='c'><font id='inner'/></font>"
       "</fonts>");
  ASSERT_EQ(decls.m_Declarations.size(), 2u);
  EXPECT_EQ(Id(decls.m_Declarations[1].m_Id), "c");
  // The ignored nestings raise assertions whose texts include "0" and "parent_group".
  EXPECT_TRUE(asserts.Saw("0"));
  EXPECT_TRUE(asserts.Saw("parent_group"));

  // A file that cannot be opened adds nothing.
  decls.Load("no/such/fonts.xml", nullptr);
  EXPECT_EQ(decls.m_Declarations.size(), 2u);
}

TEST(FontDeclarations, LongIdsAreCutToTheirFixedSize) {
  CResourceDeclarations decls;
  // An id and a file of 200 characters each come back as 87 characters, the fixed size of those
  // fields.
  const std::string id(200, 'q');
  Load(decls, "<fonts><font id='" + id + "' file='" + id + "'/></fonts>");
  ASSERT_EQ(decls.m_Declarations.size(), 1u);
  EXPECT_EQ(Id(decls.m_Declarations[0].m_Id), std::string(87, 'q'));
  EXPECT_EQ(decls.m_Declarations[0].m_File.size(), 87u);
}
