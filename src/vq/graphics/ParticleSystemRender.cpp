// Drawing a particle system: one textured quad per live particle, coloured along its life,
// transformed and clipped here and handed to the render device in batches.
#include <cmath>
#include <string>

#include "vq/core/Application.h"
#include "vq/graphics/ParticleSystem.h"
#include "vq/graphics/PixelShader.h"
#include "vq/graphics/RenderStatistics.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/Texture.h"

namespace vq::graphics {

namespace {

using Vec = misc::Vector<float>;

// Particles turned less than this are drawn unrotated.
constexpr float kRotationEpsilon = 0.01f;
// Smaller particles are not drawn.
constexpr float kSmallestSize = 0.1f;
constexpr u32 kVerticesPerQuad = 6;
// Quads gathered before they go to the render device.
constexpr u32 kQuadsPerPush = 64;

bool StatisticsWanted() {
  return core::g_Application && core::g_Application->GetDebugLevel() >= core::DebugLight;
}

u32 Channel(float _value) {
  if (!(_value > 0)) return 0;
  return _value >= 255 ? 255u : u32(_value);
}

// The colour along the life: start to middle in the first half, middle to end after it,
// scaled by the renderer's current colour.
u32 ParticleColor(const CParticleSystem::Particle& _p, const float _k[4]) {
  const u16 half = _p.life / 2;
  const bool firstHalf = _p.age < half;
  const u8* from = firstHalf ? _p.start_color : _p.mid_color;
  const u8* to = firstHalf ? _p.mid_color : _p.end_color;
  // A life too short to have halves shows its end colour.
  const float t = half ? float(firstHalf ? _p.age : _p.age - half) / float(half) : 1.0f;
  u32 c[4];
  for (int i = 0; i < 4; ++i) c[i] = Channel((float(from[i]) + (float(to[i]) - float(from[i])) * t) * _k[i]);
  return (c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
}

ScreenVertex MakeVertex(const Vec& _p, u32 _argb, float _u, float _v) { return {_p.x, _p.y, 0.0f, 1.0f, _argb, 0, _u, _v}; }

}  // namespace

void CParticleSystem::Render(CRenderer* _renderer) {
  if (!m_Texture || !_renderer || m_ParticlesCount == 0) return;
  CRendererState& state = _renderer->GetState();
  const Color& current = state.GetColor();
  if (current.Alpha == 0) return;
  CSurface* surface = m_Texture->GetSurface();
  CDeviceTexture* deviceTexture = surface ? surface->GetDeviceTexture() : nullptr;
  if (!deviceTexture) return;

  const misc::FloatMatrix m = state.GetMatrix() * state.GetScreenMatrix();
  CRenderDevice& device = _renderer->GetRenderDevice();
  device.SetBlendMode((m_Definition.flags & ParticleFlagAdditive) ? BlendAdditive : BlendNormal);
  device.SetTexture(0, deviceTexture);
  const CPixelShader* shader = state.GetPixelShader();
  device.SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);

  const float k[4] = {current.Red / 255.0f, current.Green / 255.0f, current.Blue / 255.0f, current.Alpha / 255.0f};
  const float width = float(m_Texture->GetWidth()), height = float(m_Texture->GetHeight());
  const float hw = width * m_Scale.x / 2, hh = height * m_Scale.y / 2;
  const bool animated = m_Texture->IsAnimated();
  const bool clipped = state.GetClipPoly() != nullptr;
  const bool statistics = StatisticsWanted();
  const std::string name = statistics ? m_Definition.id.c_str() : "";
  CRenderStatistics* stats = statistics ? &CRenderStatistics::Instance() : nullptr;

  ScreenVertex batch[kQuadsPerPush * kVerticesPerQuad];
  u32 batched = 0;
  ScreenVertex quad[MaxClippedVertices];
  for (u32 i = 0; i < m_ParticlesCount; ++i) {
    const Particle& p = m_Particles[i];
    if (!(p.size >= kSmallestSize)) continue;
    if (stats) {
      stats->AddFillRate(name, width * m_Scale.x * p.size * height * m_Scale.y * p.size, 1);
      stats->AddSourcePixels(name, width * height, 1);
    }
    const float x = p.position.x, y = p.position.y;
    const float x0 = x - hw * p.size, y0 = y - hh * p.size, x1 = x + hw * p.size, y1 = y + hh * p.size;
    Vec corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    if (std::fabs(p.rotation) > kRotationEpsilon) {
      const float c = std::cos(p.rotation), s = std::sin(p.rotation);
      for (Vec& corner : corners) {
        const float dx = corner.x - x, dy = corner.y - y;
        corner = Vec(x + dx * c - dy * s, y + dx * s + dy * c);
      }
    }
    for (Vec& corner : corners) corner = corner * m;
    const UVRect& uv = m_Texture->GetFrameSurfaceRect(animated ? m_Texture->GetFrameByTime(p.age) : 0);
    const u32 argb = ParticleColor(p, k);
    ScreenVertex* v = clipped ? quad : batch + batched;
    v[0] = MakeVertex(corners[0], argb, uv.u1, uv.v1);
    v[1] = MakeVertex(corners[1], argb, uv.u2, uv.v1);
    v[2] = MakeVertex(corners[2], argb, uv.u1, uv.v2);
    v[3] = v[2];
    v[4] = v[1];
    v[5] = MakeVertex(corners[3], argb, uv.u2, uv.v2);
    if (!clipped) {
      batched += kVerticesPerQuad;
      if (batched == kQuadsPerPush * kVerticesPerQuad) {
        device.PushVertices(PrimitiveTriangleList, batch, batched);
        batched = 0;
      }
      continue;
    }
    u32 count = kVerticesPerQuad;
    state.ClipVertices(quad, count);
    if (count >= 3) device.PushVertices(PrimitiveTriangleList, quad, count);
  }
  if (batched) device.PushVertices(PrimitiveTriangleList, batch, batched);
}

}  // namespace vq::graphics
