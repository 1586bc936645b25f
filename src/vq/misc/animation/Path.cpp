/*
 * Keeps a cubic Bezier path as key points in coordinates local to a quadrilateral (m_Location),
 * with one segment per pair of consecutive key points plus a closing one when closed. Segments
 * hold pointers into m_KeyPoints, so key points must keep their addresses while segments refer to
 * them; edits that remove key points clear the segments before rebuilding them. Each segment
 * samples its curve in scene coordinates, stores the samples back in local coordinates and keeps
 * cumulative chord lengths, which m_Length sums. Scene() builds a cache of scene-space segments
 * while m_SceneReady is unset, and edits call Changed() before altering geometry. Lookups by
 * coefficient walk the lengths to a segment and a chord, then evaluate the curve there.
 */
#include "vq/misc/animation/Path.h"

#include <algorithm>
#include <iterator>

#include "vq/diag/Assert.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::misc::anim {

namespace {

using Vec = Vector<float>;

// A sample is taken as reached when the distance is this close to it.
constexpr float kSampleTolerance = 0.001f;

Vec SceneOf(const Poly<4>& _quad, const Vec& _local) { return Poly4ConvertToAbsPos(_quad, _local); }
Vec ToQuad(const Poly<4>& _quad, const Vec& _scene) { return Poly4ConvertToLocalPos(_quad, _scene); }

bool IsInUnitSquare(const Vec& _p) { return _p.x >= 0.f && _p.x <= 1.f && _p.y >= 0.f && _p.y <= 1.f; }

// Cumulative length at chord end i (0: the segment's start, 16: its end).
float Cumulative(const CPath::Segment& _segment, int _i) {
  // lengths holds the running length only at the interior samples, so both ends are supplied here.
  if (_i <= 0) return 0.f;
  if (_i >= CPath::SegmentChords) return _segment.length;
  return _segment.lengths[_i - 1];
}

}  // namespace

CPath::CPath() {
  // The contour starts as the unit square.
  m_Location.contour = Poly4FromRect(Rect<float>(0.f, 0.f, 1.f, 1.f));
}

// Copying goes through assignment, so the segments point into this path's own key points rather
// than the other's.
CPath::CPath(const CPath& _other) { *this = _other; }

CPath& CPath::operator=(const CPath& _other) {
  if (this == &_other) return *this;
  // m_Closed and m_Location are copied before the key points are re-added one by one, so each
  // RebuildTail uses the copy's quad and closing rule; AddKeyPoint drops any point outside the
  // unit square.
  Changed();
  m_KeyPoints.clear();
  m_Segments.clear();
  m_Closed = _other.m_Closed;
  m_Length = _other.m_Length;
  m_Location = _other.m_Location;
  for (const KeyPoint& point : _other.m_KeyPoints) AddKeyPoint(point);
  return *this;
}

void CPath::Compute(Segment& _segment, const Poly<4>& _quad) const {
  const Vec start = SceneOf(_quad, _segment.from->pos), end = SceneOf(_quad, _segment.to->pos);
  const Vec control1 = SceneOf(_quad, _segment.from->control1), control2 = SceneOf(_quad, _segment.to->control2);
  float length = 0.f;
  Vec previous = start;
  // Samples at t = i / SegmentChords for i from 1 to SegmentSamples, and the chord from the last
  // sample to the end is added after the loop; with 16 chords, sample 8 lies at t = 0.5.
  for (int i = 1; i <= SegmentSamples; ++i) {
    const float t = float(i) / float(SegmentChords);
    const Vec sample = GetBezierPos(start, end, control1, control2, t);
    length += CalculateFloatVectorModule(sample - previous);
    // Kept in quad-local coordinates; Scene() maps them back with the current quad.
    _segment.samples[i - 1] = ToQuad(_quad, sample);
    _segment.lengths[i - 1] = length;
    previous = sample;
  }
  _segment.length = length + CalculateFloatVectorModule(end - previous);
}

