// The game cursor: the look it draws for a carried object, its placement and scale at the
// pointer, the pre-image, and the hint text with its font, switches and work-area edge.
#include <cmath>

#include "QuestTestSupport.h"
#include "quest/Area.h"
#include "quest/Cursor.h"
#include "quest/ImageObject.h"
#include "quest/SceneGroup.h"
#include "support/Sans12Font.h"
#include "vq/graphics/Font.h"
#include "vq/gui/Cursor.h"
#include "vq/misc/StringTable.h"

namespace k47test {
namespace {

using qe::CBaseSceneObject;
using qe::CCursor;
using qe::CImageObject;
using qe::CSceneGroup;
using qe::SceneObjectPtrT;
using vq::misc::Vector;

// Every state gets OpaqueTexture, so it always has something to draw. Raising the hidden flag lets
// a case decide which states count as visible when the cursor picks a look from a group.
boost::intrusive_ptr<CImageObject> Image(const std::string& _id, Vector<float> _size, bool _hidden = false) {
  boost::intrusive_ptr<CImageObject> image(new CImageObject());
  image->SetId(_id);
  image->SetSize(_size);
  image->SetTextureId(OpaqueTexture);
  if (_hidden) image->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  return image;
}

// Each state is inserted with the one inserted before it as its reference (nullptr for the first).
// This keeps the group's children in list order, and the "first visible" and "first" cases depend
// on that order.
boost::intrusive_ptr<CSceneGroup> Group(std::initializer_list<SceneObjectPtrT> _states) {
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  CBaseSceneObject* last = nullptr;
  for (const SceneObjectPtrT& state : _states) {
    group->InsertChild(state, last);
    last = state.get();
  }
  return group;
}

// The positions of vertices, to compare two drawings of the same text.
std::vector<std::pair<float, float>> Positions(const std::vector<vq::graphics::ScreenVertex>& _vertices) {
  std::vector<std::pair<float, float>> positions;
  for (const auto& v : _vertices) positions.emplace_back(v.x, v.y);
  return positions;
}

class CursorTest : public QuestTest {
 protected:
  void SetUp() override {
    // The hint tests measure and draw text with this font, so every test stops here if it failed
    // to load.
    ASSERT_NE(nullptr, Sans12Font());
    Reset();
  }
  void TearDown() override { Reset(); }
  // The cursor lives for the whole run: every test starts from its values at creation.
  void Reset() {
    // With true, clearing also resets the hint text to empty, shows hints and re-enables them, as
    // ClearingKeepsOrResetsTheHints checks.
    m_Cursor.ClearCursor(true);
    m_Cursor.SetHintFont("");
    // A hint offset of (10, 10) puts the hint text at the pointer plus 10, so a pointer at (100,
    // 100) draws the hint at (110, 110).
    m_Cursor.SetHintOffset({10, 10});
    // The work area's right edge is then 0 + 1024. HintStaysLeftOfTheWorkAreasRightEdge clamps the
    // hint against that edge.
    m_Cursor.SetWorkAreaSize({1024, 768});
    m_Cursor.SetWorkAreaOffset({0, 0});
    m_Cursor.SetObjectOffset({0, 0});
    m_Cursor.SetPreObjectOffset({0, 0});
    m_Cursor.SetPreObject("");
    // With this width, carried objects are drawn 100 pixels wide in these tests. For example, a 50
    // x 25 image is drawn as 100 x 50.
    m_Cursor.SetObjectWidth(CCursor::DefaultObjectWidth);
    m_Cursor.SetIsDrag(false);
  }
  // The game cursor draws at the position of the gui cursor singleton, so moving that singleton
  // places everything the cursor draws.
  static void PointAt(int _x, int _y) { vq::gui::CCursor::Instance()->OnMouseMove({_x, _y}); }
  // What RenderString draws for the text at (_x, _y) with the hint's look.
  std::vector<std::pair<float, float>> TextAt(const std::u16string& _text, float _x, float _y) {
    m_Frame.ClearDraws();
    // The colours do not matter here because only vertex positions are compared. This gives the
    // reference that a cursor drawing must match when it draws only the hint.
    m_Renderer.RenderString(Sans12Font(), _text, _x, _y, -1, -1, 1.0f, vq::graphics::Color(0xFFFFFFFFu),
                            vq::graphics::Color(0u));
    return Positions(m_Frame.Vertices());
  }
  // Clearing first means the result holds only what this one Draw call produced.
  std::vector<std::pair<float, float>> CursorDrawing() {
    m_Frame.ClearDraws();
    m_Cursor.Draw(&m_Renderer);
    return Positions(m_Frame.Vertices());
  }

