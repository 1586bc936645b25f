// The transformation gizmo: its resize geometry over a 100 x 50 box (expected corners worked
// out here by hand and by plain projections, not with the engine's geometry), refused folds,
// restarts on modifier changes, rotation about the pivot, pivot and whole moves, hovering
// and its cursor, its events, and the edited objects' locations read back through its edits,
// also for shapes with no size.
#include <cmath>
#include <functional>

#include "EditorTestSupport.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/TransformationWidget.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;
using vq::gui::CTransformationWidget;
using vq::misc::Location;
using vq::misc::Poly;
using V = Vector<float>;

// Modifier bits as the widget's mouse handlers take them.
constexpr int Shift = CBaseWidget::ShiftPressed;
constexpr int Control = CBaseWidget::ControlPressed;
constexpr int Alt = CBaseWidget::AltPressed;
constexpr int Ratio = CTransformationWidget::FlagMaintainRatio;
constexpr int Standard = CTransformationWidget::DefaultTransformFlags;

// The handle, pivot and cursor pictures have the sizes that the last test reads back from the
// loaded widgets.
const CTextureDeclaration g_Handle(SolidTexture("tf_handle", 8, 8, 0xFFFFFFFFu));
const CTextureDeclaration g_Pivot(SolidTexture("tf_pivot", 6, 6, 0xFFFF0000u));
const CTextureDeclaration g_ResizeCursor(SolidTexture("tf_resize_cursor", 16, 16, 0xFF00FF00u));
const CTextureDeclaration g_RotateCursor(SolidTexture("tf_rotate_cursor", 16, 16, 0xFF0000FFu));
const CTextureDeclaration g_DistortCursor(SolidTexture("tf_distort_cursor", 16, 16, 0xFFFF00FFu));

const char* const GizmoTemplate =
    "<transformation_template id='gizmo' resize_point_image='tf_handle' pivot_point_image='tf_pivot' "
    "  resize_cursor_image='tf_resize_cursor' rotate_cursor_image='tf_rotate_cursor' "
    "  distort_cursor_image='tf_distort_cursor' color_lines='#255 255 255 0'/>";

// The 100 x 50 box, centred on (300, 200).
const V BoxPosition(300, 200);
// Corners run 0 top left, 1 top right, 2 bottom right and 3 bottom left, with y pointing down.
const Poly<4> Box(V(-50, -25), V(50, -25), V(50, 25), V(-50, 25));

// The foot of the perpendicular from p on the line through a and b, by projection.
V Project(const V& _p, const V& _a, const V& _b) {
  const V direction = _b - _a;
  const float t = (_p - _a).Dot(direction) / direction.Dot(direction);
  return _a + direction * t;
}

// Turns p about the origin from +x toward +y by the angle in radians; with y down, positive angles
// turn clockwise on screen.
V Rotate(const V& _p, float _angle) {
  return V(_p.x * std::cos(_angle) - _p.y * std::sin(_angle), _p.x * std::sin(_angle) + _p.y * std::cos(_angle));
}

// A location counts as finite only if its position, its angle and all four contour corners are.
bool IsFinite(const Location& _location) {
  bool finite = std::isfinite(_location.position.x) && std::isfinite(_location.position.y) &&
                std::isfinite(_location.angle);
  for (unsigned int k = 0; k < 4; ++k)
    finite = finite && std::isfinite(_location.contour.Point(k).x) && std::isfinite(_location.contour.Point(k).y);
  return finite;
}

void ExpectNear(const V& _actual, const V& _expected, const std::string& _what, float _tolerance = 0.01f) {
  EXPECT_NEAR(_actual.x, _expected.x, _tolerance) << _what;
  EXPECT_NEAR(_actual.y, _expected.y, _tolerance) << _what;
}

void ExpectContour(const Location& _location, const Poly<4>& _expected, const std::string& _what) {
  for (unsigned int k = 0; k < 4; ++k)
    ExpectNear(_location.contour.Point(k), _expected.Point(k), _what + ", corner " + std::to_string(k));
}

