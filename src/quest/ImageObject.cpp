#include "quest/ImageObject.h"

#include <cmath>

#include "quest/NodeAttributes.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

using vq::misc::Vector;

void CImageObject::SetTextureId(const vq::String<char, 88>& _id) {
  m_TextureId = _id;
  m_Image.SetTexture(m_TextureId.c_str(), true);
  m_PixelTest.Forget();
  SetTextureSize(Vector<float>(m_Image.GetTextureSize()));
}

float CImageObject::GetTotalTime() const {
  const vq::graphics::CTexture* texture = m_Image.GetTexture();
  return texture ? static_cast<float>(texture->GetAnimTime()) : 0.0f;
}

void CImageObject::Draw(vq::graphics::CRenderer* _renderer) const {
  if (!m_Image.GetTexture()) return;
  const Vector<float>& textureSize = GetTextureSize();
  const Vector<float> size = GetSize();
  const Vector<float> k(size.x / textureSize.x, size.y / textureSize.y);
  _renderer->PushMatrix();
  _renderer->ApplyMatrix(vq::misc::MatrixTranslation(-(textureSize.x / 2.0f) * k.x, -(textureSize.y / 2.0f) * k.y));
  _renderer->ApplyMatrix(vq::misc::MatrixScale(k.x, k.y));
  m_Image.Draw(*_renderer);
  _renderer->PopMatrix();
}

namespace {

// A pixel column or row, truncated toward zero like ScalarCast: coordinates this far inside
// the 32-bit range convert directly, and only the others (never on a texture) pay for its
// NaN and saturation checks.
vq::s32 PixelIndex(float _coordinate) {
  constexpr float kDirectRange = 1073741824.0f;  // 2^30
  return std::fabs(_coordinate) < kDirectRange ? static_cast<vq::s32>(_coordinate)
                                               : vq::misc::ScalarCast<vq::s32>(_coordinate);
}

// Out of line: the hit test's registers are not saved for a line it logs only on a fault.
[[gnu::noinline, gnu::cold]] bool MissWithoutTexture(const vq::String<char, 88>& _id) {
  VQ_LOG("quest", vq::diag::LogWarning, "Error using texture tex_id=%s", _id.c_str());
  return false;
}

// Both axes at once: each lane the same single-precision arithmetic as alone, and one
// division instead of two.
using AxisLanes = float __attribute__((vector_size(8)));

AxisLanes ToLanes(const Vector<float>& _v) { return AxisLanes{_v.x, _v.y}; }

}  // namespace

// Inline: the hit test's own step. The point turned into the object's axes
// (cos dx + sin dy, cos dy - sin dx), stretched onto the texture about its centre.
inline Vector<int> CImageObject::PixelAt(const PlacementCache& _placement, const Vector<float>& _point) const {
  const AxisLanes d = ToLanes(_point) - ToLanes(_placement.pos);
  const AxisLanes turned = _placement.cos * d + AxisLanes{_placement.sin * d[1], -(_placement.sin * d[0])};
  const AxisLanes textureSize = ToLanes(_placement.textureSize);
  const AxisLanes onTexture = turned * textureSize / ToLanes(_placement.size) + textureSize * 0.5f;
  return Vector<int>(PixelIndex(onTexture[0]), PixelIndex(onTexture[1]));
}

Vector<int> CImageObject::ToTexturePixel(const Vector<float>& _point) const { return PixelAt(Placement(), _point); }

// Most tests find everything kept from the last one: they make no call, so they save and
// restore no registers either, and read only the placement and the kept pixel window (two
// cache lines); anything else goes the whole way.
bool CImageObject::IsContains(const Vector<float>& _point) const {
  const PlacementCache* placement = KeptPlacement();
  if (!placement || !m_PixelTest.KeepsStillPixels()) return IsContainsWorkingOut(_point);
  if (!placement->inside.IsContains(_point.x, _point.y)) return false;
  const Vector<int> pixel = PixelAt(*placement, _point);
  const int kept = m_PixelTest.KeptAnswer(pixel.x, pixel.y);
  return kept >= 0 ? kept != 0 : IsPixelOpaqueWorkingOut(pixel.x, pixel.y);
}

// Out of line, as the whole test: IsContains reaches both by a jump. The kept window stands
// only for the texture the object still has (SetTextureId forgets it), so there is one.
[[gnu::noinline]] bool CImageObject::IsPixelOpaqueWorkingOut(vq::s32 _x, vq::s32 _y) const {
  return m_PixelTest.IsOpaque(*m_Image.GetTexture(), _x, _y, -1);
}

[[gnu::noinline]] bool CImageObject::IsContainsWorkingOut(const Vector<float>& _point) const {
  const PlacementCache& placement = Placement();
  // A size of 0 or NaN gives an outline that holds no point, so no division below sees it.
  if (!placement.inside.IsContains(_point.x, _point.y)) return false;
  const vq::graphics::CTexture* texture = m_Image.GetTexture();
  if (!texture) return MissWithoutTexture(m_TextureId);
  const Vector<int> pixel = PixelAt(placement, _point);
  const vq::s32 frame = texture->IsAnimated() ? texture->GetFrameByTime(m_Image.GetTime()) : -1;
  return m_PixelTest.IsOpaque(*texture, pixel.x, pixel.y, frame);
}

void CImageObject::Save(vq::misc::CXmlElement& _parent, bool _stateOnly) {
  vq::misc::CXmlElement element(_parent, "object");
  CObject::Save(element, _stateOnly);
  SaveTypeAndColor(element, "image", _stateOnly);
  if (!_stateOnly) WriteTextAttr(element, "image_id", m_TextureId.c_str());
}

void CImageObject::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  CObject::Load(_element, _stateOnly);
  LoadColor(*_element);
  if (!_stateOnly) SetTextureId(ToResourceId(_element->GetString("image_id"), "image_id"));
}

}  // namespace qe
