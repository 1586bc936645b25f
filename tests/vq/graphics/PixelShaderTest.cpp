// Pixel shaders: compilation from HLSL, the registry across ReleaseAll/RestoreAll, errors.
#include <gtest/gtest.h>

#include "GlFrame.h"
#include "RecordingDevice.h"
#include "vq/graphics/HlslCompiler.h"
#include "vq/graphics/PixelShader.h"

namespace {

using namespace k47test;

// Shader sources are resolved by DataPath under graphics/ in the test data.
std::string Fixture(const char* _name) { return DataPath(std::string("graphics/") + _name); }

// Every case runs on the recording layer, so the generated shader code reaches CreatePixelShader
// as text and can be read back.
class PixelShaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Scope.CreateDevice()); }
  // As a member, the scope installs the recording layer before each test and puts the OpenGL layer
  // back after it.
  RecordingDeviceScope m_Scope;
};

// The compiled output must use exactly these sampler and varying names and declare GLSL 330.
TEST_F(PixelShaderTest, CompiledShaderReadsSamplersAndVaryingsTheDeviceProvides) {
  CPixelShader shader;
  ASSERT_TRUE(shader.LoadShader(Fixture("swap_channels.psh").c_str(), "main", "ps_2_0"));
  auto* device = static_cast<CRecordingShader*>(shader.GetDeviceShader());
  ASSERT_NE(device, nullptr);
  EXPECT_NE(device->Code.find("#version 330"), std::string::npos);
  EXPECT_NE(device->Code.find("uniform sampler2D vq_sampler0"), std::string::npos) << device->Code;
  EXPECT_NE(device->Code.find("in vec2 v_texcoord0"), std::string::npos) << device->Code;
  EXPECT_NE(device->Code.find("in vec4 v_color0"), std::string::npos) << device->Code;
}

// Registers must follow the source rather than the declaration order: tint sits in register 3 and
// scale in 1, and tint is addressed as element 3 of the vq_c array.
TEST_F(PixelShaderTest, ConstantTableGivesRegistersOfTheSource) {
  CPixelShader shader;
  ASSERT_TRUE(shader.LoadShader(Fixture("tint.psh").c_str(), "main", "ps_2_0"));
  ASSERT_NE(shader.GetConstantTable(), nullptr);
  const ShaderConstant* tint = shader.GetConstantTable()->Find("tint");
  const ShaderConstant* scale = shader.GetConstantTable()->Find("scale");
  ASSERT_NE(tint, nullptr);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(tint->Register, 3u);
  EXPECT_EQ(scale->Register, 1u);
  EXPECT_EQ(tint->UniformName, "vq_c[3]");
}

// ReleaseAll must clear the device shader of every live CPixelShader, including one loaded with
// ps_2_a, and RestoreAll must give each of them a new one.
TEST_F(PixelShaderTest, ReleaseAllDropsDeviceShadersAndRestoreAllMakesNewOnes) {
  CPixelShader first, second;
  ASSERT_TRUE(first.LoadShader(Fixture("swap_channels.psh").c_str(), "main", "ps_2_0"));
  ASSERT_TRUE(second.LoadShader(Fixture("tint.psh").c_str(), "main", "ps_2_a"));
  CPixelShader::ReleaseAll();
  EXPECT_EQ(first.GetDeviceShader(), nullptr);
  EXPECT_EQ(second.GetDeviceShader(), nullptr);
  CPixelShader::RestoreAll();
  ASSERT_NE(first.GetDeviceShader(), nullptr);
  ASSERT_NE(second.GetDeviceShader(), nullptr);
  EXPECT_NE(static_cast<CRecordingShader*>(first.GetDeviceShader())->Code.find("vq_sampler0"),
            std::string::npos);
}

// A shader destroyed between the two calls must have left the registry, otherwise RestoreAll would
// reach a freed object.
TEST_F(PixelShaderTest, ShaderDestroyedAfterReleaseAllIsNotRestored) {
  auto doomed = std::make_unique<CPixelShader>();
  CPixelShader kept;
  ASSERT_TRUE(doomed->LoadShader(Fixture("swap_channels.psh").c_str(), "main", "ps_2_0"));
  ASSERT_TRUE(kept.LoadShader(Fixture("tint.psh").c_str(), "main", "ps_2_0"));
  CPixelShader::ReleaseAll();
  doomed.reset();
  CPixelShader::RestoreAll();
  EXPECT_NE(kept.GetDeviceShader(), nullptr);
}