// Two edited objects: a 20 x 20 square and a 40 x 20 box, together within (90, 90) to (220, 160).
const Location ObjectA(V(100, 100), Poly<4>(V(-10, -10), V(10, -10), V(10, 10), V(-10, 10)), 0);
const Location ObjectB(V(200, 150), Poly<4>(V(-20, -10), V(20, -10), V(20, 10), V(-20, 10)), 0);

class GizmoTest : public EditorTest {
 protected:
  // The gizmo takes the objects over (FitLocation(false)).
  static void FitAround(CTransformationWidget& _gizmo, const std::vector<Location>& _objects) {
    // Resetting first keeps objects from an earlier fit out of this one.
    _gizmo.ResetTransformingLocations();
    for (const Location& object : _objects) _gizmo.AddTransformingLocation(object);
    _gizmo.FitLocation(false);
  }

  // The gizmo over the window's top left 600 x 400, on the box.
  CTransformationWidget& ShowGizmo(int _flags = Standard) {
    m_Gizmo = ShowWidget<CTransformationWidget>(
        "gizmo", "<transformation_widget id='gizmo' transformation_template='gizmo' width='600' height='400'/>",
        GizmoTemplate);
    m_Gizmo->SetLocation(Location(BoxPosition, Box, 0));
    // The pivot starts at the box centre, (300, 200).
    m_Gizmo->PivotToCenter();
    m_Gizmo->SetTransformFlags(_flags);
    // This drops the setup's events, so each test sees only its own.
    TakeEvents();
    return *m_Gizmo;
  }
  // The screen place of handle _point of the box at the angle.
  static V HandlePlace(int _point, float _angle = 0) {
    const V corner = Box.Point(_point / 2);
    const V local = _point % 2 == 0 ? corner : corner + (Box.Point(_point / 2 + 1) - corner) / 2;
    return BoxPosition + Rotate(local, _angle);
  }
  void DragBy(const V& _from, const V& _delta, int _modifiers) {
    // Screen positions are taken as ints, so fractions of the handle place are dropped before the
    // press.
    const Vector<int> from(_from);
    PressWith(from.x, from.y, _modifiers);
    MoveWith(from.x + int(_delta.x), from.y + int(_delta.y), _modifiers);
    ReleaseWith(from.x + int(_delta.x), from.y + int(_delta.y), _modifiers);
  }

  boost::intrusive_ptr<CTransformationWidget> m_Gizmo;
};

