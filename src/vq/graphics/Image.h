// An image: a drawable use of a texture with its destination rectangle, an optional source
// rectangle, a transformation, a scale, a colour and drawing flags; an animated texture
// gets the image's own timer.
#pragma once
#include "vq/core/TimerWrapper.h"
#include "vq/graphics/Color.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/FloatMatrix.h"
#include "vq/misc/Rect.h"
#include "vq/misc/Vector.h"
#include "vq/misc/WeakLink.h"

namespace vq::graphics {

class CRenderer;

class CImage {
 public:
  enum Flags : u32 { FlagBoxImage = 1, FlagIntDest = 2 };

  explicit CImage(const char* _textureId);
  explicit CImage(const CTexture* _texture = nullptr);
  CImage(const CImage& _other) = default;
  CImage& operator=(const CImage& _other) = default;
  ~CImage() = default;

  void Init();
  void SetTexture(const CTexture* _texture, bool _reinit = true);
  void SetTexture(const char* _textureId, bool _reinit = true);
  // Null once the texture is gone (a script's own texture that Lua collected).
  const CTexture* GetTexture() const { return m_Texture.Get(); }

  void SetRect(const misc::Rect<float>& _rect);
  const misc::Rect<float>& GetRect() const { return m_Rect; }
  void SetSourceRect(const misc::Rect<int>& _rect);
  // Without a stored one: the texture's first part in surface pixels (one shared object
  // that the next call overwrites).
  const misc::Rect<short>& GetSourceRect() const;
  bool HasSourceRect() const { return m_HasSourceRect; }

  void SetScale(float _scale) { m_Scale = _scale; }
  float GetScale() const { return m_Scale; }
  void SetColor(const Color& _color) { m_Color = _color; }
  const Color& GetColor() const { return m_Color; }
  void SetFlags(u32 _flags) { m_Flags = _flags; }
  u32 GetFlags() const { return m_Flags; }
  void SetTransformationMatrix(const misc::FloatMatrix& _matrix) { m_Transformation = _matrix; }
  const misc::FloatMatrix& GetTransformationMatrix() const { return m_Transformation; }

  misc::Vector<int> GetTextureSize() const;
  bool IsAnimated() const;
  u32 GetFrameCount() const;
  void SetTime(s32 _ms);
  s32 GetTime() const;
  void SetFrame(u32 _index);
  void PauseAnimation(bool _pause);
  void SetAnimationK(float _k);
  float GetAnimationK() const;

  void Draw(CRenderer& _renderer) const;
  void Draw(CRenderer& _renderer, float _x, float _y) const;
  void Draw(CRenderer& _renderer, const misc::Rect<float>& _rect) const;
  void DrawTransformed(CRenderer& _renderer, const misc::FloatMatrix& _matrix) const;
  void DrawTransformed(CRenderer& _renderer, const misc::Rect<float>& _rect, const misc::FloatMatrix& _matrix) const;

 private:
  void DrawWith(CRenderer& _renderer, const misc::Rect<float>& _rect, const misc::FloatMatrix& _matrix) const;

  core::CTimerWrapper m_Timer;
  // Scripts make textures of their own and may let them go while an image still shows them:
  // the image watches its texture and draws nothing once it is gone.
  misc::CWeakLink<const CTexture> m_Texture;
  misc::Rect<float> m_Rect;
  // Kept in place while unused, so that a script's view of it never reads freed memory.
  misc::Rect<short> m_SourceRect;
  bool m_HasSourceRect = false;
  misc::FloatMatrix m_Transformation;
  float m_Scale = 1.0f;
  Color m_Color;
  u32 m_Flags = 0;
};

}  // namespace vq::graphics
