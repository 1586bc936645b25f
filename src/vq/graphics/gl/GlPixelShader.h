// A pixel shader linked with the device layer's vertex stage into one GL program.
#pragma once
#include <epoxy/gl.h>

#include "vq/graphics/DeviceLayer.h"

namespace vq::graphics::gl {

class CGlPixelShader : public CDevicePixelShader {
 public:
  explicit CGlPixelShader(GLuint _program);
  ~CGlPixelShader() override;
  GLuint GetProgram() const { return m_Program; }
  GLint GetViewSizeLocation() const { return m_ViewSize; }
  GLint GetFlipLocation() const { return m_Flip; }
  // The uniform buffer binding point the device binds its constant registers to.
  static constexpr GLuint ConstantsBinding = 0;

 private:
  u32 m_Generation;
  GLuint m_Program;
  GLint m_ViewSize;
  GLint m_Flip;
};

}  // namespace vq::graphics::gl
