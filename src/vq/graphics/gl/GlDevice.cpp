// OpenGL device. Fixed GL state for the 2-D engine: no depth, no culling, no dithering;
// blending is the only render state that reaches GL.
#include "vq/graphics/gl/GlDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "vq/diag/Log.h"
#include "vq/graphics/gl/GlContext.h"
#include "vq/graphics/gl/GlPixelShader.h"
#include "vq/graphics/gl/GlPrograms.h"
#include "vq/graphics/gl/GlQuery.h"
#include "vq/graphics/gl/GlTexture.h"
#include "vq/misc/sys/HeapPolicy.h"

namespace vq::graphics::gl {
namespace {

// Any factor other than these three becomes GL_ONE.
GLenum BlendFactorToGl(u32 _factor) {
  switch (_factor) {
    case BlendFactorZero:
      return GL_ZERO;
    case BlendFactorSrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactorInvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    default:
      return GL_ONE;
  }
}

GLint AddressToGl(u32 _address) {
  switch (_address) {
    case AddressWrap:
      return GL_REPEAT;
    case AddressMirror:
      return GL_MIRRORED_REPEAT;
    default:
      return GL_CLAMP_TO_EDGE;
  }
}

GLint FilterToGl(u32 _filter) { return _filter == FilterPoint ? GL_NEAREST : GL_LINEAR; }

// The new object gains its reference before the old one loses its own, so rebinding the object
// already in the slot never drops its last reference in between; a null object just empties the
// slot.
template <class T>
void Rebind(T*& _slot, T* _object) {
  if (_object) _object->AddRef();
  if (_slot) _slot->Release();
  _slot = _object;
}

// Only size and pixel format count: a change of refresh rate alone is not a mode change.
bool SameMode(const SDL_DisplayMode& _a, const SDL_DisplayMode& _b) {
  return _a.w == _b.w && _a.h == _b.h && _a.format == _b.format;
}

CGlDevice::DesktopModeReader g_DesktopModeReader = &SDL_GetDesktopDisplayMode;

}  // namespace

void CGlDevice::SetDesktopModeReader(DesktopModeReader _reader) {
  g_DesktopModeReader = _reader ? _reader : &SDL_GetDesktopDisplayMode;
}

CGlDevice* CGlDevice::Create(SDL_Window* _window, bool _fullscreen) {
  // The driver allocates and frees its frame buffers every frame.
  misc::sys::KeepFreedMemoryForReuse();
  if (!_window) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(_window);
  if (!context) return nullptr;
  CGlDevice* device = new CGlDevice(_window, context);
  device->m_Fullscreen = _fullscreen;
  // A failed setup deletes the device, whose destructor also deletes the context and ends its
  // generation.
  if (!device->InitObjects()) {
    delete device;
    return nullptr;
  }
  return device;
}

CGlDevice::CGlDevice(SDL_Window* _window, SDL_GLContext _context)
    : m_Window(_window), m_Context(_context) {
  SDL_GL_MakeCurrent(_window, _context);
  // IMMEDIATE presentation; some drivers refuse, which only means they keep their own pacing.
  SDL_GL_SetSwapInterval(0);
  g_DesktopModeReader(0, &m_DesktopMode);
}

bool CGlDevice::InitObjects() {
  // libepoxy reports the version times ten, so 33 requires GL 3.3.
  if (epoxy_gl_version() < 33) return false;
  // m_DecodeDxt is passed to every CGlTexture that CreateTexture makes.
  m_DecodeDxt = !epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  if (!MakeProgram(StagesFragmentSource(), m_StagesProgram) ||
      !MakeProgram(ModulateFragmentSource(), m_ModulateProgram)) {
    return false;
  }
  m_ColorLocation = glGetUniformLocation(m_StagesProgram.name, "u_Color");
  m_AlphaLocation = glGetUniformLocation(m_StagesProgram.name, "u_Alpha");

  // The attribute layout below is recorded in this vertex array, so it is bound first, and bound
  // again before each draw.
  glGenVertexArrays(1, &m_VertexArray);
  glBindVertexArray(m_VertexArray);
  m_Stream = std::make_unique<CGlStreamBuffer>(StreamBufferBytes, StreamRingBatches);
  if (!m_Stream->Init()) return false;
  const GLsizei stride = sizeof(ScreenVertex);
  glEnableVertexAttribArray(AttribPosition);
  glVertexAttribPointer(AttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ScreenVertex, x)));
  // GL_BGRA size reads the A8R8G8B8 word's bytes (B, G, R, A in memory) as r, g, b, a.
  glEnableVertexAttribArray(AttribDiffuse);
  glVertexAttribPointer(AttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ScreenVertex, diffuse)));
  glEnableVertexAttribArray(AttribSpecular);
  glVertexAttribPointer(AttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ScreenVertex, specular)));
  glEnableVertexAttribArray(AttribTexCoord);
  glVertexAttribPointer(AttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ScreenVertex, u)));

  // One uniform block large enough for all pixel constants, attached to the shaders' constants
  // binding point; UseProgram rebinds it and uploads it when dirty.
  glGenBuffers(1, &m_ConstantBuffer);
  glBindBuffer(GL_UNIFORM_BUFFER, m_ConstantBuffer);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(m_PixelConstants), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, CGlPixelShader::ConstantsBinding, m_ConstantBuffer);

  glGenSamplers(StagesCount, m_Samplers);
  for (u32 stage = 0; stage < StagesCount; ++stage) ApplySampler(stage);

  // An empty slot samples this texel, so untextured draws show their vertex colour.
  const u32 white = 0xFFFFFFFFu;
  glGenTextures(1, &m_WhiteTexture);
  glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  glEnable(GL_BLEND);
  ApplyBlend();
  UpdateBackBufferSize();
  // Any GL error raised during setup fails the whole device.
  return glGetError() == GL_NO_ERROR;
}

