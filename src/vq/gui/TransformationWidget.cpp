/*
 * Keeps the gizmo's quadrilateral, m_Location, whose contour points are offsets from its position
 * that are turned by its angle, along with a pivot, and moves the eight resize handles, four
 * rotation areas and pivot handle onto it after every change. A press on a handle records the
 * start shape, pivot and mouse through StartDrag. Each broadcast mouse move then rebuilds the
 * shape from that record and raises "changed" or "pivot_moved"; the release raises
 * "transform_ended". The edited objects' locations are stored relative to the quadrilateral and
 * read back transformed with it. Load gives the handles their pictures and sizes.
 */
#include "vq/gui/TransformationWidget.h"

#include <algorithm>
#include <cmath>

#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/TransformationResize.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::gui {

namespace {

using misc::Vector;

// Both flags are set or cleared together, and IsShown treats a handle carrying either one as
// absent.
constexpr u32 HiddenAndDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
// Corner handles are tried before the edge handles.
constexpr int ResizeHitOrder[CTransformationWidget::ResizePointCount] = {0, 2, 4, 6, 1, 3, 5, 7};
// Adding this to a handle index modulo 8 gives the handle across the shape: corner handle 0 pairs
// with 4, and edge handle 3 (middle of the edge from corner 1) pairs with 7.
constexpr int OppositeResizePoint = 4;
// The cursor pictures are drawn pointing 45 degrees off the x axis; the turn is stored a
// little under a quarter of pi.
constexpr float CursorPictureTurn = 0.785375f;
// Indexed by CursorKinds. Load reads keys only from CursorKindResize on, so the null entry for
// kind 0 is never used.
const char* const CursorImageKeys[CTransformationWidget::CursorKindCount] = {
    nullptr, "resize_cursor_image", "rotate_cursor_image", "distort_cursor_image"};
// Relative coordinates passed to GetAbsPos: the four unit corners and the middle of a location.
const Vector<float> UnitCorners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
const Vector<float> Centre(0.5f, 0.5f);

// The handle starts with an empty image and no size; Load gives it both.
CImageWidgetPtrT MakeHandle() { return new CImageWidget(graphics::CImage(), CWidget::IdT(), CWidget::LayerTop, 0); }

float Length(const Vector<float>& _v) { return misc::CalculateFloatVectorModule(_v); }

// Used to reject a pivot that a degenerate resize has made infinite or NaN.
bool IsFinite(const Vector<float>& _p) { return std::isfinite(_p.x) && std::isfinite(_p.y); }

// The handle shows the picture at its own size.
void SetHandlePicture(CImageWidget& _handle, const std::string& _textureId) {
  const graphics::CImage picture(_textureId.c_str());
  _handle.SetImage(picture);
  // CenterHandleAt and HitHandle both use this size, so it must be set before handles are placed
  // or hit-tested.
  _handle.SetSize(picture.GetRect().Width, picture.GetRect().Height);
}

bool IsShown(const CImageWidgetPtrT& _handle) { return _handle && !(_handle->GetFlags() & HiddenAndDisabled); }

// The angle that turns the x axis onto _direction, in the sense of MatrixRotation; 0 for a
// direction too short to have one.
float DirectionAngle(const Vector<float>& _direction) {
  // Law of cosines against an x-axis vector of the same length L: |d - axis|² = 2L² - 2L²cos θ.
  // For d = (0, 2): L = 2, |d - axis|² = 8, so cos θ = 0 and θ = π/2.
  const float length = Length(_direction);
  if (length < misc::kGeometryEpsilon) return 0.0f;
  const Vector<float> axis(length, 0.0f);
  // acos only yields 0 to π, and the clamp stops rounding errors from pushing its argument past
  // ±1.
  float angle = std::acos(misc::Clamp(
      (2 * length * length - (_direction - axis).ModSqr()) / (2 * length * length), -1.0f, 1.0f));
  // Whichever of the two turns brings _direction closer to the axis decides the sign of the angle.
  if (Length(axis - _direction * misc::MatrixRotation(-angle)) > Length(axis - _direction * misc::MatrixRotation(angle)))
    angle = -angle;
  return angle + CursorPictureTurn;
}

}  // namespace

