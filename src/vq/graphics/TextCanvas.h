// What drawing text needs of the renderer. The text render lays out and builds glyph quads;
// the renderer's side applies its state (current colour, blend mode, matrix, clip) and talks
// to the device. Keeping this seam small lets layout and drawing be tested without a device.
#pragma once
#include <vector>

#include "vq/graphics/Color.h"
#include "vq/misc/Types.h"

namespace vq::graphics {

class CFont;

struct TextVertex {
  float x, y;
  u32 color;  // 0xAARRGGBB
  float u, v;
};

class CTextCanvas {
 public:
  virtual ~CTextCanvas() = default;
  // The renderer state's current colour; glyph colours are multiplied by it.
  virtual Color GetCurrentColor() const = 0;
  // Whether the font's texture has a device texture to draw glyphs with.
  virtual bool HasGlyphTexture(const CFont& _font) const = 0;
  virtual void FillRect(float _x, float _y, float _width, float _height, const Color& _color) = 0;
  virtual void DrawLine(float _x1, float _y1, float _x2, float _y2, const Color& _color) = 0;
  // A triangle list, six vertices per glyph, all with the font's texture; called once per
  // text, after every background, selection and line of the same text.
  virtual void DrawGlyphs(const CFont& _font, const std::vector<TextVertex>& _vertices) = 0;
};

}  // namespace vq::graphics