CGlDevice::~CGlDevice() {
  // Dropping every held texture, target and shader reference and deleting the GL objects must
  // happen while the context still exists, so deleting the context comes second to last.
  for (auto& texture : m_Textures) Rebind<CGlTexture>(texture, nullptr);
  Rebind<CGlTexture>(m_RenderTarget, nullptr);
  Rebind<CGlPixelShader>(m_PixelShader, nullptr);
  if (m_StagesProgram.name) glDeleteProgram(m_StagesProgram.name);
  if (m_ModulateProgram.name) glDeleteProgram(m_ModulateProgram.name);
  m_Stream.reset();
  if (m_ConstantBuffer) glDeleteBuffers(1, &m_ConstantBuffer);
  if (m_VertexArray) glDeleteVertexArrays(1, &m_VertexArray);
  if (m_Samplers[0]) glDeleteSamplers(StagesCount, m_Samplers);
  if (m_WhiteTexture) glDeleteTextures(1, &m_WhiteTexture);
  SDL_GL_DeleteContext(m_Context);
  // Ends the generation only after the context is gone, so objects from it that are released later
  // skip GL.
  EndContextGeneration();
}

bool CGlDevice::MakeProgram(const char* _fragmentSource, Program& _program) {
  std::string error;
  // Every program pairs the fixed vertex shader with a fragment shader; the link error text is not
  // used.
  _program.name = LinkProgram(FixedVertexSource(), _fragmentSource, error);
  if (!_program.name) return false;
  _program.viewSize = glGetUniformLocation(_program.name, "u_ViewSize");
  _program.flip = glGetUniformLocation(_program.name, "u_Flip");
  // glUniform sets values on the program in use, so the program is made current first; u_Texture0
  // and u_Texture1 are tied to texture units 0 and 1 once for its whole life.
  glUseProgram(_program.name);
  glUniform1i(glGetUniformLocation(_program.name, "u_Texture0"), 0);
  glUniform1i(glGetUniformLocation(_program.name, "u_Texture1"), 1);
  return true;
}

// True when stage 0 multiplies the texture by the vertex colour or the current value, in either
// argument order, for both colour and alpha, and stage 1 is disabled. For example, op Modulate
// with arg1 Texture and arg2 Diffuse qualifies. UseProgram then picks the modulate program.
bool CGlDevice::IsPlainModulate() const {
  const StageSettings& s0 = m_Stages[0];
  const auto modulate = [](const GLint* _op) {
    return _op[0] == TextureOpModulate &&
           ((_op[1] == TextureArgTexture && (_op[2] == TextureArgDiffuse || _op[2] == TextureArgCurrent)) ||
            (_op[2] == TextureArgTexture && (_op[1] == TextureArgDiffuse || _op[1] == TextureArgCurrent)));
  };
  return modulate(s0.color) && modulate(s0.alpha) && m_Stages[1].color[0] == TextureOpDisable;
}