const std::vector<CPath::SceneSegment>& CPath::Scene() const {
  if (m_SceneReady) return m_Scene;
  const Poly<4> quad = m_Location.GetPoly();
  m_Scene.resize(m_Segments.size());
  for (std::size_t i = 0; i < m_Segments.size(); ++i) {
    const Segment& segment = m_Segments[i];
    SceneSegment& scene = m_Scene[i];
    scene.start = SceneOf(quad, segment.from->pos);
    scene.end = SceneOf(quad, segment.to->pos);
    scene.control1 = SceneOf(quad, segment.from->control1);
    scene.control2 = SceneOf(quad, segment.to->control2);
    // chords holds the start, every sample and the end: SegmentChords + 1 points.
    scene.chords[0] = scene.start;
    for (int k = 0; k < SegmentSamples; ++k) scene.chords[k + 1] = SceneOf(quad, segment.samples[k]);
    scene.chords[SegmentChords] = scene.end;
  }
  m_SceneReady = true;
  return m_Scene;
}

void CPath::AppendSegment(KeyPoint* _from, KeyPoint* _to) {
  Changed();
  Segment segment;
  segment.from = _from;
  segment.to = _to;
  Compute(segment, m_Location.GetPoly());
  m_Segments.push_back(segment);
}

void CPath::SumLength() {
  Changed();
  m_Length = 0.f;
  for (const Segment& segment : m_Segments) m_Length += segment.length;
}

void CPath::RebuildTail() {
  if (m_KeyPoints.size() < 2) return;
  // On a closed path the closing segment is removed, the new last segment added and a closing one
  // re-added: for A, B, C closed, adding D turns AB, BC, CA into AB, BC, CD, DA.
  if (m_Closed && !m_Segments.empty()) m_Segments.pop_back();
  KeyPoint* last = &m_KeyPoints.back();
  KeyPoint* beforeLast = &*std::prev(m_KeyPoints.end(), 2);
  AppendSegment(beforeLast, last);
  if (m_Closed) AppendSegment(last, &m_KeyPoints.front());
  SumLength();
}

void CPath::RebuildAll() {
  m_Segments.clear();
  // Stops one short of the end so each segment joins a point to the one after it.
  for (auto it = m_KeyPoints.begin(); it != m_KeyPoints.end() && std::next(it) != m_KeyPoints.end(); ++it)
    AppendSegment(&*it, &*std::next(it));
  if (m_Closed && m_KeyPoints.size() >= 2) AppendSegment(&m_KeyPoints.back(), &m_KeyPoints.front());
  SumLength();
}

void CPath::AddKeyPoint(const KeyPoint& _point) {
  // Points outside the unit square are dropped quietly; this overload does not refit the location.
  if (!IsInUnitSquare(_point.pos)) return;
  m_KeyPoints.push_back(_point);
  RebuildTail();
}

CPath::KeyPoint* CPath::AddKeyPoint(const Vec& _pos, const Vec& _control1, const Vec& _control2) {
  const Poly<4> quad = m_Location.GetPoly();
  // Given in scene coordinates and stored in quad-local ones; the location is refitted once there
  // are two points.
  m_KeyPoints.push_back({ToQuad(quad, _control1), ToQuad(quad, _control2), ToQuad(quad, _pos)});
  KeyPoint* added = &m_KeyPoints.back();
  if (m_KeyPoints.size() >= 2) {
    RebuildTail();
    FitLocation();
  }
  // Still valid after FitLocation, which rewrites the key points in place.
  return added;
}

