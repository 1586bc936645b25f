// The quest data: the quest file compiled into its binary image byte for byte, levels built
// from the image equal to those the node loaders read, the choice between dump and quest
// file, elements the image cannot hold, and damaged images refused without a read past them.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "QuestTestSupport.h"
#include "quest/Area.h"
#include "quest/ClipObject.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/Quest.h"
#include "quest/QuestBuilder.h"
#include "quest/QuestCompiler.h"
#include "quest/QuestData.h"
#include "quest/SceneGroup.h"
#include "vq/diag/Message.h"

namespace k47test {
namespace {

using qe::CLevel;
using qe::CQuestData;
using qe::LevelPtrT;

// The smallest quest the golden image describes: one level, one scene and one image object with
// texture "t" and colour -1, with no areas. GoldenImage must match what the compiler makes of it
// byte for byte.
const char* const GoldenXml =
    "<Quest><level id=\"L1\"><scene id=\"S1\"><objects><object type=\"image\" id=\"o\" image_id=\"t\" "
    "color=\"-1\"/></objects><areas/></scene></level></Quest>";

// The image's fields written one by one, little endian, as the format lays them out.
class CExpectedImage {
 public:
  // Each writer appends its bytes and returns the builder, so a record's fields can be chained in
  // the order the image stores them.
  CExpectedImage& U32(vq::u32 _v) { return Raw(&_v, 4); }
  CExpectedImage& U16(vq::u16 _v) { return Raw(&_v, 2); }
  CExpectedImage& F32(float _v) { return Raw(&_v, 4); }
  // An id slot takes 96 bytes. It starts with four u16: the length, the capacity 88, the hash that
  // vq::String<char, 88> gives the text, and 0. The text follows, padded with zeros to 88. For
  // "L1" that is the 8-byte head, two characters and 86 zeros.
  CExpectedImage& Id(const char* _text) {
    const vq::u16 length = static_cast<vq::u16>(std::strlen(_text));
    U16(length).U16(88).U16(vq::String<char, 88>(_text).GetHash()).U16(0);
    Raw(_text, length);
    return Zeros(88 - length);
  }
  CExpectedImage& Zeros(std::size_t _count) {
    m_Bytes.append(_count, '\0');
    return *this;
  }
  CExpectedImage& Raw(const void* _data, std::size_t _size) {
    m_Bytes.append(static_cast<const char*>(_data), _size);
    return *this;
  }
  const std::string& Bytes() const { return m_Bytes; }

