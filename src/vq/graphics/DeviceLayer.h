// The device layer: the small set of device operations the render device, the pixel
// shaders and the surfaces use. One implementation draws with OpenGL (graphics/gl); the
// tests put a recording one in its place. Nothing here includes a platform header.
#pragma once
#include <vector>

#include "vq/graphics/DeviceTypes.h"

namespace vq::graphics {

// Device objects are reference counted: the device holds a reference on what is bound, so
// a texture released by its owner while a batch still uses it lives until it is unbound.
class CDeviceObject {
 public:
  virtual ~CDeviceObject() = default;
  void AddRef() { ++m_RefCount; }
  void Release() {
    if (--m_RefCount == 0) delete this;
  }
  u32 GetRefCount() const { return m_RefCount; }

 private:
  u32 m_RefCount = 1;
};

class CDeviceTexture : public CDeviceObject {
 public:
  virtual u32 GetWidth() const = 0;
  virtual u32 GetHeight() const = 0;
  virtual TextureFormat GetFormat() const = 0;
  virtual bool IsRenderTarget() const = 0;
  // Locks the whole image. Without LockDiscard the current contents are readable.
  virtual DeviceResult LockRect(LockedRect& _locked, u32 _flags) = 0;
  // Uploads what was written since the lock.
  virtual DeviceResult UnlockRect() = 0;
  // Whether UploadWhole takes an image straight from the caller's memory; where it does
  // not, callers lock and copy.
  virtual bool UploadsWholeImages() const { return false; }
  // Replaces the whole image with _rows: FormatRows rows of FormatPitch bytes each, in the
  // texture's format, tightly packed. One upload, no copy in between.
  virtual DeviceResult UploadWhole(const void* /*_rows*/) { return ResultInvalidCall; }
};

class CDevicePixelShader : public CDeviceObject {};

class CDeviceQuery : public CDeviceObject {
 public:
  virtual DeviceResult Issue() = 0;
  // ResultOk once the commands before Issue have finished, ResultFalse while they run.
  virtual DeviceResult GetData(bool _flush) = 0;
};

class CDevice {
 public:
  virtual ~CDevice() = default;

  // Back buffer of the given size (0, 0: the window's drawable size) and window mode.
  virtual DeviceResult Reset(u32 _width, u32 _height, bool _fullscreen) = 0;
  // ResultOk, ResultDeviceLost (nothing can be done yet) or ResultDeviceNotReset (Reset now).
  virtual DeviceResult TestCooperativeLevel() = 0;
  // The back buffer's size as the window really has it; 0 when the layer cannot tell.
  virtual u32 GetBackBufferWidth() const = 0;
  virtual u32 GetBackBufferHeight() const = 0;

  virtual DeviceResult BeginScene() = 0;
  virtual DeviceResult EndScene() = 0;
  virtual DeviceResult Clear(u32 _argb) = 0;
  virtual DeviceResult Present() = 0;

  virtual DeviceResult SetRenderState(RenderState _state, u32 _value) = 0;
  virtual DeviceResult SetFVF(u32 _fvf) = 0;
  virtual DeviceResult SetTextureStageState(u32 _stage, StageState _state, u32 _value) = 0;
  virtual DeviceResult SetSamplerState(u32 _stage, SamplerState _state, u32 _value) = 0;
  // Null is an empty slot, which samples as opaque white.
  virtual DeviceResult SetTexture(u32 _stage, CDeviceTexture* _texture) = 0;
  // Null is the back buffer; otherwise a texture created as a render target.
  virtual DeviceResult SetRenderTarget(CDeviceTexture* _target) = 0;
  // Null draws with the texture stages.
  virtual DeviceResult SetPixelShader(CDevicePixelShader* _shader) = 0;
  // Float4 registers _start.._start+_count-1 of the pixel shader constants (_count * 4
  // floats). They outlive shader changes and take effect at the next draw with a shader.
  virtual DeviceResult SetPixelShaderConstantF(u32 _start, const float* _data, u32 _count) = 0;
  virtual DeviceResult DrawPrimitiveUP(PrimitiveType _type, u32 _primitiveCount, const void* _data,
                                       u32 _stride) = 0;

  virtual DeviceResult CreateTexture(u32 _width, u32 _height, TextureFormat _format,
                                     bool _renderTarget, CDeviceTexture** _texture) = 0;
  // _code is a buffer made by the shader compiler.
  virtual DeviceResult CreatePixelShader(const void* _code, CDevicePixelShader** _shader) = 0;
  virtual DeviceResult CreateEventQuery(CDeviceQuery** _query) = 0;

  // Copies the current render target (top row first) as 0xAARRGGBB words.
  virtual DeviceResult ReadRenderTarget(std::vector<u32>& _pixels, u32& _width, u32& _height) = 0;
};

// The root object: display modes and device creation for a window.
class CDeviceFactory {
 public:
  virtual ~CDeviceFactory() = default;
  // _window is the platform window the application made for the game.
  virtual DeviceResult CreateDevice(void* _window, u32 _width, u32 _height, bool _fullscreen,
                                    CDevice** _device) = 0;
  virtual void GetDisplayModes(std::vector<DisplayMode>& _modes) = 0;
};

}  // namespace vq::graphics