CPath::KeyPoint* CPath::InsertKeyPoint(float _coef) {
  VQ_ASSERT_TEXT(_coef >= 0.f && _coef <= 1.f && !m_Segments.empty(),
                 "_coef >= 0.f && _coef <= 1.f && !m_Segments.empty()");
  VQ_ASSERT_TEXT(m_Length > 0.f, "m_Length>0.f");
  // Taken before the handles change, so the new point lies on the curve as it was.
  const Vec position = GetPosByCoef(_coef);
  float before = 0.f;
  const Segment* found = FindSegment(Clamp(_coef, 0.f, 1.f) * m_Length, before);
  // When no segment holds the coefficient, the first key point, or null, is returned.
  if (!found) return m_KeyPoints.empty() ? nullptr : &m_KeyPoints.front();
  const auto segment = m_Segments.begin() + (found - m_Segments.data());
  KeyPoint* from = segment->from;
  KeyPoint* to = segment->to;
  // k is the share of the segment's length before the coefficient; at the middle of a segment k =
  // 0.5 and both handles are halved.
  const float k = segment->length > 0.f ? (Clamp(_coef, 0.f, 1.f) * m_Length - before) / segment->length : 0.f;
  // The handles are shortened in scene coordinates so the two halves keep the curve's shape.
  const Poly<4> quad = m_Location.GetPoly();
  const Vec fromPos = SceneOf(quad, from->pos), toPos = SceneOf(quad, to->pos);
  from->control1 = ToQuad(quad, fromPos + (SceneOf(quad, from->control1) - fromPos) * k);
  to->control2 = ToQuad(quad, toPos + (SceneOf(quad, to->control2) - toPos) * (1.f - k));
  const Vec at = ToQuad(quad, position);
  auto fromIt = std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(), [&](const KeyPoint& _p) { return &_p == from; });
  // Inserted right after from, with both handles on the point itself; on a closing segment from is
  // the last key point, so the new point goes at the end.
  KeyPoint* inserted = &*m_KeyPoints.insert(std::next(fromIt), KeyPoint{at, at, at});
  const auto index = segment - m_Segments.begin();
  Changed();
  // The split segment is replaced by its two halves at the same index.
  m_Segments.erase(segment);
  Segment first, second;
  first.from = from;
  first.to = inserted;
  second.from = inserted;
  second.to = to;
  Compute(first, quad);
  Compute(second, quad);
  m_Segments.insert(m_Segments.begin() + index, {first, second});
  FitLocation();
  return inserted;
}

void CPath::RemoveKeyPoint(KeyPoint* _point) {
  const auto it = std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(), [&](const KeyPoint& _p) { return &_p == _point; });
  if (it == m_KeyPoints.end()) return;
  // Segments are cleared before the erase because they point at key points, then all are rebuilt;
  // the location is not refitted.
  m_Segments.clear();
  m_KeyPoints.erase(it);
  RebuildAll();
}

void CPath::SetKeyPoint(KeyPoint* _point, const KeyPoint& _value) {
  // A pointer that is not one of this path's key points is ignored.
  if (IndexOfKeyPoint(_point) < 0) return;
  Changed();
  *_point = _value;
  RebuildAll();
}

void CPath::Clear() {
  Changed();
  m_Segments.clear();
  while (!m_KeyPoints.empty()) m_KeyPoints.pop_back();
  m_Length = 0.f;
}

void CPath::SetClosed(bool _closed) {
  Changed();
  // With fewer than two points only the flag changes; RebuildTail adds the closing segment once a
  // second point arrives.
  if (m_KeyPoints.size() >= 2) {
    if (_closed && !m_Closed) {
      AppendSegment(&m_KeyPoints.back(), &m_KeyPoints.front());
      SumLength();
      FitLocation();
    } else if (!_closed && m_Closed && !m_Segments.empty()) {
      m_Segments.pop_back();
      SumLength();
      FitLocation();
    }
  }
  m_Closed = _closed;
}

const CPath::Segment* CPath::FindSegment(float _distance, float& _before) const {
  float accumulated = 0.f;
  for (const Segment& segment : m_Segments) {
    // A distance exactly on a boundary belongs to the earlier segment, a negative one to the
    // first, and one past the total length finds none.
    if (_distance <= accumulated + segment.length) {
      _before = accumulated;
      return &segment;
    }
    accumulated += segment.length;
  }
  return nullptr;
}