 private:
  std::string m_Bytes;
};

// The declaration is put in front so the settings reader takes the text. A failed parse is
// recorded, but the compiler still runs. The image comes back as a string so tests can compare,
// cut and patch it.
std::string Compiled(const std::string& _xml) {
  // The compiler takes the document, whose first child is the root element.
  vq::core::CSettingsGroup document;
  const std::string text = "<?xml version=\"1.0\"?>\n" + _xml;
  EXPECT_TRUE(vq::core::CSettings::ParseXml(document, text.data(), text.size()));
  const std::vector<vq::u8> image = qe::CompileQuest(document);
  return std::string(image.begin(), image.end());
}

// Reads a T at a byte offset. If the value would run past the end, it gives a zero value instead
// of reading outside the string, so checks on a short image fail plainly.
template <class T>
T At(const std::string& _image, std::size_t _offset) {
  T value{};
  if (_offset + sizeof(T) <= _image.size()) std::memcpy(&value, _image.data() + _offset, sizeof(T));
  return value;
}

// Overwrites the bytes at an offset with _value. A bad offset ends only this helper, since gtest's
// ASSERT macros return from the function they are in, which must return void.
template <class T>
void Put(std::string& _image, std::size_t _offset, T _value) {
  ASSERT_LE(_offset + sizeof(T), _image.size());
  std::memcpy(&_image[_offset], &_value, sizeof(T));
}

// Builds one level from the raw image and holds it in a LevelPtrT from the start.
LevelPtrT Build(const std::string& _image, const char* _id) {
  return LevelPtrT(qe::BuildLevel(reinterpret_cast<const vq::u8*>(_image.data()), static_cast<vq::u32>(_image.size()), _id));
}

// The golden quest's image written field by field; with a hint its block follows the header.
std::string GoldenImage(const char* _hint) {
  // A hint of up to three characters takes one 4-byte block: its text and a zero. Every length
  // that encloses the object grows by those 4 bytes.
  const vq::u16 hint = _hint ? 4 : 0;
  CExpectedImage image;
  // The image opens with this u32. A dump whose first four bytes differ from it is refused as an
  // incompatible version.
  image.U32(0xE9BCA601u);
  // Level record: the id, two u16 script block lengths (both 0), the scene count 1, and the level
  // length 472. That length counts from the level's id to the image's end: 476 bytes minus the
  // 4-byte magic.
  image.Id("L1").U16(0).U16(0).U32(1).U32(472 + hint);
  // Scene record from offset 112: the id, a u32, four floats, the script length 0, the scene
  // length 364 (476 minus 112), one object and no areas. Its head ends at 240.
  image.Id("S1").U32(0).F32(0).F32(0).F32(0).F32(0).U32(0).U32(364 + hint).U16(1).U16(0);
  // Object record from 240: the id, a u32, four script block lengths, the hint block length and
  // the type 2. Its head ends at 352, where the hint block or the payload begins.
  image.Id("o").U32(0).U16(0).U16(0).U16(0).U16(0).U16(hint).U16(2);
  if (_hint) image.Raw(_hint, 3).Zeros(1);
  // Image payload: the texture id's 96 bytes, four u16 of 255 (8 bytes) and five floats (20
  // bytes), 124 in all.
  image.Id("t").U16(255).U16(255).U16(255).U16(255).F32(0).F32(0).F32(0).F32(0).F32(0);
  return image.Bytes();
}

// Besides the whole image, the two lengths are read at their offsets, so a mismatch points at the
// level field (108) or the scene field (232).
TEST(QuestCompileTest, OneObjectQuestIsTheGoldenImage) {
  const std::string image = Compiled(GoldenXml);
  ASSERT_EQ(476u, image.size());
  EXPECT_EQ(472u, At<vq::u32>(image, 108));
  EXPECT_EQ(364u, At<vq::u32>(image, 112 + 120));
  EXPECT_EQ(GoldenImage(nullptr), image);

  std::string withHint = GoldenXml;
  // Inserting before image_id puts the hint inside the object element. The image grows by one
  // 4-byte hint block, to 480.
  withHint.replace(withHint.find("image_id"), 0, "hint=\"Key\" ");
  const std::string hinted = Compiled(withHint);
  ASSERT_EQ(480u, hinted.size());
  EXPECT_EQ(GoldenImage("Key"), hinted);
}

TEST(QuestCompileTest, TextBlocksArePaddedToFourWithATerminator) {
  // A text block holds the text, a zero and padding to a multiple of four, and an empty text takes
  // no block. "abc" needs 4 bytes with its terminator; "abcd" needs 5 and so rounds up to 8.
  const std::vector<std::pair<std::string, vq::u16>> cases = {{"", 0}, {"a", 4}, {"ab", 4}, {"abc", 4},
                                                             {"abcd", 8}, {"abcde", 8}, {"abcdefgh", 12}};
  for (const auto& c : cases) {
    const std::string image =
        Compiled("<Quest><level id='L'><scene id='S'><objects><object type='image' id='o' s2='" + c.first +
                 "'/></objects></scene></level></Quest>");
    // The s2 block length sits at byte 102 of the object record. With no hint and an empty s1,
    // s2's block is the first after the head at 352.
    EXPECT_EQ(c.second, At<vq::u16>(image, 240 + 102)) << c.first;
    EXPECT_EQ(476u + c.second, image.size()) << c.first;
    if (c.second) {
      EXPECT_EQ(c.first + std::string(c.second - c.first.size(), '\0'), image.substr(352, c.second));
    }
  }
}

// With neither a quest file nor a dump in the working folder, the image is the 4-byte magic alone.
// Any id, even an empty one, gives null, and no damage is reported.
TEST(QuestCompileTest, NoFileGivesTheMagicAloneAndEveryLevelIsNull) {
  WorkingFolder folder;
  LogCapture log;
  CQuestData data;
  data.Load();
  EXPECT_TRUE(data.IsCompiledHere());
  ASSERT_EQ(4u, data.GetSize());
  EXPECT_EQ(nullptr, LevelPtrT(data.CreateLevel("L1")));
  EXPECT_EQ(nullptr, LevelPtrT(data.CreateLevel("")));
  EXPECT_FALSE(log.Contains("damaged"));
}

// A quest that uses every record: three scenes, a group of an image and a clip, a plain image
// with scripts and a hint, an area with corners, flags, sizes, offsets and angles.
const char* const RichXml =
    "<Quest>"
    "<level id='cellar' s1='print(1)' s2='start()'>"
    "<scene id='S1' size='800 600' offset='10 20' flags='1' script='shown()'><objects>"
    "<object type='image' id='lamp' hint='A lamp' object_flags='2' s1='click()' s2='enter()' s3='leave()' s4='use()' "
    "offset='100.5 200.25' angle='0.5' size='40 20' color='-16776961' image_id='opaque'/>"
    "<group id='door' hint='Door' object_flags='8' s1='open()'>"
    "<object type='image' id='open' offset='1 2' size='3 4' color='-1' image_id='opaque'/>"
    "<object type='clip' id='shut' hint='Shut' offset='5 6' size='7 8' angle='1' color='2130706432' clip_id='lamp' "
    "use_alpha='true'/></group>"
    "<object type='clip' id='glow' color='-1' clip_id='lamp'/>"
    "</objects><areas><area id='exit' hint='Out' s1='go()'><point offset='0 0'/><point offset='50 0'/>"
    "<point offset='50 40'/></area><area id='nook'/></areas></scene>"
    "<scene id='S2'><objects/><areas/></scene>"
    "<scene id='S3' script='third()'><objects><object type='image' id='rug' color='-1' image_id='opaque'/></objects>"
    "<areas/></scene>"
    "</level>"
    "<level id='cellar' s1='second'/>"
    "<level id='attic'><scene id='A1'><objects/><areas/></scene></level>"
    "</Quest>";

// The quest file lies beside the clip declarations its clip objects name.
class QuestDataTest : public ::testing::Test {
 protected:
  // Diagnostic messages are switched off for each test and on again after it.
  void SetUp() override { vq::diag::message::Supress(true); }
  void TearDown() override { vq::diag::message::Supress(false); }
  // The quest file goes into the clip fixture's working folder, beside the clip declarations that
  // its clip objects name.
  void PutQuest(const std::string& _xml) {
    m_Clips.Folder().Put(qe::CQuest::QuestFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + _xml);
  }
  // A scene's saved XML as text, so a built scene can be compared with a node-loaded one.
  static std::string SceneText(qe::CScene& _scene) {
    return Written([&](vq::misc::CXmlElement& _root) { _scene.Save(_root, false); });
  }
  // Declares the test clips for the fixture's life and owns the working folder.
  CQuestClips m_Clips;
};

TEST_F(QuestDataTest, BuiltLevelEqualsTheNodeLoadedOneButForItsSceneOrder) {
  PutQuest(RichXml);
  CQuestData data;
  data.Load();
  // With no dump present, Load compiled the quest file, so this level comes from the image.
  LevelPtrT built(data.CreateLevel("cellar"));
  ASSERT_NE(nullptr, built);
  qe::CQuest quest;
  // The node loaders read the same file; their level is the reference.
  quest.Load();
  CLevel* loaded = quest.GetLevelById("cellar");
  ASSERT_NE(nullptr, loaded);

  std::string order;
  for (auto it = built->GetScenes(); !it.IsEnd(); it.Next()) order += it.Get()->GetId() + ";";
  // The built level lists its scenes in the reverse of the file's order. This is the one
  // difference from the loaded level.
  EXPECT_EQ("S3;S2;S1;", order);
  EXPECT_EQ(loaded->GetLuaScript(CLevel::ScriptLevel), built->GetLuaScript(CLevel::ScriptLevel));
  EXPECT_EQ(loaded->GetLuaScript(CLevel::ScriptStart), built->GetLuaScript(CLevel::ScriptStart));
  for (const char* id : {"S1", "S2", "S3"}) {
    qe::CScene* a = loaded->GetSceneById(id);
    qe::CScene* b = built->GetSceneById(id);
    ASSERT_NE(nullptr, b) << id;
    // The saved text compares every field the writer emits. The child lists and the checks below
    // cover what it leaves out.
    EXPECT_EQ(SceneText(*a), SceneText(*b)) << id;
    // Each built scene points back to the built level that owns it.
    EXPECT_EQ(built.get(), b->GetParentLevel());
    std::string childs;
    for (auto it = b->GetChilds(); !it.IsEnd(); it.Next()) childs += it.Get()->GetId() + ";";
    std::string expected;
    for (auto it = a->GetChilds(); !it.IsEnd(); it.Next()) expected += it.Get()->GetId() + ";";
    EXPECT_EQ(expected, childs) << id;
  }
  // What the written form does not show: the states' group and the clip's alpha switch.
  auto* door = static_cast<qe::CSceneGroup*>(built->FindObjectById("door", false, false));
  ASSERT_NE(nullptr, door);
  EXPECT_EQ(door, door->GetStateById("open")->GetParentGroup());
  EXPECT_EQ(door, door->GetStateById("shut")->GetParentGroup());
  EXPECT_TRUE(static_cast<qe::CClipObject*>(door->GetStateById("shut"))->IsUsingAlpha());
  auto* area = static_cast<qe::CArea*>(built->FindObjectById("exit", false, false));
  ASSERT_NE(nullptr, area);
  EXPECT_EQ(3u, area->EnumPoints());
  EXPECT_EQ("click()", built->FindObjectById("lamp", false, false)->GetLuaScript(qe::CBaseSceneObject::ScriptMouseClick));

  // The first of two levels with one id; unknown and empty ids build nothing.
  EXPECT_EQ("print(1)", built->GetLuaScript(CLevel::ScriptLevel));
  EXPECT_NE(nullptr, LevelPtrT(data.CreateLevel("attic")));
  EXPECT_EQ(nullptr, LevelPtrT(data.CreateLevel("garden")));
  EXPECT_EQ(nullptr, LevelPtrT(data.CreateLevel("")));
  // Ids match exactly, so a difference in case finds no level.
  EXPECT_EQ(nullptr, LevelPtrT(data.CreateLevel("Cellar")));
}

TEST_F(QuestDataTest, ABuiltLevelBelongsToItsFirstHolder) {
  PutQuest(RichXml);
  CQuestData data;
  data.Load();
  LevelPtrT level(data.CreateLevel("cellar"));
  ASSERT_NE(nullptr, level);
  // The level's number is looked up again after its only LevelPtrT lets go. A null lookup shows
  // that the release destroyed the level.
  const int number = qe::TreeNodeToInt(level.get());
  level.reset();
  EXPECT_EQ(nullptr, qe::IntToIntTreeNode(number)) << "the level outlived its only holder";
}

TEST_F(QuestDataTest, AnObjectWithoutColourIsTransparentInTheImage) {
  PutQuest("<Quest><level id='L'><scene id='S'><objects><object type='image' id='o' image_id='opaque'/>"
           "<object type='clip' id='c' clip_id='lamp'/></objects></scene></level></Quest>");
  CQuestData data;
  data.Load();
  LevelPtrT built(data.CreateLevel("L"));
  ASSERT_NE(nullptr, built);
  // Without a colour attribute, built objects get the all-zero colour, while the node loader
  // leaves the colour default-constructed.
  EXPECT_EQ(vq::graphics::Color(0, 0, 0, 0), built->FindObjectById("o", false, false)->GetColor());
  EXPECT_EQ(vq::graphics::Color(0, 0, 0, 0), built->FindObjectById("c", false, false)->GetColor());
  qe::CQuest quest;
  quest.Load();
  EXPECT_EQ(vq::graphics::Color(), quest.GetLevelById("L")->FindObjectById("o", false, false)->GetColor());
}

TEST_F(QuestDataTest, TheDumpWinsAndIsWrittenOnlyFromACompiledImage) {
  PutQuest(RichXml);
  CQuestData compiled;
  compiled.Load();
  ASSERT_TRUE(compiled.IsCompiledHere());
  // Save writes the compiled image to the dump file, which then equals the image byte for byte.
  ASSERT_TRUE(compiled.Save());
  const std::string dump = ReadFile(CQuestData::DumpFile);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(compiled.GetImage()), compiled.GetSize()), dump);

