// Drawing text through the renderer and its device.
#include "vq/graphics/RendererTextCanvas.h"

#include "vq/graphics/ClipPoly.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/RendererState.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/Geometry.h"

namespace vq::graphics {

// Null when the font has no texture, the texture has no surface, or the surface has no device
// texture.
CDeviceTexture* CRendererTextCanvas::GetGlyphTexture(const CFont& _font) {
  CSurface* surface = _font.m_Texture ? _font.m_Texture->GetSurface() : nullptr;
  return surface ? surface->GetDeviceTexture() : nullptr;
}

Color CRendererTextCanvas::GetCurrentColor() const { return m_State.GetColor(); }

bool CRendererTextCanvas::HasGlyphTexture(const CFont& _font) const {
  return GetGlyphTexture(_font) != nullptr;
}

void CRendererTextCanvas::FillRect(float _x, float _y, float _width, float _height,
                                   const Color& _color) {
  m_Renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(_x, _y, _width, _height)),
                               _color);
}

void CRendererTextCanvas::DrawLine(float _x1, float _y1, float _x2, float _y2, const Color& _color) {
  m_Renderer.RenderLine(misc::Vector<float>(_x1, _y1), misc::Vector<float>(_x2, _y2), _color);
}

// Consumes the vertices in groups of six, two triangles each, and ignores a trailing group of
// fewer than six. Colours come from each vertex and are not combined with the state colour. The
// blend mode is set once, and no pixel shader is set here.
void CRendererTextCanvas::DrawGlyphs(const CFont& _font, const std::vector<TextVertex>& _vertices) {
  CDeviceTexture* texture = GetGlyphTexture(_font);
  if (!texture) return;
  CRenderDevice& device = m_Renderer.GetRenderDevice();
  device.SetBlendMode(m_State.GetBlendMode());
  ScreenVertex quad[MaxClippedVertices];
  for (std::size_t first = 0; first + 6 <= _vertices.size(); first += 6) {
    for (u32 i = 0; i < 6; ++i) {
      const TextVertex& v = _vertices[first + i];
      quad[i] = ScreenVertex{v.x, v.y, 0.0f, 1.0f, v.color, 0, v.u, v.v};
    }
    u32 count = 6;
    // Each quad is transformed and clipped on its own, and a quad clipped away entirely is
    // skipped; the array is sized for clipping's growth.
    m_State.TransformAndClip(quad, count);
    if (count < 3) continue;
    device.SetTexture(0, texture);
    device.PushVertices(PrimitiveTriangleList, quad, count);
  }
}

}  // namespace vq::graphics
