/*
 * CImage draws a texture through the renderer with its own destination rectangle, optional source
 * rectangle, transformation, scale, colour and flags. The texture is held through a weak link, so
 * each method checks both the texture and its data before using it and does nothing once it is
 * gone. Init and SetTexture keep the timer in step with the texture: only an animated texture has
 * one. Every Draw overload ends in DrawWith, which scales the size, applies the matrix, and picks
 * the UVs from the current frame, the whole surface or the stored source rectangle.
 */
#include "vq/graphics/Image.h"

#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::graphics {

CImage::CImage(const char* _textureId) : CImage(core::CTextureManager::Instance()->GetItem(_textureId)) {}

// The identity is set here as well because Init returns before its own reset when the texture is
// null.
CImage::CImage(const CTexture* _texture) : m_Transformation(misc::MatrixIdentity()) {
  m_Texture.Set(_texture);
  Init();
}

// A still texture drops the timer; an animated one reuses an existing timer, restarted at 0 ms
// with rate 1, or attaches a new one.
void CImage::Init() {
  const CTexture* texture = GetTexture();
  if (!IsAnimated()) {
    m_Timer.Reset(nullptr);
  } else if (m_Timer) {
    m_Timer->SetTime(0);
    m_Timer->SetK(1.0f);
  } else {
    m_Timer.Reset(core::CTimeManager::Instance()->AttachTimer(nullptr));
  }
  // Without a texture the rectangle, scale, colour and flags keep whatever values they had.
  if (!texture) return;
  m_Transformation = misc::MatrixIdentity();
  m_Scale = 1.0f;
  m_Color = Color();
  // A zero rectangle makes SetRect take the texture's full size, so a 256x128 texture gives (0, 0,
  // 256, 128).
  SetRect(misc::Rect<float>(0, 0, 0, 0));
  m_Flags = 0;
}

// With _reinit false the drawing state is kept, and an existing timer keeps its time; only an
// animated texture that has no timer gets a new one.
void CImage::SetTexture(const CTexture* _texture, bool _reinit) {
  m_Texture.Set(_texture);
  if (_reinit)
    Init();
  else if (IsAnimated() && !m_Timer)
    m_Timer.Reset(core::CTimeManager::Instance()->AttachTimer(nullptr));
}

void CImage::SetTexture(const char* _textureId, bool _reinit) {
  SetTexture(core::CTextureManager::Instance()->GetItem(_textureId), _reinit);
}

void CImage::SetRect(const misc::Rect<float>& _rect) {
  m_Rect = _rect;
  const CTexture* texture = GetTexture();
  if (!texture || !texture->GetData()) return;
  // Each zero side is filled on its own: Rect(10, 10, 0, 50) on a 64x64 texture becomes (10, 10,
  // 64, 50). Without texture data the zeros stay, and DrawWith then draws nothing.
  if (m_Rect.Width == 0) m_Rect.Width = float(texture->GetWidth());
  if (m_Rect.Height == 0) m_Rect.Height = float(texture->GetHeight());
}

void CImage::SetSourceRect(const misc::Rect<int>& _rect) {
  // Animated images take their UVs from the current frame, so a source rectangle is ignored for
  // them.
  if (IsAnimated()) return;
  // A width or height of -1 clears the stored rectangle; other values are narrowed to short.
  m_HasSourceRect = _rect.Width != -1 && _rect.Height != -1;
  if (m_HasSourceRect)
    m_SourceRect = misc::Rect<short>(short(_rect.X), short(_rect.Y), short(_rect.Width), short(_rect.Height));
}

const misc::Rect<short>& CImage::GetSourceRect() const {
  if (m_HasSourceRect) return m_SourceRect;
  // Reset on every call, so an image with no usable texture gets an all-zero rectangle.
  static misc::Rect<short> s_Shared;
  s_Shared = misc::Rect<short>();
  const CTexture* texture = GetTexture();
  if (texture && texture->GetData() && texture->GetSurface()) {
    const UVRect& uv = texture->GetSurfaceRect();
    const float sw = texture->GetSurface()->GetWidth(), sh = texture->GetSurface()->GetHeight();
    // UV fractions times the surface size: a 512-wide surface with u from 0.25 to 0.75 gives x 128
    // and width 256.
    s_Shared = misc::Rect<short>(short(int(sw * uv.u1)), short(int(sh * uv.v1)), short(int(sw * (uv.u2 - uv.u1))),
                                 short(int(sh * (uv.v2 - uv.v1))));
  }
  return s_Shared;
}

