// A clip object that draws a texture (possibly animated) on its quadrilateral.
#pragma once
#include "vq/misc/animation/ClipObject.h"
#include "vq/misc/animation/KeyPointLerp.h"

namespace vq::graphics {
class CTexture;
}

namespace vq::misc::anim {

class CImageObject final : public CClipObject {
 public:
  // The texture of that id (none when it is not declared), at its own size.
  explicit CImageObject(const char* _imageId);
  CImageObject(const CImageObject& _other) = default;

  static const char* GetClassType() { return "image"; }

  void Draw(graphics::CRenderer* _renderer) override;
  // The texture's own frame animation follows game time whatever the object's state.
  void Update() override;
  void UpdateAndAnimate(const FrameTime& _frame) override;
  const Id& GetResourceId() const override { return m_ImageId; }
  Vector<float> GetPos() const override { return m_Location.position; }
  void SetPoly(const Poly<4>& _poly) override;
  Poly<4> GetPoly() const override { return m_Location.contour; }
  void ResetPoly() override;
  void SetAngle(float _angle) override;
  float GetAngle() const override { return m_Location.angle; }
  void SetColor(const graphics::Color& _color) override { m_Color = _color; }
  graphics::Color GetColor() const override { return m_Color; }
  void SetAdditiveBlend(bool _additive) override { m_Additive = _additive; }
  bool IsAdditiveBlend() const override { return m_Additive; }
  u32 GetFlipFlags() const override { return m_FlipFlags; }
  void SetFlipFlags(u32 _flags) override;
  u32 GetCustomFlags() const override { return 0; }
  void SetCustomFlags(u32) override {}
  Location GetLocation() const override { return m_Location; }
  void Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CImageObject(*this); }
  void Play() override;
  void ApplyPos(const Vector<float>& _pos) override;

  void SetImage(const char* _id);
  const Id& GetImageId() const { return m_ImageId; }
  graphics::CTexture* GetTexture() const { return m_Texture; }
  u32 GetAnimationTime() const { return m_AnimationTime; }
  // The quad the last Draw used, flips applied.
  const Poly<4>& GetDrawQuad() const { return m_DrawQuad; }

 protected:
  // The animation calls the interpolated store directly, the kind being known.
  friend class CClipObject;
  void ApplyValues(const Vector<float>& _pos, const KeyPoint& _state) override;
  void ApplyInterpolated(const KeyPoint& _a, const KeyPoint& _b, float _t) override;

 private:
  // Poly<4> as two lanes of four floats; stored when it moved past the tolerance.
  void StoreContour(const lerp::ContourLanes& _contour);
  void StorePosition(lerp::PairLanes _pos);
  void AdvanceAnimationTime(int _delta) {
    if (_delta > 0) m_AnimationTime += u32(_delta);
  }
  // The interpolated values stored straight from the interpolation (off a path).
  void StoreInterpolated(const KeyPoint& _a, const KeyPoint& _b, float _t);

  graphics::CTexture* m_Texture = nullptr;
  // What every frame reads and changes lies in one cache line of its own, beside the base's
  // animation state.
  alignas(64) Location m_Location;
  graphics::Color m_Color;
  u32 m_AnimationTime = 0;
  u8 m_FlipFlags = 0;
  bool m_Additive = false;
  bool m_Dirty = true;
  Poly<4> m_DrawQuad;
  Id m_ImageId;
};

}  // namespace vq::misc::anim
