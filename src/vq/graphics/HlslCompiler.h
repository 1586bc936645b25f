// Run-time compilation of DX9-style HLSL pixel shaders (ps_2_0, ps_2_a, ps_2_b, ps_3_0)
// to the GLSL 330 the device layer links, with a table of the shader's constants.
#pragma once
#include <string>
#include <vector>

#include "vq/misc/Types.h"

namespace vq::graphics {

class CDevice;

// A block of bytes handed out by the compiler: the code (GLSL text ending in a NUL) or the
// error text. Owned by the receiver, who calls Release.
class CShaderBuffer {
 public:
  explicit CShaderBuffer(std::string _bytes) : m_Bytes(std::move(_bytes)) {}
  const void* GetBufferPointer() const { return m_Bytes.c_str(); }
  u32 GetBufferSize() const { return static_cast<u32>(m_Bytes.size() + 1); }
  void Release() { delete this; }

 private:
  std::string m_Bytes;
};

struct ShaderConstant {
  std::string Name;
  u32 Register = 0;   // first float4 register
  u32 Registers = 0;  // float4 registers taken
  // The name to set in the linked GL program.
  std::string UniformName;
  // What the source's initialiser gives, laid out as the registers hold it (Registers * 4
  // floats); zero without one.
  std::vector<float> Defaults;
};

class CConstantTable {
 public:
  explicit CConstantTable(std::vector<ShaderConstant> _constants)
      : m_Constants(std::move(_constants)) {}
  const std::vector<ShaderConstant>& GetConstants() const { return m_Constants; }
  const ShaderConstant* Find(const std::string& _name) const;
  // Every constant to its default on the device. Values take effect at the next draw with a
  // shader reading them: a caller that batches draws flushes before.
  bool SetDefaults(CDevice* _device) const;
  void Release() { delete this; }

 private:
  std::vector<ShaderConstant> m_Constants;
};

// False on failure, with the compiler's message in *_errors (when given).
bool CompileHlslPixelShader(const char* _source, u32 _length, const char* _function,
                            const char* _profile, CShaderBuffer** _code, CShaderBuffer** _errors,
                            CConstantTable** _constants);

}  // namespace vq::graphics
