// HLSL → SPIR-V with glslang's HLSL front end in DX9-compatible mode (so sampler2D and
// tex2D mean what they meant for ps_2_0), then SPIR-V → GLSL 330 with SPIRV-Cross.
// GLSL 330 has no binding qualifiers: samplers are renamed after their register and
// varyings after their semantic, which the device's vertex stage writes.
#include "vq/graphics/HlslCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "vq/diag/Log.h"
#include "vq/graphics/DeviceLayer.h"
#include "vq/graphics/ShaderCode.h"
#include "vq/graphics/ShaderDeclarations.h"

namespace vq::graphics {
namespace {

void EnsureGlslang() {
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });
}

bool IsSupportedProfile(const std::string& _profile) {
  static const char* const profiles[] = {"ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
  return std::any_of(std::begin(profiles), std::end(profiles),
                     [&](const char* _p) { return _profile == _p; });
}

std::string Lower(std::string _text) {
  for (char& c : _text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return _text;
}

// The compiler's text without its trailing blank lines, which would only pad the log.
void Fail(CShaderBuffer** _errors, std::string _message) {
  while (!_message.empty() && std::isspace(static_cast<unsigned char>(_message.back()))) {
    _message.pop_back();
  }
  if (_errors) *_errors = new CShaderBuffer(_message);
}

bool IsWordChar(char _c) { return std::isalnum(static_cast<unsigned char>(_c)) || _c == '_'; }

void ReplaceWord(std::string& _text, const std::string& _word, const std::string& _by) {
  for (size_t at = _text.find(_word); at != std::string::npos; at = _text.find(_word, at)) {
    const size_t end = at + _word.size();
    if ((at > 0 && IsWordChar(_text[at - 1])) || (end < _text.size() && IsWordChar(_text[end]))) {
      at = end;
      continue;
    }
    _text.replace(at, _word.size(), _by);
    at += _by.size();
  }
}

const auto Messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules |
                                               EShMsgReadHlsl | EShMsgHlslDX9Compatible);

// The shader keeps pointers to these until it is parsed.
struct ShaderInput {
  explicit ShaderInput(const std::string& _source)
      : text(_source.c_str()), length(static_cast<int>(_source.size())) {}
  const char* text;
  int length;
  const char* name = "shader";
};

void SetUp(glslang::TShader& _shader, const ShaderInput& _input, const std::string& _entry) {
  _shader.setStringsWithLengthsAndNames(&_input.text, &_input.length, &_input.name, 1);
  _shader.setEntryPoint(_entry.c_str());
  _shader.setSourceEntryPoint(_entry.c_str());
  _shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientVulkan, 100);
  _shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  _shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  _shader.setEnvTargetHlslFunctionality1();
  _shader.setAutoMapBindings(true);
  _shader.setAutoMapLocations(true);
}

// The source with macros expanded and comments gone, for reading the initialisers.
std::string Preprocess(const std::string& _source, const std::string& _entry) {
  EnsureGlslang();
  glslang::TShader shader(EShLangFragment);
  const ShaderInput input(_source);
  SetUp(shader, input, _entry);
  glslang::TShader::ForbidIncluder includer;
  std::string output;
  if (!shader.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, Messages, &output,
                         includer)) {
    return std::string();
  }
  return output;
}

bool ToSpirv(const std::string& _source, const std::string& _entry, std::vector<u32>& _spirv,
             std::string& _error) {
  EnsureGlslang();
  glslang::TShader shader(EShLangFragment);
  const ShaderInput input(_source);
  SetUp(shader, input, _entry);
  const EShMessages messages = Messages;
  if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
    _error = shader.getInfoLog();
    return false;
  }
  glslang::TProgram program;
  program.addShader(&shader);
  if (!program.link(messages) || !program.mapIO()) {
    _error = program.getInfoLog();
    return false;
  }
  spv::SpvBuildLogger logger;
  glslang::SpvOptions options;
  glslang::GlslangToSpv(*program.getIntermediate(EShLangFragment), _spirv, &logger, &options);
  return !_spirv.empty();
}

