// The renderer and fonts from scripts: each RenderTexture form reaches its own engine member,
// the state the renderer hands out, and text measured and drawn in the mono font.
#include <algorithm>

#include "GraphicsBindFixture.h"

namespace k47test {
namespace {

using vq::misc::Rect;

// Each RenderTexture form (by position, by rectangle or by quad, with source 0 for the whole
// texture or a ShortRect part) must make one draw with its own bounds, texture u and colour. In
// the position form the size comes from the source: the whole 4x2 texture, or 2x2 for the part.
// The part starts at pixel 1 of 4, so its smallest u is 1/4 = 0.25. The last case draws a texture
// taken from a CImage made of red.
TEST_F(GraphicsBindTest, RenderTextureFormsReachTheirOwnMembers) {
  struct Case {
    const char* call;
    Rect<float> bounds;
    float leftU;  // the smallest texture coordinate u drawn
    // The colour the first vertex carries: 0x80FFFFFF is kept as given, and G.Color() is drawn as
    // 0xFFFFFFFF.
    vq::u32 colour;
  };
  // bind_red is 4x2 pixels; the source (1, 0, 2, 2) is its middle half.
  const Case cases[] = {
      {"r.RenderTexture(red, 10, 20, 0, 4294967295)", Rect<float>(10, 20, 4, 2), 0.0f, 0xFFFFFFFF},
      {"r.RenderTexture(red, 10, 20, M.ShortRect(1, 0, 2, 2), 0x80FFFFFF)", Rect<float>(10, 20, 2, 2), 0.25f,
       0x80FFFFFF},
      {"r.RenderTexture(red, M.FloatRect(0, 0, 40, 20), 0, G.Color())", Rect<float>(0, 0, 40, 20), 0.0f, 0xFFFFFFFF},
      {"r.RenderTexture(red, M.FloatRect(0, 0, 40, 20), M.ShortRect(1, 0, 2, 2), G.Color())",
       Rect<float>(0, 0, 40, 20), 0.25f, 0xFFFFFFFF},
      {"r.RenderTexture(red, quad, 0, G.Color())", Rect<float>(100, 100, 8, 8), 0.0f, 0xFFFFFFFF},
      {"r.RenderTexture(red, quad, M.ShortRect(1, 0, 2, 2), G.Color())", Rect<float>(100, 100, 8, 8), 0.25f,
       0xFFFFFFFF},
      {"r.RenderTexture(ro, 1, 2, 0, G.Color())", Rect<float>(1, 2, 4, 2), 0.0f, 0xFFFFFFFF},
  };
  // quad's four corners are set one point at a time to an 8 by 8 square at (100, 100).
  Run(R"(
    G = vq.graphics; M = vq.misc; r = test.Renderer(); red = test.Texture('bind_red')
    quad = M.Poly4()
    for i, corner in ipairs({{100, 100}, {108, 100}, {108, 108}, {100, 108}}) do
      local p = quad.Point(i - 1); p.X = corner[1]; p.Y = corner[2]
    end
    ro = G.CImage(red).GetTexture()
  )");
  for (const Case& c : cases) {
    m_Renderer.ClearDraws();
    Run(c.call);
    ASSERT_EQ(Draws().size(), 1u) << c.call;
    EXPECT_EQ(DrawBounds(Draws()[0]), c.bounds) << c.call;
    // u ranges from 0 to 1, so starting at 1 and taking the least value over the vertices gives
    // the left edge.
    float leftU = 1.0f;
    for (const vq::graphics::ScreenVertex& v : Draws()[0].Vertices) leftU = std::min(leftU, v.u);
    EXPECT_FLOAT_EQ(leftU, c.leftU) << c.call;
    EXPECT_EQ(Draws()[0].Vertices[0].diffuse, c.colour) << c.call;
  }
  m_Renderer.ClearDraws();
  // A nil texture draws nothing in either call, while the box form with a real texture does draw.
  Run("r.RenderTexture(nil, 1, 2, 0, G.Color()); r.RenderTextureBox(nil, M.FloatRect(0, 0, 9, 9), 0, 0xFFFFFFFF)");
  EXPECT_TRUE(Draws().empty());
  Run("r.RenderTextureBox(red, M.FloatRect(0, 0, 90, 90), 0, 0xFFFFFFFF)");
  EXPECT_FALSE(Draws().empty());
}

// c follows SetColor at the state level it was read from, so its Blue reads 255 after the set, but
// a SetColor after PushState does not reach it. The colour is read-only, and comparing two colours
// finds no __eq and raises a matching error. The fixture's window is 1024x768 at 32 bits and not
// full screen, and BlendAdditive is stored as 3.
TEST_F(GraphicsBindTest, TheRendererHandsOutItsStateAndWindow) {
  Run(R"(
    G = vq.graphics; r = test.Renderer()
    r.SetColor(G.Color(10, 20, 30)); c = r.GetColor()
    r.SetColor(0xFF0000FF); afterSet = c.Blue
    r.PushState(); r.SetColor(G.Color(1, 1, 1)); afterPush = c.Blue; r.PopState()
    r.SetBlendMode(G.BlendAdditive)
  )");
  ExpectResults({
      {"afterSet .. ' ' .. afterPush", "255 255"},
      {"r.GetWidth() .. 'x' .. r.GetHeight() .. ' ' .. tostring(r.Is32BPP()) .. ' ' .. tostring(r.IsFullscreen())",
       "1024x768 true false"},
      {"r.GetScale().X .. ' ' .. r.GetActiveRect().Width", "1 1024"},
      {"r.GetSourceResolution().X", "1024"},
  });
  EXPECT_EQ(Renderer().GetState().GetBlendMode(), 3);
  Errors().clear();
  Run("c.Red = 5");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "MetaOperatorNewIndex: can't assign a value to a member 'Red' of a const object.\n");
  Errors().clear();
  Run("local same = r.GetColor() == G.Color()");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call 'vq.graphics.Color.__eq", 0), 0u) << Errors()[0];
}

// Each glyph of the mono font is 10 pixels wide and 20 high, so 'abcd' is 40 by 20. Centred on
// (100, 50) it spans from (80, 40); started there, or laid in a box at (100, 50), it starts at
// that point. In RenderString a nil font or an empty text draws nothing, while RenderText refuses
// a nil font outright. Texture is read-only, and PixHeight is written through to the engine's
// font.
TEST_F(GraphicsBindTest, FontsMeasureAndDrawText) {
  Run("G = vq.graphics; r = test.Renderer(); f = test.Font()");
  ExpectResults({
      {"f.GetStringWidth('abc')", "30"},
      {"f.GetStringWidth('')", "0"},
      {"f.PixHeight .. ' ' .. f.SpaceWidth .. ' ' .. f.LineSpacing", "20 10 0"},
      {"f.Texture.GetWidth()", "4"},
  });
  ExpectReports({
      {"f.Texture = nil", "MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n"},
  });
  m_Renderer.ClearDraws();
  Run("r.RenderString(nil, 'abc', 0, 0, 2, 2, 1, 0xFFFFFFFF, 0); r.RenderString(f, '', 0, 0, 2, 2, 1, 0xFFFFFFFF, 0)");
  EXPECT_TRUE(Draws().empty());
  // Anchored at (100, 50): centred on it (0, 0), or starting there (2, 2).
  const std::pair<const char*, Rect<float>> anchored[] = {
      {"r.RenderString(f, 'abcd', 100, 50, 0, 0, 1, 0xFFFFFFFF, 0)", Rect<float>(80, 40, 40, 20)},
      {"r.RenderString(f, 'abcd', 100, 50, 2, 2, 1, 0xFFFFFFFF, 0)", Rect<float>(100, 50, 40, 20)},
      {"r.RenderText(f, 'abcd', vq.misc.IntRect(100, 50, 200, 100), 0, 0, 0xFFFFFFFF, 0)", Rect<float>(100, 50, 40, 20)},
  };
  for (const auto& c : anchored) {
    m_Renderer.ClearDraws();
    Run(c.first);
    ASSERT_FALSE(Draws().empty()) << c.first;
    Rect<float> all = DrawBounds(Draws()[0]);
    // A text can make several draws, and their union is the text's bounds.
    for (const RecordedDraw& d : Draws()) all = all.GetUnion(DrawBounds(d));
    EXPECT_EQ(all, c.second) << c.first;
  }
  Errors().clear();
  Run("r.RenderText(nil, 'abc', vq.misc.IntRect(0, 0, 9, 9), 0, 0, 0, 0)");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call 'vq.graphics.CRenderer.RenderText'", 0), 0u) << Errors()[0];
  Run("f.PixHeight = 24");
  EXPECT_EQ(Font().m_PixHeight, 24);
}

// The fifth argument is the count of characters to lay out (0: the whole text); one past the
// text and the unsupported ellipsis flag are refused.
TEST_F(GraphicsBindTest, RenderTextRefusesWhatTheTextRendererCannotTake) {
  // The count may be at most the text's length: 3 here, or 0 for an empty text. A zero byte at
  // byte 2 of 4 is refused rather than read as a cut text, and flag 16 is TextWordEllipsis. Each
  // refusal raises one error and draws nothing.
  Run("r = test.Renderer(); f = test.Font(); box = vq.misc.IntRect(0, 0, 200, 100)");
  const std::pair<const char*, const char*> refused[] = {
      {"r.RenderText(f, 'abc', box, 0, 4, 0xFFFFFFFF, 0)",
       "vq.graphics.CRenderer.RenderText: character 4 is past the end of a text of 3\n"},
      {"r.RenderText(f, 'abc', box, 4294967295, 4294967295, 0, 0)",
       "vq.graphics.CRenderer.RenderText: character 4294967295 is past the end of a text of 3\n"},
      {"r.RenderText(f, '', box, 0, 1, 0xFFFFFFFF, 0)",
       "vq.graphics.CRenderer.RenderText: character 1 is past the end of a text of 0\n"},
      {"r.RenderText(f, 'a\\0bc', box, 0, 1, 0xFFFFFFFF, 0)",
       "vq.graphics.CRenderer.RenderText: a text holding a zero byte (byte 2 of 4) is refused: the engine would read it "
       "cut there\n"},
      {"r.RenderText(f, 'abc', box, 16, 0, 0xFFFFFFFF, 0)",
       "vq.graphics.CRenderer.RenderText: the flag TextWordEllipsis is not supported\n"},
  };
  for (const auto& c : refused) {
    m_Renderer.ClearDraws();
    Errors().clear();
    Host().Run(c.first);
    ASSERT_EQ(Errors().size(), 1u) << c.first;
    EXPECT_EQ(Errors()[0], c.second) << c.first;
    EXPECT_TRUE(Draws().empty()) << c.first;
  }
  // Characters of one glyph cell each (10 pixels): the count decides how many are drawn.
  const std::pair<const char*, float> drawn[] = {
      {"r.RenderText(f, 'abc', box, 0, 3, 0xFFFFFFFF, 0)", 30.0f},
      {"r.RenderText(f, 'abc', box, 0, 2, 0xFFFFFFFF, 0)", 20.0f},
  };
  Errors().clear();
  for (const auto& c : drawn) {
    m_Renderer.ClearDraws();
    Run(c.first);
    ASSERT_FALSE(Draws().empty()) << c.first;
    Rect<float> all = DrawBounds(Draws()[0]);
    for (const RecordedDraw& d : Draws()) all = all.GetUnion(DrawBounds(d));
    EXPECT_EQ(all.Width, c.second) << c.first;
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Scripts push and pop the renderer's state in pairs; what would empty the stacks or push
// beyond them is refused, and a draw scope puts back the depth it found whatever a script
// did inside it.
TEST_F(GraphicsBindTest, TheStateStackRefusesUnpairedPopsAndOverflow) {
  // The stack holds 30 pushed states. At the fixture's starting depth a pop is refused; from there
  // the loop pushes up to 30, one more push is refused, and popping the same count returns to that
  // depth. A CRenderStateGuard then puts back the depth it found, both after the script popped its
  // own push and the scope's entry, and after the script left two pushes.
  Run("r = test.Renderer()");
  ExpectReports({{"r.PopState()", "vq.graphics.CRenderer.PopState: no state is pushed\n"}});
  const vq::s32 depth = Renderer().GetState().GetDepth();
  Run("for i = 1, 30 - " + std::to_string(depth) + " do r.PushState() end");
  EXPECT_EQ(Renderer().GetState().GetDepth(), 30);
  ExpectReports({{"r.PushState()", "vq.graphics.CRenderer.PushState: the state stack is full (30 pushed)\n"}});
  Errors().clear();
  Run("for i = 1, 30 - " + std::to_string(depth) + " do r.PopState() end");
  EXPECT_EQ(Renderer().GetState().GetDepth(), depth);
  Run("r.PushState()");
  {
    vq::graphics::CRenderStateGuard scope(Renderer());
    Run("r.PopState() r.PopState()");
  }
  EXPECT_EQ(Renderer().GetState().GetDepth(), depth) << "the script took the scope's entry and its own";
  {
    vq::graphics::CRenderStateGuard scope(Renderer());
    Run("r.PushState() r.PushState()");
  }
  EXPECT_EQ(Renderer().GetState().GetDepth(), depth) << "left pushed inside the scope";
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
}  // namespace k47test