TEST_F(GizmoTest, ResizeHandlesReshapeTheBox) {
  struct Case {
    const char* what;
    int flags, point, modifiers;
    V delta;
    Poly<4> expected;
    // Cases that leave out the angle drag an unturned box.
    float angle = 0;
  };
  // The corner dragged along the diagonal through the opposite corner.
  const V alongDiagonal = Project(V(-60, 5), V(50, 25), V(-50, -25));
  const Poly<4> diagonal(alongDiagonal, V(50, alongDiagonal.y), V(50, 25), V(alongDiagonal.x, 25));
  // Each case leaves corner 2 fixed unless Alt mirrors it. Control moves only the grabbed corner
  // (or, for an edge, its two corners freely). Control with Shift keeps only the part of the drag
  // along the nearer edge: (−10, −2) moves corner 0 by −10 in x only. Without FlagCanDistort,
  // Control acts like a plain resize.
  const Case cases[] = {
      {"corner on its diagonal with the ratio kept", Standard | Ratio, 0, 0, V(-10, 30), diagonal},
      {"corner on its diagonal with Shift", Standard, 0, Shift, V(-10, 30), diagonal},
      {"corner as a parallelogram", Standard, 0, 0, V(-10, -10),
       Poly<4>(V(-60, -35), V(50, -35), V(50, 25), V(-60, 25))},
      {"corner symmetric with Alt", Standard, 0, Alt, V(-10, -10),
       Poly<4>(V(-60, -35), V(60, -35), V(60, 35), V(-60, 35))},
      {"corner alone with Control", Standard, 0, Control, V(-10, -10),
       Poly<4>(V(-60, -35), V(50, -25), V(50, 25), V(-50, 25))},
      {"corner and the opposite one with Control and Alt", Standard, 0, Control | Alt, V(-10, -10),
       Poly<4>(V(-60, -35), V(50, -25), V(60, 35), V(-50, 25))},
      {"corner along its nearer edge with Control and Shift", Standard, 0, Control | Shift, V(-10, -2),
       Poly<4>(V(-60, -25), V(50, -25), V(50, 25), V(-50, 25))},
      {"... mirrored with Alt", Standard, 0, Control | Shift | Alt, V(-10, -2),
       Poly<4>(V(-60, -25), V(60, -25), V(50, 25), V(-50, 25))},
      {"without distortion Control resizes", Standard & ~CTransformationWidget::FlagCanDistort, 0, Control,
       V(-10, -10), Poly<4>(V(-60, -35), V(50, -35), V(50, 25), V(-60, 25))},
      {"edge straight out", Standard, 1, 0, V(7, -10), Poly<4>(V(-50, -35), V(50, -35), V(50, 25), V(-50, 25))},
      {"edge sheared with Control and Shift", Standard, 1, Control | Shift, V(7, -10),
       Poly<4>(V(-43, -25), V(57, -25), V(50, 25), V(-50, 25))},
      {"edge free with Control", Standard, 1, Control, V(7, -10),
       Poly<4>(V(-43, -35), V(57, -35), V(50, 25), V(-50, 25))},
      {"edge and the opposite edge with Alt", Standard, 1, Alt, V(7, -10),
       Poly<4>(V(-50, -35), V(50, -35), V(50, 35), V(-50, 35))},
      {"right edge", Standard, 3, 0, V(20, 5), Poly<4>(V(-50, -25), V(70, -25), V(70, 25), V(-50, 25))},
      {"last edge, wrapping to corner 0", Standard, 7, 0, V(-20, 5),
       Poly<4>(V(-70, -25), V(50, -25), V(50, 25), V(-70, 25))},
      // Turned a quarter: the screen's up is the box's left.
      {"corner of a turned box", Standard, 0, 0, V(0, -10), Poly<4>(V(-60, -25), V(50, -25), V(50, 25), V(-60, 25)),
       1.5707964f},
  };
  for (const Case& c : cases) {
    CTransformationWidget& gizmo = ShowGizmo(c.flags);
    // The location and pivot are set again so each case starts from its own angle with the pivot
    // centred.
    gizmo.SetLocation(Location(BoxPosition, Box, c.angle));
    gizmo.PivotToCenter();
    DragBy(HandlePlace(c.point, c.angle), c.delta, c.modifiers);
    const Location& location = gizmo.GetLocation();
    ExpectContour(location, c.expected, c.what);
    // Resizing changes the contour only, never the position or the angle.
    EXPECT_EQ(location.position, BoxPosition) << c.what;
    EXPECT_FLOAT_EQ(location.angle, c.angle) << c.what;
    // The pivot stays at the middle of the shape.
    V centre;
    // The expected pivot is the average of the four expected corners, turned and placed like the
    // box.
    for (unsigned int k = 0; k < 4; ++k) centre += c.expected.Point(k) / 4;
    ExpectNear(gizmo.GetPivot(), BoxPosition + Rotate(centre, c.angle), std::string(c.what) + ", pivot", 0.05f);
    // One move and one release give exactly one changed and one transform_ended.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>({"gizmo changed", "gizmo transform_ended"})) << c.what;
    // The handles follow.
    ExpectNear(gizmo.GetResizePoint(4)->GetOffset() + V(4, 4),
               BoxPosition + Rotate(c.expected.Point(2), c.angle), std::string(c.what) + ", handle 4");
  }
}

TEST_F(GizmoTest, ResizesAreRefusedWhenTheShapeWouldFold) {
  CTransformationWidget& gizmo = ShowGizmo();
  const V corner = HandlePlace(0);
  PressWith(int(corner.x), int(corner.y), Control);
  MoveWith(int(corner.x) - 10, int(corner.y) - 10, Control);
  const Poly<4> reached(V(-60, -35), V(50, -25), V(50, 25), V(-50, 25));
  ExpectContour(gizmo.GetLocation(), reached, "accepted");
  // Past the opposite corner: the shape would turn inside out.
  MoveWith(int(corner.x) + 150, int(corner.y) + 80, Control);
  ExpectContour(gizmo.GetLocation(), reached, "refused");
  ReleaseWith(int(corner.x) + 150, int(corner.y) + 80, Control);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>({"gizmo changed", "gizmo transform_ended"}));
}

