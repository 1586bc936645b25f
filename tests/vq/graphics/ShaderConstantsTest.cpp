// Pixel shader constants: the registers and defaults the compiler finds in the source, the
// device call that sets them, and how a change of value splits the renderer's batches.
#include <gtest/gtest.h>

#include <memory>

#include "GlFrame.h"
#include "RecordingDevice.h"
#include "vq/graphics/HlslCompiler.h"
#include "vq/graphics/PixelShader.h"
#include "vq/graphics/RenderDevice.h"

namespace {

using namespace k47test;

// Holds one compile's results. The constant table is returned through Release by the unique_ptr's
// deleter, which runs only when a table was set.
struct Compiled {
  bool ok = false;
  std::string glsl;
  std::string errors;
  std::unique_ptr<CConstantTable, void (*)(CConstantTable*)> table{nullptr,
                                                                   [](CConstantTable* _t) { _t->Release(); }};
};

// The declarations, and a main that reads every constant so none is dropped.
Compiled Compile(const std::string& _declarations, const std::string& _result) {
  // Wraps the declarations in a ps_3_0 entry point whose return reads every constant. Constants
  // the shader never reads could be dropped, and then never show up in the table.
  const std::string source = _declarations +
                             "\nfloat4 main(float2 uv : TEXCOORD0) : COLOR { return " + _result + "; }\n";
  Compiled out;
  CShaderBuffer* code = nullptr;
  CShaderBuffer* errors = nullptr;
  CConstantTable* table = nullptr;
  // Each out pointer may stay null. The code and error buffers are copied out as NUL-terminated
  // text and released at once, and the table passes to the unique_ptr.
  out.ok = CompileHlslPixelShader(source.c_str(), static_cast<u32>(source.size()), "main", "ps_3_0",
                                  &code, &errors, &table);
  if (code) {
    out.glsl = static_cast<const char*>(code->GetBufferPointer());
    code->Release();
  }
  if (errors) {
    out.errors = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
  }
  out.table.reset(table);
  return out;
}

struct ExpectedConstant {
  const char* name;
  u32 reg;
  u32 registers;
  // One value per component, four per register. A float in a register leaves its y, z and w as
  // zero.
  std::vector<float> defaults;  // Registers * 4 floats
};

TEST(ShaderConstantsTest, CompilerFindsRegistersAndDefaultsOfEveryConstant) {
  struct Case {
    const char* what;
    const char* declarations;
    const char* result;
    std::vector<ExpectedConstant> constants;
  };
  // Worked layouts from these cases. float3(-1, .5f, 2e1) becomes -1, 0.5, 20 padded to 0. Each
  // element of float w[3] takes its own register with the value in x. The row-ordered 4x4 list
  // puts 1, 5, 9, 13 in register 0. With s at c0 and t at c2, the undecorated a takes the first
  // free register, c1. true and false become 1 and 0.
  const Case cases[] = {
      {"float4 with braces", "float4 tint = {0, 1, 0, 1};", "tint",
       {{"tint", 0, 1, {0, 1, 0, 1}}}},
      {"scalars and vectors take a register each; no initialiser is zero",
       "float gain = 0.25; float2 offs; float3 dir = float3(-1, .5f, 2e1);",
       "float4(gain, offs, dir.x + dir.y + dir.z)",
       {{"gain", 0, 1, {0.25f, 0, 0, 0}}, {"offs", 1, 1, {0, 0, 0, 0}}, {"dir", 2, 1, {-1, 0.5f, 20, 0}}}},
      {"array of float4", "float4 arr[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};", "arr[0] + arr[1]",
       {{"arr", 0, 2, {1, 2, 3, 4, 5, 6, 7, 8}}}},
      {"array of float: one register per element", "float w[3] = {1, 2, 3};",
       "float4(w[0], w[1], w[2], 1)", {{"w", 0, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}}}},
      {"float4x4: each register holds a column",
       "float4x4 m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};", "m[1]",
       {{"m", 0, 4, {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}}}},
      {"register given in the source is kept; the others fill the free ones",
       "float4 a; float s : register(c0) = 2; float2 t : register(c2) = {true, false};",
       "a * s * t.x",
       {{"a", 1, 1, {0, 0, 0, 0}}, {"s", 0, 1, {2, 0, 0, 0}}, {"t", 2, 1, {1, 0, 0, 0}}}},
      {"macros are expanded, comments ignored",
       "#define HALF 0.5\nfloat h = HALF; /* float h = 9; */ // float4 x = 7;\n", "h",
       {{"h", 0, 1, {0.5f, 0, 0, 0}}}},
      {"expressions and function calls are not evaluated: zero",
       "float k = 1.0 / 2.0; float d = 3 - 1; float2 e = sin(float2(1, 2));", "k + d + e.x",
       {{"k", 0, 1, {0, 0, 0, 0}}, {"d", 1, 1, {0, 0, 0, 0}}, {"e", 2, 1, {0, 0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Compiled compiled = Compile(c.declarations, c.result);
    ASSERT_TRUE(compiled.ok) << compiled.errors;
    ASSERT_TRUE(compiled.table);
    // Comparing the count catches constants the test does not expect as well as missing ones.
    EXPECT_EQ(compiled.table->GetConstants().size(), c.constants.size());
    for (const ExpectedConstant& expected : c.constants) {
      SCOPED_TRACE(expected.name);
      const ShaderConstant* constant = compiled.table->Find(expected.name);
      ASSERT_NE(constant, nullptr);
      EXPECT_EQ(constant->Register, expected.reg);
      EXPECT_EQ(constant->Registers, expected.registers);
      EXPECT_EQ(constant->Defaults, expected.defaults);
      // Every register maps to one element of a single uniform array, so the uniform's name
      // follows from the register alone.
      EXPECT_EQ(constant->UniformName, "vq_c[" + std::to_string(expected.reg) + "]");
    }
  }
}

TEST(ShaderConstantsTest, InitialiserThatIsNotAListOfNumbersIsLogged) {
  LogCapture log;
  // base has a literal initialiser, but k's refers to base. Only k is logged, and k defaults to
  // zero.
  Compiled compiled = Compile("float base = 2; float k = base * 2;", "base + k");
  ASSERT_TRUE(compiled.ok) << compiled.errors;
  EXPECT_TRUE(log.Contains("Shader constant k: initialiser is not a list of numbers, default is zero"));
  EXPECT_FALSE(log.Contains("Shader constant base"));
}

TEST(ShaderConstantsTest, ShaderWithBoolConstantStillCompilesAndSaysItsConstantsAreNotSet) {
  LogCapture log;
  // A bool constant does not stop compilation. The shader is only logged as one whose constants
  // are not set.
  Compiled compiled = Compile("bool on; float4 t = {1, 1, 1, 1};", "on ? t : 0");
  ASSERT_TRUE(compiled.ok) << compiled.errors;
  EXPECT_TRUE(log.Contains("Shader has int or bool constants: its constants are not set"));
}

TEST(ShaderConstantsTest, ConstantsBeyondTheLastRegisterFailToCompile) {
  // c223 is the last register: c224 fails at compile time, and the device test below refuses it at
  // run time as well.
  Compiled compiled = Compile("float4 far : register(c224);", "far");
  EXPECT_FALSE(compiled.ok);
  EXPECT_NE(compiled.errors.find("beyond register c223"), std::string::npos) << compiled.errors;
}

class ShaderConstantsDeviceTest : public RecordingRenderDeviceTest {
 protected:
  // Pushes one zeroed triangle: one primitive, enough to produce a draw in the recording layer.
  void Quad() {
    ScreenVertex v[3] = {};
    m_Device->PushVertices(PrimitiveTriangleList, v, 3);
  }
};

TEST_F(ShaderConstantsDeviceTest, SetDefaultsSetsEveryConstantOfTheShader) {
  CPixelShader shader;
  ASSERT_TRUE(shader.LoadShader(DataPath("graphics/tint_default.psh").c_str(), "main", "ps_2_0"));
  // Filling both registers with 7 beforehand shows that SetDefaults writes the zero register as
  // well as the green one.
  Layer().PixelConstants.assign(8, 7.0f);
  shader.SetDefaults();
  EXPECT_EQ(Layer().PixelConstants, (std::vector<float>{0, 1, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Layer().CountCalls("SetPixelShaderConstantF"), 2u);
}

// Two triangles under red share one draw of 2 primitives. Changing to green starts a new draw, and
// each draw records the constants in force for it. Flush emits the last batch.
TEST_F(ShaderConstantsDeviceTest, ConstantChangeBetweenDrawsSplitsTheBatch) {
  const float red[4] = {1, 0, 0, 1};
  const float green[4] = {0, 1, 0, 1};
  m_Device->SetPixelShaderConstantF(0, red, 1);
  Quad();
  Quad();
  m_Device->SetPixelShaderConstantF(0, green, 1);
  Quad();
  m_Device->Flush();
  ASSERT_EQ(Layer().Draws.size(), 2u);
  EXPECT_EQ(Layer().Draws[0].Primitives, 2u);
  EXPECT_EQ(Layer().Draws[0].Constants, std::vector<float>(red, red + 4));
  EXPECT_EQ(Layer().Draws[1].Constants, std::vector<float>(green, green + 4));
}

class GlShaderConstantsTest : public GlFrameTest {
 protected:
  // Compiles the HLSL, keeps its GLSL for failure messages, and creates the device shader, which
  // m_Shaders releases at TearDown. On failure it returns null after reporting it.
  CDevicePixelShader* Shader(const std::string& _declarations, const std::string& _result) {
    Compiled compiled = Compile(_declarations, _result);
    EXPECT_TRUE(compiled.ok) << compiled.errors;
    m_LastGlsl = compiled.glsl;
    CDevicePixelShader* shader = nullptr;
    EXPECT_FALSE(Failed(Device().CreatePixelShader(compiled.glsl.c_str(), &shader)));
    m_Shaders.emplace_back(shader, [](CDevicePixelShader* _s) { if (_s) _s->Release(); });
    return shader;
  }
  void TearDown() override {
    GlFrameTest::TearDown();
    m_Shaders.clear();
  }
  std::vector<std::unique_ptr<CDevicePixelShader, void (*)(CDevicePixelShader*)>> m_Shaders;
  std::string m_LastGlsl;
};

TEST_F(GlShaderConstantsTest, DefaultsDrawGreenAndASetConstantDrawsRed) {
  CPixelShader shader;
  ASSERT_TRUE(shader.LoadShader(DataPath("graphics/tint_default.psh").c_str(), "main", "ps_2_0"));
  const float junk[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  // Fills both registers with grey first, so a green pixel can only come from SetDefaults.
  m_Device->SetPixelShaderConstantF(0, junk, 2);
  shader.SetDefaults();
  m_Device->SetBlendMode(BlendNone);
  m_Device->SetPixelShader(shader.GetDeviceShader());
  Quad(0, 0, 4, 4, 0xFFFFFFFFu);
  const float red[4] = {1, 0, 0, 1};
  // Set after the first quad, so only the quad at x = 8 sees red. The pixels (1, 1) and (9, 1) lie
  // inside the first and second quads.
  m_Device->SetPixelShaderConstantF(0, red, 1);
  Quad(8, 0, 4, 4, 0xFFFFFFFFu);
  Image frame = ReadFrame();
  EXPECT_EQ(At(frame, 1, 1), 0xFF00FF00u) << "the source's default";
  EXPECT_EQ(At(frame, 9, 1), 0xFFFF0000u) << "the value set after the first draw";
}

TEST_F(GlShaderConstantsTest, RegistersReachTheUniformsOfEveryShape) {
  // Registers 0..5: distinct colours, so each case shows which register it read.
  const float registers[24] = {1, 0, 0, 1,  0, 1, 0, 1,  0, 0, 1, 1,
                               1, 1, 0, 1,  0, 1, 1, 1,  1, 0, 1, 1};
  struct Case {
    const char* what;
    const char* declarations;
    const char* result;
    u32 expected;
  };
  // The registers hold red, green, blue, yellow, cyan and magenta. f reads c0.x = 1 and g reads
  // c1.xy = (0, 1), giving magenta. a at c2 is blue. arr at c3 puts arr[1] in c4, cyan. Column 1
  // of m is register 1, green.
  const Case cases[] = {
      {"float and float2 each in a register of their own", "float f; float2 g;",
       "float4(f, g.x, g.y, 1)", 0xFFFF00FFu},
      {"float4 in register 2", "float4 a : register(c2);", "a", 0xFF0000FFu},
      {"array element 1 of an array at register 3", "float4 arr[2] : register(c3);", "arr[1]",
       0xFF00FFFFu},
      {"matrix column 1 is register 1", "float4x4 m;", "float4(m._m01, m._m11, m._m21, m._m31)",
       0xFF00FF00u},
  };
  // All six registers are set once, before any shader exists. Each program created later must
  // still read them.
  m_Device->SetPixelShaderConstantF(0, registers, 6);
  m_Device->SetBlendMode(BlendNone);
  // A frame read between the draws: each new program must still see the registers.
  u32 x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDevicePixelShader* shader = Shader(c.declarations, c.result);
    ASSERT_NE(shader, nullptr);
    m_Device->SetPixelShader(shader);
    // Each quad is 2 pixels wide and x advances by 4, so quads never overlap and pixel (x, 0)
    // belongs only to this case.
    Quad(static_cast<float>(x), 0, 2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(At(ReadFrame(), x, 0), c.expected) << m_LastGlsl;
    x += 4;
  }
}

TEST_F(GlShaderConstantsTest, DeviceRefusesRegistersOutOfRange) {
  const float value[4] = {};
  EXPECT_EQ(Device().SetPixelShaderConstantF(223, value, 1), ResultOk);
  EXPECT_EQ(Device().SetPixelShaderConstantF(224, value, 1), ResultInvalidCall);
  // A count of 0xFFFFFFFF runs far past the last register from any start, so it is refused like
  // register 224 and null data.
  EXPECT_EQ(Device().SetPixelShaderConstantF(1, value, 0xFFFFFFFFu), ResultInvalidCall);
  EXPECT_EQ(Device().SetPixelShaderConstantF(0, nullptr, 1), ResultInvalidCall);
}

}  // namespace
