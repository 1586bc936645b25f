// Scenes: their object, area and total child lists, game and editor drawing, updates, the
// "scene" element with its reading quirks, deep clones and the scene script.
#include "QuestTestSupport.h"
#include "quest/Area.h"
#include "quest/ClipObject.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/LevelLua.h"
#include "quest/Scene.h"
#include "quest/SceneGroup.h"
#include "vq/lua/LuaTestFixture.h"

namespace k47test {
namespace {

using qe::CArea;
using qe::CAreaPoint;
using qe::CBaseSceneObject;
using qe::CImageObject;
using qe::CScene;
using qe::CSceneGroup;
using qe::SceneObjectPtrT;
using vq::misc::Vector;

// An image that notes its updates in a shared record.
class CNotingImage : public CImageObject {
 public:
  // The record is held by reference, so it must outlive every image made with it.
  CNotingImage(const char* _id, std::string& _record) : m_Record(_record) { SetId(_id); }
  // Update only appends the id, without running the image's own update.
  void Update() override { m_Record += GetId(); }

 private:
  std::string& m_Record;
};

// An 8 by 8 opaque image at (20, 20), coloured so that each draw can be told apart by its colour.
boost::intrusive_ptr<CImageObject> Image(const char* _id, vq::u32 _argb = 0xFFFFFFFFu) {
  boost::intrusive_ptr<CImageObject> image(new CImageObject());
  image->SetId(_id);
  image->SetTextureId(OpaqueTexture);
  image->SetPos({20, 20});
  image->SetSize({8, 8});
  image->SetColor(vq::graphics::Color(_argb));
  return image;
}

// A 10 by 10 square area spanning x to x + 10 and y to y + 10; each corner is inserted with
// nullptr as the point to follow.
boost::intrusive_ptr<CArea> Square(const char* _id, float _x, float _y) {
  boost::intrusive_ptr<CArea> area(new CArea());
  area->SetId(_id);
  for (const Vector<float>& corner : {Vector<float>(_x, _y + 10), Vector<float>(_x + 10, _y + 10),
                                      Vector<float>(_x + 10, _y), Vector<float>(_x, _y)})
    area->InsertPoint(new CAreaPoint(corner), nullptr);
  return area;
}

// Works with any cursor offering IsEnd, Next and Get.
template <class Cursor>
std::string Ids(Cursor _cursor) {
  std::string ids;
  for (; !_cursor.IsEnd(); _cursor.Next()) ids += _cursor.Get()->GetId();
  return ids;
}

// The scene writes into a "scene" element made under the root, so the text holds that element with
// the scene's attributes and children.
std::string SceneText(CScene& _scene, bool _stateOnly = false) {
  return Written([&](vq::misc::CXmlElement& _root) {
    vq::misc::CXmlElement element(_root, "scene");
    _scene.Save(element, _stateOnly);
  });
}

class SceneTest : public QuestTest {
 protected:
  CQuestClips m_Clips;
};

TEST_F(SceneTest, InsertsAfterAnObjectOrAtTheFrontAndFindsTheTopmostById) {
  auto o1 = Image("1"), o2 = Image("2"), o3 = Image("3"), o4 = Image("4");
  CImageObject stranger;
  const struct {
    CBaseSceneObject* after;
    const char* order;
  } cases[] = {{o2.get(), "1243"}, {nullptr, "4123"}, {o3.get(), "1234"}, {&stranger, "4123"}};
  for (const auto& c : cases) {
    CScene scene;
    for (const auto& o : {o3, o2, o1}) scene.InsertObject(o, nullptr);
    scene.InsertObject(o4, c.after);
    EXPECT_EQ(Ids(scene.GetObjects()), c.order);
    // The area list takes any scene object here; o1 after o4 gives "41".
    scene.InsertArea(o4, nullptr);
    scene.InsertArea(o1, o4.get());
    EXPECT_EQ(Ids(scene.GetAreas()), "41");
    // Inserting leaves the total child list empty until UpdateTotalChildList runs.
    EXPECT_EQ(scene.EnumChilds(), 0u) << "inserting leaves the total child list";
  }
  CScene scene;
  auto twin = Image("1");
  for (const auto& o : {twin, o2, o1}) scene.InsertObject(o, nullptr);
  // The list is now o2, o1, o2, twin; IsContentObject returns the last match in list order, the
  // twin, which is drawn last and so on top.
  scene.InsertObject(o2, nullptr);
  EXPECT_EQ(scene.IsContentObject("1"), twin.get());
  EXPECT_EQ(scene.IsContentObject("5"), nullptr);
  // RemoveObject drops both entries of o2, leaving o1 and the twin, "11".
  scene.RemoveObject(*o2);
  EXPECT_EQ(Ids(scene.GetObjects()), "11");
  scene.InsertArea(Square("a", 0, 0), nullptr);
  EXPECT_EQ(scene.IsContentArea("a")->GetId(), "a");
  EXPECT_EQ(scene.IsContentArea("1"), nullptr);

  scene.RaiseFlag(CScene::FlagSceneInNewWindow);
  scene.RaiseFlag(CScene::FlagMainScene);
  scene.ClearFlag(CScene::FlagSceneInNewWindow);
  // Only FlagMainScene remains, with value 1.
  EXPECT_EQ(scene.GetFlags(), 1);
}

TEST_F(SceneTest, TheTotalChildListFlattensGroupsIntoTheirStates) {
  CScene scene;
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  boost::intrusive_ptr<CSceneGroup> inner(new CSceneGroup());
  inner->SetId("I");
  group->InsertChild(Image("T"), nullptr);
  group->InsertChild(inner, nullptr);
  group->InsertChild(Image("S"), nullptr);
  scene.InsertObject(Image("3"), nullptr);
  scene.InsertObject(group, nullptr);
  scene.InsertObject(Image("1"), nullptr);
  scene.UpdateTotalChildList();
  EXPECT_EQ(Ids(scene.GetChilds()), "1SIT3");
  EXPECT_EQ(scene.EnumObjects(), 3u);
  EXPECT_EQ(scene.EnumChilds(), 5u);
}

TEST_F(SceneTest, UpdatesRunFromTheLastObjectToTheFirst) {
  std::string record;
  CScene scene;
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  group->InsertChild(new CNotingImage("b", record), nullptr);
  group->InsertChild(new CNotingImage("a", record), nullptr);
  boost::intrusive_ptr<CNotingImage> removed(new CNotingImage("r", record));
  removed->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
  scene.InsertObject(new CNotingImage("z", record), nullptr);
  scene.InsertObject(removed, nullptr);
  scene.InsertObject(group, nullptr);
  scene.InsertObject(new CNotingImage("x", record), nullptr);
  scene.UpdateGame();
  // UpdateGame walks the objects from last to first: z, then the removed r is skipped, then the
  // group's states from last to first (b, a), then x.
  EXPECT_EQ(record, "zbax");
  scene.UpdateTotalChildList();
  record.clear();
  scene.Update();
  // Update walks the total child list from last to first and includes the removed r.
  EXPECT_EQ(record, "zrbax");
}

TEST_F(SceneTest, GameDrawingHonoursRemovedHiddenAndFadingObjects) {
  auto o1 = Image("1", 0xFF000001u), o2 = Image("2", 0xFF000002u), o3 = Image("3", 0xFF000003u);
  CScene scene;
  for (const auto& o : {o3, o2, o1}) scene.InsertObject(o, nullptr);
  scene.InsertArea(Square("a", 100, 100), nullptr);
  const struct {
    const char* name;
    vq::u32 flags;
    float factor;
    std::vector<vq::u32> colours;
  } cases[] = {
      {"all shown, in list order", 0, -1.0f, {0xFF000001u, 0xFF000002u, 0xFF000003u}},
      {"hidden", CBaseSceneObject::ObjectFlagHidden, -1.0f, {0xFF000001u, 0xFF000003u}},
      {"hidden, fading", CBaseSceneObject::ObjectFlagHidden, 0.3f, {0xFF000001u, 0x4C000002u, 0xFF000003u}},
      {"removed, fading", CBaseSceneObject::ObjectFlagRemoved, 0.3f, {0xFF000001u, 0xFF000003u}},
  };
  // Objects draw in list order 1, 2, 3. A hidden object draws only while it fades, 0.3 × 255 =
  // 76.5 cut to 0x4C; a removed object never draws, fade or not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    o2->SetObjectFlags(int(c.flags));
    o2->SetAlphaFactor(c.factor);
    m_Frame.ClearDraws();
    scene.DrawGame(&m_Renderer);
    EXPECT_EQ(QuadColours(m_Frame), c.colours);
  }
  // Areas show only while the scene's level shows them.
  o2->SetObjectFlags(0);
  qe::CLevel level;
  const struct {
    qe::CLevel* level;
    bool show;
    std::size_t quads;
  } levels[] = {{nullptr, true, 3}, {&level, false, 3}, {&level, true, 3 + 4}};
  for (const auto& l : levels) {
    scene.SetParentLevel(l.level);
    level.SetShowChildSceneAreas(l.show);
    m_Frame.ClearDraws();
    scene.DrawGame(&m_Renderer);
    EXPECT_EQ(QuadColours(m_Frame).size(), l.quads) << (l.level ? "level" : "no level") << " " << l.show;
  }
}

TEST_F(SceneTest, EditorViewDrawsTheFrameLeavesAndAreasAtTheOffset) {
  CScene scene;
  scene.SetSize({300, 200});
  scene.SetOffset({100, 50});
  auto hidden = Image("h");
  hidden->SetFlags(CBaseSceneObject::FlagInvisible);
  scene.InsertObject(hidden, nullptr);
  scene.InsertObject(Image("v"), nullptr);
  scene.InsertArea(Square("a", 40, 60), nullptr);
  scene.UpdateTotalChildList();
  // The image flagged invisible and not selected is not drawn.
  scene.DrawInEditor(&m_Renderer);
  std::size_t lines = 0;
  for (const RecordedDraw& d : m_Frame.Draws())
    if (d.Type == vq::graphics::PrimitiveLineList) lines += d.Primitives;
  EXPECT_EQ(lines, 4u + 4u);  // the scene's frame and the area's outline
  const auto colours = QuadColours(m_Frame);
  ASSERT_EQ(colours.size(), 1u + 4u);  // the visible image and four corner marks
  // The mark of the corner (40, 60) lands at the offset plus its own coordinates.
  bool cornerFound = false;
  // The corner (40, 60) plus the offset (100, 50) is (140, 110); a vertex of its mark lies 3 units
  // less on each axis, matched within 0.6.
  for (const auto& v : m_Frame.Vertices())
    if (std::abs(v.x - 137) < 0.6f && std::abs(v.y - 107) < 0.6f) cornerFound = true;
  EXPECT_TRUE(cornerFound);
}

// Mixes elements the loader must skip (a note, a sound object, a comment among the areas) with
// image, group and clip objects, and keeps the areas under an extra element.
const char* const QuestScene = R"x(<scene id="hall" size="1024 768" offset="0 10" flags="1" script="look()">
  <objects>
    <object type="image" id="lamp" offset="100 100" size="20 20" image_id="opaque" color="-1"/>
    <note id="stray"/>
    <group id="door" hint="A door">
      <object type="image" id="open" offset="10 10" size="4 4" image_id="opaque"/>
      <object type="image" id="shut" object_flags="2" offset="12 10" size="4 4" image_id="opaque"/>
    </group>
    <object type="sound" id="odd"/>
    <object type="image" id="rug" offset="1.500 2" angle="0.250" size="30 10" image_id="probe" color="#128 255 0 0"/>
    <object type="clip" id="lamp_clip" offset="600 300" size="200 100" clip_id="lamp" use_alpha="true"/>
  </objects>
  <extra><areas>
    <area id="exit" s1="leave()"><point offset="0 0"/><point offset="40 0"/><point offset="40 40"/></area>
    <comment/>
    <area id="window"><point offset="5 5"/><point offset="6 5"/><point offset="6 6"/></area>
  </areas></extra>
</scene>)x";