void CGlDevice::UpdateBackBufferSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_Window, &w, &h);
  m_BackBufferWidth = static_cast<u32>(w > 0 ? w : 0);
  m_BackBufferHeight = static_cast<u32>(h > 0 ? h : 0);
}

DeviceResult CGlDevice::Reset(u32 _width, u32 _height, bool _fullscreen) {
  SDL_GL_MakeCurrent(m_Window, m_Context);
  if (_fullscreen) {
    // Starts from the desktop mode; a requested size replaces it only when both width and height
    // are nonzero, so 0 keeps the desktop size.
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    if (_width && _height) {
      mode.w = static_cast<int>(_width);
      mode.h = static_cast<int>(_height);
    }
    SDL_SetWindowDisplayMode(m_Window, &mode);
    // A display without mode switching still offers full screen at its own size; whatever
    // the window ends up with is the back buffer the renderer fits the logical screen into.
    if (SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      VQ_LOG("graphics", 2, "full screen refused: %s", SDL_GetError());
  } else if (m_Fullscreen) {
    SDL_SetWindowFullscreen(m_Window, 0);
  }
  m_Fullscreen = _fullscreen;
  // The mode now in use becomes the reference for TestCooperativeLevel, and clearing the lost flag
  // lets it report Ok again.
  g_DesktopModeReader(0, &m_DesktopMode);
  m_LostReported = false;
  UpdateBackBufferSize();
  return ResultOk;
}

DeviceResult CGlDevice::TestCooperativeLevel() {
  // A minimized full-screen window reports the device lost on every call and sets the lost flag,
  // so once restored it reports not reset until Reset runs.
  if (m_Fullscreen && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED)) {
    m_LostReported = true;
    return ResultDeviceLost;
  }
  SDL_DisplayMode mode{};
  // A failed read counts as no change.
  bool changed = g_DesktopModeReader(0, &mode) == 0 && !SameMode(mode, m_DesktopMode);
  // A mode change reports lost once, then not reset on each later call until Reset clears the
  // flag: change, Lost, NotReset, Reset, Ok.
  if (changed || m_LostReported) {
    if (!m_LostReported) {
      m_LostReported = true;
      return ResultDeviceLost;
    }
    return ResultDeviceNotReset;
  }
  return ResultOk;
}

DeviceResult CGlDevice::BeginScene() {
  SDL_GL_MakeCurrent(m_Window, m_Context);
  return ResultOk;
}

DeviceResult CGlDevice::EndScene() { return ResultOk; }