  // The quest file no longer matters.
  PutQuest("<Quest><level id='other'/></Quest>");
  CQuestData fromDump;
  fromDump.Load();
  EXPECT_FALSE(fromDump.IsCompiledHere());
  EXPECT_EQ(dump.size(), fromDump.GetSize());
  EXPECT_NE(nullptr, LevelPtrT(fromDump.CreateLevel("cellar")));
  EXPECT_EQ(nullptr, LevelPtrT(fromDump.CreateLevel("other")));
  // An image read from a dump was not compiled here, so Save writes nothing.
  EXPECT_FALSE(fromDump.Save());

  // Loading again takes the new state of the files.
  m_Clips.Folder().Put(CQuestData::DumpFile, std::string("\x01\xA6\xBC\xE8", 4) + dump.substr(4));
  LogCapture log;
  fromDump.Load();
  EXPECT_TRUE(log.Contains("quest.bindump has incompatible version.")) << log.Text();
  EXPECT_EQ(nullptr, fromDump.GetImage());
  EXPECT_EQ(nullptr, LevelPtrT(fromDump.CreateLevel("cellar")));
  EXPECT_EQ(nullptr, LevelPtrT(fromDump.CreateLevel("other")));
  EXPECT_FALSE(fromDump.Save());
}

TEST_F(QuestDataTest, ATooShortDumpHasTheWrongVersion) {
  PutQuest(RichXml);
  // Two bytes cannot hold the four-byte magic, so the dump counts as the wrong version, not as
  // damaged. The quest file beside it is not compiled instead.
  m_Clips.Folder().Put(CQuestData::DumpFile, std::string("\x01\xA6", 2));
  LogCapture log;
  CQuestData data;
  data.Load();
  EXPECT_TRUE(log.Contains("quest.bindump has incompatible version."));
  EXPECT_EQ(nullptr, LevelPtrT(data.CreateLevel("cellar")));
}

