// One step of the gizmo's resize drag: the new corners of its quadrilateral when one of the
// eight handles (2k on corner k, 2k + 1 on the middle of the edge from corner k) is moved,
// always computed from the shape at the start of the drag.
#pragma once
#include "vq/misc/Poly.h"
#include "vq/misc/Vector.h"

namespace vq::gui {

struct ResizeStep {
  misc::Poly<4> Start;        // the corners when the drag started, unrotated
  int Point = 0;              // the dragged handle, 0 to 7
  misc::Vector<float> Delta;  // the mouse's movement since, unrotated
  bool Shift = false;         // corners: along the diagonal; edges with Control: a shear
  bool Control = false;       // distorts: the handle moves alone
  bool Alt = false;           // symmetric about the centre
  bool KeepRatio = false;     // corners only along the diagonal
  bool CanDistort = false;
};

// False, and _corners untouched, when the step would fold the shape over (its diagonals no
// longer cross inside it) or has no finite answer (a shape too small to scale).
bool ResizeQuad(const ResizeStep& _step, misc::Poly<4>& _corners);

}  // namespace vq::gui
