// A chain of cubic Bezier segments through key points, open or closed, placed in the scene by
// a location so that the whole curve moves, turns and stretches with its object. Arc length
// is tabulated per segment, so positions by coefficient (0 start, 1 end, by length) and the
// coefficient nearest to a point are found by walking small tables.
#pragma once
#include <list>
#include <vector>

#include "vq/graphics/Color.h"
#include "vq/misc/Location.h"
#include "vq/misc/Rect.h"
#include "vq/misc/Vector.h"

namespace vq::graphics {
class CRenderer;
}

namespace vq::misc::anim {

class CPath {
 public:
  // Chords per segment: the curve is sampled at t = i / 16.
  static constexpr int SegmentChords = 16;
  static constexpr int SegmentSamples = SegmentChords - 1;
  // Side of the square drawn at each key point.
  static constexpr float KeyPointMarkSize = 4.0f;

  // The layout of a declared path point: outgoing handle, incoming handle, anchor.
  struct KeyPoint {
    Vector<float> control1;
    Vector<float> control2;
    Vector<float> pos;
  };

  struct Segment {
    KeyPoint* from = nullptr;
    KeyPoint* to = nullptr;
    // The curve at t = i / 16 for i = 1..15, in the location's quad coordinates.
    Vector<float> samples[SegmentSamples];
    // Scene length from the segment's start to each sample.
    float lengths[SegmentSamples] = {};
    float length = 0;
  };

  using KeyPoints = std::list<KeyPoint>;
  using Segments = std::vector<Segment>;

  CPath();
  CPath(const CPath& _other);
  CPath& operator=(const CPath& _other);

  // In quad coordinates; ignored unless the position lies in the unit square.
  void AddKeyPoint(const KeyPoint& _point);
  // In scene coordinates (no range check); the location is fitted to the curve afterwards.
  KeyPoint* AddKeyPoint(const Vector<float>& _pos, const Vector<float>& _control1, const Vector<float>& _control2);
  KeyPoint* InsertKeyPoint(float _coef);
  void RemoveKeyPoint(KeyPoint* _point);
  void SetKeyPoint(KeyPoint* _point, const KeyPoint& _value);
  void Clear();

  void SetClosed(bool _closed);
  bool IsClosed() const { return m_Closed; }
  float GetLength() const { return m_Length; }
  const Location& GetLocation() const { return m_Location; }
  // The segments are not recomputed: samples follow the new quad, lengths keep the old scale.
  void SetLocation(const Location& _location) {
    m_Location = _location;
    Changed();
  }

  // Scene position at a coefficient (clamped to 0..1); (-1, -1) when there is no segment.
  Vector<float> GetPosByCoef(float _coef) const;
  // The coefficient of the curve point nearest to _p; _offset receives that point minus _p.
  float GetNearestCoef(const Vector<float>& _p, Vector<float>* _offset) const;
  const Segment* GetSegmentByCoef(float _coef) const;
  KeyPoint* GetNearestKeyPoint(const Vector<float>& _p, Vector<float>* _offset);

  int GetKeyPointsCount() const { return int(m_KeyPoints.size()); }
  // Change a key point through SetKeyPoint, which measures its segments again.
  KeyPoint* GetKeyPoint(int _index);
  int IndexOfKeyPoint(const KeyPoint* _point) const;
  int GetSegmentsCount() const { return int(m_Segments.size()); }
  const Segment* GetSegment(int _index) const;
  int IndexOfSegment(const Segment* _segment) const;
  const KeyPoints& GetKeyPoints() const { return m_KeyPoints; }
  const Segments& GetSegments() const { return m_Segments; }

  void Draw(graphics::CRenderer* _renderer, const graphics::Color& _color) const;
  Rect<float> GetBoundingRect() const;
  // Re-places the location on the curve's bounding rectangle (angle 0) and expresses the key
  // points in it; a curve narrower or lower than 0.001 leaves everything as it is.
  void FitLocation();

 private:
  // A segment in scene coordinates: its ends and handles, and its chord ends (the start, the
  // 15 samples, the end), as the location places them now.
  struct SceneSegment {
    Vector<float> start, end, control1, control2;
    Vector<float> chords[SegmentChords + 1];
  };
  void Compute(Segment& _segment, const Poly<4>& _quad) const;
  void AppendSegment(KeyPoint* _from, KeyPoint* _to);
  void RebuildTail();
  void RebuildAll();
  void SumLength();
  // The segment holding arc length _distance, with the length before it; null when none.
  const Segment* FindSegment(float _distance, float& _before) const;
  // The segments in scene coordinates, worked out again after any change of the path.
  const std::vector<SceneSegment>& Scene() const;
  void Changed() { m_SceneReady = false; }

  KeyPoints m_KeyPoints;
  Segments m_Segments;
  bool m_Closed = true;
  float m_Length = 0;
  Location m_Location;
  mutable std::vector<SceneSegment> m_Scene;
  mutable bool m_SceneReady = false;
};

}  // namespace vq::misc::anim