// The cursor starts at the end of the empty list, so GetNextTransformingLocation returns false.
// Every handle is created here, and later code dereferences them without checking.
CTransformationWidget::CTransformationWidget(const IdT& _id)
    : CWidget(_id, LayerTop, OwnBroadcasts), m_TransformingCursor(m_TransformingLocations.end()) {
  for (CImageWidgetPtrT& handle : m_ResizePoints) handle = MakeHandle();
  for (CImageWidgetPtrT& handle : m_RotatePoints) handle = MakeHandle();
  m_PivotPoint = MakeHandle();
}

void CTransformationWidget::SetLocation(const misc::Location& _location) {
  m_Location = _location;
  UpdateHandles();
}

void CTransformationWidget::SetPivot(const Vector<float>& _pivot) {
  m_Pivot = _pivot;
  UpdateHandles();
}

// Centre is the location's relative middle, so the pivot lands at the quadrilateral's centre
// whatever its angle.
void CTransformationWidget::PivotToCenter() {
  m_Pivot = m_Location.GetAbsPos(Centre);
  UpdateHandles();
}

// Flags only hide or show handles; FlagCanDistort and FlagMaintainRatio are read again on every
// resize step.
void CTransformationWidget::SetTransformFlags(int _flags) {
  m_TransformFlags = _flags;
  UpdateHandleFlags();
}

// Only arms the drag; the broadcast moves that follow go through DragMoveAll until the release or
// EndMoving.
void CTransformationWidget::BeginMoving(const Vector<float>& _mousePos) {
  StartDrag(Vector<int>(_mousePos), DragAll, 0);
}

// Applies the offset at once, bypassing the drag snapshot.
void CTransformationWidget::Move(const Vector<float>& _delta) {
  m_Location.position += _delta;
  m_Pivot += _delta;
  UpdateHandles();
  RaiseEvent("changed");
}

void CTransformationWidget::ResetTransformingLocations() {
  m_TransformingLocations.clear();
  // clear invalidates every iterator, so the cursor is put back on the new end.
  m_TransformingCursor = m_TransformingLocations.end();
}

void CTransformationWidget::AddTransformingLocation(const misc::Location& _location) {
  // push_back on a std::list leaves the cursor iterator valid.
  m_TransformingLocations.push_back(_location);
}

// Call once after the locations are added: a second call would treat the already-relative points
// as absolute ones.
void CTransformationWidget::AdaptTransformingLocations() {
  const bool single = m_TransformingLocations.size() == 1;
  for (misc::Location& location : m_TransformingLocations) {
    // The absolute corners are copied first because the loop overwrites the contour they come
    // from.
    const misc::Poly<4> corners = location.GetPoly();
    for (unsigned int k = 0; k < 4; ++k) location.contour.Point(k) = m_Location.GetPolyPos(corners.Point(k));
    // A lone object is taken as the gizmo itself (FitLocation), so its position is the relative
    // centre.
    location.position = single ? Centre : m_Location.GetPolyPos(location.position);
  }
}

// m_FitAngle records the gizmo's angle at fitting time; GetTransformedLocation adds only the turn
// made since then.
void CTransformationWidget::FitLocation(bool _forceBox) {
  if (m_TransformingLocations.empty()) {
    PivotToCenter();
    m_FitAngle = m_Location.angle;
    return;
  }
  if (m_TransformingLocations.size() == 1 && !_forceBox) {
    SetLocation(m_TransformingLocations.front());
    AdaptTransformingLocations();
    PivotToCenter();
    m_FitAngle = m_Location.angle;
    return;
  }
  // Seeding with a real corner lets min/max start from a point inside the box.
  Vector<float> low = m_TransformingLocations.front().GetAbsPos(UnitCorners[0]);
  Vector<float> high = low;
  for (const misc::Location& location : m_TransformingLocations)
    for (const Vector<float>& corner : UnitCorners) {
      const Vector<float> p = location.GetAbsPos(corner);
      low = Vector<float>(std::min(low.x, p.x), std::min(low.y, p.y));
      high = Vector<float>(std::max(high.x, p.x), std::max(high.y, p.y));
    }
  // Axis-aligned box of every object's corners. For corners spanning x 10 to 50 and y 20 to 40,
  // the rect is (10, 20, 40, 20).
  m_Location = misc::Location(misc::Poly4FromRect(misc::Rect<float>(low.x, low.y, high.x - low.x, high.y - low.y)));
  AdaptTransformingLocations();
  PivotToCenter();
  m_FitAngle = 0.0f;
}