TEST_F(GizmoTest, AModifierChangeGoesOnFromTheShapeReached) {
  CTransformationWidget& gizmo = ShowGizmo();
  const Vector<int> corner(HandlePlace(0));
  PressWith(corner.x, corner.y, 0);
  MoveWith(corner.x - 10, corner.y - 10, 0);
  const Poly<4> reached(V(-60, -35), V(50, -35), V(50, 25), V(-60, 25));
  ExpectContour(gizmo.GetLocation(), reached, "before Shift");
  // Pressing Shift restarts the drag from the shape reached, so the same mouse position gives no
  // change.
  MoveWith(corner.x - 10, corner.y - 10, Shift);
  ExpectContour(gizmo.GetLocation(), reached, "Shift pressed: no jump");
  MoveWith(corner.x - 20, corner.y - 10, Shift);
  // Along the diagonal of the shape reached, from where Shift came.
  const V moved = Project(V(-70, -35), reached.Point(2), reached.Point(0));
  ExpectNear(gizmo.GetLocation().contour.Point(0), moved, "Shift held");
  ExpectNear(gizmo.GetLocation().contour.Point(2), reached.Point(2), "the opposite corner");
  ReleaseWith(corner.x - 20, corner.y - 10, Shift);
}

TEST_F(GizmoTest, RotationAreasTurnTheBoxAboutThePivot) {
  CTransformationWidget& gizmo = ShowGizmo();
  // The pivot is moved off the centre so the turn can be seen to move the box's position about it.
  gizmo.SetPivot(V(320, 210));
  // Beside corner 0's handle, inside its rotation area.
  const V start(244, 169);
  const V mouse(244, 165);
  PressWith(int(start.x), int(start.y), 0);
  // (244, 169) lies outside corner 0's 8 × 8 handle at (250, 175) but inside its rotation area.
  EXPECT_EQ(gizmo.GetDragType(), CTransformationWidget::DragRotatePoint);
  MoveWith(int(mouse.x), int(mouse.y), 0);
  // The turn from the mouse to the mouse pushed on by its last move, seen from the pivot.
  const V pivot(320, 210);
  const V a = mouse - pivot;
  const V b = mouse + (mouse - start) - pivot;
  const float expected = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
  // Only the angle and the position change. The position is turned about the pivot by the same
  // angle, and the contour and pivot stay as they were.
  EXPECT_NEAR(gizmo.GetLocation().angle, expected, 1e-3f);
  ExpectNear(gizmo.GetLocation().position, pivot + Rotate(BoxPosition - pivot, expected), "position", 0.05f);
  ExpectContour(gizmo.GetLocation(), Box, "the shape itself");
  ExpectNear(gizmo.GetPivot(), pivot, "pivot");

  // With the mouse on the pivot there is no direction to turn to.
  const Location before = gizmo.GetLocation();
  MoveWith(320, 210, 0);
  EXPECT_EQ(gizmo.GetLocation().angle, before.angle);
  EXPECT_EQ(gizmo.GetLocation().position, before.position);
  EXPECT_EQ(gizmo.GetCursorImage(CTransformationWidget::CursorKindRotate).GetTransformationMatrix().m[0][1], 0.0f)
      << "the cursor is not turned";
  // A release outside the widget still ends the transform and raises transform_ended.
  ReleaseWith(900, 700, 0);  // outside the widget
  EXPECT_EQ(TakeEvents(), std::vector<std::string>({"gizmo changed", "gizmo transform_ended"}));
}