  // This is a reference to the process-wide singleton, so its settings carry from test to test
  // unless Reset puts them back.
  CCursor& m_Cursor = *CCursor::Instance();
};

TEST_F(CursorTest, DrawnLookOfEachCarriedObject) {
  const auto plain = Image("plain", {4, 4});
  m_Cursor.SetCursorObject(plain.get());
  EXPECT_EQ(plain.get(), m_Cursor.GetCursorObject());

  struct Case {
    const char* name;
    boost::intrusive_ptr<CSceneGroup> group;
    std::string drawn;
  };
  // The cases show the order of choice. A "__cur" state wins, otherwise "__inv" even when it is
  // hidden, otherwise the first visible state, otherwise the first state. Each state is 4 pixels
  // wide, so the drawn width of 100 shows the scaling applies to whichever state was chosen.
  const std::vector<Case> cases = {
      {"cur before inv", Group({Image("a", {4, 4}, true), Image("__inv", {4, 4}), Image("__cur", {4, 4})}), "__cur"},
      {"inv without cur", Group({Image("a", {4, 4}), Image("__inv", {4, 4}, true)}), "__inv"},
      {"first visible", Group({Image("a", {4, 4}, true), Image("b", {4, 4})}), "b"},
      {"first", Group({Image("a", {4, 4}, true), Image("b", {4, 4}, true)}), "a"},
  };
  for (const Case& c : cases) {
    m_Cursor.SetCursorObject(c.group.get());
    EXPECT_EQ(c.group.get(), m_Cursor.GetCursorObject()) << c.name;
    // The drawn look shows at the pointer at 100 pixels wide: a 4-pixel state is scaled by 25.
    PointAt(200, 200);
    m_Frame.ClearDraws();
    m_Cursor.Draw(&m_Renderer);
    ASSERT_EQ(1u, m_Frame.Draws().size()) << c.name;
    const auto bounds = DrawBounds(m_Frame.Draws()[0]);
    EXPECT_FLOAT_EQ(100.0f, bounds.Width) << c.name;
  }
}

TEST_F(CursorTest, AGroupWithoutStatesKeepsTheDrawnObject) {
  const auto carried = Image("carried", {10, 10});
  m_Cursor.SetCursorObject(carried.get());
  const auto empty = Group({});
  // The cursor now reports the empty group, but with no state to pick from, the previous look (the
  // 10 x 10 image) is still drawn.
  m_Cursor.SetCursorObject(empty.get());
  EXPECT_EQ(empty.get(), m_Cursor.GetCursorObject());
  PointAt(100, 100);
  m_Frame.ClearDraws();
  m_Cursor.Draw(&m_Renderer);
  EXPECT_EQ(1u, m_Frame.Draws().size());
}

TEST_F(CursorTest, CarriedObjectIsScaledToTheObjectWidthAtThePointer) {
  const auto carried = Image("carried", {50, 25});
  m_Cursor.SetCursorObject(carried.get());
  m_Cursor.SetObjectOffset({5.7f, 7.2f});
  PointAt(300, 200);
  m_Frame.ClearDraws();
  m_Cursor.Draw(&m_Renderer);
  ASSERT_EQ(1u, m_Frame.Draws().size());
  // Twice its size, centred on the pointer moved by the offset cut to whole pixels.
  const auto bounds = DrawBounds(m_Frame.Draws()[0]);
  EXPECT_FLOAT_EQ(100.0f, bounds.Width);
  EXPECT_FLOAT_EQ(50.0f, bounds.Height);
  // The width 100 over 50 gives a scale of 2, so the drawing is 100 x 50. The offset (5.7, 7.2)
  // becomes (5, 7), giving a centre of (305, 207). The left edge is then 305 - 50 = 255 and the
  // top is 207 - 25 = 182.
  EXPECT_FLOAT_EQ(305.0f - 50.0f, bounds.X);
  EXPECT_FLOAT_EQ(207.0f - 25.0f, bounds.Y);

  m_Cursor.SetObjectWidth(25.0f);
  // The angle is read at draw time. A quarter turn swaps the extents of the bounding box, so the
  // 25 x 12.5 drawing spans 12.5 across and 25 down.
  carried->SetAngle(static_cast<float>(M_PI / 2));
  m_Frame.ClearDraws();
  m_Cursor.Draw(&m_Renderer);
  const auto turned = DrawBounds(m_Frame.Draws()[0]);
  // Half its size (25 x 12.5), standing upright about the same point.
  EXPECT_NEAR(12.5f, turned.Width, 1e-3);
  EXPECT_NEAR(25.0f, turned.Height, 1e-3);
  EXPECT_NEAR(305.0f - 6.25f, turned.X, 1e-3);
  EXPECT_NEAR(207.0f - 12.5f, turned.Y, 1e-3);
}

TEST_F(CursorTest, PreImageIsDrawnFirstAtThePointerAndItsOffset) {
  const auto carried = Image("carried", {50, 25});
  m_Cursor.SetCursorObject(carried.get());
  m_Cursor.SetPreObject(OpaqueTexture);
  m_Cursor.SetPreObjectOffset({-20, 30});
  PointAt(300, 200);
  m_Frame.ClearDraws();
  m_Cursor.Draw(&m_Renderer);
  const auto vertices = m_Frame.Vertices();
  // Two quads of six vertices each are drawn. The first six vertices belong to the pre-image.
  ASSERT_EQ(12u, vertices.size());
  const std::vector<vq::graphics::ScreenVertex> pre(vertices.begin(), vertices.begin() + 6);
  // The pointer (300, 200) plus the offset (-20, 30) gives (280, 230). The 4-pixel texture sits
  // there at its own size, unscaled by the object width.
  EXPECT_EQ((std::set<std::pair<float, float>>{{280, 230}, {284, 230}, {280, 234}, {284, 234}}), DrawnCorners(pre));
  // The renderer's state is given back.
  m_Frame.ClearDraws();
  m_Renderer.RenderString(Sans12Font(), u"a", 0, 0, -1, -1, 1.0f, vq::graphics::Color(0xFFFFFFFFu),
                          vq::graphics::Color(0u));
  const auto after = m_Frame.Vertices();
  ASSERT_FALSE(after.empty());
  // A string drawn at x 0 starting left of 20 shows that the cursor's offsets are no longer
  // applied to later drawing.
  EXPECT_LT(after[0].x, 20.0f);
}

TEST_F(CursorTest, ObjectWithoutWidthIsNotDrawnButTheHintIs) {
  boost::intrusive_ptr<qe::CArea> area(new qe::CArea());
  m_Cursor.SetCursorObject(area.get());
  m_Cursor.SetHintFont(Sans12FontId);
  m_Cursor.SetHintText("hint");
  PointAt(100, 100);
  // The area gets no quad, so the drawing equals the hint alone at the pointer plus (10, 10).
  EXPECT_EQ(TextAt(u"hint", 110, 110), CursorDrawing());
  // At the object width of 100, a width of 0.0005 would mean a scale of 200000. The object is
  // skipped, and the test checks that no vertex comes out infinite or NaN.
  const auto thin = Image("thin", {0.0005f, 10});
  m_Cursor.SetCursorObject(thin.get());
  const auto drawn = CursorDrawing();
  EXPECT_EQ(TextAt(u"hint", 110, 110), drawn);
  for (const auto& p : drawn) EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second));
}

