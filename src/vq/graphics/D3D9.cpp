// Device creation and reset. The presentation settings of the original (one back buffer,
// immediate presentation, the window's client size when windowed) are the device layer's
// defaults; only the size and the window mode travel.
#include "vq/graphics/D3D9.h"

#include <stdexcept>

#include "vq/diag/Assert.h"
#include "vq/graphics/HlslCompiler.h"
#include "vq/graphics/RenderDevice.h"
#include "vq/graphics/gl/GlDeviceFactory.h"

namespace vq::graphics {

CD3D9::CD3D9() : m_Maker(&gl::CreateDeviceFactory), m_Direct3D(m_Maker()) {}

CD3D9::~CD3D9() { Release(false); }

void CD3D9::SetFactoryMaker(FactoryMaker _maker) { m_Maker = std::move(_maker); }

bool CD3D9::CreateDevice(void* _window, u32 _width, u32 _height, bool _fullscreen) {
  if (!m_Direct3D) m_Direct3D = m_Maker();
  if (!m_Direct3D) {
    VQ_ASSERT(m_Direct3D);
    return false;
  }
  if (m_Direct3DDevice) {
    DeviceResult result = m_Direct3DDevice->Reset(_fullscreen ? _width : 0,
                                                  _fullscreen ? _height : 0, _fullscreen);
    return !CheckResult(result, "Reset D3D device", 3);
  }
  DeviceResult result =
      m_Direct3D->CreateDevice(_window, _width, _height, _fullscreen, &m_Direct3DDevice);
  if (Failed(result)) {
    m_Direct3DDevice = nullptr;
    // The renderer retries every frame; the same failure is logged once, not 50 times a second.
    if (!m_CreationFailing) CheckResult(result, "Create D3D device", 3);
    m_CreationFailing = true;
    return false;
  }
  m_CreationFailing = false;
  return true;
}

void CD3D9::Release(bool _keepDevice) {
  if (_keepDevice) return;
  delete m_Direct3DDevice;
  m_Direct3DDevice = nullptr;
  m_Direct3D.reset();
}

bool CD3D9::CompileShader(const char* _source, u32 _length, const char* _function,
                          const char* _profile, CShaderBuffer** _code, CShaderBuffer** _errors,
                          CConstantTable** _constants) {
  return CompileHlslPixelShader(_source, _length, _function, _profile, _code, _errors, _constants);
}

namespace {
bool g_D3D9Destroyed = false;

struct D3D9Holder {
  CD3D9 instance;
  ~D3D9Holder() { g_D3D9Destroyed = true; }
};
}  // namespace

CD3D9& g_D3D9::Instance() {
  if (g_D3D9Destroyed) throw std::logic_error("Dead Reference Detected");
  static D3D9Holder holder;
  return holder.instance;
}

}  // namespace vq::graphics
