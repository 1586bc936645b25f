// The quads a recording renderer drew, one record each, for tests that check what a widget
// draws and in which order: bounds in logical coordinates, colour and texture coordinates.
// Only for drawings that no clip cuts: each quad is then two triangles of six vertices.
#pragma once
#include <algorithm>
#include <vector>

#include "support/RecordingRenderer.h"

namespace k47test {

struct DrawnQuad {
  vq::misc::Rect<float> Bounds;
  vq::u32 Diffuse = 0;
  float MinU = 0, MaxU = 0;
  vq::graphics::CDeviceTexture* Texture = nullptr;
};

inline std::vector<DrawnQuad> DrawnQuads(CRecordingRenderer& _renderer) {
  constexpr std::size_t QuadVertices = 6;
  std::vector<DrawnQuad> quads;
  for (const RecordedDraw& draw : _renderer.Draws()) {
    if (draw.Type != vq::graphics::PrimitiveTriangleList) continue;
    for (std::size_t first = 0; first + QuadVertices <= draw.Vertices.size(); first += QuadVertices) {
      RecordedDraw one{};
      one.Vertices.assign(draw.Vertices.begin() + static_cast<std::ptrdiff_t>(first),
                          draw.Vertices.begin() + static_cast<std::ptrdiff_t>(first + QuadVertices));
      DrawnQuad quad;
      quad.Bounds = DrawBounds(one);
      quad.Diffuse = one.Vertices.front().diffuse;
      quad.MinU = quad.MaxU = one.Vertices.front().u;
      for (const vq::graphics::ScreenVertex& v : one.Vertices) {
        quad.MinU = std::min(quad.MinU, v.u);
        quad.MaxU = std::max(quad.MaxU, v.u);
      }
      quad.Texture = draw.Texture;
      quads.push_back(quad);
    }
  }
  return quads;
}

// The first quad with these bounds, or null.
inline const DrawnQuad* FindQuad(const std::vector<DrawnQuad>& _quads, const vq::misc::Rect<float>& _bounds) {
  for (const DrawnQuad& quad : _quads)
    if (quad.Bounds == _bounds) return &quad;
  return nullptr;
}

}  // namespace k47test
