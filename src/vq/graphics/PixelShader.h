// A pixel shader compiled at run time from HLSL source. The device objects of all shaders
// sit in one registry so they can be released together and made again for a new device.
#pragma once
#include "vq/graphics/DeviceLayer.h"

namespace vq::graphics {

class CShaderBuffer;
class CConstantTable;

class CPixelShader {
 public:
  CPixelShader() = default;
  virtual ~CPixelShader();
  CPixelShader(const CPixelShader&) = delete;
  CPixelShader& operator=(const CPixelShader&) = delete;

  bool LoadShader(const char* _file, const char* _function, const char* _profile);
  void Release();
  // Null when not loaded or while released; draws then use the texture stages.
  CDevicePixelShader* GetDeviceShader() const;
  const CConstantTable* GetConstantTable() const { return m_Constants; }
  // Every constant to the value the source initialises it with (zero without one). This
  // goes straight to the device: while the renderer holds a batch, flush it first.
  void SetDefaults();

  static void ReleaseAll();
  static void RestoreAll();

 private:
  CShaderBuffer* m_Code = nullptr;
  CConstantTable* m_Constants = nullptr;
};

}  // namespace vq::graphics
