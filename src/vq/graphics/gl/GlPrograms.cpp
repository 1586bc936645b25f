// Shader texts of the device layer.
//
// Positions arrive in window pixels shifted by -0.5 for the Direct3D 9 pixel-centre rule;
// the vertex stage adds the half pixel back so a pixel's square lands on the same GL pixel.
// u_Flip is -1 when drawing to the window (its row 0 is at the bottom in GL) and 1 for a
// render-target texture, whose row 0 must stay the top row when it is sampled.
#include "vq/graphics/gl/GlPrograms.h"

#include <vector>

namespace vq::graphics::gl {

const char* FixedVertexSource() {
  return R"(#version 330 core
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec4 a_Diffuse;
layout(location = 2) in vec4 a_Specular;
layout(location = 3) in vec2 a_TexCoord;
uniform vec2 u_ViewSize;
uniform float u_Flip;
out vec4 v_color0;
out vec4 v_color1;
out vec2 v_texcoord0;
void main() {
  vec2 ndc = (a_Position + vec2(0.5)) * 2.0 / u_ViewSize - vec2(1.0);
  gl_Position = vec4(ndc.x, ndc.y * u_Flip, 0.0, 1.0);
  v_color0 = a_Diffuse;
  v_color1 = a_Specular;
  v_texcoord0 = a_TexCoord;
}
)";
}

// Each stage: x = operation, y = argument 1, z = argument 2 (colour in u_Color, alpha in
// u_Alpha). Argument 0 is the previous stage's result, 1 the diffuse colour, 2 the
// stage's texture, 4 the specular colour.
const char* StagesFragmentSource() {
  return R"(#version 330 core
in vec4 v_color0;
in vec4 v_color1;
in vec2 v_texcoord0;
uniform sampler2D u_Texture0;
uniform sampler2D u_Texture1;
uniform ivec3 u_Color[2];
uniform ivec3 u_Alpha[2];
layout(location = 0) out vec4 o_Color;

vec4 Arg(int a, vec4 current, vec4 tex) {
  if (a == 1) return v_color0;
  if (a == 2) return tex;
  if (a == 4) return v_color1;
  return current;
}

vec4 Op(int op, vec4 a1, vec4 a2) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
  if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
  if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
  if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
  if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
  return a1;
}

vec4 Stage(int i, vec4 current, vec4 tex) {
  if (u_Color[i].x == 1) return current;
  vec3 rgb = Op(u_Color[i].x, Arg(u_Color[i].y, current, tex), Arg(u_Color[i].z, current, tex)).rgb;
  float a = current.a;
  if (u_Alpha[i].x != 1)
    a = Op(u_Alpha[i].x, Arg(u_Alpha[i].y, current, tex), Arg(u_Alpha[i].z, current, tex)).a;
  return vec4(rgb, a);
}

void main() {
  vec4 current = v_color0;
  if (u_Color[0].x != 1) {
    current = Stage(0, current, texture(u_Texture0, v_texcoord0));
    if (u_Color[1].x != 1) current = Stage(1, current, texture(u_Texture1, v_texcoord0));
  }
  o_Color = current;
}
)";
}

const char* ModulateFragmentSource() {
  return R"(#version 330 core
in vec4 v_color0;
in vec2 v_texcoord0;
uniform sampler2D u_Texture0;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(u_Texture0, v_texcoord0) * v_color0; }
)";
}

namespace {

GLuint CompileStage(GLenum _type, const char* _source, std::string& _error) {
  GLuint shader = glCreateShader(_type);
  glShaderSource(shader, 1, &_source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    _error = text.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint LinkProgram(const char* _vertexSource, const char* _fragmentSource, std::string& _error) {
  GLuint vs = CompileStage(GL_VERTEX_SHADER, _vertexSource, _error);
  if (!vs) return 0;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, _fragmentSource, _error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    _error = text.data();
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace vq::graphics::gl
