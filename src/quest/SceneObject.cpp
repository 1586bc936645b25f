/*
 * Saves and loads the sound and placement of scene objects, tests points against their outline,
 * and rebuilds the placement cache that CObject's setters drop.
 */
#include "quest/SceneObject.h"

#include <cmath>

#include "quest/NodeAttributes.h"
#include "vq/core/Settings.h"
#include "vq/misc/ValueText.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

bool CSceneObject::IsContains(const vq::misc::Vector<float>& _point) const {
  // Builds the polygon afresh on each call; it does not read the cached outline.
  return GetPoly().IsContains(_point.x, _point.y);
}

void CSceneObject::Save(vq::misc::CXmlElement& _element, bool _stateOnly) {
  CBaseSceneObject::Save(_element, _stateOnly);
  // The sound is written in full saves only.
  if (!_stateOnly) WriteTextAttr(_element, "sound", GetSound());
}

void CSceneObject::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  CBaseSceneObject::Load(_element, _stateOnly);
  if (!_stateOnly) SetSound(_element->GetString("sound"));
}

const CObject::PlacementCache& CObject::RemakePlacement() const {
  PlacementCache& cache = m_Placement;
  cache.pos = m_Pos;
  cache.size = m_Size;
  cache.textureSize = m_TextureSize;
  m_Outline = GetPoly();
  cache.inside = vq::misc::QuadInside(m_Outline);
  // Filled together with the outline. GetOutline calls Placement first, so it returns the outline
  // of the current placement.
  cache.cos = std::cos(m_Angle);
  cache.sin = std::sin(m_Angle);
  cache.valid = true;
  return cache;
}

void CObject::Save(vq::misc::CXmlElement& _element, bool _stateOnly) {
  CSceneObject::Save(_element, _stateOnly);
  if (_stateOnly) return;
  WriteVectorAttr(_element, "offset", GetPos());
  WriteFloatAttr(_element, "angle", GetAngle());
  WriteVectorAttr(_element, "size", GetSize());
}

void CObject::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  CSceneObject::Load(_element, _stateOnly);
  if (_stateOnly) return;
  vq::misc::Vector<float> pos = GetPos();
  // Each attribute is applied through its setter only when it is present and finite; otherwise the
  // current value stays. A change drops the cached placement.
  if (ReadFiniteVector(*_element, "offset", pos)) SetPos(pos);
  float angle = GetAngle();
  if (ReadFiniteFloat(*_element, "angle", angle)) SetAngle(angle);
  vq::misc::Vector<float> size = GetSize();
  if (ReadFiniteVector(*_element, "size", size)) SetSize(size);
}

void CObject::SaveTypeAndColor(vq::misc::CXmlElement& _element, const char* _type, bool _stateOnly) const {
  _element.Attr("type", _type);
  const vq::graphics::Color colour = GetColor();
  // Compared with a default-made Color, which is also what LoadColor gives when the attribute is
  // absent, so a skipped colour reads back the same.
  if (!_stateOnly || colour != vq::graphics::Color()) _element.Attr("color", vq::misc::ColorToString(colour));
}

void CObject::LoadColor(const vq::core::CSettingsGroup& _element) {
  SetColor(_element.IsValue("color") ? _element.GetColor("color") : vq::graphics::Color());
}

}  // namespace qe
