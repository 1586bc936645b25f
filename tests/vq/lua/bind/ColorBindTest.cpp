// Colours, blend modes and the plain records of vq.graphics as scripts see them.
#include "GraphicsBindFixture.h"

namespace k47test {
namespace {

// The four channels of a colour expression as "r g b a".
std::string Channels(const std::string& _colour) {
  return "(function(c) return c.Red .. ' ' .. c.Green .. ' ' .. c.Blue .. ' ' .. c.Alpha end)(" + _colour + ")";
}

TEST_F(GraphicsBindTest, ColourConstructorsFillTheirChannels) {
  Run("G = vq.graphics");
  const std::pair<std::string, const char*> cases[] = {
      {"G.Color()", "255 255 255 255"},
      {"G.Color(10, 20, 30)", "10 20 30 255"},
      {"G.Color(128, 10, 20, 30)", "10 20 30 128"},
      {"G.Color(0x80FF0000)", "255 0 0 128"},
      {"G.Color(0)", "0 0 0 0"},
      // -1 arrives as 0xFFFFFFFF.
      {"G.Color(-1)", "255 255 255 255"},
      {"G.Color(G.Color(1, 2, 3))", "1 2 3 255"},
      // Channels are signed and keep what they are given until clamped.
      {"G.Color(300, -5, 0)", "300 -5 0 255"},
      {"G.Color(70000, 0, 0)", "4464 0 0 255"},
      {"G.Color(0/0, 1/0, 2.9)", "0 0 2 255"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(Channels(c.first)), c.second) << c.first;
}

TEST_F(GraphicsBindTest, ColourOperatorsClampANewColour) {
  Run("G = vq.graphics; a = G.Color(200, 200, 200); b = G.Color(100, 100, 100)");
  const std::pair<std::string, const char*> cases[] = {
      {"G.Color(255, 255, 255, 255) * 0.5", "127 127 127 127"},
      {"G.Color(200, 100, 50) * G.Color(128, 128, 128)", "100 50 25 255"},
      // The number overload scores better than the colour a number converts to.
      {"G.Color(20, 30, 40) * 2", "40 60 80 255"},
      // A number on the right of + converts: 255 is blue 255 with alpha 0.
      {"G.Color(4, 1, 2, 3) + 255", "1 2 255 4"},
      {"a + b", "255 255 255 255"},
      {"G.Color(10, 10, 10) - G.Color(20, 20, 20)", "0 0 0 0"},
      {"G.Color(300, -5, 0) * 1", "255 0 0 255"},
      // A read-only colour stands left of every operator but ==.
      {"test.Renderer().GetColor() * 0.5", "127 127 127 127"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(Channels(c.first)), c.second) << c.first;
  EXPECT_EQ(Eval(Channels("a")), "200 200 200 255") << "operands stay unchanged";
}

TEST_F(GraphicsBindTest, ColourChannelsClampAndCompare) {
  Run("G = vq.graphics; c = G.Color(300, -5, 7); c.Clamp(); d = G.Color(); d.Green = 12.9; d.Blue = true");
  ExpectResults({
      {"c.Red .. ' ' .. c.Green .. ' ' .. c.Blue", "255 0 7"},
      {"d.Green .. ' ' .. d.Blue", "12 1"},
      {"G.Color(1, 2, 3) == G.Color(1, 2, 3)", "true"},
      {"G.Color(1, 2, 3) == G.Color(1, 2, 4)", "false"},
      {"G.Color() == test.Renderer().GetColor()", "true"},
      {"G.BlendNormal", "2"},
      {"G.BlendAdditive", "3"},
      {"G.BlendNone", "nil"},
      {"G.CRenderer.ResolutionsT ~= nil", "true"},
  });
}

TEST_F(GraphicsBindTest, ColourMisuseIsAReport) {
  Run("G = vq.graphics; c = G.Color()");
  ExpectReports({
      {"c.Red = 'red'", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
      {"c.Red = {}", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
      {"test.Texture('bind_red').GetSurfaceRect().u1 = 1",
       "MetaOperatorNewIndex: can't assign a value to a member 'u1' of a const object.\n"},
  });
  // Found by the script fuzzer: the rectangle of a texture without data is read-only memory,
  // and a write after lifting const ended the process.
  Run("r = G.CTexture().GetSurfaceRect()");
  Errors().clear();
  ExpectReports({
      {"__const(r, false)", "__const: the object was handed out read-only and stays const.\n"},
      {"r.v2 = 1000", "MetaOperatorNewIndex: can't assign a value to a member 'v2' of a const object.\n"},
  });
  EXPECT_EQ(Eval("c.Red"), "255");
}

// Object parameters given nil, another class or a plain value are no match: one report,
// nothing drawn, nothing changed.
TEST_F(GraphicsBindTest, WrongObjectsForParametersAreNoMatch) {
  Run("G = vq.graphics; r = test.Renderer(); red = test.Texture('bind_red'); image = G.CImage(red); l = G.CRenderer.ResolutionsT()");
  const std::pair<const char*, const char*> cases[] = {
      {"r.RenderTexture(G.Color(), 1, 2, 0, 0)", "Can't match method to call 'vq.graphics.CRenderer.RenderTexture'"},
      {"r.RenderTexture(red, 'x', 2, 0, 0)", "Can't match method to call 'vq.graphics.CRenderer.RenderTexture'"},
      {"r.SetColor(image)", "Can't match method to call 'vq.graphics.CRenderer.SetColor'"},
      {"r.SetColor(nil)", "Can't match method to call 'vq.graphics.CRenderer.SetColor'"},
      {"r.GetAvailableResolutions(image)", "Can't match method to call 'vq.graphics.CRenderer.GetAvailableResolutions'"},
      {"image.Draw('renderer', 1, 2)", "Can't match method to call 'vq.graphics.CImage.Draw'"},
      {"image.SetTexture(r, true)", "Can't match method to call 'vq.graphics.CImage.SetTexture'"},
      {"l.push_back(image)", "Can't match method to call 'vq.graphics.CRenderer.ResolutionsT.push_back'"},
      {"local c = G.Color({})", "Can't match constructor to create vq.graphics.Color"},
      {"local i = G.CImage(G.Color())", "Can't match constructor to create vq.graphics.CImage"},
      {"local p = G.CParticleSystem(image)", "Can't match constructor to create vq.graphics.CParticleSystem"},
      {"local c = G.Color(1, 2, 3) * 'x'", "Can't match method to call 'vq.graphics.Color.__mul'"},
  };
  for (const auto& c : cases) {
    Errors().clear();
    Run(c.first);
    ASSERT_EQ(Errors().size(), 1u) << c.first;
    EXPECT_EQ(Errors()[0].rfind(c.second, 0), 0u) << c.first << "\n" << Errors()[0];
  }
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(Eval("r.GetColor().Red .. ' ' .. l.size() .. ' ' .. image.GetTextureSize().X"), "255 0 4");
}

// The engine's binders may run again on a state that has them (scripts can call BindVQ).
TEST_F(GraphicsBindTest, BindingAgainKeepsEveryClassWorking) {
  Run("c = vq.graphics.Color(1, 2, 3); l = vq.graphics.CRenderer.ResolutionsT(2)");
  vq::lua::BindVQ(Host());
  ExpectResults({
      {"(c + vq.graphics.Color(1, 1, 1)).Blue", "4"},
      {"l.size() .. ' ' .. vq.graphics.CRenderer.ResolutionsT(3).size()", "2 3"},
      {"vq.graphics.CImage(test.Texture('bind_red')).GetFrameCount()", "1"},
  });
}

}  // namespace
}  // namespace k47test
