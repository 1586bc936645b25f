// Pixel shader programs: the samplers of registers 0 and 1 read texture stages 0 and 1;
// the constant registers come from the device's uniform buffer.
#include "vq/graphics/gl/GlPixelShader.h"

#include "vq/graphics/ShaderCode.h"
#include "vq/graphics/gl/GlContext.h"

namespace vq::graphics::gl {

CGlPixelShader::CGlPixelShader(GLuint _program)
    : m_Generation(CurrentContextGeneration()),
      m_Program(_program),
      m_ViewSize(glGetUniformLocation(_program, "u_ViewSize")),
      m_Flip(glGetUniformLocation(_program, "u_Flip")) {
  glUseProgram(_program);
  for (unsigned unit = 0; unit < 2; ++unit) {
    GLint location = glGetUniformLocation(_program, SamplerName(unit).c_str());
    if (location >= 0) glUniform1i(location, static_cast<GLint>(unit));
  }
  const GLuint block = glGetUniformBlockIndex(_program, ConstantsBlockName);
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(_program, block, ConstantsBinding);
}

CGlPixelShader::~CGlPixelShader() {
  if (m_Generation == CurrentContextGeneration()) glDeleteProgram(m_Program);
}

}  // namespace vq::graphics::gl