TEST_F(GizmoTest, ThePivotAndTheWholeBoxMove) {
  CTransformationWidget& gizmo = ShowGizmo();
  // A press on the centre grabs the pivot and moves only it, by (10, 5). The pivot picture is
  // placed at the pivot minus half of its 6 × 6 size, (307, 202).
  DragBy(BoxPosition, V(10, 5), 0);
  EXPECT_EQ(gizmo.GetPivot(), V(310, 205));
  EXPECT_EQ(gizmo.GetLocation().position, BoxPosition);
  EXPECT_EQ(gizmo.GetPivotPoint()->GetOffset(), V(307, 202));
  EXPECT_EQ(TakeEvents(), std::vector<std::string>({"gizmo pivot_moved"})) << "no transform_ended";

  // The move to (110, 60) shifts the box and pivot by (10, 10). That matches the grab point taken
  // as (100, 50), with its fractions dropped.
  gizmo.BeginMoving(V(100.7f, 50.2f));
  EXPECT_EQ(gizmo.GetDragType(), CTransformationWidget::DragAll);
  MoveWith(110, 60, 0);
  EXPECT_EQ(gizmo.GetLocation().position, V(310, 210));
  EXPECT_EQ(gizmo.GetPivot(), V(320, 215));
  ReleaseWith(110, 60, 0);
  EXPECT_EQ(gizmo.GetDragType(), CTransformationWidget::NoDrag);
  // Move shifts the box directly and raises one changed with no transform_ended.
  gizmo.Move(V(-10, -10));
  EXPECT_EQ(gizmo.GetLocation().position, BoxPosition);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>({"gizmo changed", "gizmo transform_ended", "gizmo changed"}));

  // EndMoving straight after BeginMoving leaves nothing dragging, so the later move changes
  // nothing.
  gizmo.BeginMoving(V(0, 0));
  gizmo.EndMoving();
  MoveWith(50, 50, 0);
  EXPECT_EQ(gizmo.GetLocation().position, BoxPosition);
}

TEST_F(GizmoTest, PressesBesideTheHandlesStartNothing) {
  CTransformationWidget& gizmo = ShowGizmo();
  // (400, 300) is far outside the box. (258, 175) is just beyond the rotation area around corner 0
  // at (250, 175). Neither press starts a drag.
  EXPECT_FALSE(gizmo.OnMouseDown(Vector<int>(400, 300), CBaseWidget::LeftButton, 0, false));
  EXPECT_FALSE(gizmo.OnMouseDown(Vector<int>(258, 175), CBaseWidget::LeftButton, 0, false))
      << "just right of corner 0's rotation area";
  EXPECT_EQ(gizmo.GetDragType(), CTransformationWidget::NoDrag);
  // With the ratio kept the edge handles are hidden and take no press.
  gizmo.SetTransformFlags(Standard | Ratio);
  EXPECT_FALSE(gizmo.OnMouseDown(Vector<int>(HandlePlace(1)), CBaseWidget::LeftButton, 0, false));
  EXPECT_TRUE(gizmo.GetResizePoint(1)->GetFlags() & CBaseWidget::FlagHidden);
  EXPECT_TRUE(gizmo.OnMouseDown(Vector<int>(HandlePlace(0)), CBaseWidget::RightButton, 0, false)) << "any button";
}

TEST_F(GizmoTest, HoveringAHandleShowsTheGizmosOwnCursorTurnedAlongTheDrag) {
  CTransformationWidget& gizmo = ShowGizmo();
  vq::gui::CCursor& cursor = *vq::gui::CCursor::Instance();
  struct Case {
    V at;
    int modifiers;
    int kind;
    float angle;  // the direction the picture points, before its own eighth of a turn
  };
  const V corner0 = HandlePlace(0);
  // The resize cursor points from the opposite corner toward corner 0: ((250, 175) − (350, 225)) /
  // 2 = (−50, −25). The rotate cursor points from the pivot (300, 200) to the mouse, (−56, −31).
  const V fromOpposite = (corner0 - HandlePlace(4)) / 2;
  const V fromPivot = V(244, 169) - BoxPosition;
  const Case cases[] = {
      {corner0, 0, CTransformationWidget::CursorKindResize, std::atan2(fromOpposite.y, fromOpposite.x)},
      {corner0, Control, CTransformationWidget::CursorKindDistort, 0},
      {V(244, 169), 0, CTransformationWidget::CursorKindRotate, std::atan2(fromPivot.y, fromPivot.x)},
      {V(450, 350), 0, CTransformationWidget::CursorKindNone, 0},
  };
  for (const Case& c : cases) {
    // The message path puts the pointer back before every move.
    cursor.SetCursor(vq::gui::CCursor::CursorPointer);
    MoveWith(int(c.at.x), int(c.at.y), c.modifiers);
    EXPECT_EQ(gizmo.GetCursorKind(), c.kind) << c.at.x;
    // While the gizmo shows its own picture, the system cursor is set to none; otherwise it is
    // left as the pointer.
    EXPECT_EQ(cursor.GetCursor(), c.kind ? vq::gui::CCursor::CursorNone : vq::gui::CCursor::CursorPointer) << c.at.x;
    if (c.kind == CTransformationWidget::CursorKindNone) continue;
    const vq::misc::FloatMatrix& m = gizmo.GetCursorImage(c.kind).GetTransformationMatrix();
    // The distort cursor is never turned. The others get the case angle plus the picture's own
    // eighth of a turn.
    const float turn = c.kind == CTransformationWidget::CursorKindDistort ? 0 : c.angle + 0.785375f;
    EXPECT_NEAR(m.m[0][0], std::cos(turn), 1e-3f) << c.at.x;
    EXPECT_NEAR(m.m[0][1], std::sin(turn), 1e-3f) << c.at.x;
    // The picture's centre lies on the mouse.
    ExpectNear(V(8, 8) * m, c.at, "picture centre", 0.01f);
  }
}