bool CTransformationWidget::GetFirstTransformingLocation(misc::Location& _out) {
  // Restarts from the front on each call, so the list can be read again after further drags.
  m_TransformingCursor = m_TransformingLocations.begin();
  if (m_TransformingCursor == m_TransformingLocations.end()) return false;
  _out = GetTransformedLocation();
  return true;
}

bool CTransformationWidget::GetNextTransformingLocation(misc::Location& _out) {
  if (m_TransformingCursor == m_TransformingLocations.end()) return false;
  // After the last element the cursor rests on end, and later calls keep returning false until
  // First is called.
  if (++m_TransformingCursor == m_TransformingLocations.end()) return false;
  _out = GetTransformedLocation();
  return true;
}

// Needs the cursor on an element; both callers check it against end first.
misc::Location CTransformationWidget::GetTransformedLocation() const {
  const misc::Location& stored = *m_TransformingCursor;
  misc::Location result;
  // The gizmo's outline once for the five points.
  const misc::Poly<4> outline = m_Location.GetPoly();
  // For an object fitted alone, the gizmo angle a equals m_FitAngle and the stored angle, so the
  // result is a, plus any turn made since.
  result.angle = m_Location.angle - m_FitAngle + stored.angle;
  result.position = misc::Poly4ConvertToAbsPos(outline, stored.position);
  const misc::FloatMatrix unturn = misc::MatrixRotation(-result.angle, result.position.x, result.position.y);
  for (unsigned int k = 0; k < 4; ++k)
    result.contour.Point(k) = misc::Poly4ConvertToAbsPos(outline, stored.contour.Point(k)) * unturn - result.position;
  return result;
}

Vector<float> CTransformationWidget::ToParent(const Vector<float>& _p) const {
  return _p * misc::MatrixRotation(m_Location.angle) + m_Location.position;
}

Vector<float> CTransformationWidget::GetHandleCenter(const CImageWidgetPtrT& _handle) {
  // A null handle gives the zero vector.
  return _handle ? _handle->GetOffset() + _handle->GetSize() / 2 : Vector<float>();
}

void CTransformationWidget::CenterHandleAt(const CImageWidgetPtrT& _handle, const Vector<float>& _p) {
  if (!_handle) return;
  const Vector<float> offset = _p - _handle->GetSize() / 2;
  _handle->SetOffset(offset.x, offset.y);
}

bool CTransformationWidget::HitHandle(const CImageWidgetPtrT& _handle, const Vector<int>& _pos) {
  if (!IsShown(_handle)) return false;
  const misc::Poly<4> outline = _handle->GetPoly();
  const Vector<float> p(_pos);
  const Vector<float>& topLeft = outline.Point(0);
  const Vector<float>& bottomRight = outline.Point(2);
  // Half-open test on the box spanned by the handle's points 0 and 2.
  return topLeft.x <= p.x && p.x < bottomRight.x && topLeft.y <= p.y && p.y < bottomRight.y;
}

// Every drag step is computed from these snapshots plus the mouse's offset from m_DragStart, never
// from the previous step.
void CTransformationWidget::StartDrag(const Vector<int>& _pos, DragTypes _type, int _point) {
  m_DragType = _type;
  m_DragPoint = _point;
  m_DragStart = Vector<float>(_pos);
  m_StartLocation = m_Location;
  m_StartPivot = m_Pivot;
}

void CTransformationWidget::UpdateHandles() {
  const misc::Poly<4>& contour = m_Location.contour;
  for (unsigned int k = 0; k < 4; ++k) {
    const Vector<float> corner = ToParent(contour.Point(k));
    CenterHandleAt(m_ResizePoints[2 * k], corner);
    CenterHandleAt(m_RotatePoints[k], corner);
    // Middle of the edge from corner k to the next corner, still in the unturned contour frame
    // before ToParent.
    const Vector<float> middle = contour.Point(k) + (contour.Point(k + 1) - contour.Point(k)) / 2;
    CenterHandleAt(m_ResizePoints[2 * k + 1], ToParent(middle));
  }
  CenterHandleAt(m_PivotPoint, m_Pivot);
}

