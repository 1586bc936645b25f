#include "vq/graphics/Image.h"

#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::graphics {

CImage::CImage(const char* _textureId) : CImage(core::CTextureManager::Instance()->GetItem(_textureId)) {}

CImage::CImage(const CTexture* _texture) : m_Texture(_texture), m_Transformation(misc::MatrixIdentity()) { Init(); }

CImage::CImage(const CImage& _other)
    : m_Timer(_other.m_Timer),
      m_Texture(_other.m_Texture),
      m_Rect(_other.m_Rect),
      m_SourceRect(_other.m_SourceRect ? new misc::Rect<short>(*_other.m_SourceRect) : nullptr),
      m_Transformation(_other.m_Transformation),
      m_Scale(_other.m_Scale),
      m_Color(_other.m_Color),
      m_Flags(_other.m_Flags) {}

CImage& CImage::operator=(const CImage& _other) {
  if (this == &_other) return *this;
  m_Timer = _other.m_Timer;
  m_Texture = _other.m_Texture;
  m_Rect = _other.m_Rect;
  if (!_other.m_SourceRect)
    m_SourceRect.reset();
  else if (m_SourceRect)
    *m_SourceRect = *_other.m_SourceRect;
  else
    m_SourceRect.reset(new misc::Rect<short>(*_other.m_SourceRect));
  m_Transformation = _other.m_Transformation;
  m_Scale = _other.m_Scale;
  m_Color = _other.m_Color;
  m_Flags = _other.m_Flags;
  return *this;
}

void CImage::Init() {
  if (!m_Texture || !m_Texture->IsAnimated()) {
    m_Timer.Reset(nullptr);
  } else if (m_Timer) {
    m_Timer->SetTime(0);
    m_Timer->SetK(1.0f);
  } else {
    m_Timer.Reset(core::CTimeManager::Instance()->AttachTimer(nullptr));
  }
  if (!m_Texture) return;
  m_Transformation = misc::MatrixIdentity();
  m_Scale = 1.0f;
  m_Color = Color();
  SetRect(misc::Rect<float>(0, 0, 0, 0));
  m_Flags = 0;
}

void CImage::SetTexture(const CTexture* _texture, bool _reinit) {
  m_Texture = _texture;
  if (_reinit)
    Init();
  else if (m_Texture && m_Texture->IsAnimated() && !m_Timer)
    m_Timer.Reset(core::CTimeManager::Instance()->AttachTimer(nullptr));
}

void CImage::SetTexture(const char* _textureId, bool _reinit) {
  SetTexture(core::CTextureManager::Instance()->GetItem(_textureId), _reinit);
}

void CImage::SetRect(const misc::Rect<float>& _rect) {
  m_Rect = _rect;
  if (!m_Texture || !m_Texture->GetData()) return;
  if (m_Rect.Width == 0) m_Rect.Width = float(m_Texture->GetWidth());
  if (m_Rect.Height == 0) m_Rect.Height = float(m_Texture->GetHeight());
}

void CImage::SetSourceRect(const misc::Rect<int>& _rect) {
  if (IsAnimated()) return;
  if (_rect.Width == -1 || _rect.Height == -1) {
    m_SourceRect.reset();
    return;
  }
  const misc::Rect<short> rect(short(_rect.X), short(_rect.Y), short(_rect.Width), short(_rect.Height));
  if (m_SourceRect)
    *m_SourceRect = rect;
  else
    m_SourceRect.reset(new misc::Rect<short>(rect));
}

const misc::Rect<short>& CImage::GetSourceRect() const {
  if (m_SourceRect) return *m_SourceRect;
  static misc::Rect<short> s_Shared;
  s_Shared = misc::Rect<short>();
  if (m_Texture && m_Texture->GetData() && m_Texture->GetSurface()) {
    const UVRect& uv = m_Texture->GetSurfaceRect();
    const float sw = m_Texture->GetSurface()->GetWidth(), sh = m_Texture->GetSurface()->GetHeight();
    s_Shared = misc::Rect<short>(short(int(sw * uv.u1)), short(int(sh * uv.v1)), short(int(sw * (uv.u2 - uv.u1))),
                                 short(int(sh * (uv.v2 - uv.v1))));
  }
  return s_Shared;
}

misc::Vector<int> CImage::GetTextureSize() const {
  if (!m_Texture || !m_Texture->GetData()) return misc::Vector<int>(0, 0);
  return misc::Vector<int>(int(m_Texture->GetWidth()), int(m_Texture->GetHeight()));
}

bool CImage::IsAnimated() const { return m_Texture && m_Texture->GetData() && m_Texture->IsAnimated(); }

u32 CImage::GetFrameCount() const { return m_Texture && m_Texture->GetData() ? m_Texture->EnumFrames() : 0; }

void CImage::SetTime(s32 _ms) {
  if (m_Timer) m_Timer->SetTime(_ms);
}

s32 CImage::GetTime() const { return m_Timer ? m_Timer->GetTime() : 0; }

void CImage::SetFrame(u32 _index) {
  if (m_Texture && m_Texture->GetData()) SetTime(m_Texture->GetTimeByFrame(_index));
}

void CImage::PauseAnimation(bool _pause) {
  if (m_Timer) m_Timer->Pause(_pause);
}

void CImage::SetAnimationK(float _k) {
  if (m_Timer) m_Timer->SetK(_k);
}

float CImage::GetAnimationK() const { return m_Timer ? m_Timer->GetK() : 1.0f; }

void CImage::Draw(CRenderer& _renderer) const { DrawWith(_renderer, m_Rect, m_Transformation); }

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
  if (!m_Texture || !m_Texture->GetData()) return;
  misc::Rect<float> rect = _rect;
  rect.Width *= m_Scale;
  rect.Height *= m_Scale;
  if (rect.Width == 0 || rect.Height == 0) return;
  _renderer.PushMatrix();
  _renderer.ApplyMatrix(_matrix);
  if (m_Flags & FlagIntDest) rect = misc::Rect<float>(float(int(rect.X)), float(int(rect.Y)), float(int(rect.Width)),
                                                      float(int(rect.Height)));
  // The renderer takes the texture itself: it tests the colours and clips before it asks for
  // the device texture, so an image that draws nothing neither loads nor touches its surface.
  CTexture* texture = const_cast<CTexture*>(m_Texture);
  const bool box = (m_Flags & FlagBoxImage) != 0;
  if (!m_SourceRect) {
    const UVRect uv = IsAnimated() && m_Timer
                          ? m_Texture->GetFrameSurfaceRect(m_Texture->GetFrameByTime(m_Timer->GetTime()))
                          : m_Texture->GetSurfaceRect();
    if (box)
      _renderer.RenderTextureBox(texture, rect, uv, m_Color);
    else
      _renderer.RenderTexture(texture, rect, uv, m_Color);
  } else if (box) {
    _renderer.RenderTextureBox(texture, rect, *m_SourceRect, m_Color);
  } else {
    _renderer.RenderTexture(texture, rect, *m_SourceRect, m_Color);
  }
  _renderer.PopMatrix();
}

}  // namespace vq::graphics