TEST_F(CursorTest, HintStaysLeftOfTheWorkAreasRightEdge) {
  m_Cursor.SetHintFont(Sans12FontId);
  const std::u16string text = u"Rusty key of the old lighthouse door";
  m_Cursor.SetHintText("Rusty key of the old lighthouse door");
  const float width = static_cast<float>(Sans12Font()->GetStringWidth(text));
  // The pointer at 950 plus 10 is 960, which leaves 64 pixels before the edge at 1024. A wider
  // text must therefore be pulled back to 1024 - width.
  ASSERT_GT(width, 64.0f);
  // Only the hint is drawn when nothing is carried.
  PointAt(950, 300);
  EXPECT_EQ(TextAt(text, 1024.0f - width, 310), CursorDrawing());
  PointAt(100, 300);
  EXPECT_EQ(TextAt(text, 110, 310), CursorDrawing());
  m_Cursor.SetHintOffset({-30, 40});
  m_Cursor.SetWorkAreaOffset({100, 0});
  m_Cursor.SetWorkAreaSize({600, 768});
  PointAt(690, 300);
  // The right edge is 100 + 600 = 700. The pointer 690 minus 30 gives 660, and the text is more
  // than 40 pixels wide, so it starts at 700 - width. Its y is 300 + 40 = 340.
  EXPECT_EQ(TextAt(text, 700.0f - width, 340), CursorDrawing());
}