Vec CPath::GetPosByCoef(float _coef) const {
  VQ_ASSERT_TEXT(m_Length > 0.f, "m_Length>0.f");
  float before = 0.f;
  float distance = Clamp(_coef, 0.f, 1.f) * m_Length;
  const Segment* segment = FindSegment(distance, before);
  // (-1, -1) stands for no segment at that distance, as on a path with no segments.
  if (!segment) return Vec(-1.f, -1.f);
  distance -= before;
  for (int i = 0; i < SegmentChords; ++i) {
    const float from = Cumulative(*segment, i), to = Cumulative(*segment, i + 1);
    // Chords ending before the distance by more than the tolerance are skipped.
    if (distance > to + kSampleTolerance) continue;
    // Arc length is taken as linear between samples; a chord of no length adds nothing.
    const float inChord = to > from ? (distance - from) / (to - from) : 0.f;
    // Example: if chord 5 spans cumulative lengths 3.0 to 4.0 and the distance is 3.25, inChord is
    // 0.25 and t = 5.25 / SegmentChords.
    const float t = Clamp((inChord + float(i)) / float(SegmentChords), 0.f, 1.f);
    const SceneSegment& s = Scene()[std::size_t(segment - m_Segments.data())];
    return GetBezierPos(s.start, s.end, s.control1, s.control2, t);
  }
  return Vec(-1.f, -1.f);
}

float CPath::GetNearestCoef(const Vec& _p, Vec* _offset) const {
  if (m_Segments.empty()) return 0.f;
  VQ_ASSERT_TEXT(m_Length > 0.f, "m_Length>0.f");
  const std::vector<SceneSegment>& scene = Scene();
  // The path's start is the first candidate, at coefficient 0, and the strict comparison below
  // lets earlier chords win ties.
  Vec offset = scene.front().start - _p;
  float best = CalculateFloatVectorModule(offset);
  float coef = 0.f;
  float accumulated = 0.f;
  for (std::size_t s = 0; s < m_Segments.size(); ++s) {
    const Segment& segment = m_Segments[s];
    for (int i = 0; i < SegmentChords; ++i) {
      const Vec& a = scene[s].chords[i];
      const Vec q = GetNearestSegmentPos(a, scene[s].chords[i + 1], _p);
      const float distance = CalculateFloatVectorModule(q - _p);
      // The coefficient is the length along the path to the projected point, from earlier
      // segments, the chord's start and the way along the chord, over m_Length.
      if (distance < best) {
        best = distance;
        offset = q - _p;
        // A path of no length has every point at coefficient 0.
        coef = m_Length > 0.f ? (accumulated + Cumulative(segment, i) + CalculateFloatVectorModule(q - a)) / m_Length : 0.f;
      }
    }
    accumulated += segment.length;
  }
  // This offset points from _p to the nearest point on the path.
  if (_offset) *_offset = offset;
  return coef;
}

const CPath::Segment* CPath::GetSegmentByCoef(float _coef) const {
  float before = 0.f;
  return FindSegment(Clamp(_coef, 0.f, 1.f) * m_Length, before);
}

CPath::KeyPoint* CPath::GetNearestKeyPoint(const Vec& _p, Vec* _offset) {
  if (m_Segments.empty()) return m_KeyPoints.empty() ? nullptr : &m_KeyPoints.front();
  // The segment holding the nearest coefficient, or the last segment when none is found.
  const Segment* segment = GetSegmentByCoef(GetNearestCoef(_p, nullptr));
  if (!segment) segment = &m_Segments.back();
  const Poly<4> quad = m_Location.GetPoly();
  const Vec from = SceneOf(quad, segment->from->pos), to = SceneOf(quad, segment->to->pos);
  // The nearer end of that segment wins; this offset points from the key point to _p, the opposite
  // way to GetNearestCoef's.
  const bool nearerFrom = (from - _p).ModSqr() <= (to - _p).ModSqr();
  if (_offset) *_offset = _p - (nearerFrom ? from : to);
  return nearerFrom ? segment->from : segment->to;
}