void CTransformationWidget::UpdateHandleFlags() {
  const bool resize = m_TransformFlags & FlagCanResize;
  // Without FlagCanResize all eight handles are hidden; with it, FlagMaintainRatio also hides the
  // odd edge handles, leaving only the corners.
  for (const CImageWidgetPtrT& handle : m_ResizePoints) handle->SetFlags(resize ? 0 : HiddenAndDisabled);
  if (resize)
    for (int edge = 1; edge < ResizePointCount; edge += 2)
      m_ResizePoints[edge]->SetFlags(m_TransformFlags & FlagMaintainRatio ? HiddenAndDisabled : 0);
  // One flag controls the rotation areas and the pivot handle together.
  const u32 rotate = m_TransformFlags & FlagCanRotate ? 0 : HiddenAndDisabled;
  for (const CImageWidgetPtrT& handle : m_RotatePoints) handle->SetFlags(rotate);
  m_PivotPoint->SetFlags(rotate);
}

int CTransformationWidget::HoveredResizePoint(const Vector<int>& _pos) const {
  // Every handle is tested with no early exit, so where handles overlap, the one latest in
  // ResizeHitOrder is returned.
  int hovered = -1;
  for (const int point : ResizeHitOrder)
    if (HitHandle(m_ResizePoints[point], _pos)) hovered = point;
  return hovered;
}

int CTransformationWidget::HoveredRotatePoint(const Vector<int>& _pos) const {
  int hovered = -1;
  for (int point = 0; point < RotatePointCount; ++point)
    if (HitHandle(m_RotatePoints[point], _pos)) hovered = point;
  return hovered;
}

// Priority goes to resize handles (corners first), then rotation areas, then the pivot. Rotation
// areas share centres with the corner handles, so they catch a press only outside them. A press
// elsewhere returns false and passes on.
bool CTransformationWidget::OnMouseDown(const Vector<int>& _pos, MouseButtons, int _modifiers, bool) {
  DragTypes type = NoDrag;
  int point = 0;
  if (const auto resize = std::find_if(std::begin(ResizeHitOrder), std::end(ResizeHitOrder),
                                       [&](int _point) { return HitHandle(m_ResizePoints[_point], _pos); });
      resize != std::end(ResizeHitOrder)) {
    type = DragResizePoint;
    point = *resize;
  } else if (const auto rotate = std::find_if(std::begin(m_RotatePoints), std::end(m_RotatePoints),
                                              [&](const CImageWidgetPtrT& _area) { return HitHandle(_area, _pos); });
             rotate != std::end(m_RotatePoints)) {
    type = DragRotatePoint;
    point = static_cast<int>(rotate - std::begin(m_RotatePoints));
  } else if (HitHandle(m_PivotPoint, _pos)) {
    type = DragPivotPoint;
  } else {
    return false;
  }
  StartDrag(_pos, type, point);
  // OnMouseMove compares these modifiers with the current ones to decide whether the drag
  // restarts.
  m_PressModifiers = static_cast<u32>(_modifiers);
  return true;
}

bool CTransformationWidget::OnMouseMove(const Vector<int>& _pos, int _modifiers, bool _broadcast) {
  // Only broadcasts are handled, which is why OwnBroadcasts requests them: the drag keeps running
  // outside the widget's area.
  if (!_broadcast) return false;
  m_MousePos = Vector<float>(_pos);
  const u32 modifiers = static_cast<u32>(_modifiers);
  // The drag goes on from the shape reached so far: a modifier never makes it jump.
  if (m_DragType != NoDrag && modifiers != m_PressModifiers) {
    StartDrag(_pos, m_DragType, m_DragPoint);
    m_PressModifiers = modifiers;
  }
  m_CurrentModifiers = modifiers;
  // Control switches a resize to the distort cursor, matching step.Control in DragResize.
  const int resizeKind = modifiers & ControlPressed ? CursorKindDistort : CursorKindResize;
  bool handled = true;
  switch (m_DragType) {
    case DragResizePoint:
      DragResize();
      m_CursorKind = resizeKind;
      break;
    case DragRotatePoint:
      DragRotate();
      m_CursorKind = CursorKindRotate;
      break;
    case DragPivotPoint:
      DragPivot();
      m_CursorKind = CursorKindNone;
      break;
    case DragAll:
      DragMoveAll();
      m_CursorKind = CursorKindNone;
      break;
    case NoDrag:
      m_CursorKind = CursorKindNone;
      // Hovering stores the handle index in m_DragPoint so UpdateCursor can aim the resize cursor
      // from the opposite handle.
      if (const int resize = HoveredResizePoint(_pos); resize >= 0) {
        m_CursorKind = resizeKind;
        m_DragPoint = resize;
      } else if (const int rotate = HoveredRotatePoint(_pos); rotate >= 0) {
        m_CursorKind = CursorKindRotate;
        m_DragPoint = rotate;
      }
      // Returns true only while over a handle, so moves elsewhere pass on.
      handled = m_CursorKind != CursorKindNone;
      break;
  }
  UpdateCursor();
  return handled;
}

