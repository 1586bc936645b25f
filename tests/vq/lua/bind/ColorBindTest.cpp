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
  EXPECT_EQ(Eval("c.Red"), "255");
}

}  // namespace
}  // namespace k47test