DeviceResult CGlDevice::Clear(u32 _argb) {
  // Binds the current target and its viewport, so the clear lands on the target in use.
  BindTargetAndTextures();
  // The A8R8G8B8 word is split into bytes: 0x80FF0000 clears to red 1.0, green 0, blue 0 and alpha
  // 128/255, about 0.5.
  glClearColor(((_argb >> 16) & 255) / 255.0f, ((_argb >> 8) & 255) / 255.0f,
               (_argb & 255) / 255.0f, (_argb >> 24) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return ResultOk;
}

DeviceResult CGlDevice::Present() {
  SDL_GL_SwapWindow(m_Window);
  if (m_Stream) m_Stream->EndFrame();
  return ResultOk;
}

DeviceResult CGlDevice::SetRenderState(RenderState _state, u32 _value) {
  switch (_state) {
    case RenderStateAlphaBlendEnable:
      m_BlendEnabled = _value != 0;
      break;
    case RenderStateSrcBlend:
      m_SrcBlend = _value;
      break;
    case RenderStateDestBlend:
      m_DestBlend = _value;
      break;
    default:
      // Depth, culling, lighting, clipping and dithering are fixed off in this layer.
      return ResultOk;
  }
  // Blend changes reach GL at once, not at the next draw.
  ApplyBlend();
  return ResultOk;
}

void CGlDevice::ApplyBlend() {
  if (m_BlendEnabled) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
  glBlendFunc(BlendFactorToGl(m_SrcBlend), BlendFactorToGl(m_DestBlend));
}

DeviceResult CGlDevice::SetFVF(u32 _fvf) {
  // Only the ScreenVertex layout that InitObjects set up can be drawn.
  return _fvf == ScreenVertexFVF ? ResultOk : ResultInvalidCall;
}

DeviceResult CGlDevice::SetTextureStageState(u32 _stage, StageState _state, u32 _value) {
  if (_stage >= StagesCount) return ResultInvalidCall;
  StageSettings& stage = m_Stages[_stage];
  GLint value = static_cast<GLint>(_value);
  switch (_state) {
    case StageColorOp:
      stage.color[0] = value;
      break;
    case StageColorArg1:
      stage.color[1] = value;
      break;
    case StageColorArg2:
      stage.color[2] = value;
      break;
    case StageAlphaOp:
      stage.alpha[0] = value;
      break;
    case StageAlphaArg1:
      stage.alpha[1] = value;
      break;
    case StageAlphaArg2:
      stage.alpha[2] = value;
      break;
    default:
      // One texture coordinate set exists; its index has nothing to select.
      return ResultOk;
  }
  // Stage operations reach GL only at the next draw that uses the stages program.
  m_StagesDirty = true;
  return ResultOk;
}

DeviceResult CGlDevice::SetSamplerState(u32 _stage, SamplerState _state, u32 _value) {
  if (_stage >= StagesCount) return ResultInvalidCall;
  StageSettings& stage = m_Stages[_stage];
  switch (_state) {
    case SamplerAddressU:
      stage.addressU = AddressToGl(_value);
      break;
    case SamplerAddressV:
      stage.addressV = AddressToGl(_value);
      break;
    case SamplerMagFilter:
      stage.magFilter = FilterToGl(_value);
      break;
    case SamplerMinFilter:
      stage.minFilter = FilterToGl(_value);
      break;
    default:
      // Textures have one level: the mip filter has nothing to choose from.
      return ResultOk;
  }
  // Unlike stage operations, sampler changes go to the sampler object at once.
  ApplySampler(_stage);
  return ResultOk;
}

void CGlDevice::ApplySampler(u32 _stage) {
  const StageSettings& stage = m_Stages[_stage];
  glSamplerParameteri(m_Samplers[_stage], GL_TEXTURE_WRAP_S, stage.addressU);
  glSamplerParameteri(m_Samplers[_stage], GL_TEXTURE_WRAP_T, stage.addressV);
  glSamplerParameteri(m_Samplers[_stage], GL_TEXTURE_MAG_FILTER, stage.magFilter);
  glSamplerParameteri(m_Samplers[_stage], GL_TEXTURE_MIN_FILTER, stage.minFilter);
}

DeviceResult CGlDevice::SetTexture(u32 _stage, CDeviceTexture* _texture) {
  if (_stage >= StagesCount) return ResultInvalidCall;
  // Holds a reference until replaced; the texture reaches GL only in the next
  // BindTargetAndTextures.
  Rebind(m_Textures[_stage], static_cast<CGlTexture*>(_texture));
  return ResultOk;
}

DeviceResult CGlDevice::SetRenderTarget(CDeviceTexture* _target) {
  // Null selects the window; a texture not made as a render target is refused and the current
  // target is kept.
  if (_target && !_target->IsRenderTarget()) return ResultInvalidCall;
  Rebind(m_RenderTarget, static_cast<CGlTexture*>(_target));
  return ResultOk;
}

DeviceResult CGlDevice::SetPixelShader(CDevicePixelShader* _shader) {
  Rebind(m_PixelShader, static_cast<CGlPixelShader*>(_shader));
  return ResultOk;
}

DeviceResult CGlDevice::SetPixelShaderConstantF(u32 _start, const float* _data, u32 _count) {
  // Each register is four floats. The count is compared with the registers left only after the
  // start is known not to exceed the total, so start plus count cannot wrap around: starting at
  // the last register with a count of 2 is refused.
  if (_start > PixelConstantRegisters || _count > PixelConstantRegisters - _start ||
      (!_data && _count > 0)) {
    return ResultInvalidCall;
  }
  if (_count > 0) {
    // The upload waits for the next draw with a pixel shader.
    std::memcpy(m_PixelConstants + _start * 4, _data, _count * 4 * sizeof(float));
    m_ConstantsDirty = true;
  }
  return ResultOk;
}

// Texture uploads and framebuffer creation change GL bindings; every draw binds its own.
void CGlDevice::BindTargetAndTextures() {
  GLuint framebuffer = m_RenderTarget ? m_RenderTarget->GetFramebuffer() : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (m_RenderTarget) {
    glViewport(0, 0, static_cast<GLsizei>(m_RenderTarget->GetWidth()),
               static_cast<GLsizei>(m_RenderTarget->GetHeight()));
  } else {
    glViewport(0, 0, static_cast<GLsizei>(m_BackBufferWidth),
               static_cast<GLsizei>(m_BackBufferHeight));
  }
  for (u32 stage = 0; stage < StagesCount; ++stage) {
    CGlTexture* texture = m_Textures[stage];
    glActiveTexture(GL_TEXTURE0 + stage);
    // An empty slot, or a texture that is not valid, samples the white texel.
    glBindTexture(GL_TEXTURE_2D, texture && texture->IsValid() ? texture->GetName() : m_WhiteTexture);
    glBindSampler(stage, m_Samplers[stage]);
  }
  glActiveTexture(GL_TEXTURE0);
}

void CGlDevice::UseProgram() {
  float width = static_cast<float>(m_RenderTarget ? m_RenderTarget->GetWidth() : m_BackBufferWidth);
  float height =
      static_cast<float>(m_RenderTarget ? m_RenderTarget->GetHeight() : m_BackBufferHeight);
  // Flip is 1 for a render target and -1 for the window, whose rows run bottom-up as
  // ReadRenderTarget notes.
  float flip = m_RenderTarget ? 1.0f : -1.0f;
  if (m_PixelShader) {
    glUseProgram(m_PixelShader->GetProgram());
    glUniform2f(m_PixelShader->GetViewSizeLocation(), width, height);
    glUniform1f(m_PixelShader->GetFlipLocation(), flip);
    // The block is rebound for each pixel-shader draw; the constants are uploaded only after
    // SetPixelShaderConstantF has changed them.
    glBindBufferBase(GL_UNIFORM_BUFFER, CGlPixelShader::ConstantsBinding, m_ConstantBuffer);
    if (m_ConstantsDirty) {
      glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(m_PixelConstants), m_PixelConstants);
      m_ConstantsDirty = false;
    }
    return;
  }
  // Without a pixel shader, the stage settings choose between the two built-in programs.
  const Program& program = IsPlainModulate() ? m_ModulateProgram : m_StagesProgram;
  glUseProgram(program.name);
  glUniform2f(program.viewSize, width, height);
  glUniform1f(program.flip, flip);
  // Stage uniforms go only to the stages program, so while the modulate program is chosen the
  // dirty flag stays set for the next draw that needs them.
  if (&program == &m_StagesProgram && m_StagesDirty) {
    // Three ints per stage (operation, first argument, second argument), packed stage after stage.
    GLint color[StagesCount * 3], alpha[StagesCount * 3];
    for (u32 stage = 0; stage < StagesCount; ++stage) {
      std::memcpy(color + stage * 3, m_Stages[stage].color, sizeof(m_Stages[stage].color));
      std::memcpy(alpha + stage * 3, m_Stages[stage].alpha, sizeof(m_Stages[stage].alpha));
    }
    glUniform3iv(m_ColorLocation, StagesCount, color);
    glUniform3iv(m_AlphaLocation, StagesCount, alpha);
    m_StagesDirty = false;
  }
}

