// A Bezier path inside a clip: other objects of the clip follow it, snapping their positions
// to it and moving along it by the path coefficients of their key points. Its location is
// the object's position, contour and angle.
#pragma once
#include "vq/misc/animation/ClipObject.h"
#include "vq/misc/animation/Path.h"

namespace vq::misc::anim {

class CPathObject : public CClipObject {
 public:
  // A point this close to the curve (in scene units) is on the path.
  static constexpr float HitDistance = 3.0f;
  static constexpr u32 DrawColor = 0xFFFFFF00;

  CPathObject() = default;
  explicit CPathObject(const CPath& _path) : m_Curve(_path) {}
  CPathObject(const CPathObject& _other) = default;

  static const char* GetClassType() { return "path"; }

  void Draw(graphics::CRenderer* _renderer) override;
  Vector<float> GetPos() const override { return m_Curve.GetLocation().position; }
  void SetPoly(const Poly<4>& _poly) override;
  Poly<4> GetPoly() const override { return m_Curve.GetLocation().contour; }
  void ResetPoly() override {}
  void SetAngle(float _angle) override;
  float GetAngle() const override { return m_Curve.GetLocation().angle; }
  void SetColor(const graphics::Color&) override {}
  graphics::Color GetColor() const override { return graphics::Color(); }
  void SetAdditiveBlend(bool) override {}
  bool IsAdditiveBlend() const override { return false; }
  u32 GetFlipFlags() const override { return 0; }
  void SetFlipFlags(u32) override {}
  u32 GetCustomFlags() const override { return 0; }
  void SetCustomFlags(u32) override {}
  Location GetLocation() const override { return m_Curve.GetLocation(); }
  bool IsContains(const Vector<float>& _point) const override;
  void Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CPathObject(*this); }
  void ApplyPos(const Vector<float>& _pos) override;

  CPath& GetPath() { return m_Curve; }
  const CPath& GetPath() const { return m_Curve; }
  void SetClosed(bool _closed) { m_Curve.SetClosed(_closed); }
  bool IsClosed() const { return m_Curve.IsClosed(); }

 private:
  CPath m_Curve;
};

}  // namespace vq::misc::anim
