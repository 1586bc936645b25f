// Owner of the device layer's root object and of the device made for the main window.
#pragma once
#include <functional>
#include <memory>

#include "vq/graphics/DeviceLayer.h"

namespace vq::graphics {

class CShaderBuffer;
class CConstantTable;

class CD3D9 {
 public:
  using FactoryMaker = std::function<std::unique_ptr<CDeviceFactory>()>;

  CD3D9();
  ~CD3D9();
  CD3D9(const CD3D9&) = delete;
  CD3D9& operator=(const CD3D9&) = delete;

  // Creates the device for the window, or resets the existing one.
  bool CreateDevice(void* _window, u32 _width, u32 _height, bool _fullscreen);
  // Unless _keepDevice, the device and the root object go too.
  void Release(bool _keepDevice);
  bool CompileShader(const char* _source, u32 _length, const char* _function, const char* _profile,
                     CShaderBuffer** _code, CShaderBuffer** _errors, CConstantTable** _constants);

  CDeviceFactory* GetDirect3D() const { return m_Direct3D.get(); }
  CDevice* GetDevice() const { return m_Direct3DDevice; }
  // The last attempt to create the device failed (the next ones are retried quietly).
  bool IsCreationFailing() const { return m_CreationFailing; }

  // The root object is made by this function (OpenGL unless replaced). Tests install a
  // recording layer here; it takes effect at the next creation of the root object.
  void SetFactoryMaker(FactoryMaker _maker);

 private:
  FactoryMaker m_Maker;
  std::unique_ptr<CDeviceFactory> m_Direct3D;
  CDevice* m_Direct3DDevice = nullptr;
  bool m_CreationFailing = false;
};

// The one CD3D9 of the program, made on first use and destroyed at exit.
class g_D3D9 {
 public:
  // Throws std::logic_error("Dead Reference Detected") once destroyed at exit.
  static CD3D9& Instance();
};

}  // namespace vq::graphics