DeviceResult CGlDevice::DrawPrimitiveUP(PrimitiveType _type, u32 _primitiveCount,
                                        const void* _data, u32 _stride) {
  if (_stride != sizeof(ScreenVertex) || !_data) return ResultInvalidCall;
  GLenum mode;
  u32 vertices;
  // Vertex counts follow from the primitive count: 4 triangles need 12 vertices in a list but 6 in
  // a strip or fan; 3 lines need 6 in a list but 4 in a strip.
  switch (_type) {
    case PrimitivePointList:
      mode = GL_POINTS, vertices = _primitiveCount;
      break;
    case PrimitiveLineList:
      mode = GL_LINES, vertices = _primitiveCount * 2;
      break;
    case PrimitiveLineStrip:
      mode = GL_LINE_STRIP, vertices = _primitiveCount + 1;
      break;
    case PrimitiveTriangleList:
      mode = GL_TRIANGLES, vertices = _primitiveCount * 3;
      break;
    case PrimitiveTriangleStrip:
      mode = GL_TRIANGLE_STRIP, vertices = _primitiveCount + 2;
      break;
    case PrimitiveTriangleFan:
      mode = GL_TRIANGLE_FAN, vertices = _primitiveCount + 2;
      break;
    default:
      return ResultInvalidCall;
  }
  if (_primitiveCount == 0) return ResultOk;
  const u32 bytes = vertices * _stride;
  // A draw larger than the whole stream buffer could never fit, so it is refused.
  if (bytes > StreamBufferBytes) return ResultInvalidCall;
  // Target, textures, program and vertex array are all bound for each draw, since uploads
  // elsewhere may have changed them.
  BindTargetAndTextures();
  UseProgram();
  glBindVertexArray(m_VertexArray);
  // Write gives the index of the first vertex written; -1, or having no stream, refuses the draw.
  const GLint first = m_Stream ? m_Stream->Write(_data, bytes, _stride) : -1;
  if (first < 0) return ResultInvalidCall;
  glDrawArrays(mode, first, static_cast<GLsizei>(vertices));
  return ResultOk;
}

