// Areas: point in polygon with the contour included, the editor's corner and edge picking,
// corner editing, drawing, and the "area" element.
#include "QuestTestSupport.h"
#include "quest/Area.h"

namespace k47test {
namespace {

using qe::AreaPointPtrT;
using qe::CArea;
using qe::CAreaPoint;
using vq::misc::Vector;

// The first corner is inserted after nullptr, which puts it first. Each later corner goes after
// the one before it, so the area's order is the list's order.
boost::intrusive_ptr<CArea> Polygon(std::initializer_list<Vector<float>> _corners) {
  boost::intrusive_ptr<CArea> area(new CArea());
  CAreaPoint* last = nullptr;
  for (const Vector<float>& corner : _corners) {
    AreaPointPtrT point(new CAreaPoint(corner));
    area->InsertPoint(point, last);
    last = point.get();
  }
  return area;
}

// Positions in the area's iteration order.
std::vector<Vector<float>> Corners(const CArea& _area) {
  std::vector<Vector<float>> corners;
  for (auto it = _area.GetPoints(); !it.IsEnd(); it.Next()) corners.push_back(it.Get()->GetPos());
  return corners;
}

TEST(Area, ContainsPointsByPolygonWithTheContourIncluded) {
  const auto square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  const auto triangle = Polygon({{0, 0}, {100, 0}, {50, 100}});
  // Two corners enclose nothing, so even a point on the segment between them is outside.
  const auto twoCorners = Polygon({{0, 0}, {100, 0}});
  // A V whose bottom corner (50, 100) has both neighbours above it.
  const auto vee = Polygon({{0, 0}, {50, 100}, {100, 0}, {100, 150}, {0, 150}});
  const struct {
    const char* name;
    const CArea& area;
    Vector<float> point;
    bool inside;
  } cases[] = {
      {"square centre", *square, {50, 50}, true},
      {"square, right of it", *square, {150, 50}, false},
      {"square, just left of it", *square, {-1, 50}, false},
      {"square, on the right edge", *square, {100, 50}, true},
      {"square, on the left edge", *square, {0, 50}, true},
      {"square, on the top edge (lies on the test line)", *square, {50, 0}, false},
      {"triangle, near its base", *triangle, {50, 10}, true},
      {"triangle, beside its tip", *triangle, {80, 90}, false},
      {"two corners hold nothing", *twoCorners, {50, 0}, false},
      {"V, level with its bottom corner, right of it", *vee, {75, 100}, true},
      {"V, level with its bottom corner, left of it", *vee, {25, 100}, true},
      {"V, inside the notch", *vee, {50, 50}, false},
  };
  // Each case carries its name into the failure message.
  for (const auto& c : cases) EXPECT_EQ(c.area.IsContains(c.point), c.inside) << c.name;
}

TEST(Area, PicksCornersBeforeEdgesAndEdgesByTheirStartingCorner) {
  const auto square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // Corner pointers in iteration order, so index 0 is (0, 0) and index 3 is (0, 100).
  const std::vector<CAreaPoint*> corner = [&] {
    std::vector<CAreaPoint*> c;
    for (auto it = square->GetPoints(); !it.IsEnd(); it.Next()) c.push_back(it.Get().get());
    return c;
  }();
  // onEdge and corner are GetNearestPoint's pair: for a corner hit it is false and that corner,
  // for an edge hit it is true and the edge's starting corner, and for no hit it is false and
  // null. nearCorner is PointIsNearToContour, true in these cases only for corner hits. (3, 4)
  // lies 5 from (0, 0) and counts, while (5, 4) lies about 6.4 from it and falls back to the top
  // edge, 4 away.
  const struct {
    Vector<float> point;
    bool onEdge;
    int corner;  // -1: none
    bool nearCorner;
  } cases[] = {
      {{50, 3}, true, 0, false},    // the top edge starts at (0, 0)
      {{2, 2}, false, 0, true},     // the corner wins over both of its edges
      {{3, 4}, false, 0, true},     // at distance 5
      {{5, 4}, true, 0, false},     // beyond 6 from the corner, within 6 of the top edge
      {{103, 50}, true, 1, false},  // the right edge
      {{50, 50}, false, -1, false},
      {{-3, 50}, true, 3, false},   // the closing edge, from the last corner back to the first
      {{50, 20}, false, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    const auto nearest = square->GetNearestPoint(c.point);
    EXPECT_EQ(nearest.first, c.onEdge);
    EXPECT_EQ(nearest.second, c.corner < 0 ? nullptr : corner[c.corner]);
    EXPECT_EQ(square->PointIsNearToContour(c.point), c.nearCorner);
  }
}

TEST(Area, InsertsAndRemovesCornersAndFindsItsCentroid) {
  auto area = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // The square's centroid is (50, 50). An area with no corners reports (0, 0).
  EXPECT_EQ(area->GetPos(), Vector<float>(50, 50));
  EXPECT_EQ(CArea().GetPos(), Vector<float>(0, 0));
  // Starts from the first corner and then settles on the corner at (100, 0).
  CAreaPoint* second = area->GetPoints().Get().get();
  for (auto it = area->GetPoints(); !it.IsEnd(); it.Next())
    if (it.Get()->GetPos() == Vector<float>(100, 0)) second = it.Get().get();
  // Goes after (100, 0). The null and the stranger, which is not in the area, both put their
  // corner first, so (3, 3) ends up ahead of (2, 2).
  area->InsertPoint(new CAreaPoint({1, 1}), second);
  area->InsertPoint(new CAreaPoint({2, 2}), nullptr);
  CAreaPoint stranger({9, 9});
  area->InsertPoint(new CAreaPoint({3, 3}), &stranger);
  EXPECT_EQ(Corners(*area), (std::vector<Vector<float>>{{3, 3}, {2, 2}, {0, 0}, {100, 0}, {1, 1}, {100, 100}, {0, 100}}));
  // Removing (100, 0) leaves six corners. Removing the stranger removes nothing, so (1, 1) moves
  // up to index 3.
  area->RemovePoint(second);
  area->RemovePoint(&stranger);
  EXPECT_EQ(area->EnumPoints(), 6u);
  EXPECT_EQ(Corners(*area)[3], Vector<float>(1, 1));
}

TEST(Area, AClonesCornersAreItsOwn) {
  auto area = Polygon({{0, 0}, {10, 0}, {0, 10}});
  area->SetId("door");
  // The clone has the same id and corner positions, but corner objects of its own, so moving its
  // first corner leaves the original at (0, 0).
  boost::intrusive_ptr<qe::CBaseSceneObject> clone(area->Clone());
  auto* copy = static_cast<CArea*>(clone.get());
  EXPECT_EQ(copy->GetId(), "door");
  EXPECT_EQ(Corners(*copy), Corners(*area));
  copy->GetPoints().Get()->SetPos({5, 5});
  EXPECT_EQ(Corners(*area)[0], Vector<float>(0, 0));
  // The plain copy shares them.
  CArea shared(*area);
  // The copy constructor shares the corner objects instead, so moving the copy's first corner
  // moves the original's.
  shared.GetPoints().Get()->SetPos({7, 7});
  EXPECT_EQ(Corners(*area)[0], Vector<float>(7, 7));
}

using AreaDrawTest = QuestTest;

TEST_F(AreaDrawTest, DrawsAYellowOutlineAndAWhiteSquareOnEachCorner) {
  auto area = Polygon({{10, 10}, {110, 10}, {60, 90}});
  area->Draw(&m_Renderer);
  std::vector<vq::graphics::ScreenVertex> lines, squares;
  // Line lists are the outline and every other primitive is a corner square. The vertices are
  // gathered by kind.
  for (const auto& d : m_Frame.Draws())
    (d.Type == vq::graphics::PrimitiveLineList ? lines : squares).insert(
        (d.Type == vq::graphics::PrimitiveLineList ? lines : squares).end(), d.Vertices.begin(), d.Vertices.end());
  // Three edges give 6 line vertices, and three corners give 18 square vertices, 6 per corner.
  ASSERT_EQ(lines.size(), 6u);
  ASSERT_EQ(squares.size(), 18u);
  for (const auto& v : lines) EXPECT_EQ(v.diffuse, 0xFFFFFF00u);
  for (const auto& v : squares) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  // The first 6 square vertices belong to the first corner, at x = 10. The square is 6 wide and
  // centred on it within about half a pixel.
  float left = 1e9f, right = -1e9f;
  for (std::size_t i = 0; i < 6; ++i) {
    left = std::min(left, squares[i].x);
    right = std::max(right, squares[i].x);
  }
  EXPECT_NEAR(right - left, 6, 0.01);
  EXPECT_NEAR((right + left) / 2, 10, 0.51);
}

TEST(AreaFile, KeepsOnlyPointChildrenInDocumentOrder) {
  CParsedXml parsed(
      "<area object_flags='1' id='exit' hint='Go out' editor_flags='0' s1='go()' s2='' s3='' s4='' sound='door'>"
      "<point offset='0 0'/><note offset='5 5'/><point offset='40 0'/><deeper><point offset='9 9'/></deeper>"
      "<point/><point offset='0 30'/></area>");
  CArea area;
  area.Load(parsed.Element(), false);
  // Only direct <point> children count, in document order. The <note> and the nested <point> are
  // skipped, and a <point> without an offset gives (0, 0).
  EXPECT_EQ(Corners(area), (std::vector<Vector<float>>{{0, 0}, {40, 0}, {0, 0}, {0, 30}}));
  EXPECT_EQ(area.GetSound(), "door");
  EXPECT_EQ(area.GetLuaScript(qe::CBaseSceneObject::ScriptMouseClick), "go()");

  const std::string full = Written([&](vq::misc::CXmlElement& _root) { area.Save(_root, false); });
  // The area's own attributes are written in this fixed order.
  EXPECT_EQ(AttributeNames(full, "area"), (std::vector<std::string>{"object_flags", "id", "hint", "editor_flags", "s1",
                                                                    "s2", "s3", "s4", "sound"}));
  EXPECT_NE(full.find("<point offset=\"40 0\" />"), std::string::npos) << full;
  CParsedXml again(full);
  CArea reloaded;
  // Written puts the area under a root element, so it is reloaded from the root's first child.
  reloaded.Load(again.Element()->GetFirstChildRef(), false);
  EXPECT_EQ(Corners(reloaded), Corners(area));

  // A state save and load leave the corners out.
  const std::string state = Written([&](vq::misc::CXmlElement& _root) { area.Save(_root, true); });
  // A state save writes no corners. A state load keeps the four corners and takes only the state
  // attributes, here object_flags 4.
  EXPECT_EQ(state.find("point"), std::string::npos);
  CParsedXml stateXml("<area object_flags='4' id='moved'/>");
  area.Load(stateXml.Element(), true);
  EXPECT_EQ(area.EnumPoints(), 4u);
  EXPECT_EQ(area.GetObjectFlags(), 4);
}

}  // namespace
}  // namespace k47test
