// The editor's gizmo for placing things on screen: the outline of a quadrilateral with
// eight resize handles, four rotation areas at the corners and a pivot. Dragging them
// resizes, distorts or rotates the quadrilateral or moves the pivot; the gizmo draws its own
// cursor turned along the drag. The locations of the edited objects ride along with it.
#pragma once
#include <list>

#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"
#include "vq/misc/Location.h"

namespace vq::gui {

class CTransformationWidget : public CWidget {
 public:
  enum TransformFlags { FlagCanResize = 1, FlagCanRotate = 2, FlagCanDistort = 4, FlagMaintainRatio = 8 };
  enum DragTypes { NoDrag = 0, DragResizePoint = 1, DragRotatePoint = 2, DragPivotPoint = 3, DragAll = 4 };
  // Cursor pictures by kind; kind 0 has none.
  enum CursorKinds { CursorKindNone = 0, CursorKindResize = 1, CursorKindRotate = 2, CursorKindDistort = 3 };
  static constexpr int CursorKindCount = 4;
  static constexpr int ResizePointCount = 8;
  static constexpr int RotatePointCount = 4;
  // A drag goes on wherever the mouse goes and always ends at the release.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;
  static constexpr int DefaultTransformFlags = FlagCanResize | FlagCanRotate | FlagCanDistort;

  explicit CTransformationWidget(const IdT& _id);

  void SetLocation(const misc::Location& _location);
  const misc::Location& GetLocation() const { return m_Location; }
  void SetPivot(const misc::Vector<float>& _pivot);
  const misc::Vector<float>& GetPivot() const { return m_Pivot; }
  void PivotToCenter();
  void SetTransformFlags(int _flags);
  int GetTransformFlags() const { return m_TransformFlags; }
  // The quadrilateral follows the mouse until the release.
  void BeginMoving(const misc::Vector<float>& _mousePos);
  void EndMoving() { m_DragType = NoDrag; }
  // Moves the quadrilateral and the pivot; "changed".
  void Move(const misc::Vector<float>& _delta);
  DragTypes GetDragType() const { return m_DragType; }

  // The edited objects: stored relative to the gizmo's quadrilateral once adapted, and read
  // back transformed with it.
  void ResetTransformingLocations();
  void AddTransformingLocation(const misc::Location& _location);
  void AdaptTransformingLocations();
  // Takes over one object, or the box around them all (or with _forceBox); the pivot goes
  // to the centre.
  void FitLocation(bool _forceBox);
  // False when there is none (any more).
  bool GetFirstTransformingLocation(misc::Location& _out);
  bool GetNextTransformingLocation(misc::Location& _out);

  // The handles, which are no children: 2k on corner k, 2k + 1 on the middle of the edge
  // after it; rotation area k on corner k.
  const CImageWidgetPtrT& GetResizePoint(int _index) const { return m_ResizePoints[_index]; }
  const CImageWidgetPtrT& GetRotatePoint(int _index) const { return m_RotatePoints[_index]; }
  const CImageWidgetPtrT& GetPivotPoint() const { return m_PivotPoint; }
  int GetCursorKind() const { return m_CursorKind; }
  const graphics::CImage& GetCursorImage(int _kind) const { return m_CursorImages[_kind]; }
  const graphics::Color& GetLinesColor() const { return m_LinesColor; }

  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Any button on a handle starts its drag.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // The common keys, then the pictures and the outline's colour from "transformation_template".
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  void DoDraw(graphics::CRenderer* _renderer) const override;

 private:
  using LocationsT = std::list<misc::Location>;

  static bool HitHandle(const CImageWidgetPtrT& _handle, const misc::Vector<int>& _pos);
  static misc::Vector<float> GetHandleCenter(const CImageWidgetPtrT& _handle);
  static void CenterHandleAt(const CImageWidgetPtrT& _handle, const misc::Vector<float>& _p);
  // A corner of the quadrilateral in the widget's coordinates.
  misc::Vector<float> ToParent(const misc::Vector<float>& _p) const;
  void StartDrag(const misc::Vector<int>& _pos, DragTypes _type, int _point);
  void UpdateHandles();
  void UpdateHandleFlags();
  // The resize handle (corners first, then edges) or rotation area under the mouse; -1
  // when none.
  int HoveredResizePoint(const misc::Vector<int>& _pos) const;
  int HoveredRotatePoint(const misc::Vector<int>& _pos) const;
  void UpdateCursor();
  void DragResize();
  void DragRotate();
  void DragPivot();
  void DragMoveAll();
  misc::Location GetTransformedLocation() const;

  int m_TransformFlags = DefaultTransformFlags;
  misc::Location m_Location;
  misc::Vector<float> m_Pivot;
  graphics::Color m_LinesColor;
  CImageWidgetPtrT m_ResizePoints[ResizePointCount];
  CImageWidgetPtrT m_RotatePoints[RotatePointCount];
  CImageWidgetPtrT m_PivotPoint;
  DragTypes m_DragType = NoDrag;
  int m_DragPoint = 0;
  misc::Vector<float> m_DragStart;
  misc::Vector<float> m_MousePos;
  u32 m_PressModifiers = 0;
  u32 m_CurrentModifiers = 0;
  misc::Location m_StartLocation;
  misc::Vector<float> m_StartPivot;
  graphics::CImage m_CursorImages[CursorKindCount];
  int m_CursorKind = CursorKindNone;
  LocationsT m_TransformingLocations;
  // At the end of the list when there is nothing (more) to read.
  LocationsT::iterator m_TransformingCursor;
  float m_FitAngle = 0.0f;
};

using CTransformationWidgetPtrT = boost::intrusive_ptr<CTransformationWidget>;

}  // namespace vq::gui
