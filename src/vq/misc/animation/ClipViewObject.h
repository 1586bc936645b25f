// A clip object that shows another clip inside this one.
#pragma once
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipObject.h"

namespace vq::misc::anim {

// A clip object whose look is a nested CClip. Drawing, update, position, angle, colour, blend,
// flip flags and reload are all read from or written to m_Clip.
class CClipViewObject : public CClipObject {
 public:
  CClipViewObject() = default;
  explicit CClipViewObject(const Id& _clipId) { SetClip(_clipId); }
  // Copies m_ClipId and m_Clip member by member; Clone builds its copy with this constructor.
  CClipViewObject(const CClipViewObject& _other) = default;

  static const char* GetClassType() { return "clip"; }

  void Draw(graphics::CRenderer* _renderer) override;
  void Update() override { m_Clip.Update(); }
  const Id& GetResourceId() const override { return m_ClipId; }
  Vector<float> GetPos() const override { return m_Clip.GetPos(); }
  void SetPoly(const Poly<4>& _poly) override;
  Poly<4> GetPoly() const override;
  void ResetPoly() override;
  void SetAngle(float _angle) override { m_Clip.SetAngle(_angle); }
  float GetAngle() const override { return m_Clip.GetAngle(); }
  void SetColor(const graphics::Color& _color) override { m_Clip.SetColor(_color); }
  graphics::Color GetColor() const override { return m_Clip.GetColor(); }
  void SetAdditiveBlend(bool _additive) override { m_Clip.SetAdditiveBlend(_additive); }
  bool IsAdditiveBlend() const override { return m_Clip.IsAdditiveBlend(); }
  u32 GetFlipFlags() const override { return m_Clip.GetFlipFlags(); }
  void SetFlipFlags(u32 _flags) override { m_Clip.SetFlipFlags(_flags); }
  // A read-modify-write on the nested clip's flags: adding 0x2 to 0x1 gives 0x3.
  void AddFlipFlags(u32 _flags) override { m_Clip.SetFlipFlags(m_Clip.GetFlipFlags() | _flags); }
  // Removing 0x1 from 0x3 gives 0x2.
  void RemFlipFlags(u32 _flags) override { m_Clip.SetFlipFlags(m_Clip.GetFlipFlags() & ~_flags); }
  // Custom flags are not kept: reads give 0 and writes are dropped.
  u32 GetCustomFlags() const override { return 0; }
  void SetCustomFlags(u32) override {}
  void Reload() override { m_Clip.Reload(); }
  void Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CClipViewObject(*this); }
  void DisableSounds(bool _disable) override;
  void StopAllSounds() override;
  void SetTime(int _ms, bool _update) override;
  void MoveTime(int _ms, bool _update) override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  // Positions applied to this object land on the nested clip, which is where GetPos reads them
  // back from.
  void ApplyPos(const Vector<float>& _pos) override { m_Clip.SetPos(_pos); }

  // Loads the clip with its placement reset; it starts playing.
  void SetClip(const Id& _clipId);
  const Id& GetClipId() const { return m_ClipId; }
  CClip& GetClip() { return m_Clip; }
  const CClip& GetClip() const { return m_Clip; }

 private:
  // Kept beside the clip so GetResourceId and GetClipId can return a reference. SetClip updates
  // its hash.
  Id m_ClipId;
  CClip m_Clip;
};

}  // namespace vq::misc::anim
