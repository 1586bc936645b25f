// Quests, levels and scene objects saved and loaded by scripts: what is written reads back the same,
// and a save that fails leaves the earlier file whole.
#include <cerrno>
#include <filesystem>
#include <string>

#include "quest/bind/QuestBindTestSupport.h"
#include "vq/misc/sys/SafeSave.h"

namespace k47test {
namespace {

// A quest of two levels; the first has the scene "hall" with an image, a group of one state
// and an area of two points. The Describe functions tell a quest, level, scene, object or
// area as one line.
constexpr const char* QuestTree = R"lua(
  V = vq.misc.FloatVector
  local function Named(node, id) node.SetId(id) return node end
  quest = qe.CQuest()
  local one, hall = Named(qe.CLevel(), 'one'), Named(qe.CScene(), 'hall')
  one.SetLuaScript('start()', qe.CLevel.ScriptStart)
  one.SetSound('door', qe.CLevel.SoundOpenScene)
  hall.SetSize(V(800, 600)) hall.SetScript('go()') hall.SetFlags(1)
  local lamp = Named(qe.CImageObject(), 'lamp')
  lamp.SetHint('a lamp') lamp.SetTextureId('opaque') lamp.SetPos(V(10, 20))
  local door, zone = Named(qe.CSceneGroup(), 'door'), Named(qe.CArea(), 'zone')
  door.InsertChild(Named(qe.CImageObject(), 'open'), nil)
  zone.InsertPoint(qe.CAreaPoint(V(3, 4)), nil) zone.InsertPoint(qe.CAreaPoint(V(1, 2)), nil)
  hall.InsertObject(lamp, nil) hall.InsertObject(door, lamp) hall.InsertArea(zone, nil)
  one.InsertScene(hall, nil)
  quest.InsertLevel(one, nil) quest.InsertLevel(Named(qe.CLevel(), 'two'), one)

