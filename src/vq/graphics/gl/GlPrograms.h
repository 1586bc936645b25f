// The GL programs of the device layer: one vertex stage for every draw, linked either with
// the fragment stage that carries out the two texture stages or with a pixel shader.
#pragma once
#include <epoxy/gl.h>

#include <string>

namespace vq::graphics::gl {

// Locations of the vertex attributes (the ScreenVertex fields).
constexpr GLuint AttribPosition = 0;
constexpr GLuint AttribDiffuse = 1;
constexpr GLuint AttribSpecular = 2;
constexpr GLuint AttribTexCoord = 3;

const char* FixedVertexSource();
const char* StagesFragmentSource();

// Compiles and links; 0 and the compiler's or linker's message on failure.
GLuint LinkProgram(const char* _vertexSource, const char* _fragmentSource, std::string& _error);

}  // namespace vq::graphics::gl