DeviceResult CGlDevice::CreateTexture(u32 _width, u32 _height, TextureFormat _format,
                                      bool _renderTarget, CDeviceTexture** _texture) {
  *_texture = nullptr;
  auto* texture = new CGlTexture(_width, _height, _format, _renderTarget, m_DecodeDxt);
  // A texture that GL could not create is released here, and the output is left null.
  if (!texture->IsValid()) {
    texture->Release();
    return ResultInvalidCall;
  }
  *_texture = texture;
  return ResultOk;
}

DeviceResult CGlDevice::CreatePixelShader(const void* _code, CDevicePixelShader** _shader) {
  *_shader = nullptr;
  if (!_code) return ResultInvalidCall;
  std::string error;
  // The code is fragment shader source, linked against the fixed vertex shader like the built-in
  // programs.
  GLuint program = LinkProgram(FixedVertexSource(), static_cast<const char*>(_code), error);
  if (!program) return ResultFail;
  *_shader = new CGlPixelShader(program);
  return ResultOk;
}

DeviceResult CGlDevice::CreateEventQuery(CDeviceQuery** _query) {
  *_query = new CGlQuery();
  return ResultOk;
}

DeviceResult CGlDevice::ReadRenderTarget(std::vector<u32>& _pixels, u32& _width, u32& _height) {
  BindTargetAndTextures();
  _width = m_RenderTarget ? m_RenderTarget->GetWidth() : m_BackBufferWidth;
  _height = m_RenderTarget ? m_RenderTarget->GetHeight() : m_BackBufferHeight;
  // One u32 per pixel, zeroed; a zero-sized target returns Ok with an empty vector.
  _pixels.assign(static_cast<size_t>(_width) * _height, 0);
  if (_pixels.empty()) return ResultOk;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL_BGRA with the reversed 8-8-8-8 type writes each pixel as one A8R8G8B8 u32.
  glReadPixels(0, 0, static_cast<GLsizei>(_width), static_cast<GLsizei>(_height), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, _pixels.data());
  // The window's GL rows run bottom-up; a render target's already run top-down.
  if (!m_RenderTarget) {
    // Swaps rows from both ends toward the middle: with a height of 5, rows 0 and 4 swap, rows 1
    // and 3 swap, and row 2 stays.
    for (u32 y = 0; y < _height / 2; ++y) {
      std::swap_ranges(_pixels.begin() + y * _width, _pixels.begin() + (y + 1) * _width,
                       _pixels.begin() + (_height - 1 - y) * _width);
    }
  }
  // Any pending GL error, from the read or from before it, fails the call.
  return glGetError() == GL_NO_ERROR ? ResultOk : ResultFail;
}

}  // namespace vq::graphics::gl
