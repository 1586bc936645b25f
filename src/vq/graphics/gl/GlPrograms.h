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
// The stage setup every draw of the engine uses (texture times diffuse, stage 1 off), as a
// program of its own: the general one costs llvmpipe a third more per pixel.
const char* ModulateFragmentSource();

// Compiles and links; 0 and the compiler's or linker's message on failure.
GLuint LinkProgram(const char* _vertexSource, const char* _fragmentSource, std::string& _error);

}  // namespace vq::graphics::gl