TEST_F(QuestDataTest, TheGlobalQuestDataIsOneForTheRun) {
  // Instance gives the same object on each call.
  EXPECT_EQ(&qe::g_QuestData::Instance(), &qe::g_QuestData::Instance());
}

TEST(QuestCompileTest, ElementsTheImageCannotHoldAreLoggedAndLeftOut) {
  // 200 characters exceed the 87 an id slot holds (88 with its terminator), so this level is
  // logged and left out together with its scene.
  const std::string longId(200, 'x');
  // 70000 is more than a u16 block length holds. 65531 characters plus a terminator make 65532, a
  // multiple of four that fits. The scene script has a u32 length and keeps all 70000.
  const std::string longText(70000, 'y');
  const std::string xml =
      "<Quest>"
      "<level id='" + longId + "'><scene id='lost'/></level>"
      "<level id='scripted' s1='" + longText + "'/>"
      "<note id='n'/>"
      "<level id='L' s2='" + longText.substr(0, 65531) + "'>"
      "<scene id='S' script='" + longText + "'><objects>"
      "<object type='image' id='a' image_id='opaque' color='-1'/>"
      "<object type='sound' id='unknown'/>"
      "<object type='image' id='" + longId + "'/>"
      "<object type='image' id='longhint' hint='" + longText + "'/>"
      "<objects><object type='image' id='nested'/></objects>"
      "<area id='misplaced'/>"
      "<group id='g'><object type='image' id='s1' color='-1'/><group id='inner'/><item id='odd'/>"
      "<object type='clip' id='s2' color='-1'/></group>"
      "<object type='clip' id='b' color='-1'/>"
      "</objects><areas><area id='x'><point offset='1 1'/><corner offset='2 2'/><point offset='3 3'/></area>"
      "<object id='stray'/></areas></scene>"
      "<extra id='e'/>"
      "</level>"
      "</Quest>";
  CQuestClips clips;
  LogCapture log;
  const std::string image = Compiled(xml);
  // Each element left out is named in the log: the text too long, the unknown type, the nested and
  // misplaced elements, and the unknown tags.
  for (const char* left : {"scripted", "unknown", "longhint", "<objects id", "misplaced", "inner", "odd", "<corner", "stray"})
    EXPECT_TRUE(log.Contains(left)) << left;
  EXPECT_TRUE(log.Contains("longer than 87 characters"));
  LevelPtrT level = Build(image, "L");
  ASSERT_NE(nullptr, level);
  EXPECT_EQ(65531u, level->GetLuaScript(CLevel::ScriptStart).size());
  // The level whose script did not fit is left out entirely, not built without its script.
  EXPECT_EQ(nullptr, Build(image, "scripted"));
  // Children of the root and of a level of other names are levels and scenes, as the node
  // loaders take them.
  EXPECT_NE(nullptr, Build(image, "n"));
  qe::CScene* scene = level->GetSceneById("S");
  ASSERT_NE(nullptr, scene);
  // The extra element inside L was taken as a second scene, named e.
  EXPECT_EQ(2u, level->EnumScenes());
  EXPECT_NE(nullptr, level->GetSceneById("e"));
  EXPECT_EQ(70000u, scene->GetScript().size());
  std::string objects;
  for (auto it = scene->GetObjects(); !it.IsEnd(); it.Next()) objects += it.Get()->GetId() + ";";
  // Top-level objects keep file order. The unknown type, long id, long hint, nested objects and
  // misplaced area are gone, and the group g stands as one object.
  EXPECT_EQ("a;g;b;", objects);
  std::string childs;
  for (auto it = scene->GetChilds(); !it.IsEnd(); it.Next()) childs += it.Get()->GetId() + ";";
  // Children list the group's states s1 and s2 in its place, without the inner group and the item
  // dropped from it.
  EXPECT_EQ("a;s1;s2;b;", childs);
  auto* area = static_cast<qe::CArea*>(scene->IsContentArea("x"));
  ASSERT_NE(nullptr, area);
  // The corner element between the two points is skipped, which leaves two points.
  EXPECT_EQ(2u, area->EnumPoints());
  // The stray object inside areas adds no area.
  EXPECT_EQ(1u, scene->EnumAreas());
  EXPECT_FALSE(log.Contains("damaged"));
}