bool CTransformationWidget::OnMouseUp(const Vector<int>&, MouseButtons, int, bool _broadcast) {
  if (!_broadcast) return false;
  const bool dragging = m_DragType != NoDrag;
  // A pivot drag ends silently because it never changed the shape.
  if (dragging && m_DragType != DragPivotPoint) RaiseEvent("transform_ended");
  m_DragType = NoDrag;
  return dragging;
}

void CTransformationWidget::DragResize() {
  // Turning about the position by -angle and subtracting both mouse points cancels the
  // translation, leaving the mouse's movement in the unturned contour frame.
  const misc::FloatMatrix toLocal =
      misc::MatrixRotation(-m_Location.angle, m_Location.position.x, m_Location.position.y);
  ResizeStep step;
  // ResizeQuad always starts from the drag's start contour, so steps do not accumulate rounding.
  step.Start = m_StartLocation.contour;
  step.Point = m_DragPoint;
  step.Delta = m_MousePos * toLocal - m_DragStart * toLocal;
  step.Shift = m_CurrentModifiers & ShiftPressed;
  step.Control = m_CurrentModifiers & ControlPressed;
  step.Alt = m_CurrentModifiers & AltPressed;
  step.KeepRatio = m_TransformFlags & FlagMaintainRatio;
  step.CanDistort = m_TransformFlags & FlagCanDistort;
  misc::Poly<4> corners;
  // A refused step leaves the last good shape; a later mouse position may succeed.
  if (!ResizeQuad(step, corners)) return;
  // Only the contour changes; position and angle stay.
  misc::Location resized = m_Location;
  resized.contour = corners;
  // The pivot keeps its relative place in the shape.
  const Vector<float> pivot = resized.GetAbsPos(m_StartLocation.GetPolyPos(m_StartPivot));
  // The pivot's relative place in the start shape can be non-finite when that shape has collapsed;
  // the whole step is then dropped.
  if (!IsFinite(pivot)) return;
  m_Location = resized;
  m_Pivot = pivot;
  UpdateHandles();
  RaiseEvent("changed");
}

// Measures the angle swept about the pivot by the mouse's last move, then restarts the drag so
// each step adds its own turn. For pivot (0, 0), start (10, 0) and mouse (10, 1): a = (10, 1) and
// b = (10, 2), scaled to |a|, give an angle of about 0.098 rad, close to the 0.0997 rad the mouse
// swept.
void CTransformationWidget::DragRotate() {
  const Vector<float>& m = m_MousePos;
  const Vector<float>& pivot = m_Pivot;
  // The reference is the mouse pushed one step further along its last move.
  const Vector<float> a = m - pivot;
  Vector<float> b = (m + (m - m_DragStart)) - pivot;
  const float lengthA = Length(a);
  const float lengthB = Length(b);
  // A mouse on the pivot, or a reference point on it, has no angle and would divide by zero below.
  if (lengthA < misc::kGeometryEpsilon || lengthB < misc::kGeometryEpsilon) return;
  // Scaling b to a's length makes the triangle isosceles, giving cos θ = (2|a|² - |b - a|²) /
  // (2|a|²).
  b *= lengthA / lengthB;
  float angle = std::acos(misc::Clamp(
      (lengthA * lengthA + lengthA * lengthA - (b - a).ModSqr()) / (2 * lengthA * lengthA), -1.0f, 1.0f));
  const Vector<float> forward = m * misc::MatrixRotation(angle, pivot.x, pivot.y);
  const Vector<float> back = m * misc::MatrixRotation(-angle, pivot.x, pivot.y);
  // The sign goes to whichever turn of the mouse about the pivot lands nearer the reference point.
  if (Length(b + pivot - forward) > Length(b + pivot - back)) angle = -angle;
  m_Location.angle = m_StartLocation.angle + angle;
  // The position turns about the pivot, so the whole shape rotates around it.
  m_Location.position = m_StartLocation.position * misc::MatrixRotation(angle, pivot.x, pivot.y);
  // The new start is the current shape and mouse, so the next step measures only its own movement.
  StartDrag(Vector<int>(m), DragRotatePoint, m_DragPoint);
  UpdateHandles();
  RaiseEvent("changed");
}