TEST_F(SceneTest, LoadsObjectsGroupsAndAreasAndSkipsWhatItDoesNotKnow) {
  LogCapture log;
  CParsedXml parsed(QuestScene);
  CScene scene;
  // Objects come in file order, and in the total child list the group's two states stand in its
  // place.
  scene.Load(parsed.Element(), false);
  EXPECT_EQ(scene.GetId(), "hall");
  EXPECT_EQ(scene.GetSize(), Vector<float>(1024, 768));
  EXPECT_EQ(scene.GetOffset(), Vector<float>(0, 10));
  EXPECT_EQ(scene.GetFlags(), 1);
  EXPECT_EQ(scene.GetScript(), "look()");
  EXPECT_EQ(Ids(scene.GetObjects()), "lampdoorruglamp_clip");
  EXPECT_EQ(Ids(scene.GetChilds()), "lampopenshutruglamp_clip");
  EXPECT_EQ(Ids(scene.GetAreas()), "exitwindow");
  EXPECT_TRUE(log.Contains("<note id=\"stray\">: not a scene object, skipped"));
  EXPECT_TRUE(log.Contains("<object id=\"odd\">: unknown object type, skipped"));
  EXPECT_TRUE(log.Contains("<comment id=\"\">: not an area, skipped"));
  // (30, 10) lies in the triangle (0, 0), (40, 0), (40, 40), since 10 is below 30.
  EXPECT_TRUE(scene.IsContentArea("exit")->IsContains({30, 10}));
  EXPECT_EQ(static_cast<CSceneGroup*>(scene.IsContentObject("door"))->GetFirstVisibleState(), "open");
  const auto* clip = dynamic_cast<const qe::CClipObject*>(scene.IsContentObject("lamp_clip"));
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->IsUsingAlpha());
  EXPECT_FLOAT_EQ(clip->GetClipTime(), 1200.0f);

  // A state load keeps script, size and offset, appends what it finds, and leaves the total
  // child list alone.
  CParsedXml state(
      R"x(<scene id="hall2" size="1 1" offset="2 2" flags="2" script="x()"><objects>)x"
      R"x(<object type="image" id="new" object_flags="4"/></objects></scene>)x");
  // The state load takes id and flags, keeps script, size and offset, appends "new", and leaves
  // the total child list at five.
  scene.Load(state.Element(), true);
  EXPECT_EQ(scene.GetId(), "hall2");
  EXPECT_EQ(scene.GetFlags(), 2);
  EXPECT_EQ(scene.GetScript(), "look()");
  EXPECT_EQ(scene.GetSize(), Vector<float>(1024, 768));
  EXPECT_EQ(Ids(scene.GetObjects()), "lampdoorruglamp_clipnew");
  EXPECT_EQ(scene.EnumChilds(), 5u);

  // Objects are read only from a direct "objects" child; areas are found at any depth.
  CParsedXml nested(R"x(<scene><deeper><objects><object type="image" id="x"/></objects>)x"
                    R"x(<areas><area id="y"/></areas></deeper></scene>)x");
  CScene other;
  other.Load(nested.Element(), false);
  EXPECT_EQ(other.EnumObjects(), 0u);
  EXPECT_EQ(Ids(other.GetAreas()), "y");
  // Loading a null element keeps the area read before.
  other.Load(nullptr, false);
  EXPECT_EQ(other.EnumAreas(), 1u);
}

