// Shader loading and the registry from compiled code to device shader.
#include "vq/graphics/PixelShader.h"

#include <map>
#include <string>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/HlslCompiler.h"
#include "vq/graphics/ShaderSource.h"

namespace vq::graphics {
namespace {

// Keyed by the compiled code; a null value is a shader without its device object. Never
// destroyed: a shader may go during the process's exit, after this file's statics.
std::map<const CShaderBuffer*, CDevicePixelShader*>& Registry() {
  static auto* registry = new std::map<const CShaderBuffer*, CDevicePixelShader*>();
  return *registry;
}

}  // namespace

CPixelShader::~CPixelShader() { Release(); }

bool CPixelShader::LoadShader(const char* _file, const char* _function, const char* _profile) {
  Release();
  CD3D9& d3d = g_D3D9::Instance();
  CDevice* device = d3d.GetDevice();
  VQ_ASSERT_TEXT(device, "g_D3D9::Instance().GetDevice()");
  if (!device) return false;
  std::string source;
  if (!ReadShaderSource(_file, source)) {
    VQ_LOG("graphics", 2, "LoadShader: cannot read %s", _file ? _file : "");
    return false;
  }
  CShaderBuffer* errors = nullptr;
  if (!d3d.CompileShader(source.data(), static_cast<u32>(source.size()), _function, _profile,
                         &m_Code, &errors, &m_Constants)) {
    if (errors) {
      VQ_LOG("graphics", 3, "LoadShader failed: %s",
             static_cast<const char*>(errors->GetBufferPointer()));
      errors->Release();
    }
    return false;
  }
  CDevicePixelShader* shader = nullptr;
  if (Failed(device->CreatePixelShader(m_Code->GetBufferPointer(), &shader)) || !shader) {
    VQ_LOG("graphics", 3, "CreatePixelShader failed");
    return false;
  }
  Registry()[m_Code] = shader;
  return true;
}

void CPixelShader::Release() {
  if (m_Constants) {
    m_Constants->Release();
    m_Constants = nullptr;
  }
  if (m_Code) {
    auto found = Registry().find(m_Code);
    if (found != Registry().end()) {
      if (found->second) found->second->Release();
      Registry().erase(found);
    }
    m_Code->Release();
    m_Code = nullptr;
  }
}

void CPixelShader::SetDefaults() {
  CDevice* device = g_D3D9::Instance().GetDevice();
  if (device && m_Constants) m_Constants->SetDefaults(device);
}

CDevicePixelShader* CPixelShader::GetDeviceShader() const {
  if (!m_Code) return nullptr;
  auto found = Registry().find(m_Code);
  return found == Registry().end() ? nullptr : found->second;
}

void CPixelShader::ReleaseAll() {
  for (auto& entry : Registry()) {
    if (entry.second) entry.second->Release();
    entry.second = nullptr;
  }
}

void CPixelShader::RestoreAll() {
  CDevice* device = g_D3D9::Instance().GetDevice();
  VQ_ASSERT_TEXT(device, "device");
  if (!device) return;
  for (auto& entry : Registry()) {
    // A shader that still has its device object keeps it; making a second would leak one.
    if (entry.second) continue;
    CDevicePixelShader* shader = nullptr;
    if (Failed(device->CreatePixelShader(entry.first->GetBufferPointer(), &shader)) || !shader) {
      VQ_LOG("graphics", 3, "CreatePixelShader failed");
      continue;
    }
    entry.second = shader;
  }
}

}  // namespace vq::graphics