void CTransformationWidget::DragPivot() {
  // The shape is untouched; only the pivot handle moves.
  m_Pivot = m_StartPivot + (m_MousePos - m_DragStart);
  CenterHandleAt(m_PivotPoint, m_Pivot);
  RaiseEvent("pivot_moved");
}

void CTransformationWidget::DragMoveAll() {
  const Vector<float> delta = m_MousePos - m_DragStart;
  m_Location.position = m_StartLocation.position + delta;
  m_Pivot = m_StartPivot + delta;
  UpdateHandles();
  RaiseEvent("changed");
}

void CTransformationWidget::UpdateCursor() {
  // For kind 0 the picture is left where it was and the system cursor is not touched.
  if (m_CursorKind == CursorKindNone) return;
  CCursor& cursor = *CCursor::Instance();
  // The system cursor is hidden while the gizmo draws its own picture.
  if (cursor.GetCursor() != CCursor::CursorNone) cursor.SetCursor(CCursor::CursorNone);
  float angle = 0.0f;
  if (m_CursorKind == CursorKindResize) {
    const int opposite = (m_DragPoint + OppositeResizePoint) % ResizePointCount;
    // Points from the handle across the shape to the mouse; halving keeps the direction. The
    // distort cursor keeps angle 0.
    angle = DirectionAngle((m_MousePos - GetHandleCenter(m_ResizePoints[opposite])) / 2);
  } else if (m_CursorKind == CursorKindRotate) {
    angle = DirectionAngle(m_MousePos - GetHandleCenter(m_PivotPoint));
  }
  graphics::CImage& picture = m_CursorImages[m_CursorKind];
  const misc::Rect<float>& rect = picture.GetRect();
  // Centres the picture on the mouse and turns it by the angle about the mouse.
  picture.SetTransformationMatrix(misc::MatrixTranslation(m_MousePos.x - rect.Width / 2, m_MousePos.y - rect.Height / 2) *
                                  misc::MatrixRotation(angle, m_MousePos.x, m_MousePos.y));
}

void CTransformationWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  CWidget::Load(_settings, _templates);
  const core::CSettingsGroup& gizmo = FindWidgetTemplate(_settings, _templates, "transformation_template");
  // Every resize handle gets the same picture, and so the same size.
  for (const CImageWidgetPtrT& handle : m_ResizePoints) SetHandlePicture(*handle, gizmo.GetValue("resize_point_image"));
  for (int k = 0; k < RotatePointCount; ++k) {
    // Read after the resize pictures are set: each rotation area is twice a resize handle's size,
    // centred on the same corner.
    const Vector<float> size = m_ResizePoints[k]->GetSize() * 2;
    m_RotatePoints[k]->SetSize(size.x, size.y);
  }
  SetHandlePicture(*m_PivotPoint, gizmo.GetValue("pivot_point_image"));
  // Starts at CursorKindResize because kind 0 has no key.
  for (int kind = CursorKindResize; kind < CursorKindCount; ++kind)
    m_CursorImages[kind].SetTexture(gizmo.GetValue(CursorImageKeys[kind]).c_str());
  m_LinesColor = gizmo.GetColor("color_lines");
  // Handles are placed again since CenterHandleAt depends on the sizes just set.
  UpdateHandles();
  UpdateHandleFlags();
}

void CTransformationWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  if (!_renderer) return;
  // The outline joins corner handle centres 0, 2, 4, 6 and back to 0, so it is drawn even when
  // those handles are hidden.
  for (int k = 0; k < ResizePointCount; k += 2)
    _renderer->RenderLine(GetHandleCenter(m_ResizePoints[k]),
                          GetHandleCenter(m_ResizePoints[(k + 2) % ResizePointCount]), m_LinesColor);
  auto draw = [&](const CImageWidgetPtrT& _handle) {
    if (IsShown(_handle)) _handle->Draw(_renderer);
  };
  // Rotation areas go first so the smaller handles are drawn over them, with the edge handles last
  // and the cursor picture on top.
  for (int k = RotatePointCount - 1; k >= 0; --k) draw(m_RotatePoints[k]);
  draw(m_PivotPoint);
  for (int k = ResizePointCount - 2; k >= 0; k -= 2) draw(m_ResizePoints[k]);
  for (int k = ResizePointCount - 1; k >= 1; k -= 2) draw(m_ResizePoints[k]);
  m_CursorImages[m_CursorKind].Draw(*_renderer);
}

}  // namespace vq::gui