// Lays the initialiser's values out as the registers hold them. A matrix the compiler
// marks row-major in SPIR-V is a column-major HLSL matrix: each register holds one of its
// columns, while the initialiser lists it row by row.
void LayOutDefaults(const spirv_cross::SPIRType& _type, bool _rowMajor,
                    const std::vector<float>& _values, ShaderConstant& _constant) {
  _constant.Defaults.assign(_constant.Registers * 4, 0.0f);
  if (_values.empty() || _constant.Registers == 0) return;
  u32 elements = 1;
  for (u32 size : _type.array) elements *= std::max(1u, size);
  const u32 registersPerElement = std::max(1u, _constant.Registers / elements);
  const bool transposed = _type.columns > 1 && _rowMajor;
  const u32 perRegister = std::min(4u, transposed ? _type.columns : _type.vecsize);
  const u32 perElement = registersPerElement * perRegister;
  // A single number fills every component, as HLSL widens a scalar.
  const bool splat = _values.size() == 1;
  for (u32 element = 0; element < elements; ++element) {
    for (u32 v = 0; v < perElement; ++v) {
      const size_t index = splat ? 0 : static_cast<size_t>(element) * perElement + v;
      if (index >= _values.size()) return;
      const u32 reg = transposed ? v % registersPerElement : v / perRegister;
      const u32 component = transposed ? v / registersPerElement : v % perRegister;
      const size_t slot = (static_cast<size_t>(element) * registersPerElement + reg) * 4 + component;
      if (slot >= _constant.Defaults.size()) return;
      _constant.Defaults[slot] = _values[index];
    }
  }
}

// SPIRV-Cross declares the flattened registers as a plain uniform array; a uniform block
// lets the device keep them in one buffer shared by every shader. Code that reads no
// constant has no array.
void MoveConstantsIntoBlock(std::string& _glsl) {
  const std::string declaration = std::string("uniform vec4 ") + ConstantsName + "[";
  const size_t at = _glsl.find(declaration);
  const size_t end = at == std::string::npos ? at : _glsl.find(';', at);
  if (end == std::string::npos) return;
  const std::string array = _glsl.substr(at + 8, end - at - 8);  // "vec4 vq_c[N]"
  _glsl.replace(at, end + 1 - at,
                std::string("layout(std140) uniform ") + ConstantsBlockName + " { " + array + "; };");
}

// The first register of a run of _count free ones.
u32 FreeRun(const std::vector<bool>& _used, u32 _count) {
  for (u32 first = 0;; ++first) {
    u32 length = 0;
    while (length < _count && !(first + length < _used.size() && _used[first + length])) ++length;
    if (length == _count) return first;
  }
}

// Builds the GLSL and the constant table from the SPIR-V. Constants keep the register the
// source gives them; the others take whole registers of their own, the first free ones in
// declaration order, as DX9 allocates them (the uniform block's std140 offsets would pack
// a float2 after a float into one register). The block becomes one array of float4
// registers.
void ToGlsl(std::vector<u32> _spirv, const std::map<std::string, GlobalDeclaration>& _declarations,
            std::string& _glsl, std::vector<ShaderConstant>& _constants) {
  spirv_cross::CompilerGLSL compiler(std::move(_spirv));
  spirv_cross::CompilerGLSL::Options options;
  options.version = 330;
  options.es = false;
  options.vulkan_semantics = false;
  options.enable_420pack_extension = false;
  options.emit_uniform_buffer_as_plain_uniforms = true;
  compiler.set_common_options(options);

  spirv_cross::ShaderResources resources = compiler.get_shader_resources();
  for (const auto& input : resources.stage_inputs) {
    std::string semantic = compiler.get_decoration_string(input.id, spv::DecorationHlslSemanticGOOGLE);
    if (!semantic.empty()) compiler.set_name(input.id, "v_" + Lower(semantic));
  }
  for (const auto& sampler : resources.sampled_images) {
    compiler.set_name(sampler.id, SamplerName(compiler.get_decoration(sampler.id, spv::DecorationBinding)));
  }
  if (resources.uniform_buffers.size() > 1) {
    throw spirv_cross::CompilerError("constants must be globals, not constant buffers");
  }
  std::vector<bool> used;
  for (const auto& block : resources.uniform_buffers) {
    // The flattened array takes the name of the block type.
    compiler.set_name(block.base_type_id, ConstantsName);
    const size_t base = _constants.size();
    const spirv_cross::SPIRType& type = compiler.get_type(block.base_type_id);
    std::vector<const GlobalDeclaration*> declared(type.member_types.size(), nullptr);
    for (u32 i = 0; i < type.member_types.size(); ++i) {
      ShaderConstant constant;
      constant.Name = compiler.get_member_name(block.base_type_id, i);
      const size_t size = compiler.get_declared_struct_member_size(type, i);
      constant.Registers = static_cast<u32>((size + 15) / 16);
      const auto found = _declarations.find(constant.Name);
      if (found != _declarations.end()) declared[i] = &found->second;
      if (declared[i] && declared[i]->Register >= 0) {
        constant.Register = static_cast<u32>(declared[i]->Register);
        const u32 end = constant.Register + constant.Registers;
        if (end > used.size()) used.resize(end);
        for (u32 r = constant.Register; r < end; ++r) used[r] = true;
      }
      _constants.push_back(constant);
    }
    for (u32 i = 0; i < type.member_types.size(); ++i) {
      ShaderConstant& constant = _constants[base + i];
      if (!declared[i] || declared[i]->Register < 0) {
        constant.Register = FreeRun(used, constant.Registers);
        const u32 end = constant.Register + constant.Registers;
        if (end > used.size()) used.resize(end);
        for (u32 r = constant.Register; r < end; ++r) used[r] = true;
      }
      if (constant.Register + constant.Registers > PixelConstantRegisters) {
        throw spirv_cross::CompilerError("constant " + constant.Name + " lies beyond register c" +
                                         std::to_string(PixelConstantRegisters - 1));
      }
      // The flattened block reads each member at its offset: one register is 16 bytes.
      compiler.set_member_decoration(block.base_type_id, i, spv::DecorationOffset,
                                     constant.Register * 16);
      constant.UniformName = ConstantName(constant.Register);
      std::vector<float> values;
      if (declared[i] && declared[i]->HasInitialiser) {
        if (declared[i]->Evaluated) {
          values = declared[i]->Values;
        } else {
          VQ_LOG("graphics", 2, "Shader constant %s: initialiser is not a list of numbers, default is zero",
                 constant.Name.c_str());
        }
      }
      const bool rowMajor =
          compiler.has_member_decoration(block.base_type_id, i, spv::DecorationRowMajor);
      LayOutDefaults(compiler.get_type(type.member_types[i]), rowMajor, values, constant);
    }
    bool floats = true;
    for (u32 member : type.member_types) floats &= compiler.get_type(member).basetype == spirv_cross::SPIRType::Float;
    if (floats) {
      compiler.flatten_buffer_block(block.id);
    } else {
      // int and bool constants have registers of their own kinds, which the device does not
      // set: such a shader reads zero from all its constants.
      VQ_LOG("graphics", 2, "Shader has int or bool constants: its constants are not set");
    }
  }
  _glsl = compiler.compile();
  MoveConstantsIntoBlock(_glsl);
}

}  // namespace

