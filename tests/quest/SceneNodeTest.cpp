// The scene node every object shares: flags, script slots, the outline, the game and editor
// drawing paths, and the common attributes written and read in the quest file.
#include <cmath>

#include "QuestTestSupport.h"
#include "quest/ImageObject.h"
#include "quest/SceneGroup.h"

namespace k47test {
namespace {

using qe::CBaseSceneObject;
using qe::CImageObject;
using vq::misc::Vector;

// The base alone, as scripts see a node before a concrete class adds to it.
class CBareNode : public CBaseSceneObject {
 public:
  // Clone copy-constructs a CBareNode from this one.
  CBaseSceneObject* Clone() override { return new CBareNode(*this); }
};

TEST(SceneNode, StartsEmptyAndKeepsFlagsAndScriptSlots) {
  CBareNode node;
  // A new node has no flags, an empty id and hint, no group, factor -1 for no fade, the base type,
  // and holds no point.
  EXPECT_EQ(node.GetFlags(), 0);
  EXPECT_EQ(node.GetObjectFlags(), 0);
  EXPECT_EQ(node.GetId(), "");
  EXPECT_EQ(node.GetHint(), "");
  EXPECT_EQ(node.GetParentGroup(), nullptr);
  EXPECT_EQ(node.GetAlphaFactor(), -1.0f);
  EXPECT_EQ(node.GetType(), CBaseSceneObject::ObjectType);
  EXPECT_FALSE(node.IsContains(Vector<float>(0, 0)));

  node.RaiseFlag(CBaseSceneObject::FlagSelected);
  node.RaiseFlag(CBaseSceneObject::FlagSelected);
  // Raising a flag twice sets a single bit, FlagSelected being 1; SetSelected(false) followed by
  // ClearFlag leaves 0.
  EXPECT_EQ(node.GetFlags(), 1);
  EXPECT_TRUE(node.IsSelected());
  node.SetSelected(false);
  node.ClearFlag(CBaseSceneObject::FlagSelected);
  EXPECT_EQ(node.GetFlags(), 0);
  node.RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  node.RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
  node.ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  // Hidden and Removed are raised, then Hidden cleared: only ObjectFlagRemoved, value 4, remains.
  EXPECT_EQ(node.GetObjectFlags(), 4);
  // ReadObjectFlag with the mask 4 | 8 is true though 8 is not set, so one set bit of the mask is
  // enough.
  EXPECT_TRUE(node.ReadObjectFlag(CBaseSceneObject::SceneObjectFlags(4 | 8)));

  node.SetLuaScript("click()", CBaseSceneObject::ScriptMouseClick);
  node.SetLuaScript("leave()", CBaseSceneObject::ScriptMouseLeave);
  // Slots 4 and -1 lie outside the script slots: storing there changes nothing and reading them
  // gives "", while slots 1 and 3, never set, stay empty.
  node.SetLuaScript("lost()", CBaseSceneObject::Scripts(4));
  node.SetLuaScript("lost()", CBaseSceneObject::Scripts(-1));
  const struct {
    int slot;
    const char* text;
  } slots[] = {{-1, ""}, {0, "click()"}, {1, ""}, {2, "leave()"}, {3, ""}, {4, ""}};
  for (const auto& s : slots) EXPECT_EQ(node.GetLuaScript(CBaseSceneObject::Scripts(s.slot)), s.text) << s.slot;

  CBareNode copy(node);
  // A copied node starts with reference count 0 but carries the original's object flags and
  // scripts.
  EXPECT_EQ(copy.GetRefCount(), 0u);
  EXPECT_EQ(copy.GetObjectFlags(), 4);
  EXPECT_EQ(copy.GetLuaScript(CBaseSceneObject::ScriptMouseLeave), "leave()");
}

TEST(SceneNode, OutlineIsTheSizeAroundThePositionTurnedAboutIt) {
  CImageObject object;
  object.SetPos(Vector<float>(300, 200));
  object.SetSize(Vector<float>(100, 20));
  // The size 100 by 20 is centred on (300, 200); turned by about a quarter turn it becomes 20 wide
  // and 100 high, x 290 to 310 and y 150 to 250.
  object.SetAngle(1.5708f);
  const vq::misc::Rect<float> box = object.GetPoly().GetBoundingRect();
  EXPECT_NEAR(box.X, 290, 0.01);
  EXPECT_NEAR(box.Y, 150, 0.01);
  EXPECT_NEAR(box.Width, 20, 0.01);
  EXPECT_NEAR(box.Height, 100, 0.01);
  // (295, 245) lies in the turned box; (345, 205) would lie in the unturned one, x 250 to 350 and
  // y 190 to 210, but not in this one.
  EXPECT_TRUE(object.CSceneObject::IsContains(Vector<float>(295, 245)));
  EXPECT_FALSE(object.CSceneObject::IsContains(Vector<float>(345, 205)));

  // No size, or a size that is no number: an outline that holds no point.
  for (const Vector<float>& size : {Vector<float>(0, 0), Vector<float>(0, 40), Vector<float>(NAN, 40)}) {
    // A zero size, a zero width or a NaN width holds nothing, not even the centre.
    object.SetSize(size);
    EXPECT_FALSE(object.CSceneObject::IsContains(Vector<float>(300, 200))) << size.x << " " << size.y;
  }
  object.SetSize(Vector<float>(0, 0));
  // A zero size still yields four finite corners.
  for (unsigned int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(object.GetPoly().Point(i).x));
}

class SceneNodeDrawTest : public QuestTest {
 protected:
  SceneNodeDrawTest() {
    m_Image->SetTextureId(OpaqueTexture);
    m_Image->SetPos(Vector<float>(100, 100));
    m_Image->SetSize(Vector<float>(40, 20));
  }
  boost::intrusive_ptr<CImageObject> m_Image{new CImageObject()};
};

TEST_F(SceneNodeDrawTest, GameDrawingScalesTheAlphaByTheFadeFactor) {
  const struct {
    float factor;
    int alpha;  // -1: nothing drawn
  } cases[] = {{-1.0f, 200}, {-3.0f, 200}, {0.5f, 100}, {1.0f, 200}, {0.0f, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    m_Image->SetColor(vq::graphics::Color(0xC8102030u));
    m_Image->SetAlphaFactor(c.factor);
    m_Frame.ClearDraws();
    m_Image->DrawGame(&m_Renderer);
    const auto vertices = m_Frame.Vertices();
    if (c.alpha < 0) {
      EXPECT_TRUE(vertices.empty());
      continue;
    }
    ASSERT_FALSE(vertices.empty());
    EXPECT_EQ(vertices[0].diffuse, (vq::u32(c.alpha) << 24) | 0x102030u);
  }
  // A half fade of full alpha truncates 127.5.
  m_Image->SetColor(vq::graphics::Color());
  m_Image->SetAlphaFactor(0.5f);
  m_Frame.ClearDraws();
  m_Image->DrawGame(&m_Renderer);
  ASSERT_FALSE(m_Frame.Vertices().empty());
  // The default colour has alpha 255, and 255 × 0.5 = 127.5 is cut to 127.
  EXPECT_EQ(m_Frame.Vertices()[0].diffuse >> 24, 127u);
  // The renderer's colour at the call multiplies in and is restored afterwards.
  m_Image->SetAlphaFactor(-1.0f);
  // The image's white multiplied by the renderer colour 0x80FFFFFF gives 0x80FFFFFF, and the
  // renderer holds that colour again after the draw.
  m_Renderer.SetColor(vq::graphics::Color(0x80FFFFFFu));
  m_Frame.ClearDraws();
  m_Image->DrawGame(&m_Renderer);
  EXPECT_EQ(m_Frame.Vertices()[0].diffuse, 0x80FFFFFFu);
  EXPECT_EQ(m_Renderer.GetColor().ToARGB(), 0x80FFFFFFu);
}

TEST_F(SceneNodeDrawTest, EditorDrawingShowsHiddenObjectsOnlyWhileSelected) {
  qe::CSceneGroup group;
  // The image is linked to a group it is not a child of, so only that group's flags count here.
  m_Image->SetParentGroup(&group);
  // The game's fade plays no part in the editor.
  m_Image->SetAlphaFactor(0.1f);
  const struct {
    const char* name;
    bool invisible, groupInvisible, selected;
    int alpha;      // of the image; -1: not drawn
    bool outline;   // four white lines
  } cases[] = {
      {"shown", false, false, false, 255, false},
      {"shown, selected", false, false, true, 255, true},
      {"invisible", true, false, false, -1, false},
      {"invisible, selected", true, false, true, 100, true},
      {"group invisible", false, true, false, -1, false},
      {"group invisible, selected", false, true, true, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An invisible object, or one in an invisible group, is drawn in the editor only while
    // selected, then with alpha 100; selection adds four outline lines.
    m_Image->SetFlags(c.invisible ? int(CBaseSceneObject::FlagInvisible) : 0);
    m_Image->SetSelected(c.selected);
    group.SetFlags(c.groupInvisible ? int(CBaseSceneObject::FlagInvisible) : 0);
    m_Frame.ClearDraws();
    m_Image->DoDrawForEditor(&m_Renderer);
    const auto& draws = m_Frame.Draws();
    std::size_t lines = 0, quads = 0;
    // Line-list draws add to lines and every other draw to quads, each by its primitive count.
    for (const auto& d : draws) (d.Type == vq::graphics::PrimitiveLineList ? lines : quads) += d.Primitives;
    EXPECT_EQ(lines, c.outline ? 4u : 0u);
    EXPECT_EQ(quads, c.alpha < 0 ? 0u : 2u);
    for (const vq::u32 colour : QuadColours(m_Frame)) EXPECT_EQ(int(colour >> 24), c.alpha);
  }
}

TEST(SceneNodeFile, WritesTheCommonAttributesInOrderAndReadsThemBack) {
  CImageObject object;
  object.SetId("key \"gold\"");
  object.SetHint("a <small> key & chain");
  object.SetObjectFlags(CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectCanAlwaysTake);
  object.SetFlags(CBaseSceneObject::FlagSelected | CBaseSceneObject::FlagNoDrag | CBaseSceneObject::FlagExpanded);
  object.SetLuaScript("if a < b then say(\"it's\") end\nnext()", CBaseSceneObject::ScriptMouseClick);
  object.SetLuaScript("enter()", CBaseSceneObject::ScriptInventoryClick);
  object.SetSound("creak");

  const std::string full = Written([&](vq::misc::CXmlElement& _root) { object.Save(_root, false); });
  EXPECT_EQ(AttributeNames(full, "object"),
            (std::vector<std::string>{"object_flags", "id", "hint", "editor_flags", "s1", "s2", "s3", "s4", "sound",
                                      "offset", "angle", "size", "type", "color", "image_id"}));
  // FlagSelected is 1, so saved editor flags of 10 are the other two flags without the selection.
  EXPECT_NE(full.find("editor_flags=\"10\""), std::string::npos) << "the selection is never saved";
  // A state save writes only object_flags, id, hint and type.
  const std::string state = Written([&](vq::misc::CXmlElement& _root) { object.Save(_root, true); });
  EXPECT_EQ(AttributeNames(state, "object"), (std::vector<std::string>{"object_flags", "id", "hint", "type"}));

  CParsedXml parsed(full);
  CImageObject loaded;
  loaded.SetSelected(true);
  // Loading clears the selection set just before, so only FlagNoDrag and FlagExpanded come from
  // the file; the escaped id, hint and multi-line script read back unchanged.
  loaded.Load(parsed.Element()->GetFirstChildRef(), false);
  EXPECT_EQ(loaded.GetId(), object.GetId());
  EXPECT_EQ(loaded.GetHint(), object.GetHint());
  EXPECT_EQ(loaded.GetObjectFlags(), object.GetObjectFlags());
  EXPECT_EQ(loaded.GetFlags(), CBaseSceneObject::FlagNoDrag | CBaseSceneObject::FlagExpanded);
  for (int slot = 0; slot < CBaseSceneObject::ScriptSlots; ++slot) {
    const auto s = CBaseSceneObject::Scripts(slot);
    EXPECT_EQ(loaded.GetLuaScript(s), object.GetLuaScript(s)) << slot;
  }
  EXPECT_EQ(loaded.GetSound(), "creak");

  // A state load reads the state alone: scripts, sound and editor flags stay as they were,
  // and the selection still goes.
  CParsedXml other(
      "<object object_flags='1' id='b' hint='h' editor_flags='5' s1='x' sound='y' type='image'/>");
  loaded.SetSelected(true);
  // The state load takes object_flags and id from the element, but the editor flags from the
  // earlier load stay (minus the selection), as do the click script and the sound.
  loaded.Load(other.Element(), true);
  EXPECT_EQ(loaded.GetObjectFlags(), 1);
  EXPECT_EQ(loaded.GetId(), "b");
  EXPECT_EQ(loaded.GetFlags(), CBaseSceneObject::FlagNoDrag | CBaseSceneObject::FlagExpanded);
  EXPECT_EQ(loaded.GetLuaScript(CBaseSceneObject::ScriptMouseClick), object.GetLuaScript(CBaseSceneObject::ScriptMouseClick));
  EXPECT_EQ(loaded.GetSound(), "creak");

  // Absent attributes: flags 0 and empty texts; absent scripts keep the slot.
  CParsedXml bare("<object type='image'/>");
  // A full load of a bare element resets the flags and id but keeps the inventory click script
  // from before.
  loaded.Load(bare.Element(), false);
  EXPECT_EQ(loaded.GetObjectFlags(), 0);
  EXPECT_EQ(loaded.GetFlags(), 0);
  EXPECT_EQ(loaded.GetId(), "");
  EXPECT_EQ(loaded.GetLuaScript(CBaseSceneObject::ScriptInventoryClick), "enter()");
}

}  // namespace
}  // namespace k47test