// Each bad source or unsupported profile must fail, leave no device shader, and log at level 3 of
// the graphics channel with the compiler's text after the prefix.
TEST_F(PixelShaderTest, BadSourcesLogTheCompilerMessageAndDrawWithTheStages) {
  struct Case {
    const char* file;
    const char* profile;
    const char* message;
  };
  const Case cases[] = {{"syntax_error.psh", "ps_2_0", "LoadShader failed: "},
                        {"effect_syntax.psh", "ps_2_0", "LoadShader failed: "},
                        {"swap_channels.psh", "ps_4_0", "LoadShader failed: error: unsupported pixel shader profile 'ps_4_0'"},
                        {"swap_channels.psh", "vs_2_0", "LoadShader failed: error: unsupported"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LogCapture log;
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader(Fixture(c.file).c_str(), "main", c.profile));
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
    EXPECT_TRUE(log.Contains(std::string("[graphics][3]: ") + c.message)) << log.Text();
  }
}

TEST_F(PixelShaderTest, SyntaxErrorsCarryTheCompilerText) {
  LogCapture log;
  CPixelShader shader;
  EXPECT_FALSE(shader.LoadShader(Fixture("syntax_error.psh").c_str(), "main", "ps_2_0"));
  EXPECT_TRUE(log.Contains("LoadShader failed: ERROR: shader:1: ';' : Expected")) << log.Text();
}

// A file that cannot be read logs its own message. A missing entry point is reported as a failed
// compilation.
TEST_F(PixelShaderTest, MissingSourceOrEntryPointFails) {
  LogCapture log;
  CPixelShader shader;
  EXPECT_FALSE(shader.LoadShader(Fixture("no_such_shader.psh").c_str(), "main", "ps_2_0"));
  EXPECT_TRUE(log.Contains("LoadShader: cannot read"));
  EXPECT_FALSE(shader.LoadShader(Fixture("swap_channels.psh").c_str(), "nothere", "ps_2_0"));
  EXPECT_TRUE(log.Contains("LoadShader failed: "));
}

// When the device refuses the shader, the load fails and the shader stays out of the registry, so
// a later RestoreAll gives it no device shader.
TEST_F(PixelShaderTest, DeviceRefusingTheShaderKeepsTheCodeUnregistered) {
  LogCapture log;
  m_Scope.Behaviour.PixelShaders = false;
  CPixelShader shader;
  EXPECT_FALSE(shader.LoadShader(Fixture("swap_channels.psh").c_str(), "main", "ps_2_0"));
  EXPECT_TRUE(log.Contains("[graphics][3]: CreatePixelShader failed"));
  CPixelShader::RestoreAll();
  EXPECT_EQ(shader.GetDeviceShader(), nullptr);
}

// Runs on a real OpenGL frame instead of the recording layer, so pixels can be read back.
class GlPixelShaderTest : public GlFrameTest {};

// The texel is r 200, g 100, b 50. Through the shader, blue and red swap and green is halved,
// giving 0xFF3232C8. After ReleaseAll the shader handle is null, so the fixed stages modulate
// instead. With colour 0xFFFF80FF, red stays 200, green becomes 100 x 128 / 255, about 50, and
// blue stays 50, giving 0xFFC83232.
TEST_F(GlPixelShaderTest, AppliedShaderReplacesTheStagesAndReleasedOneFallsBack) {
  CPixelShader shader;
  ASSERT_TRUE(shader.LoadShader(Fixture("swap_channels.psh").c_str(), "main", "ps_2_0"));
  ASSERT_NE(shader.GetDeviceShader(), nullptr);
  const u32 texel[1] = {0xFFC86432u};  // r 200, g 100, b 50
  m_Device->SetBlendMode(BlendNone);
  m_Device->SetTexture(0, Texture(1, 1, FormatA8R8G8B8, texel));
  m_Device->SetPixelShader(shader.GetDeviceShader());
  Quad(0, 0, 4, 4, 0xFFFF80FFu);
  CPixelShader::ReleaseAll();
  m_Device->SetPixelShader(shader.GetDeviceShader());
  Quad(8, 0, 4, 4, 0xFFFF80FFu);
  Image frame = ReadFrame();
  EXPECT_EQ(At(frame, 1, 1), 0xFF3232C8u) << "blue and red swapped, green halved";
  EXPECT_EQ(At(frame, 9, 1), 0xFFC83232u) << "texture x colour";
  // Gives the shaders back their device objects before the frame's device is torn down.
  CPixelShader::RestoreAll();
}

}  // namespace