TEST_F(SceneTest, ASavedSceneLoadsBackTheSame) {
  CParsedXml parsed(QuestScene);
  CScene scene;
  scene.Load(parsed.Element(), false);
  scene.SetScript("if seen < 2 then say(\"hello\") end\nlook()");
  const std::string text = SceneText(scene);
  const std::size_t objects = text.find("<objects >"), areas = text.find("<areas >");
  EXPECT_EQ(AttributeNames(text, "scene"), (std::vector<std::string>{"id", "size", "offset", "flags", "script"}));
  // Objects come before areas, the group sits inside the objects section, and areas follow.
  EXPECT_LT(objects, areas);
  EXPECT_LT(text.find("<group "), areas);
  EXPECT_GT(text.find("<area "), areas);

  CParsedXml again(text);
  CScene loaded;
  // Reloading and writing again must give the same text, the multi-line script with quotes and "<"
  // included.
  loaded.Load(again.Element()->GetFirstChildRef(), false);
  EXPECT_EQ(SceneText(loaded), text);
  EXPECT_EQ(loaded.GetScript(), scene.GetScript());
  EXPECT_EQ(Ids(loaded.GetChilds()), Ids(scene.GetChilds()));

  // The scene's own attributes are written in both modes; its children save their state.
  const std::string state = SceneText(scene, true);
  EXPECT_EQ(AttributeNames(state, "scene"), (std::vector<std::string>{"id", "size", "offset", "flags", "script"}));
  // The state save writes no area points and no image ids.
  EXPECT_EQ(state.find("point"), std::string::npos);
  EXPECT_EQ(state.find("image_id"), std::string::npos);
}

