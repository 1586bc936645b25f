// RenderString places the text around a point by its alignments.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FontTestFonts.h"
#include "support/RecordingRenderer.h"
#include "support/TestSupport.h"
#include "vq/graphics/Renderer.h"

namespace {

using namespace k47test;
using misc::Rect;

class RendererStringTest : public ::testing::Test {
 protected:
  // The bounds of everything drawn (the line backgrounds of a font without texture).
  Rect<float> DrawnBounds() {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& d : m_Frame.Draws()) {
      for (const auto& v : d.Vertices) {
        x0 = std::min(x0, v.x + 0.5f);
        y0 = std::min(y0, v.y + 0.5f);
        x1 = std::max(x1, v.x + 0.5f);
        y1 = std::max(y1, v.y + 0.5f);
      }
    }
    return Rect<float>(x0, y0, x1 - x0, y1 - y0);
  }

  CRecordingRenderer m_Frame;
  CRenderer* const m_Renderer = &m_Frame.Renderer();
};

TEST_F(RendererStringTest, AlignmentsPlaceTheTextAroundThePoint) {
  struct Case {
    int halign, valign;
    float left, top;  // of the 20 x 20 text "AB" at (512, 384)
  };
  const Case cases[] = {{0, 0, 502, 374}, {1, 1, 492, 364}, {2, 2, 512, 384}};
  // The font has no texture (reported by the text renderer); its line backgrounds show where
  // the text went.
  AssertionRecorder assertions;
  auto font = MakeMonoFont();
  for (const Case& c : cases) {
    SCOPED_TRACE(misc::Format("%d %d", c.halign, c.valign));
    m_Frame.Device().ClearLog();
    m_Renderer->RenderString(&font->font, std::u16string(u"AB"), 512, 384, c.halign, c.valign, 1.0f,
                             Color(), Color(0xFF204080u));
    const Rect<float> bounds = DrawnBounds();
    EXPECT_NEAR(bounds.X, c.left, 1.0f);
    EXPECT_NEAR(bounds.Y, c.top, 1.0f);
  }
}

TEST_F(RendererStringTest, NullFontOrEmptyTextDrawsNothing) {
  auto font = MakeMonoFont();
  m_Renderer->RenderString(nullptr, std::u16string(u"AB"), 10, 10, 2, 2, 1.0f, Color(), Color(0xFF204080u));
  m_Renderer->RenderString(&font->font, std::u16string(), 10, 10, 2, 2, 1.0f, Color(), Color(0xFF204080u));
  EXPECT_FALSE(m_Renderer->RenderText(nullptr, u"AB", Rect<int>(0, 0, 100, 100), 0, 0, Color(), Color(0u),
                                      Color(), Color(0u), -1, -1));
  m_Renderer->Flush();
  EXPECT_TRUE(m_Frame.Device().Draws.empty());
}

}  // namespace
