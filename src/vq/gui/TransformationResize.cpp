#include "vq/gui/TransformationResize.h"

#include <cmath>

#include "vq/misc/GeometryFunctions.h"

namespace vq::gui {

namespace {

using Point = misc::Vector<float>;

constexpr int PointCount = 8;
constexpr int Opposite = 4;
constexpr int NextCorner = 2;

// The handle _step places after _index, around the eight.
int At(int _index, int _step) {
  int index = _index + _step;
  if (index >= PointCount) index -= PointCount;
  if (index < 0) index += PointCount;
  return index;
}

float Length(const Point& _v) { return misc::CalculateFloatVectorModule(_v); }

// The foot of the perpendicular from p on the line through a and b.
Point Foot(const Point& _p, const Point& _a, const Point& _b) { return misc::GetOrthogonalPos(_a, _b, _p); }

// |_numerator| / |_denominator|; false when the denominator is too short to divide by.
bool Ratio(const Point& _numerator, const Point& _denominator, float& _ratio) {
  const float denominator = Length(_denominator);
  if (!(denominator >= misc::kGeometryEpsilon)) return false;
  _ratio = Length(_numerator) / denominator;
  return true;
}

// _point moved along when a corner goes from _from to _to: its distance from the line through
// _a and _b scales as the corner's does, its place along the line follows the corner's foot.
bool FollowAcross(const Point& _from, const Point& _to, const Point& _a, const Point& _b, const Point& _point,
                  Point& _result) {
  const Point fromFoot = Foot(_from, _a, _b);
  const Point toFoot = Foot(_to, _a, _b);
  float r = 0;
  if (!Ratio(_to - toFoot, _from - fromFoot, r)) return false;
  _result = toFoot + (_point - fromFoot) * r;
  return true;
}

bool IsFinite(const Point& _p) { return std::isfinite(_p.x) && std::isfinite(_p.y); }

class CResize {
 public:
  explicit CResize(const ResizeStep& _step) : m_Step(_step), m_Index(_step.Point) {
    for (int k = 0; k < 4; ++k) {
      const Point& corner = _step.Start.Point(k);
      m_Old[2 * k] = corner;
      m_Old[2 * k + 1] = corner + (_step.Start.Point(k + 1) - corner) / 2;
    }
    for (int i = 0; i < PointCount; ++i) m_New[i] = m_Old[i];
  }

  bool Run(misc::Poly<4>& _corners) {
    const bool moved = m_Index % 2 == 0 ? MoveCorner() : MoveEdge();
    if (!moved || !IsUnfolded()) return false;
    for (int k = 0; k < 4; ++k)
      if (!IsFinite(m_New[2 * k])) return false;
    _corners = misc::Poly<4>(m_New[0], m_New[2], m_New[4], m_New[6]);
    return true;
  }

 private:
  bool MoveCorner() {
    const Point* O = m_Old;
    Point* N = m_New;
    const int i = m_Index;
    const int o = At(i, Opposite);
    const Point p = O[i] + m_Step.Delta;
    N[i] = p;
    if (m_Step.Shift || m_Step.KeepRatio) {
      N[i] = Foot(p, O[o], O[i]);
      if (m_Step.Control && !m_Step.KeepRatio) {
        // The corner slides along the nearer of its two edges.
        const Point a = Foot(p, O[At(i, -NextCorner)], O[i]);
        const Point b = Foot(p, O[At(i, NextCorner)], O[i]);
        const bool alongNext = Length(p - b) <= Length(p - a);
        N[i] = alongNext ? b : a;
        if (m_Step.Alt) {
          const int s = alongNext ? 1 : -1;
          N[At(i, 2 * s)] = O[At(i, s)] * 2 - N[i];
        }
      }
    }
    const bool distorting = m_Step.Control && !m_Step.KeepRatio && m_Step.CanDistort;
    if (!distorting) {
      // The neighbours follow: a scaled copy with the opposite corner fixed.
      for (const int s : {-NextCorner, NextCorner}) {
        const int n = At(i, s);
        if (!FollowAcross(O[i], N[i], O[o], O[n], O[n], N[n])) return false;
      }
    }
    if (!m_Step.Alt) return true;
    if (distorting) {
      if (!m_Step.Shift) N[o] = O[o] + (O[i] - N[i]);
      return true;
    }
    N[o] = O[o] + (O[i] - N[i]);
    for (const int s : {-NextCorner, NextCorner}) {
      const int n = At(i, s);
      if (!FollowAcross(O[o], N[o], N[i], N[n], N[n], N[n])) return false;
    }
    return true;
  }

  bool MoveEdge() {
    const Point* O = m_Old;
    Point* N = m_New;
    const int i = m_Index;
    const Point p = O[i] + m_Step.Delta;
    if (!(m_Step.Control && m_Step.CanDistort))
      N[i] = Foot(p, O[At(i, Opposite)], O[i]);  // straight towards or away from the other edge
    else if (m_Step.Shift)
      N[i] = Foot(p, N[At(i, -1)], N[At(i, 1)]);  // along itself: a shear
    else
      N[i] = p;
    N[At(i, -1)] = N[i] - (O[i] - O[At(i, -1)]);
    N[At(i, 1)] = N[i] + (O[At(i, 1)] - O[i]);
    if (m_Step.Alt) {
      const int m = At(i, Opposite);
      N[m] = O[m] - (N[i] - O[i]);
      N[At(m, -1)] = N[m] - (O[m] - O[At(m, -1)]);
      N[At(m, 1)] = N[m] + (O[At(m, 1)] - O[m]);
    }
    return true;
  }

  // Each diagonal still reaches the crossing with the other one.
  bool IsUnfolded() const {
    const Point* N = m_New;
    for (int c = 0; c < PointCount; c += NextCorner) {
      Point crossing;
      misc::GetLinesIntersect(N[c], N[At(c, Opposite)], N[At(c, NextCorner)], N[At(c, -NextCorner)], crossing);
      if (Length(N[c] - N[At(c, Opposite)]) < Length(N[At(c, Opposite)] - crossing)) return false;
    }
    return true;
  }

  const ResizeStep& m_Step;
  const int m_Index;
  // The handles' places at the start of the drag and after this step (O and N below).
  Point m_Old[PointCount];
  Point m_New[PointCount];
};

}  // namespace

bool ResizeQuad(const ResizeStep& _step, misc::Poly<4>& _corners) {
  if (_step.Point < 0 || _step.Point >= PointCount) return false;
  return CResize(_step).Run(_corners);
}

}  // namespace vq::gui
