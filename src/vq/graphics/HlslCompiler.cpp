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
#include <mutex>

#include "vq/graphics/ShaderCode.h"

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

bool ToSpirv(const std::string& _source, const std::string& _entry, std::vector<u32>& _spirv,
             std::string& _error) {
  EnsureGlslang();
  glslang::TShader shader(EShLangFragment);
  const char* text = _source.c_str();
  const int length = static_cast<int>(_source.size());
  const char* name = "shader";
  shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
  shader.setEntryPoint(_entry.c_str());
  shader.setSourceEntryPoint(_entry.c_str());
  shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  shader.setEnvTargetHlslFunctionality1();
  shader.setAutoMapBindings(true);
  shader.setAutoMapLocations(true);
  const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules |
                                                 EShMsgReadHlsl | EShMsgHlslDX9Compatible);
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

// Builds the GLSL and the constant table from the SPIR-V.
void ToGlsl(std::vector<u32> _spirv, std::string& _glsl, std::vector<ShaderConstant>& _constants) {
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
  for (const auto& block : resources.uniform_buffers) {
    compiler.set_name(block.id, "Globals");
    const spirv_cross::SPIRType& type = compiler.get_type(block.base_type_id);
    for (u32 i = 0; i < type.member_types.size(); ++i) {
      ShaderConstant constant;
      constant.Name = compiler.get_member_name(block.base_type_id, i);
      const u32 offset = compiler.type_struct_member_offset(type, i);
      const size_t size = compiler.get_declared_struct_member_size(type, i);
      constant.Register = offset / 16;
      constant.Registers = static_cast<u32>((size + 15) / 16);
      constant.UniformName = "Globals." + constant.Name;
      _constants.push_back(constant);
    }
  }
  _glsl = compiler.compile();
}

}  // namespace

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
    ToGlsl(std::move(spirv), glsl, constants);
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