TEST(QuestBuildTest, UnknownRecordsAreSteppedOverByTheirHeaders) {
  // Two objects, the first turned into a record of an unknown type with a hint: the builder
  // steps over its header and texts and still reads the second.
  std::string image = Compiled(
      "<Quest><level id='L'><scene id='S'><objects><object type='image' id='a' hint='xyz' s1='click()'/>"
      "<object type='image' id='b'/></objects></scene></level></Quest>");
  // Dropping a's image payload keeps every length right once its type says "none".
  const std::size_t payload = 240 + 112 + 4 + 8;
  // Removing the 124-byte payload shortens the level length at 108 and the scene length at 232 by
  // the same amount. Type 7 at 350 then marks a record the builder does not know.
  image.erase(payload, 124);
  Put<vq::u32>(image, 108, At<vq::u32>(image, 108) - 124);
  Put<vq::u32>(image, 232, At<vq::u32>(image, 232) - 124);
  Put<vq::u16>(image, 350, 7);
  // The builder passes over a by its head and text blocks, so b is the one object read.
  LevelPtrT level = Build(image, "L");
  ASSERT_NE(nullptr, level);
  std::string objects;
  for (auto it = level->GetSceneById("S")->GetObjects(); !it.IsEnd(); it.Next()) objects += it.Get()->GetId() + ";";
  EXPECT_EQ("b;", objects);
}

