// A text canvas that records what it is asked to draw, for tests of drawing text.
#pragma once
#include <vector>

#include "vq/graphics/TextCanvas.h"

namespace k47test {

// One FillRect call as received, with the colour kept in ARGB form so tests can compare plain
// integers.
struct RecordedRect {
  float x, y, width, height;
  vq::u32 color;
};

struct RecordedLine {
  float x1, y1, x2, y2;
  vq::u32 color;
};

// Each drawing call only appends to the public vectors below, so a test reads back exactly what
// the text code asked for.
class CRecordingTextCanvas : public vq::graphics::CTextCanvas {
 public:
  vq::graphics::Color GetCurrentColor() const override { return m_CurrentColor; }
  bool HasGlyphTexture(const vq::graphics::CFont&) const override { return m_HasTexture; }
  void FillRect(float _x, float _y, float _w, float _h, const vq::graphics::Color& _color) override {
    m_Rects.push_back({_x, _y, _w, _h, _color.ToARGB()});
  }
  void DrawLine(float _x1, float _y1, float _x2, float _y2, const vq::graphics::Color& _color) override {
    m_Lines.push_back({_x1, _y1, _x2, _y2, _color.ToARGB()});
  }
  // Vertices from every call pile into one list, so m_GlyphCalls is what tells how many calls
  // produced them.
  void DrawGlyphs(const vq::graphics::CFont&, const std::vector<vq::graphics::TextVertex>& _v) override {
    ++m_GlyphCalls;
    m_Vertices.insert(m_Vertices.end(), _v.begin(), _v.end());
  }

  vq::graphics::Color m_CurrentColor;
  // HasGlyphTexture reports this value for every font; set it to false to act as a font without a
  // glyph texture.
  bool m_HasTexture = true;
  std::vector<RecordedRect> m_Rects;
  std::vector<RecordedLine> m_Lines;
  std::vector<vq::graphics::TextVertex> m_Vertices;
  int m_GlyphCalls = 0;
};

}  // namespace k47test
