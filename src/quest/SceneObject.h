// The scene objects between the abstract node and what a player sees: CSceneObject adds a
// sound id and the outline hit test, CObject the placement (centre, angle, size), the
// natural size of its drawable and its colour.
#pragma once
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
  void SetPos(const vq::misc::Vector<float>& _pos) override {
    m_Pos = _pos;
    m_Placement.valid = false;
  }
  float GetAngle() const override { return m_Angle; }
  void SetAngle(float _angle) override {
    m_Angle = _angle;
    m_Placement.valid = false;
  }
  vq::misc::Vector<float> GetSize() const override { return m_Size; }
  void SetSize(const vq::misc::Vector<float>& _size) override {
    m_Size = _size;
    m_Placement.valid = false;
  }
  vq::graphics::Color GetColor() const override { return m_Color; }
  void SetColor(const vq::graphics::Color& _color) override { m_Color = _color; }

  // The drawable's own size: a texture's pixels or a clip's size.
  const vq::misc::Vector<float>& GetTextureSize() const { return m_TextureSize; }
  // The outline (GetPoly) of the current placement, made again only after the placement
  // changed: the scene widget hit-tests objects at every mouse move.
  const vq::misc::Poly<4>& GetOutline() const {
    Placement();
    return m_Outline;
  }

  void Save(vq::misc::CXmlElement& _element, bool _stateOnly) override;
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) override;

 protected:
  void SetTextureSize(const vq::misc::Vector<float>& _size) {
    m_TextureSize = _size;
    m_Placement.valid = false;
  }
  // The colour and the "type" the concrete kinds write after the placement: "color" is left
  // out only in a state save of an opaque white object.
  void SaveTypeAndColor(vq::misc::CXmlElement& _element, const char* _type, bool _stateOnly) const;
  // In both modes: present, parsed; absent, opaque white.
  void LoadColor(const vq::core::CSettingsGroup& _element);

  // What a hit test reads, together, so that a test touches few cache lines: the scene
  // widget tests object after object, and a whole object does not stay in the cache.
  // No field more than a test needs (the texture's centre is half its size, worked out
  // where used), and the flag last: the kinds' own hit-test state starts in its padding, so
  // the two fill two lines.
  struct PlacementCache {
    float cos = 1.0f, sin = 0.0f;  // of the angle
    vq::misc::Vector<float> pos, size, textureSize;
    vq::misc::QuadInside inside;  // the outline's inside test
    bool valid = false;
  };
  // Inline: every hit test asks for it. The placement's setters drop it; nothing else
  // writes the placement.
  const PlacementCache& Placement() const { return m_Placement.valid ? m_Placement : RemakePlacement(); }
  // The placement kept from the last test, or null when a setter dropped it.
  const PlacementCache* KeptPlacement() const { return m_Placement.valid ? &m_Placement : nullptr; }

 private:
  vq::misc::Vector<float> m_TextureSize;
  vq::misc::Vector<float> m_Pos;
  float m_Angle = 0.0f;
  vq::misc::Vector<float> m_Size;
  vq::graphics::Color m_Color;
  mutable vq::misc::Poly<4> m_Outline;
  // Last, so that the hit-test state of the kinds follows it, and on a cache line's start:
  // with the kind's first 24 bytes a test reads two lines of the object past its first.
  alignas(64) mutable PlacementCache m_Placement;

  const PlacementCache& RemakePlacement() const;
};

}  // namespace qe
