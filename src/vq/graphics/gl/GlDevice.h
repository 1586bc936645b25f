// The device on an OpenGL 3.3 core context of an SDL window. Draws go straight to GL from
// user memory through one streaming vertex ring; the render device above does the
// batching and the state caching.
#pragma once
#include <SDL.h>
#include <epoxy/gl.h>

#include <memory>

#include "vq/graphics/DeviceLayer.h"
#include "vq/graphics/ShaderCode.h"
#include "vq/graphics/gl/GlStreamBuffer.h"

namespace vq::graphics::gl {

class CGlTexture;
class CGlPixelShader;

class CGlDevice : public CDevice {
 public:
  static constexpr u32 StagesCount = 2;
  // The largest user-memory draw the stream buffer takes at once (6 000 vertices).
  static constexpr u32 StreamBufferBytes = 192000;
  // Draws of that size the stream ring holds: about three frames of 5,000 sprites.
  static constexpr u32 StreamRingBatches = 16;

  // Makes the context current on the window; null when the context cannot be made.
  static CGlDevice* Create(SDL_Window* _window, bool _fullscreen);
  // Where devices read the desktop's display mode, whose change they report as a lost device:
  // SDL's, unless a test installs another (null restores SDL's).
  using DesktopModeReader = int (*)(int _display, SDL_DisplayMode* _mode);
  static void SetDesktopModeReader(DesktopModeReader _reader);
  ~CGlDevice() override;

  DeviceResult Reset(u32 _width, u32 _height, bool _fullscreen) override;
  DeviceResult TestCooperativeLevel() override;
  u32 GetBackBufferWidth() const override { return m_BackBufferWidth; }
  u32 GetBackBufferHeight() const override { return m_BackBufferHeight; }

  DeviceResult BeginScene() override;
  DeviceResult EndScene() override;
  DeviceResult Clear(u32 _argb) override;
  DeviceResult Present() override;

  DeviceResult SetRenderState(RenderState _state, u32 _value) override;
  DeviceResult SetFVF(u32 _fvf) override;
  DeviceResult SetTextureStageState(u32 _stage, StageState _state, u32 _value) override;
  DeviceResult SetSamplerState(u32 _stage, SamplerState _state, u32 _value) override;
  DeviceResult SetTexture(u32 _stage, CDeviceTexture* _texture) override;
  DeviceResult SetRenderTarget(CDeviceTexture* _target) override;
  DeviceResult SetPixelShader(CDevicePixelShader* _shader) override;
  DeviceResult SetPixelShaderConstantF(u32 _start, const float* _data, u32 _count) override;
  DeviceResult DrawPrimitiveUP(PrimitiveType _type, u32 _primitiveCount, const void* _data,
                               u32 _stride) override;

  DeviceResult CreateTexture(u32 _width, u32 _height, TextureFormat _format, bool _renderTarget,
                             CDeviceTexture** _texture) override;
  DeviceResult CreatePixelShader(const void* _code, CDevicePixelShader** _shader) override;
  DeviceResult CreateEventQuery(CDeviceQuery** _query) override;
  DeviceResult ReadRenderTarget(std::vector<u32>& _pixels, u32& _width, u32& _height) override;

  // Times the stream ring's storage was given up because one frame outgrew it.
  u32 GetStreamRenewals() const { return m_Stream ? m_Stream->GetRenewals() : 0; }

 private:
  struct StageSettings {
    GLint color[3] = {1, 2, 1};
    GLint alpha[3] = {1, 2, 1};
    GLint addressU = GL_CLAMP_TO_EDGE, addressV = GL_CLAMP_TO_EDGE;
    GLint magFilter = GL_LINEAR, minFilter = GL_LINEAR;
  };

  CGlDevice(SDL_Window* _window, SDL_GLContext _context);
  bool InitObjects();
  void UpdateBackBufferSize();
  void ApplyBlend();
  void BindTargetAndTextures();
  void UseProgram();
  void ApplySampler(u32 _stage);

  SDL_Window* m_Window;
  SDL_GLContext m_Context;
  bool m_Fullscreen = false;
  u32 m_BackBufferWidth = 0;
  u32 m_BackBufferHeight = 0;
  bool m_DecodeDxt = false;
  // Emulated loss: GL keeps its objects, but the renderer's reset path must still run when
  // the display mode changes or a full-screen window is minimised.
  SDL_DisplayMode m_DesktopMode{};
  bool m_LostReported = false;

  GLuint m_VertexArray = 0;
  std::unique_ptr<CGlStreamBuffer> m_Stream;
  struct Program {
    GLuint name = 0;
    GLint viewSize = -1;
    GLint flip = -1;
  };
  bool MakeProgram(const char* _fragmentSource, Program& _program);
  bool IsPlainModulate() const;

  Program m_StagesProgram;
  Program m_ModulateProgram;
  GLint m_ColorLocation = -1;
  GLint m_AlphaLocation = -1;
  bool m_StagesDirty = true;
  GLuint m_Samplers[StagesCount] = {};
  GLuint m_WhiteTexture = 0;

  bool m_BlendEnabled = true;
  u32 m_SrcBlend = BlendFactorSrcAlpha;
  u32 m_DestBlend = BlendFactorInvSrcAlpha;
  StageSettings m_Stages[StagesCount];
  CGlTexture* m_Textures[StagesCount] = {};
  CGlTexture* m_RenderTarget = nullptr;
  CGlPixelShader* m_PixelShader = nullptr;
  // The float4 constant registers, copied to m_ConstantBuffer before a draw with a shader
  // after they changed.
  float m_PixelConstants[PixelConstantRegisters * 4] = {};
  bool m_ConstantsDirty = true;
  GLuint m_ConstantBuffer = 0;
};

}  // namespace vq::graphics::gl