TEST_F(SceneTest, ACloneIsDeep) {
  CParsedXml parsed(QuestScene);
  CScene scene;
  scene.Load(parsed.Element(), false);
  boost::intrusive_ptr<CScene> clone(scene.Clone());
  EXPECT_EQ(SceneText(*clone), SceneText(scene));
  EXPECT_NE(clone->IsContentObject("lamp"), scene.IsContentObject("lamp"));
  EXPECT_NE(clone->IsContentArea("exit"), scene.IsContentArea("exit"));
  auto* door = static_cast<CSceneGroup*>(clone->IsContentObject("door"));
  EXPECT_EQ(door->GetStateById("open")->GetParentGroup(), door);
  EXPECT_EQ(Ids(clone->GetChilds()), "lampopenshutruglamp_clip");
  // The clone's total child list holds new objects, not the originals.
  EXPECT_NE(clone->GetChilds().Get().get(), scene.GetChilds().Get().get());

  // AddNewImage puts "new_image" first in both the object list and the total child list, with an 8
  // by 8 texture size, and the original scene keeps its four objects.
  clone->AddNewImage();
  EXPECT_EQ(Ids(clone->GetObjects()), "new_imagelampdoorruglamp_clip");
  EXPECT_EQ(Ids(clone->GetChilds()), "new_imagelampopenshutruglamp_clip");
  auto* added = static_cast<CImageObject*>(clone->IsContentObject("new_image"));
  EXPECT_EQ(added->GetTextureSize(), Vector<float>(8, 8));
  EXPECT_EQ(scene.EnumObjects(), 4u);
}

