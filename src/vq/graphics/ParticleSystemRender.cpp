// Drawing a particle system: one textured quad per live particle, coloured along its life,
// transformed and clipped here and handed to the render device in batches.
#include <algorithm>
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

// The colour along the life: start to middle in the first half, middle to end after it,
// scaled by the renderer's current colour (_k, each factor within 0..1).
u32 ParticleColor(const CParticleSystem::Particle& _p, const float _k[4]) {
  const u16 half = _p.life / 2;
  const bool firstHalf = _p.age < half;
  const u8* from = firstHalf ? _p.start_color : _p.mid_color;
  const u8* to = firstHalf ? _p.mid_color : _p.end_color;
  // A life too short to have halves, or a particle born older than its life (spread back
  // within its first frame), shows its end colour: the channels never leave 0..255.
  const float t = half ? std::min(float(firstHalf ? _p.age : _p.age - half) / float(half), 1.0f) : 1.0f;
  u32 c[4];
  for (int i = 0; i < 4; ++i) c[i] = u32((float(from[i]) + (float(to[i]) - float(from[i])) * t) * _k[i]);
  return (c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
}

inline void PutVertex(ScreenVertex& _out, const Vec& _p, u32 _argb, float _u, float _v) {
  _out.x = _p.x;
  _out.y = _p.y;
  _out.z = 0.0f;
  _out.rhw = 1.0f;
  _out.diffuse = _argb;
  _out.specular = 0;
  _out.u = _u;
  _out.v = _v;
}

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
  const float m00 = m.m[0][0], m01 = m.m[0][1], m10 = m.m[1][0], m11 = m.m[1][1];
  CRenderDevice& device = _renderer->GetRenderDevice();
  device.SetBlendMode((m_Definition.flags & ParticleFlagAdditive) ? BlendAdditive : BlendNormal);
  device.SetTexture(0, deviceTexture);
  const CPixelShader* shader = state.GetPixelShader();
  device.SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);

  // A current colour outside 0..255 is held to it, as the device would see it.
  const auto factor = [](s16 _channel) { return std::min(std::max(float(_channel), 0.0f), 255.0f) / 255.0f; };
  const float k[4] = {factor(current.Red), factor(current.Green), factor(current.Blue), factor(current.Alpha)};
  const float width = float(m_Texture->GetWidth()), height = float(m_Texture->GetHeight());
  const float hw = width * m_Scale.x / 2, hh = height * m_Scale.y / 2;
  const bool animated = m_Texture->IsAnimated();
  const UVRect stillUV = m_Texture->GetFrameSurfaceRect(0);
  const bool clipped = state.GetClipPoly() != nullptr;
  const bool statistics = StatisticsWanted();
  const std::string name = statistics ? m_Definition.id.c_str() : "";
  CRenderStatistics* stats = statistics ? &CRenderStatistics::Instance() : nullptr;

  ScreenVertex batch[kQuadsPerPush * kVerticesPerQuad];
  u32 batched = 0;
  ScreenVertex quad[MaxClippedVertices];
  // Locals, so writing vertices does not make the compiler read the members again.
  const Particle* particles = m_Particles.data();
  const u32 count = m_ParticlesCount;
  for (u32 i = 0; i < count; ++i) {
    const Particle& p = particles[i];
    if (!(p.size >= kSmallestSize)) continue;
    if (stats) {
      stats->AddFillRate(name, width * m_Scale.x * p.size * height * m_Scale.y * p.size, 1);
      stats->AddSourcePixels(name, width * height, 1);
    }
    // The corners are the particle's position plus or minus its two half axes (turned by
    // its rotation): one point and two directions go through the matrix instead of four points.
    float c = 1, s = 0;
    if (std::fabs(p.rotation) > kRotationEpsilon) {
      c = std::cos(p.rotation);
      s = std::sin(p.rotation);
    }
    const float ex = hw * p.size, ey = hh * p.size;
    const Vec centre = p.position * m;
    const Vec ax(ex * c * m00 + ex * s * m10, ex * c * m01 + ex * s * m11);
    const Vec ay(-ey * s * m00 + ey * c * m10, -ey * s * m01 + ey * c * m11);
    const Vec corners[4] = {centre - ax - ay, centre + ax - ay, centre - ax + ay, centre + ax + ay};
    const UVRect& uv = animated ? m_Texture->GetFrameSurfaceRect(m_Texture->GetFrameByTime(p.age)) : stillUV;
    const u32 argb = ParticleColor(p, k);
    // Written field by field in place: a vertex made elsewhere and copied in would be read
    // back from partial stores, which stalls.
    ScreenVertex* v = clipped ? quad : batch + batched;
    PutVertex(v[0], corners[0], argb, uv.u1, uv.v1);
    PutVertex(v[1], corners[1], argb, uv.u2, uv.v1);
    PutVertex(v[2], corners[2], argb, uv.u1, uv.v2);
    PutVertex(v[3], corners[2], argb, uv.u1, uv.v2);
    PutVertex(v[4], corners[1], argb, uv.u2, uv.v1);
    PutVertex(v[5], corners[3], argb, uv.u2, uv.v2);
    if (!clipped) {
      batched += kVerticesPerQuad;
      if (batched == kQuadsPerPush * kVerticesPerQuad) {
        device.PushVertices(PrimitiveTriangleList, batch, batched);
        batched = 0;
      }
      continue;
    }
    u32 clippedCount = kVerticesPerQuad;
    state.ClipVertices(quad, clippedCount);
    if (clippedCount >= 3) device.PushVertices(PrimitiveTriangleList, quad, clippedCount);
  }
  if (batched) device.PushVertices(PrimitiveTriangleList, batch, batched);
}

}  // namespace vq::graphics