CPath::KeyPoint* CPath::GetKeyPoint(int _index) {
  if (_index < 0 || _index >= GetKeyPointsCount()) return nullptr;
  // Walks the key points one by one, so the cost grows with the index.
  return &*std::next(m_KeyPoints.begin(), _index);
}

int CPath::IndexOfKeyPoint(const KeyPoint* _point) const {
  int index = 0;
  for (const KeyPoint& point : m_KeyPoints) {
    if (&point == _point) return index;
    ++index;
  }
  return -1;
}

const CPath::Segment* CPath::GetSegment(int _index) const {
  if (_index < 0 || _index >= GetSegmentsCount()) return nullptr;
  return &m_Segments[std::size_t(_index)];
}

int CPath::IndexOfSegment(const Segment* _segment) const {
  for (std::size_t i = 0; i < m_Segments.size(); ++i)
    if (&m_Segments[i] == _segment) return int(i);
  return -1;
}

void CPath::Draw(graphics::CRenderer* _renderer, const graphics::Color& _color) const {
  if (!_renderer) return;
  // Each segment is drawn as its chords, then each key point as a square of KeyPointMarkSize
  // centred on it.
  for (const SceneSegment& segment : Scene())
    for (int i = 0; i < SegmentChords; ++i) _renderer->RenderLine(segment.chords[i], segment.chords[i + 1], _color);
  const Poly<4> quad = m_Location.GetPoly();
  const float half = KeyPointMarkSize / 2;
  for (const KeyPoint& point : m_KeyPoints) {
    const Vec p = SceneOf(quad, point.pos);
    _renderer->RenderRect(Rect<float>(p.x - half, p.y - half, KeyPointMarkSize, KeyPointMarkSize), _color);
  }
}

Rect<float> CPath::GetBoundingRect() const {
  if (m_KeyPoints.empty()) return Rect<float>();
  // The bounds cover the first key point and every chord point; control points are left out.
  Vec lo = SceneOf(m_Location.GetPoly(), m_KeyPoints.front().pos), hi = lo;
  for (const SceneSegment& segment : Scene())
    for (const Vec& p : segment.chords) {
      lo = Vec(std::min(lo.x, p.x), std::min(lo.y, p.y));
      hi = Vec(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
  return Rect<float>(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void CPath::FitLocation() {
  const Rect<float> r = GetBoundingRect();
  // A path thinner than kGeometryEpsilon in either direction, such as a horizontal line, keeps its
  // location.
  if (!(r.Width >= kGeometryEpsilon && r.Height >= kGeometryEpsilon)) return;
  const Poly<4> quad = m_Location.GetPoly();
  const Vec corner(r.X, r.Y);
  // Each local point is mapped to the scene with the old quad, then to its share of the bounding
  // rectangle, so the path stays where it was in the scene.
  auto refit = [&](Vec& _local) {
    const Vec p = SceneOf(quad, _local) - corner;
    _local = Vec(p.x / r.Width, p.y / r.Height);
  };
  for (KeyPoint& point : m_KeyPoints) {
    refit(point.pos);
    refit(point.control1);
    refit(point.control2);
  }
  const Vec centre(r.X + r.Width / 2, r.Y + r.Height / 2);
  // The new location is centred on the rectangle, with the contour taken relative to that centre.
  m_Location = Location(centre, Poly4FromRect(r) - centre, 0.f);
  Changed();
  const Poly<4> fitted = m_Location.GetPoly();
  // Samples and lengths are recomputed against the fitted quad before the total is summed.
  for (Segment& segment : m_Segments) Compute(segment, fitted);
  SumLength();
}

}  // namespace vq::misc::anim
