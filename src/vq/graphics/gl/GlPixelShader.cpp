// Pixel shader programs: the samplers of registers 0 and 1 read texture stages 0 and 1.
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
}

CGlPixelShader::~CGlPixelShader() {
  if (m_Generation == CurrentContextGeneration()) glDeleteProgram(m_Program);
}

}  // namespace vq::graphics::gl