TEST_F(CursorTest, HintSwitchesAndFont) {
  m_Cursor.SetHintText("hint");
  PointAt(100, 100);
  EXPECT_TRUE(CursorDrawing().empty()) << "no font, no hint";
  m_Cursor.SetHintFont(Sans12FontId);
  EXPECT_FALSE(CursorDrawing().empty());
  m_Cursor.SetShowHints(false);
  EXPECT_TRUE(CursorDrawing().empty());
  m_Cursor.SetShowHints(true);
  // Disabling hides the hint even though hints are shown. Both switches must allow it.
  m_Cursor.SetDisableHints(true);
  EXPECT_TRUE(CursorDrawing().empty());
  m_Cursor.SetDisableHints(false);
  // An unknown font id draws nothing, the same as having no font.
  m_Cursor.SetHintFont("no such font");
  EXPECT_TRUE(CursorDrawing().empty());
}

TEST_F(CursorTest, ClearingKeepsOrResetsTheHints) {
  const auto carried = Image("carried", {10, 10});
  m_Cursor.SetCursorObject(carried.get());
  m_Cursor.SetHintText("kept");
  m_Cursor.SetShowHints(false);
  m_Cursor.SetDisableHints(true);
  // With false, only the carried object is dropped. The hint text and both switches are kept.
  m_Cursor.ClearCursor(false);
  EXPECT_EQ(nullptr, m_Cursor.GetCursorObject());
  EXPECT_EQ(u"kept", m_Cursor.GetHintText());
  EXPECT_FALSE(m_Cursor.GetShowHints());
  EXPECT_TRUE(m_Cursor.GetDisableHints());
  m_Cursor.ClearCursor(true);
  EXPECT_EQ(u"", m_Cursor.GetHintText());
  EXPECT_TRUE(m_Cursor.GetShowHints());
  EXPECT_FALSE(m_Cursor.GetDisableHints());
  PointAt(100, 100);
  // The text is now empty and nothing is carried, so nothing is drawn at all.
  EXPECT_TRUE(CursorDrawing().empty());
}

TEST_F(CursorTest, HintTextExpandsStringTableReferences) {
  WorkingFolder folder;
  folder.Put("properties/strings.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings><s id='7'>Old key</s></strings>");
  vq::misc::g_StringTable::Instance().Load();
  // With true, "$7" is replaced by string 7 from the loaded table, "$$" gives a single "$", and
  // the UTF-8 bytes of é become one UTF-16 unit.
  m_Cursor.SetHintText("$7: caf\xC3\xA9 $$1", true);
  EXPECT_EQ(u"Old key: caf\u00e9 $1", m_Cursor.GetHintText());
}

}  // namespace
}  // namespace k47test