bool CConstantTable::SetDefaults(CDevice* _device) const {
  if (!_device) return false;
  bool ok = true;
  for (const ShaderConstant& constant : m_Constants) {
    if (constant.Registers == 0) continue;
    ok &= !Failed(_device->SetPixelShaderConstantF(constant.Register, constant.Defaults.data(),
                                                    constant.Registers));
  }
  return ok;
}

const ShaderConstant* CConstantTable::Find(const std::string& _name) const {
  for (const ShaderConstant& constant : m_Constants) {
    if (constant.Name == _name) return &constant;
  }
  return nullptr;
}

bool CompileHlslPixelShader(const char* _source, u32 _length, const char* _function,
                            const char* _profile, CShaderBuffer** _code, CShaderBuffer** _errors,
                            CConstantTable** _constants) {
  if (_code) *_code = nullptr;
  if (_errors) *_errors = nullptr;
  if (_constants) *_constants = nullptr;
  if (!_source || !_function || !_profile || !_code) {
    Fail(_errors, "error: missing source, entry point or profile");
    return false;
  }
  if (!IsSupportedProfile(_profile)) {
    Fail(_errors, std::string("error: unsupported pixel shader profile '") + _profile + "'");
    return false;
  }
  std::string source(_source, _length);
  // glslang knows the DX9 VPOS input as SV_Position. Its origin differs (bottom-left, pixel
  // centres at .5): shaders that read it see GL window coordinates.
  ReplaceWord(source, "VPOS", "SV_Position");
  std::vector<u32> spirv;
  std::string error;
  if (!ToSpirv(source, _function, spirv, error)) {
    Fail(_errors, error);
    return false;
  }
  std::string glsl;
  std::vector<ShaderConstant> constants;
  try {
    ToGlsl(std::move(spirv), ReadGlobalDeclarations(Preprocess(source, _function)), glsl, constants);
  } catch (const spirv_cross::CompilerError& _error) {
    // SPIRV-Cross reports what it cannot express by throwing; it never leaves this function.
    Fail(_errors, std::string("error: ") + _error.what());
    return false;
  }
  *_code = new CShaderBuffer(glsl);
  if (_constants) *_constants = new CConstantTable(std::move(constants));
  return true;
}

}  // namespace vq::graphics
