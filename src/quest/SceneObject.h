// The scene objects between the abstract node and what a player sees: CSceneObject adds a
// sound id and the outline hit test, CObject the placement (centre, angle, size), the
// natural size of its drawable and its colour.
#pragma once
#include <cstring>
#include <string>

#include "quest/BaseSceneObject.h"

namespace qe {

class CSceneObject : public CBaseSceneObject {
 public:
  CSceneObject() = default;
  CSceneObject(const CSceneObject&) = default;

  // Kept for the scripts' interface; nothing calls it.
  virtual void EmptyHook(vq::u32) {}
  virtual std::string GetSound() const { return m_Sound; }
  virtual void SetSound(std::string _sound) { m_Sound = std::move(_sound); }

  bool IsContains(const vq::misc::Vector<float>& _point) const override;
  void Save(vq::misc::CXmlElement& _element, bool _stateOnly) override;
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) override;
  CBaseSceneObject* Clone() override { return nullptr; }

 private:
  std::string m_Sound;
};

class CObject : public CSceneObject {
 public:
  CObject() = default;
  CObject(const CObject&) = default;

  vq::misc::Vector<float> GetPos() const override { return m_Pos; }
  void SetPos(const vq::misc::Vector<float>& _pos) override { m_Pos = _pos; }
  float GetAngle() const override { return m_Angle; }
  void SetAngle(float _angle) override { m_Angle = _angle; }
  vq::misc::Vector<float> GetSize() const override { return m_Size; }
  void SetSize(const vq::misc::Vector<float>& _size) override { m_Size = _size; }
  vq::graphics::Color GetColor() const override { return m_Color; }
  void SetColor(const vq::graphics::Color& _color) override { m_Color = _color; }

  // The drawable's own size: a texture's pixels or a clip's size.
  const vq::misc::Vector<float>& GetTextureSize() const { return m_TextureSize; }
  // The outline (GetPoly) of the current placement, made again only after the placement
  // changed: the scene widget hit-tests objects at every mouse move.
  const vq::misc::Poly<4>& GetOutline() const { return Placement().outline; }

  void Save(vq::misc::CXmlElement& _element, bool _stateOnly) override;
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) override;

 protected:
  void SetTextureSize(const vq::misc::Vector<float>& _size) { m_TextureSize = _size; }
  // The colour and the "type" the concrete kinds write after the placement: "color" is left
  // out only in a state save of an opaque white object.
  void SaveTypeAndColor(vq::misc::CXmlElement& _element, const char* _type, bool _stateOnly) const;
  // In both modes: present, parsed; absent, opaque white.
  void LoadColor(const vq::core::CSettingsGroup& _element);

  // What a hit test reads comes first, to touch few cache lines.
  struct PlacementCache {
    vq::misc::Vector<float> pos, size;
    float angle = 0.0f;
    bool valid = false;
    float cos = 1.0f, sin = 0.0f;  // of the angle
    vq::misc::QuadInside inside;   // the outline's inside test
    vq::misc::Poly<4> outline;
  };
  // Inline: every hit test asks for it.
  const PlacementCache& Placement() const {
    // Compared as bits, so that a placement holding a NaN is not made again at every call.
    const PlacementCache& cache = m_Placement;
    const bool same = cache.valid && std::memcmp(&cache.pos, &m_Pos, sizeof(m_Pos)) == 0 &&
                      std::memcmp(&cache.size, &m_Size, sizeof(m_Size)) == 0 &&
                      std::memcmp(&cache.angle, &m_Angle, sizeof(m_Angle)) == 0;
    return same ? cache : RemakePlacement();
  }

 private:
  vq::misc::Vector<float> m_TextureSize;
  vq::misc::Vector<float> m_Pos;
  float m_Angle = 0.0f;
  vq::misc::Vector<float> m_Size;
  vq::graphics::Color m_Color;
  mutable PlacementCache m_Placement;

  const PlacementCache& RemakePlacement() const;
};

}  // namespace qe