// One damaged image per field: each builds nothing, says why, and reads nothing past it.
TEST(QuestBuildTest, DamagedImagesAreRefused) {
  // The other three bases contain hint, area and group records, which golden lacks, so their
  // fields can be damaged too.
  const std::string golden = Compiled(GoldenXml);
  std::string hinted = GoldenXml;
  hinted.replace(hinted.find("image_id"), 0, "hint=\"Key\" ");
  const std::string withHint = Compiled(hinted);
  const std::string withArea = Compiled(
      "<Quest><level id=\"L1\"><scene id=\"S1\"><objects/><areas><area id=\"a\"><point offset=\"1 1\"/>"
      "<point offset=\"2 2\"/><point offset=\"3 3\"/></area></areas></scene></level></Quest>");
  const std::string withGroup = Compiled(
      "<Quest><level id=\"L1\"><scene id=\"S1\"><objects><group id=\"g\"><object type=\"image\" id=\"s\"/>"
      "</group></objects></scene></level></Quest>");
  // The sizes are asserted so the patches below land on their fields: the area's corner count at
  // 372, and the group's length at 352 and count at 356.
  ASSERT_EQ(400u, withArea.size());
  ASSERT_EQ(596u, withGroup.size());
  struct Case {
    const char* name;
    std::string image;
  };
  std::vector<Case> cases;
  // Copies a base, applies one patch and records the result under its name.
  const auto patched = [&](const char* _name, const std::string& _base, auto _patch) {
    std::string image = _base;
    _patch(image);
    cases.push_back({_name, image});
  };
  cases.push_back({"empty", ""});
  cases.push_back({"magic only, cut", golden.substr(0, 3)});
  // Each cut ends inside a record: 3 bytes is inside the magic, 50 inside the level id and 400
  // inside the image payload.
  cases.push_back({"cut in the level record", golden.substr(0, 50)});
  cases.push_back({"cut in the payload", golden.substr(0, 400)});
  cases.push_back({"trailing bytes", golden + std::string(10, '\x7f')});
  patched("level length 0", golden, [](std::string& _i) { Put<vq::u32>(_i, 108, 0); });
  // 104 is shorter than the level's own 108-byte head, from offset 4 to 112.
  patched("level length under its record", golden, [](std::string& _i) { Put<vq::u32>(_i, 108, 104); });
  patched("level length past the end", golden, [](std::string& _i) { Put<vq::u32>(_i, 108, 0xFFFFFFF0u); });
  patched("scene count huge", golden, [](std::string& _i) { Put<vq::u32>(_i, 104, 0xFFFFFFFFu); });
  patched("scene length 0", golden, [](std::string& _i) { Put<vq::u32>(_i, 232, 0); });
  patched("scene length past its level", golden, [](std::string& _i) { Put<vq::u32>(_i, 232, 5000); });
  patched("scene script past its scene", golden, [](std::string& _i) { Put<vq::u32>(_i, 228, 0xFFFFFFF0u); });
  patched("object count huge", golden, [](std::string& _i) { Put<vq::u16>(_i, 236, 0xFFFF); });
  patched("area count huge", golden, [](std::string& _i) { Put<vq::u16>(_i, 238, 0xFFFF); });
  // 3 is not a multiple of four, which every text block length must be.
  patched("level script block not a multiple of 4", golden, [](std::string& _i) { Put<vq::u16>(_i, 100, 3); });
  patched("hint block past its scene", golden, [](std::string& _i) { Put<vq::u16>(_i, 348, 0xFFFC); });
  // Byte 355 holds the zero after "Key"; an 'x' there leaves the hint without a terminator inside
  // its block.
  patched("hint block without terminator", withHint, [](std::string& _i) { _i[355] = 'x'; });
  // Offset 4 is the level id's length and offset 6 its capacity 88. A length of 90 overruns the
  // capacity, and a capacity of 40 is not 88.
  patched("level id longer than 87", golden, [](std::string& _i) { Put<vq::u16>(_i, 4, 90); });
  patched("level id of another capacity", golden, [](std::string& _i) { Put<vq::u16>(_i, 6, 40); });
  // A length of 88 leaves no room for the terminator in an 88-byte slot, so 87 is the most
  // allowed.
  patched("object id longer than 87", golden, [](std::string& _i) { Put<vq::u16>(_i, 240, 88); });
  // The texture id slot starts at 352. A length of 0 while its text still holds "t" leaves no zero
  // where the length says the text ends.
  patched("texture id unterminated", golden, [](std::string& _i) { Put<vq::u16>(_i, 352, 0); });
  patched("corner count huge", withArea, [](std::string& _i) { Put<vq::u32>(_i, 372, 0x20000000u); });
  // The area holds three points, so a count of 4 reaches past its record.
  patched("corner count one too many", withArea, [](std::string& _i) { Put<vq::u32>(_i, 372, 4); });
  patched("group length 0", withGroup, [](std::string& _i) { Put<vq::u32>(_i, 352, 0); });
  patched("group length past its scene", withGroup, [](std::string& _i) { Put<vq::u32>(_i, 352, 100000); });
  patched("group count past its states", withGroup, [](std::string& _i) { Put<vq::u32>(_i, 356, 1000); });
  for (const Case& c : cases) {
    LogCapture log;
    // Bytes after the last level are found only by a walk past it.
    if (std::string(c.name) != "trailing bytes") {
      EXPECT_EQ(nullptr, Build(c.image, "L1")) << c.name;
    }
    EXPECT_EQ(nullptr, Build(c.image, "other")) << c.name;
    // Every refusal logs the same damage prefix naming the dump file, whichever field was harmed.
    EXPECT_TRUE(log.Contains("[quest][3]: quest.bindump is damaged (")) << c.name << "\n" << log.Text();
  }
  // Unharmed, each builds.
  for (const std::string* image : {&golden, &withHint, &withArea, &withGroup})
    EXPECT_NE(nullptr, Build(*image, "L1"));
}