misc::Vector<int> CImage::GetTextureSize() const {
  const CTexture* texture = GetTexture();
  if (!texture || !texture->GetData()) return misc::Vector<int>(0, 0);
  return misc::Vector<int>(int(texture->GetWidth()), int(texture->GetHeight()));
}

bool CImage::IsAnimated() const {
  const CTexture* texture = GetTexture();
  return texture && texture->GetData() && texture->IsAnimated();
}

u32 CImage::GetFrameCount() const {
  const CTexture* texture = GetTexture();
  return texture && texture->GetData() ? texture->EnumFrames() : 0;
}

void CImage::SetTime(s32 _ms) {
  if (m_Timer) m_Timer->SetTime(_ms);
}

s32 CImage::GetTime() const { return m_Timer ? m_Timer->GetTime() : 0; }

void CImage::SetFrame(u32 _index) {
  const CTexture* texture = GetTexture();
  // The frame index becomes a time on the timer; with no timer SetTime does nothing.
  if (texture && texture->GetData()) SetTime(texture->GetTimeByFrame(_index));
}

void CImage::PauseAnimation(bool _pause) {
  if (m_Timer) m_Timer->Pause(_pause);
}

void CImage::SetAnimationK(float _k) {
  if (m_Timer) m_Timer->SetK(_k);
}

// 1.0 without a timer, the same rate Init gives a new one.
float CImage::GetAnimationK() const { return m_Timer ? m_Timer->GetK() : 1.0f; }

void CImage::Draw(CRenderer& _renderer) const { DrawWith(_renderer, m_Rect, m_Transformation); }

// The texture's own size is the destination size; m_Scale still applies in DrawWith.
void CImage::Draw(CRenderer& _renderer, float _x, float _y) const {
  const misc::Vector<int> size = GetTextureSize();
  DrawWith(_renderer, misc::Rect<float>(_x, _y, float(size.x), float(size.y)), m_Transformation);
}

void CImage::Draw(CRenderer& _renderer, const misc::Rect<float>& _rect) const {
  DrawWith(_renderer, _rect, m_Transformation);
}

void CImage::DrawTransformed(CRenderer& _renderer, const misc::FloatMatrix& _matrix) const {
  DrawWith(_renderer, m_Rect, _matrix);
}

void CImage::DrawTransformed(CRenderer& _renderer, const misc::Rect<float>& _rect,
                             const misc::FloatMatrix& _matrix) const {
  DrawWith(_renderer, _rect, _matrix);
}

void CImage::DrawWith(CRenderer& _renderer, const misc::Rect<float>& _rect, const misc::FloatMatrix& _matrix) const {
  CTexture* texture = const_cast<CTexture*>(GetTexture());
  if (!texture || !texture->GetData()) return;
  misc::Rect<float> rect = _rect;
  // Scale changes only the size, never the position.
  rect.Width *= m_Scale;
  rect.Height *= m_Scale;
  // Returning before PushMatrix keeps pushes and pops balanced.
  if (rect.Width == 0 || rect.Height == 0) return;
  _renderer.PushMatrix();
  _renderer.ApplyMatrix(_matrix);
  // Each value is truncated toward zero, so 10.7 becomes 10 and -0.5 becomes 0.
  if (m_Flags & FlagIntDest) rect = misc::Rect<float>(float(int(rect.X)), float(int(rect.Y)), float(int(rect.Width)),
                                                      float(int(rect.Height)));
  // The renderer takes the texture itself: it tests the colours and clips before it asks for
  // the device texture, so an image that draws nothing neither loads nor touches its surface.
  const bool box = (m_Flags & FlagBoxImage) != 0;
  // Without a source rectangle, an animated texture with a timer uses the UVs of the frame at the
  // timer's time; otherwise the whole surface rectangle is used.
  if (!m_HasSourceRect) {
    const UVRect uv = texture->IsAnimated() && m_Timer
                          ? texture->GetFrameSurfaceRect(texture->GetFrameByTime(m_Timer->GetTime()))
                          : texture->GetSurfaceRect();
    if (box)
      _renderer.RenderTextureBox(texture, rect, uv, m_Color);
    else
      _renderer.RenderTexture(texture, rect, uv, m_Color);
  } else if (box) {
    _renderer.RenderTextureBox(texture, rect, m_SourceRect, m_Color);
  } else {
    _renderer.RenderTexture(texture, rect, m_SourceRect, m_Color);
  }
  // Matches the PushMatrix above, restoring the caller's matrix.
  _renderer.PopMatrix();
}

}  // namespace vq::graphics
