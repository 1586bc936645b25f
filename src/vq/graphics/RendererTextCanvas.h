// Text drawn through the renderer: backgrounds, selection and lines with the renderer's
// drawing operations, glyphs straight to the render device under the renderer state's blend
// mode, matrix and clip, all from the font texture's device texture.
#pragma once
#include "vq/graphics/TextCanvas.h"

namespace vq::graphics {

class CRenderer;
class CRendererState;
class CDeviceTexture;

class CRendererTextCanvas : public CTextCanvas {
 public:
  CRendererTextCanvas(CRenderer& _renderer, CRendererState& _state)
      : m_Renderer(_renderer), m_State(_state) {}

  // The device texture of the font texture's surface; null without texture or surface.
  static CDeviceTexture* GetGlyphTexture(const CFont& _font);

  Color GetCurrentColor() const override;
  bool HasGlyphTexture(const CFont& _font) const override;
  void FillRect(float _x, float _y, float _width, float _height, const Color& _color) override;
  void DrawLine(float _x1, float _y1, float _x2, float _y2, const Color& _color) override;
  void DrawGlyphs(const CFont& _font, const std::vector<TextVertex>& _vertices) override;

 private:
  CRenderer& m_Renderer;
  CRendererState& m_State;
};

}  // namespace vq::graphics