// Runs the dump tool from the build folder on a folder quoted for the shell, discarding its
// output. -1 means the run did not exit normally, as when a signal ends it.
int RunQuestDumpTool(const std::string& _folder) {
  const std::string command = std::string(K47_BINARY_DIR) + "/k47_questdump '" + _folder + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QuestDumpTool, WritesTheCompiledImageOverAnOldDump) {
  TempDir dir;
  // The tool reads properties/quest.xml under the given folder and writes the compiled image over
  // the old dump, here the golden image.
  WriteFile(dir.File("properties/quest.xml"), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + GoldenXml);
  WriteFile(dir.File("properties/quest.bindump"), "stale");
  ASSERT_EQ(0, RunQuestDumpTool(dir.Path()));
  EXPECT_EQ(GoldenImage(nullptr), ReadFile(dir.File("properties/quest.bindump")));
}

TEST(QuestDumpTool, FailsWithoutQuestFileOrFolder) {
  TempDir dir;
  // An empty folder has no quest file and a missing path has no folder; the tool exits with status
  // 1 in both cases.
  EXPECT_EQ(1, RunQuestDumpTool(dir.Path()));
  EXPECT_EQ(1, RunQuestDumpTool(dir.File("missing")));
}

}  // namespace
}  // namespace k47test