TEST_F(GizmoTest, TheOutlineIsDrawnAlsoWithoutHandles) {
  CTransformationWidget& gizmo = ShowGizmo();
  // Pictures go out as two triangles each, batched by texture.
  auto DrawnQuads = [&] {
    vq::u32 triangles = 0;
    for (const RecordedDraw& d : m_Renderer.Draws())
      if (d.Type == vq::graphics::PrimitiveTriangleList) triangles += d.Primitives;
    return triangles / 2;
  };
  auto draw = [&] {
    m_Renderer.ClearDraws();
    gizmo.Draw(&m_Renderer.Renderer());
  };
  draw();
  const std::vector<Line> lines = DrawnLines(m_Renderer);
  ASSERT_EQ(lines.size(), 4u);
  // The outline is the box at (250, 175)–(350, 225), drawn edge by edge. The first line is the top
  // edge and the fourth goes back up the left side.
  EXPECT_EQ(lines[0], Line({250, 175, 350, 175}));
  EXPECT_EQ(lines[3], Line({250, 225, 250, 175}));
  // Eight resize handles plus one pivot make nine pictures, each counted as two triangles.
  EXPECT_EQ(DrawnQuads(), 1u + 8u) << "the pivot and the resize handles (rotation areas have no picture)";
  // The colour given by color_lines in the template is read back unchanged.
  EXPECT_EQ(gizmo.GetLinesColor(), vq::graphics::Color(0xFFFFFF00u));

  // With no flags, every handle and the pivot are hidden and disabled. The outline is still drawn,
  // no picture is, and a press on a corner starts nothing.
  gizmo.SetTransformFlags(0);
  for (int point = 0; point < CTransformationWidget::ResizePointCount; ++point)
    EXPECT_EQ(gizmo.GetResizePoint(point)->GetFlags(), CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  EXPECT_EQ(gizmo.GetPivotPoint()->GetFlags(), CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  draw();
  EXPECT_EQ(DrawnLines(m_Renderer).size(), 4u);
  EXPECT_EQ(DrawnQuads(), 0u);
  EXPECT_FALSE(gizmo.OnMouseDown(Vector<int>(HandlePlace(0)), CBaseWidget::LeftButton, 0, false));
}

TEST_F(GizmoTest, FittingTakesOneLocationOrTheBoxAroundSeveral) {
  CTransformationWidget& gizmo = ShowGizmo();
  const Location one(V(100, 100), Poly<4>(V(-10, -5), V(10, -5), V(10, 5), V(-10, 5)), 0.3f);
  // A single location is taken over as it is, angle 0.3 included, with the pivot on its position.
  // Reading it back gives the same location, and there is no second one.
  FitAround(gizmo, {one});
  EXPECT_EQ(gizmo.GetLocation().position, one.position);
  EXPECT_EQ(gizmo.GetLocation().angle, 0.3f);
  ExpectContour(gizmo.GetLocation(), one.contour, "one taken over");
  ExpectNear(gizmo.GetPivot(), one.position, "pivot");
  Location out;
  ASSERT_TRUE(gizmo.GetFirstTransformingLocation(out));
  ExpectNear(out.position, one.position, "read back");
  EXPECT_NEAR(out.angle, 0.3f, 1e-5f);
  ExpectContour(out, one.contour, "read back");
  EXPECT_FALSE(gizmo.GetNextTransformingLocation(out));

  // Forcing a box drops the angle to 0.
  gizmo.FitLocation(true);
  EXPECT_EQ(gizmo.GetLocation().angle, 0.0f) << "forced into a box";

  const Location a = ObjectA;
  const Location b = ObjectB;
  FitAround(gizmo, {a, b});
  // The box from (90, 90) to (220, 160).
  EXPECT_EQ(gizmo.GetLocation().position, V(155, 125));
  EXPECT_EQ(gizmo.GetLocation().angle, 0.0f);
  ExpectContour(gizmo.GetLocation(), Poly<4>(V(-65, -35), V(65, -35), V(65, 35), V(-65, 35)), "box");
}

TEST_F(GizmoTest, TheEditedObjectsFollowTheGizmo) {
  CTransformationWidget& gizmo = ShowGizmo();
  const Location a = ObjectA;
  const Location b = ObjectB;
  FitAround(gizmo, {a, b});
  auto readBack = [&] {
    std::vector<Location> all;
    Location out;
    for (bool more = gizmo.GetFirstTransformingLocation(out); more; more = gizmo.GetNextTransformingLocation(out))
      all.push_back(out);
    // Once the walk has ended, further GetNext calls keep returning false.
    EXPECT_FALSE(gizmo.GetNextTransformingLocation(out)) << "past the end stays there";
    return all;
  };

  // Moved, then the right edge (x 230 after the move) dragged 130 further: twice as wide.
  gizmo.Move(V(10, 5));
  DragBy(V(230, 130), V(130, 0), 0);
  struct Expected {
    V position;
    Poly<4> contour;
  };
  const Expected stretched[] = {
      {V(120, 105), Poly<4>(V(-20, -10), V(20, -10), V(20, 10), V(-20, 10))},
      {V(320, 155), Poly<4>(V(-40, -10), V(40, -10), V(40, 10), V(-40, 10))},
  };
  std::vector<Location> all = readBack();
  ASSERT_EQ(all.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ExpectNear(all[i].position, stretched[i].position, "stretched " + std::to_string(i));
    ExpectContour(all[i], stretched[i].contour, "stretched " + std::to_string(i));
    EXPECT_NEAR(all[i].angle, 0.0f, 1e-5f);
  }

  // Turned a quarter about its own position: the objects turn about it too, their shapes kept.
  const Location box = gizmo.GetLocation();
  // Turning the box turns each object's position about the box position. Each object also takes
  // the box's angle, while its contour is kept.
  gizmo.SetLocation(Location(box.position, box.contour, 1.5707964f));
  all = readBack();
  ASSERT_EQ(all.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string what = "turned " + std::to_string(i);
    ExpectNear(all[i].position, box.position + Rotate(stretched[i].position - box.position, 1.5707964f), what, 0.05f);
    ExpectContour(all[i], stretched[i].contour, what);
    EXPECT_NEAR(all[i].angle, 1.5707964f, 1e-5f) << what;
  }

  // Cleared: nothing to read, also for a walk that was under way.
  Location out;
  // Resetting in the middle of a walk ends it: neither Next nor a new First finds anything.
  ASSERT_TRUE(gizmo.GetFirstTransformingLocation(out));
  gizmo.ResetTransformingLocations();
  EXPECT_FALSE(gizmo.GetNextTransformingLocation(out));
  EXPECT_FALSE(gizmo.GetFirstTransformingLocation(out));
  const boost::intrusive_ptr<CTransformationWidget> fresh(new CTransformationWidget("fresh"));
  fresh->AddTransformingLocation(a);
  // GetNext before any GetFirst finds nothing, even with a location added.
  EXPECT_FALSE(fresh->GetNextTransformingLocation(out)) << "before the first";
}

// Every handle of each flat shape is pressed with each modifier value from 0 to 7 and dragged
// twice. The location, the pivot and the read-back object must all stay finite.
TEST_F(GizmoTest, ShapesWithoutSizeNeverTurnIntoNotANumber) {
  const std::pair<const char*, Location> shapes[] = {
      {"a point", Location(V(300, 200), Poly<4>(V(0, 0), V(0, 0), V(0, 0), V(0, 0)), 0)},
      {"a line", Location(V(300, 200), Poly<4>(V(-50, 0), V(50, 0), V(50, 0), V(-50, 0)), 0)},
      {"coincident corners", Location(V(300, 200), Poly<4>(V(-50, -25), V(-50, -25), V(50, 25), V(-50, 25)), 0)},
  };
  for (const auto& [what, shape] : shapes) {
    for (int modifiers = 0; modifiers < 8; ++modifiers) {
      for (int point = 0; point < CTransformationWidget::ResizePointCount; ++point) {
        CTransformationWidget& gizmo = ShowGizmo();
        FitAround(gizmo, {shape});
        const Location handle = gizmo.GetLocation();
        const unsigned corner = unsigned(point / 2);
        // This is the handle place as in HandlePlace, taken from the fitted location itself, whose
        // corners may coincide.
        const V place = handle.position + (point % 2 ? (handle.contour.Point(corner) + handle.contour.Point(corner + 1)) / 2
                                                      : handle.contour.Point(corner));
        // The handle of a shape without size may lie under another one: press it directly.
        gizmo.SetTransformFlags(Standard);
        const Vector<int> at(place);
        // Handles that refuse the press are skipped, so only drags the gizmo started are checked.
        if (!gizmo.OnMouseDown(at, CBaseWidget::LeftButton, modifiers, false)) continue;
        MoveWith(at.x + 7, at.y - 9, modifiers);
        MoveWith(at.x - 30, at.y + 12, modifiers);
        ReleaseWith(at.x - 30, at.y + 12, modifiers);
        const std::string label = std::string(what) + ", handle " + std::to_string(point) + ", modifiers " +
                                  std::to_string(modifiers);
        EXPECT_TRUE(IsFinite(gizmo.GetLocation())) << label;
        EXPECT_TRUE(std::isfinite(gizmo.GetPivot().x) && std::isfinite(gizmo.GetPivot().y)) << label;
        Location out;
        ASSERT_TRUE(gizmo.GetFirstTransformingLocation(out)) << label;
        EXPECT_TRUE(IsFinite(out)) << label;
      }
    }
  }
  // A point stays the point it was.
  CTransformationWidget& gizmo = ShowGizmo();
  FitAround(gizmo, {shapes[0].second});
  // The drag starts on the point's own place. The object read back keeps its position and its
  // zero-size contour.
  DragBy(V(300, 200), V(20, 20), 0);
  Location out;
  ASSERT_TRUE(gizmo.GetFirstTransformingLocation(out));
  ExpectNear(out.position, V(300, 200), "point");
  ExpectContour(out, shapes[0].second.contour, "point");
}

TEST_F(GizmoTest, TheFactoryMakesAGizmoThatLoadsItsPictures) {
  CTransformationWidget& gizmo = ShowGizmo();
  // The loaded sizes follow the pictures: 8 × 8 resize handles, 16 × 16 rotation areas and a 6 × 6
  // pivot. The template gives no picture for CursorKindNone, so it has no texture.
  EXPECT_EQ(gizmo.GetResizePoint(3)->GetSize(), V(8, 8));
  EXPECT_EQ(gizmo.GetRotatePoint(2)->GetSize(), V(16, 16));
  EXPECT_EQ(gizmo.GetPivotPoint()->GetSize(), V(6, 6));
  EXPECT_NE(gizmo.GetCursorImage(CTransformationWidget::CursorKindDistort).GetTexture(), nullptr);
  EXPECT_EQ(gizmo.GetCursorImage(CTransformationWidget::CursorKindNone).GetTexture(), nullptr);
  const vq::gui::WidgetPtrT made(
      vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("transformation_widget")));
  auto* bare = dynamic_cast<CTransformationWidget*>(made.get());
  ASSERT_NE(bare, nullptr);
  // A factory-made gizmo starts with the default transform flags, before any Load.
  EXPECT_EQ(bare->GetTransformFlags(), Standard);
  // Before Load the handles are the image widget's own: disabled, so nothing is hit.
  EXPECT_FALSE(bare->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false));
}

}  // namespace
