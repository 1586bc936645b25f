/*
 * Tests the settings tree. XML text, given in memory, read from a pack or read from disk, becomes
 * a tree of CSettingsGroup nodes with sorted attributes, typed getters, deep copies and sibling
 * links. Load adds the XML declaration to a body and parses it into a fresh root; Group makes a
 * standalone group for trees built by hand. The tests also cover damaged documents, bad numbers,
 * the shared pool of attribute texts and its collections, and language-specific copies inside a
 * pack. The pool counters and the log are process-wide, and the pack test changes the working
 * directory and the preferred language, restoring both at its end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/TestSupport.h"
#include "vq/core/Settings.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/PackWriter.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/Language.h"

using vq::core::CSettings;
using vq::core::CSettingsGroup;
using vq::core::CSettingsKey;
using vq::core::SettingsGroupPtrT;

namespace {

// Every parsed body gets this prefix. broken.xml in the pack test lacks it and is expected to
// fail.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Parses into a new empty root, so the document's own root element becomes the root's single
// child. A failed parse is flagged through EXPECT, but the root is still returned.
SettingsGroupPtrT Load(const std::string& _body) {
  SettingsGroupPtrT root(new CSettingsGroup());
  const std::string xml = kDecl + _body;
  EXPECT_TRUE(CSettings::ParseXml(*root, xml.data(), xml.size()));
  return root;
}

// A shared pointer owns the new group, so the group can be added to a parent or held past it.
SettingsGroupPtrT Group(const char* _id) { return SettingsGroupPtrT(new CSettingsGroup(_id)); }

}  // namespace

TEST(SettingsTree, ElementsBecomeGroupsAndNamedObjectsNameTheirChildren) {
  // The second named object spells its element and its name attribute in mixed case and must still
  // count as a named object. The entity in title must come back decoded.
  const SettingsGroupPtrT root = Load(
      "<settings debug='3' title='A &amp; B'>"
      "<named_object name='a'><b x='1'/></named_object>"
      "<Named_Object NAME='c'><d/><e/></Named_Object>"
      "<group><b x='2'/></group>"
      "</settings>");
  // Lookups by id return references, so each check below chains them without null tests.
  const CSettingsGroup& settings = root->GetChild("settings");
  EXPECT_EQ(std::string(settings.GetId().c_str()), "settings");
  EXPECT_EQ(settings.GetValue("title"), "A & B");
  EXPECT_EQ(settings.GetNamedChild("a").GetInt("x"), 1);
  EXPECT_EQ(std::string(settings.GetNamedChild("c").GetId().c_str()), "d");
  EXPECT_EQ(settings.EnumChildren(), 4u);  // b, d, e and group: named objects make no group
  EXPECT_EQ(settings.EnumChildren("b"), 1u);
  EXPECT_EQ(settings.GetChild("b").GetInt("x"), 1);
  EXPECT_EQ(settings.GetChild("group").GetChild("b").GetInt("x"), 2);
  // The root's only child is settings, so a plain lookup of b fails. The second argument true
  // searches deeper and must return the same b that settings finds first, the one inside named
  // object a.
  EXPECT_EQ(root->GetChildRef("b"), nullptr);
  EXPECT_EQ(root->GetChildRef("b", true), settings.GetChildRef("b"));
  // The trailing true selects the b whose x equals 2 from anywhere below settings, here the one
  // inside group.
  EXPECT_EQ(settings.GetChildByAttribute("b", "x", "2", true).GetInt("x"), 2);
  // Failed lookups return the shared Empty group, and asking Empty for a child returns Empty
  // again, so a chain of lookups never needs a null check.
  EXPECT_EQ(&settings.GetChild("missing").GetChild("deeper"), &CSettingsGroup::Empty());
}

TEST(SettingsTree, SiblingsChildrenAndCopies) {
  const SettingsGroupPtrT root = Load("<r><a/><b k='v'><c/></b><named_object name='n'><d/></named_object></r>");
  const CSettingsGroup& r = root->GetChild("r");
  // Siblings follow document order: the first child is a, and its next sibling is b.
  EXPECT_EQ(std::string(r.GetFirstChild().GetNextSibling().GetId().c_str()), "b");
  // d is the only child of named object n, so it has no next sibling and Empty is returned.
  EXPECT_EQ(&r.GetChild("d").GetNextSibling(), &CSettingsGroup::Empty());

  CSettingsGroup copy;
  // CopyTo is deep. The copy's b is a different node, yet its own child c and the named child n
  // carry over.
  r.CopyTo(copy);
  EXPECT_EQ(std::string(copy.GetId().c_str()), "r");
  EXPECT_EQ(copy.GetChild("b").GetValue("k"), "v");
  EXPECT_NE(copy.GetChildRef("b"), r.GetChildRef("b"));
  EXPECT_NE(copy.GetChild("b").GetChildRef("c"), nullptr);
  EXPECT_NE(copy.GetNamedChildRef("n"), nullptr);

  SettingsGroupPtrT extra = Group("x");
  CSettingsGroup& mutableRoot = *root->GetChildRef("r");
  // The second argument registers extra under a name as well. Removing it clears the parent link
  // and both lookups, by name and by id.
  mutableRoot.AddChild(extra, "named");
  EXPECT_EQ(extra->GetParent(), &mutableRoot);
  EXPECT_EQ(mutableRoot.GetNamedChildRef("named"), extra.get());
  mutableRoot.RemoveChild(extra.get());
  EXPECT_EQ(extra->GetParent(), nullptr);
  EXPECT_EQ(mutableRoot.GetNamedChildRef("named"), nullptr);
  EXPECT_EQ(mutableRoot.GetChildRef("x"), nullptr);
}

TEST(SettingsTree, CopyIntoItselfOrItsOwnChildCopiesTheTreeAsItStood) {
  const SettingsGroupPtrT root = Load("<r k='v'><a/><named_object name='n'><b/></named_object><c/></r>");
  CSettingsGroup& r = *root->GetChildRef("r");
  // r counts three children: a, the named object's b and c. Copying r into itself appends a
  // snapshot of those three, giving six children, two of them b, and the attribute k remains.
  r.CopyTo(r);
  EXPECT_EQ(r.EnumChildren(), 6u);
  EXPECT_EQ(r.EnumChildren("b"), 2u);
  EXPECT_EQ(r.GetValue("k"), "v");

  const SettingsGroupPtrT small = Load("<s><a/><b/></s>");
  CSettingsGroup& s = *small->GetChildRef("s");
  CSettingsGroup& a = *s.GetChildRef("a");
  // s is copied into its own child a. a takes the id s and gets two children: a copy of a as it
  // stood, with no children, and a copy of b. s keeps its two children.
  s.CopyTo(a);
  EXPECT_EQ(std::string(a.GetId().c_str()), "s");
  EXPECT_EQ(a.EnumChildren(), 2u);
  EXPECT_EQ(a.GetFirstChild().EnumChildren(), 0u);
  EXPECT_EQ(s.EnumChildren(), 2u);
}

TEST(SettingsTree, ChildHeldPastItsParentHasNoParent) {
  SettingsGroupPtrT child = Group("child");
  {
    SettingsGroupPtrT parent = Group("parent");
    parent->AddChild(child);
    parent->AddChild(Group("next"));
    EXPECT_EQ(std::string(child->GetNextSibling().GetId().c_str()), "next");
  }
  // The parent's destruction clears the still-held child's parent and sibling links, so the
  // next-sibling lookup returns Empty instead of reaching the freed next group.
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(&child->GetNextSibling(), &CSettingsGroup::Empty());
}

TEST(SettingsTree, TypedGettersReadTextsAndSurviveBadNumbers) {
  k47test::LogCapture log;
  const SettingsGroupPtrT root = Load(
      "<s i='12' neg='-3' bad='1 ' word='abc' u='4000000000' f='2.5' t='true' T='True' empty='' "
      "v='1.5 -2' v1='7' w='\xC3\xA9' c1='#128 255 0 0' c2='#128' c3='255'/>");
  const CSettingsGroup& s = root->GetChild("s");
  EXPECT_EQ(s.GetInt("i"), 12);
  EXPECT_EQ(s.GetInt("neg"), -3);
  EXPECT_EQ(s.GetInt("missing"), 0);
  EXPECT_EQ(s.GetInt("empty"), 0);
  // A trailing space makes the whole text not a number, so every character must parse.
  EXPECT_EQ(s.GetInt("bad"), 0);
  EXPECT_EQ(s.GetInt("word"), 0);
  EXPECT_TRUE(log.Contains("[core][2]: Settings value word=\"abc\" is not a number"));
  // 4000000000 is beyond a signed 32-bit int but fits the unsigned getter.
  EXPECT_EQ(s.GetUInt("u"), 4000000000u);
  EXPECT_FLOAT_EQ(s.GetFloat("f"), 2.5f);
  EXPECT_TRUE(s.GetBool("t"));
  // Only lowercase true reads as true, and True gives false.
  EXPECT_FALSE(s.GetBool("T"));
  // The two UTF-8 bytes in w come back as the single UTF-16 character the test expects.
  EXPECT_EQ(s.GetWString("w"), u"\u00e9");
  EXPECT_FLOAT_EQ(s.GetVector("v").x, 1.5f);
  EXPECT_FLOAT_EQ(s.GetVector("v").y, -2.0f);
  // v1 holds one number, so y falls back to 0.
  EXPECT_FLOAT_EQ(s.GetVector("v1").y, 0.0f);

  struct ColorCase {
    const char* key;
    int alpha, red, green, blue;
  } colors[] = {{"c1", 128, 255, 0, 0}, {"c2", 128, 255, 255, 255}, {"c3", 0, 0, 0, 255}, {"missing", 0, 0, 0, 0}};
  for (const ColorCase& c : colors) {
    const vq::graphics::Color color = s.GetColor(c.key);
    EXPECT_EQ(color.Alpha, c.alpha) << c.key;
    EXPECT_EQ(color.Red, c.red) << c.key;
    EXPECT_EQ(color.Green, c.green) << c.key;
    EXPECT_EQ(color.Blue, c.blue) << c.key;
  }

  int kept = 99;
  // ReadInt returns false and leaves the target alone for a missing key or bad text, so 99
  // survives until i succeeds and writes 12.
  EXPECT_FALSE(s.ReadInt("missing", kept));
  EXPECT_FALSE(s.ReadInt("word", kept));
  EXPECT_EQ(kept, 99);
  EXPECT_TRUE(s.ReadInt("i", kept));
  EXPECT_EQ(kept, 12);
  vq::String<char, 88> fixed;
  // The UTF-8 bytes are copied unchanged into a string of fixed capacity.
  EXPECT_TRUE(s.ReadFixedString("w", fixed));
  EXPECT_STREQ(fixed.c_str(), "\xC3\xA9");
}

TEST(SettingsTree, AttributesStaySortedAndDuplicatesAreKept) {
  CSettingsGroup g("g");
  // alpha is added twice. Both copies stay, sorted among the others by name.
  for (const char* name : {"zeta", "alpha", "mid", "alpha", "beta"}) g.AddValue(name, name);
  EXPECT_EQ(g.EnumAttributes(), 5u);
  std::string order;
  for (vq::u32 i = 0; i < g.EnumAttributes(); ++i) order += std::string(g.GetAttribute(i)) + " ";
  EXPECT_EQ(order, "alpha alpha beta mid zeta ");
  // Index 5 is one past the last attribute and yields an empty string.
  EXPECT_STREQ(g.GetAttribute(5), "");
  EXPECT_EQ(g.GetValue("alpha"), "alpha");
  EXPECT_TRUE(g.IsValue("mid"));
  EXPECT_FALSE(g.IsValue("gamma"));
  // Twenty more keys check that lookups still find each value after many inserts into the sorted
  // list.
  for (int i = 0; i < 20; ++i) g.AddValue("k" + std::to_string(i), "v" + std::to_string(i));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(g.GetValue("k" + std::to_string(i)), "v" + std::to_string(i));
}

// A start tag's attributes are sorted once when the tag ends: the result must be what
// adding them one by one gives, equal names included (the first one added is found first).
TEST(SettingsTree, LoadedAttributesMatchAddingThemOneByOne) {
  std::vector<std::pair<std::string, std::string>> attributes;
  for (int i = 0; i < 300; ++i) {
    // 37 and 300 share no factor, so k visits every value from 0 to 299 in a scrambled order. For
    // example, i = 1 gives k = 37, and since 37 % 3 is 1, the name is a37.
    const int k = i * 37 % 300;
    // Names repeat every 120 values of k, so many equal names arrive out of order, each carrying a
    // distinct value.
    attributes.push_back({(k % 3 ? "a" : "B") + std::to_string(k % 120), "v" + std::to_string(i)});
  }
  // Two dup attributes come last. Loading must return the first one's value, as AddValue gives.
  attributes.push_back({"dup", "first"});
  attributes.push_back({"dup", "second"});
  std::string body = "<item";
  CSettingsGroup expected("item");
  for (const auto& [name, value] : attributes) {
    body += " " + name + "='" + value + "'";
    expected.AddValue(name, value);
  }
  const SettingsGroupPtrT root = Load(body + "/>");
  const CSettingsGroup& item = root->GetChild("item");
  ASSERT_EQ(item.EnumAttributes(), expected.EnumAttributes());
  for (vq::u32 i = 0; i < item.EnumAttributes(); ++i) EXPECT_STREQ(item.GetAttribute(i), expected.GetAttribute(i)) << i;
  for (const auto& [name, value] : attributes) EXPECT_EQ(item.GetValue(name), expected.GetValue(name)) << name;

  const std::string two = "<p x='first' x='second'/>";
  const SettingsGroupPtrT loaded = Load(two);
  // Within one tag, the earlier of two equal names wins.
  EXPECT_EQ(loaded->GetChild("p").GetValue("x"), "first");

  // Added in one go after an attribute of the same name: the older one still comes first.
  CSettingsGroup merged("m");
  merged.AddValue("x", "old");
  // AddValues takes prepared keys and pooled strings. After it, a sorts to index 0, and x still
  // reads the value added before the batch.
  merged.AddValues({{CSettingsKey("x").Get(), vq::core::CSettingsRefCountedConstString("new")},
                    {CSettingsKey("a").Get(), vq::core::CSettingsRefCountedConstString("1")}});
  EXPECT_EQ(merged.EnumAttributes(), 3u);
  EXPECT_STREQ(merged.GetAttribute(0), "a");
  EXPECT_EQ(merged.GetValue("x"), "old");
}

// A damaged file is unreadable as a whole: what was read before the damage must not pass for
// the file (a cut game.xml would start the game with half its settings).
TEST(SettingsLoad, ADamagedDocumentAddsNothingAndIsLoggedWithFileAndLine) {
  std::string deep = "<settings>";
  for (int i = 0; i < 70; ++i) deep += "\n<g a='1'>";
  const struct {
    const char* name;
    std::string body;
    const char* line;
  } cases[] = {{"cut inside a start tag", "<settings a='1'>\n<window b='2' c='3", "line 3: an attribute value is not closed"},
               {"cut inside the root", "<settings a='1'>\n<window b='2'/>\n", "line 4: the document ends before its root"},
               {"nested too deep", deep, "line 66: elements nest deeper than 64 levels"}};
  k47test::TempDir dir;
  for (const auto& c : cases) {
    const std::string xml = kDecl + c.body;
    CSettingsGroup root;
    // Each case is tried from memory and from a file. Neither load may leave a child in root, and
    // the file load must log the path and the line where reading stopped.
    EXPECT_FALSE(CSettings::ParseXml(root, xml.data(), xml.size())) << c.name;
    EXPECT_EQ(root.EnumChildren(), 0u) << c.name;
    k47test::WriteFile(dir.File("damaged.xml"), xml);
    k47test::LogCapture log;
    EXPECT_FALSE(CSettings::LoadXmlDirect(root, vq::misc::Utf8ToUtf16(dir.File("damaged.xml")).c_str())) << c.name;
    EXPECT_EQ(root.EnumChildren(), 0u) << c.name;
    EXPECT_TRUE(log.Contains("[core][3]: '" + dir.File("damaged.xml") + "' is damaged at " + c.line)) << c.name << log.Text();
  }
}

// "nan" and "inf" convert like numbers, but a NaN volume would pass every range check after.
TEST(SettingsTree, NonFiniteFloatsAreRefusedLikeOtherBadNumbers) {
  // big is 1e39, beyond the largest float, and ok is an ordinary negative value that must still
  // parse.
  const SettingsGroupPtrT root = Load("<s nan='NaN' lower='nan' inf='inf' ninf='-inf' infinity='Infinity' big='1e39' ok='-1e-3'/>");
  const CSettingsGroup& s = root->GetChild("s");
  for (const char* key : {"nan", "lower", "inf", "ninf", "infinity", "big"}) {
    k47test::LogCapture log;
    EXPECT_EQ(s.GetFloat(key), 0.0f) << key;
    float kept = 7.0f;
    // ReadFloat refuses these values like bad text and leaves 7 in place.
    EXPECT_FALSE(s.ReadFloat(key, kept)) << key;
    EXPECT_EQ(kept, 7.0f) << key;
    EXPECT_TRUE(log.Contains(std::string("[core][2]: Settings value ") + key + "=\"" + s.GetValue(key) + "\" is not a number"))
        << log.Text();
  }
  EXPECT_FLOAT_EQ(s.GetFloat("ok"), -0.001f);
}

TEST(SettingsPool, CollectsUnusedTextsOnceMostlyUnused) {
  k47test::LogCapture log;
  // The pool counters are global, so the test measures from their value at its start.
  const vq::u32 usedBefore = vq::core::g_CharsUsedNow;
  {
    CSettingsGroup g("pool");
    vq::u32 bytes = 0;
    for (int i = 0; i < 400; ++i) {
      const std::string text = "pool test text " + std::to_string(i);
      g.AddValue("v", text);
      // Only distinct texts cost bytes, each its length plus a terminator. For example, pool test
      // text 0 counts 16 + 1 = 17.
      g.AddValue("w", text);  // a second reference costs nothing
      bytes += static_cast<vq::u32>(text.size() + 1);
    }
    EXPECT_EQ(vq::core::g_CharsUsedNow - usedBefore, bytes);
    // More than 4096 bytes were allocated in total, enough to reach the size at which collection
    // applies.
    EXPECT_GT(vq::core::g_CharsAllocatedTotal, 4096u);
  }
  // Destroying the group releases every text it referenced, so the used count returns to its
  // starting value.
  EXPECT_EQ(vq::core::g_CharsUsedNow, usedBefore);
  EXPECT_TRUE(log.Contains("[core][0]: CSettingsRefCountedConstString strings gc start. bytes: "));
  EXPECT_TRUE(log.Contains("[core][0]: CSettingsRefCountedConstString strings gc end. bytes: "));
  // A collection runs whenever more than a tenth of more than 4096 pooled bytes is unused.
  const vq::u32 total = vq::core::g_CharsAllocatedTotal;
  // For example, 5000 pooled bytes with 400 unused is 8 percent, which is within the bound.
  EXPECT_TRUE(total <= 4096 || (total - vq::core::g_CharsUsedNow) * 100 / total <= 10) << total;
}

TEST(SettingsLoad, ThroughThePackAndFromDisk) {
  k47test::TempDir dir;
  char cwd[4096];
  // The pack and the plain files are opened by relative names, so the test runs inside the
  // temporary directory and changes back at the end.
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  // With German preferred, the pack's copy under !langs/de replaces game.xml, so debug reads 2
  // rather than 1.
  vq::misc::sys::SetUserPreferredLanguage("de");
  std::string image, error;
  ASSERT_TRUE(vq::misc::pack::BuildImage({{"game.xml", kDecl + "<settings debug='1'/>"},
                                          {"!langs/de/game.xml", kDecl + "<settings debug='2'/>"}},
                                         image, error));
  k47test::WriteFile(dir.File("game.pack"), image);
  k47test::WriteFile(dir.File("options.xml"), kDecl + "<options volume='80'/>");
  // Without the XML declaration, this file is expected to fail loading.
  k47test::WriteFile(dir.File("broken.xml"), "<options volume='80'/>");
  {
    k47test::LogCapture log;
    vq::misc::CGamePack pack("game.pack");
    CSettingsGroup root;
    EXPECT_TRUE(CSettings::LoadXml(root, "game.xml", pack));
    EXPECT_EQ(root.GetChild("settings").GetInt("debug"), 2);
    EXPECT_TRUE(log.Contains("[core][0]: CSettings::LoadXml loading game.xml"));
    EXPECT_FALSE(CSettings::LoadXml(root, "missing.xml", pack));
    EXPECT_TRUE(log.Contains("[core][3]: CSettings::LoadXml failed on file missing.xml"));

    EXPECT_TRUE(CSettings::LoadXmlDirect(root, u"options.xml"));
    EXPECT_EQ(root.GetChild("options").GetInt("volume"), 80);
    EXPECT_FALSE(CSettings::LoadXmlDirect(root, u"broken.xml"));
    EXPECT_TRUE(log.Contains("[core][3]: CSettings::LoadXml failed on file broken.xml"));
    // Only game.xml and options.xml added children to root. The failed loads added none.
    EXPECT_EQ(root.EnumChildren(), 2u);
  }
  // Language and directory are restored so later tests see neither.
  vq::misc::sys::SetUserPreferredLanguage(nullptr);
  ASSERT_EQ(chdir(cwd), 0);
}