// The scene script runs in the scripts' level state, bound there as the game binds scenes.
class SceneScriptTest : public QuestTest {
 protected:
  // Binds CScene, with EnumObjects alone, into the level state named "qe_level", then makes the
  // quest and shown tables the scripts write to.
  void SetUp() override {
    QuestTest::SetUp();
    vq::diag::message::Supress(true);
    m_Lua = std::make_unique<CRecordingLua>("qe_level");
    m_Lua->BeginBinding();
    m_Lua->Bind(vexbind::Namespace("qe").AddClass(
        vexbind::Class<CScene>("CScene").Method("EnumObjects", &CScene::EnumObjects)));
    m_Lua->EndBinding();
    EXPECT_TRUE(m_Lua->Run("quest = {} shown = {}"));
  }
  // Evaluates the expression through tostring into the global __value, copies it off the Lua stack
  // and pops it, leaving the stack as it was.
  std::string Global(const char* _expression) {
    EXPECT_TRUE(m_Lua->Run(std::string("__value = tostring(") + _expression + ")"));
    lua_getglobal(m_Lua->GetState(), "__value");
    const std::string value = lua_tostring(m_Lua->GetState(), -1);
    lua_pop(m_Lua->GetState(), 1);
    return value;
  }

  std::unique_ptr<CRecordingLua> m_Lua;
};

TEST_F(SceneScriptTest, DefinesAndCallsTheShowFunctionWithTheScene) {
  CScene scene;
  scene.InsertObject(Image("a"), nullptr);
  scene.InsertObject(Image("b"), nullptr);
  const std::string body = "shown.objects = _current_scene.EnumObjects() shown.source = debug.getinfo(1, 'S').source";
  scene.SetScript(body);
  // The body is wrapped as quest.on_show_scene(_current_scene) and called with this scene, which
  // has two objects.
  scene.RunSceneScript();
  EXPECT_EQ(Global("shown.objects"), "2");
  EXPECT_EQ(Global("shown.source"), "function quest.on_show_scene(_current_scene)\n" + body + "\nend");
  EXPECT_TRUE(m_Lua->m_Errors.empty());

  // An empty script runs nothing; the function stays as it was.
  CScene empty;
  // shown.objects stays 2, so the earlier function was not called again.
  empty.RunSceneScript();
  EXPECT_EQ(Global("shown.objects"), "2");

  // A script that does not compile is reported, and the earlier function is not called with
  // this scene.
  CScene broken;
  broken.SetScript("shown.objects = (");
  // The compile error is reported once and shown.objects stays 2, so the earlier on_show_scene was
  // not called with this scene, which has no objects.
  broken.RunSceneScript();
  ASSERT_EQ(m_Lua->m_Errors.size(), 1u);
  EXPECT_NE(m_Lua->m_Errors[0].find("unexpected symbol"), std::string::npos) << m_Lua->m_Errors[0];
  EXPECT_EQ(Global("shown.objects"), "2");

  // An error while it runs goes to the host's reports.
  broken.SetScript("error('no lamp here')");
  // The runtime error becomes the second report and carries the message.
  broken.RunSceneScript();
  ASSERT_EQ(m_Lua->m_Errors.size(), 2u);
  EXPECT_NE(m_Lua->m_Errors[1].find("no lamp here"), std::string::npos);
}

TEST(SceneScript, WithoutTheLevelStateTheScriptIsSkippedWithOneLogLine) {
  {
    // Found once, so that the next absence is reported afresh.
    CRecordingLua present("qe_level");
    // While present lives, GetLevelLua finds it.
    EXPECT_EQ(qe::GetLevelLua(), &present);
  }
  LogCapture log;
  CScene scene;
  scene.SetScript("shown = 1");
  scene.RunSceneScript();
  scene.RunSceneScript();
  const std::string text = log.Text();
  const std::string line = "[quest][3]: Lua state qe_level not found, its scripts are skipped";
  ASSERT_NE(text.find(line), std::string::npos);
  // find equals rfind, so two runs without the state log the line once.
  EXPECT_EQ(text.find(line), text.rfind(line));
}

}  // namespace
}  // namespace k47test