  -- Texts come back as std.string values: T makes them Lua strings.
  local T = tostring
  local function Each(it, f) local out = {} while not it.IsEnd() do out[#out + 1] = f(it.Get().get()) it.Next() end
    return table.concat(out, ' ') end
  function DescribeObject(o)
    local text = T(o.GetId()) .. '/' .. T(o.GetHint()) .. '/' .. o.GetPos().X .. ',' .. o.GetPos().Y
    if o.GetType() == qe.CBaseSceneObject.GroupType then text = text .. '#' .. __cast(o, qe.CSceneGroup).EnumChilds() end
    return text
  end
  function DescribeArea(a) return T(a.GetId()) .. '@' .. __cast(a, qe.CArea).EnumPoints() end
  function DescribeScene(s)
    return T(s.GetId()) .. ':' .. s.GetSize().X .. 'x' .. s.GetSize().Y .. ':' .. s.GetFlags() .. ':' ..
      T(s.GetScript()) .. ' [' .. Each(s.GetObjects(), DescribeObject) .. '] [' .. Each(s.GetAreas(), DescribeArea) .. ']'
  end
  function DescribeLevel(l)
    return T(l.GetId()) .. '(' .. T(l.GetLuaScript(qe.CLevel.ScriptStart)) .. ',' ..
      T(l.GetSound(qe.CLevel.SoundOpenScene)) .. ') ' .. Each(l.GetScenes(), DescribeScene)
  end
  function DescribeQuest(q) return Each(q.GetLevels(), DescribeLevel) end
)lua";

// The DescribeScene line that QuestTree's hall must give: size 800x600, flags 1, script go(), then
// lamp (hint, position 10,20) and the group door (empty hint, position 0,0, "#1" for its one
// state), and zone with its two points.
constexpr const char* HallText = "hall:800x600:1:go() [lamp/a lamp/10,20 door//0,0#1] [zone@2]";

// Installed as the replace step of a save: it fails every call, returning -1 with errno set to
// EIO, whatever the two paths.
int RefuseToReplace(const char*, const char*) {
  errno = EIO;
  return -1;
}

// Each test starts from the quest tree QuestTree builds in the fixture's Lua state, with a
// "properties" folder to save into.
class QuestFilesBindTest : public QuestBindTest {
 protected:
  // The base SetUp comes first because it makes the state that Run needs.
  void SetUp() override {
    QuestBindTest::SetUp();
    // Saves write into this folder, and Load with no path reads properties/quest.xml back from it,
    // as the tests below show.
    std::filesystem::create_directories("properties");
    Run(QuestTree);
  }
  WorkingFolder m_Folder;
};

TEST_F(QuestFilesBindTest, WhatScriptsSaveLoadsBackTheSame) {
  // DescribeQuest joins the levels with a space. Level two has empty texts and no scenes, so it
  // gives "two(,) ". Together: "one(start(),door) " + HallText + " " + "two(,) ".
  const std::string quest = std::string("one(start(),door) ") + HallText + " two(,) ";
  // Load takes no path here and still finds what Save wrote to properties/quest.xml.
  Run("quest.Save('properties/quest.xml') loaded = qe.CQuest() loaded.Load()");
  EXPECT_EQ(Eval("DescribeQuest(quest)"), quest);
  EXPECT_EQ(Eval("DescribeQuest(loaded)"), quest);
  // The loaded scene must also know its parent level again, not only its own fields.
  EXPECT_EQ(Eval("tostring(loaded.GetLevelById('one').GetSceneById('hall').GetParentLevel().GetId())"), "one");

  // A level and the scene's objects into elements of a script's own document, and back.
  Run(R"lua(
    local function SaveInto(file, save)
      local writer = vq.misc.CXmlWriter() local root = vq.misc.CXmlElement(writer, 'root')
      save(root) root.Flush() writer.SaveToFile(file)
      local document = vq.core.CSettings() document.LoadXml(file) return document
    end
    local function Hall() return quest.GetLevelById('one').GetSceneById('hall') end
    levelDoc = SaveInto('level.xml', function(e) quest.GetLevelById('one').Save(e, false) end)
    level = qe.CLevel() level.Load(levelDoc.GetChildRef('level', true), false)
    objectsDoc = SaveInto('objects.xml', function(e)
      Hall().IsContentObject('lamp').Save(e, false) Hall().IsContentObject('door').Save(e, false)
      Hall().IsContentArea('zone').Save(e, false) end)
    lamp = qe.CImageObject() lamp.Load(objectsDoc.GetChildRef('object', true), false)
    door = qe.CSceneGroup() door.Load(objectsDoc.GetChildRef('group', true), false)
    zone = qe.CArea() zone.Load(objectsDoc.GetChildRef('area', true), false)
  )lua");
  // Only level one went into this element, so the text ends at HallText with no "two(,) ".
  EXPECT_EQ(Eval("DescribeLevel(level)"), std::string("one(start(),door) ") + HallText);
  ExpectResults({{"DescribeObject(lamp)", "lamp/a lamp/10,20"},
                 {"DescribeObject(door)", "door//0,0#1"},
                 {"DescribeArea(zone)", "zone@2"}});
  // Clears every global this test made, so the Lua state holds none of these values past the test.
  Run("loaded, level, levelDoc, objectsDoc, lamp, door, zone = nil, nil, nil, nil, nil, nil, nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(QuestFilesBindTest, AFailedSaveKeepsTheEarlierFile) {
  // A first save succeeds, so there is an earlier file for the failed save to leave alone.
  Run("quest.Save('properties/quest.xml')");
  const std::string before = ReadFile("properties/quest.xml");
  // The saved text names the scene, so it holds the whole quest rather than an empty document.
  ASSERT_NE(before.find("hall"), std::string::npos);
  {
    // Counts what is asserted while it lives. The refused replace must give exactly one assertion.
    AssertionRecorder failedSaves;
    // SetReplaceFileStep hands back the step it replaces. It is put back right after, so the
    // refused saves below meet the usual step.
    const auto replace = vq::misc::sys::SetReplaceFileStep(&RefuseToReplace);
    // Removing level one first makes the attempted file differ from before. An unchanged file
    // afterwards can then only mean the save kept the earlier one.
    Run("quest.RemoveLevel(quest.GetLevelById('one')) quest.Save('properties/quest.xml')");
    vq::misc::sys::SetReplaceFileStep(replace);
    EXPECT_EQ(failedSaves.Count(), 1u);
  }
  // Found by the script fuzzer: a file that cannot be made reached the writer's development
  // assertion; it is refused before the quest is written.
  ExpectReports({{"quest.Save('no/such/folder/quest.xml')",
                  "qe.CQuest.Save: the folder of \"no/such/folder/quest.xml\" does not exist\n"},
                 {"quest.Save('properties')", "qe.CQuest.Save: \"properties\" is a folder\n"}});
  // Clears the reports just checked, so the final Errors check sees only what comes later.
  Errors().clear();
  EXPECT_EQ(ReadFile("properties/quest.xml"), before);
  std::size_t files = 0;
  // Counts regular files only. More than quest.xml would mean a write left its temporary file in
  // the folder.
  for (const auto& entry : std::filesystem::directory_iterator("properties")) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "no temporary file left behind";
  // The refused save did not create any part of the missing path.
  EXPECT_FALSE(std::filesystem::exists("no"));
  Run("loaded = qe.CQuest() loaded.Load()");
  // Two levels means the quest from before the removal: the failed save never reached the file
  // that is read.
  EXPECT_EQ(Eval("loaded.EnumLevels()"), "2") << "the earlier quest loads";
  Run("loaded = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
}  // namespace k47test
