// What drawing text needs of the renderer. The text render lays out and builds glyph quads;
// the renderer's side applies its state (current colour, blend mode, matrix, clip) and talks
// to the device. Keeping this seam small lets layout and drawing be tested without a device.
#pragma once
#include <vector>

#include "vq/misc/Types.h"

namespace vq::graphics {

class CFont;

// The layout rectangle: origin and size in logical pixels.
struct TextBox {
  s32 x = 0;
  s32 y = 0;
  s32 width = 0;
  s32 height = 0;
  bool operator==(const TextBox& _o) const {
    return x == _o.x && y == _o.y && width == _o.width && height == _o.height;
  }
};

struct TextVertex {
  float x, y;
  u32 color;  // 0xAARRGGBB
  float u, v;
};

class CTextCanvas {
 public:
  virtual ~CTextCanvas() = default;
  // The renderer state's current colour, packed; glyph colours are multiplied by it.
  virtual u32 GetCurrentColor() const = 0;
  // Whether the font's texture has a device texture to draw glyphs with.
  virtual bool HasGlyphTexture(const CFont& _font) const = 0;
  virtual void FillRect(float _x, float _y, float _width, float _height, u32 _color) = 0;
  virtual void DrawLine(float _x1, float _y1, float _x2, float _y2, u32 _color) = 0;
  // A triangle list, six vertices per glyph, all with the font's texture; called once per
  // text, after every background, selection and line of the same text.
  virtual void DrawGlyphs(const CFont& _font, const std::vector<TextVertex>& _vertices) = 0;
};

// Channel-wise product of two packed colours: trunc(a * b / 255), so white is neutral.
u32 ModulateColor(u32 _a, u32 _b);

}  // namespace vq::graphics
