// The renderer's path to the device while drawing: wanted state kept apart from the state
// last applied, and pre-transformed vertices batched until the state really changes.
#pragma once
#include <list>

#include "vq/graphics/Color.h"
#include "vq/graphics/DeviceLayer.h"
#include "vq/misc/TrackedList.h"

namespace vq::graphics {

struct Resolution {
  u32 Width = 0;
  u32 Height = 0;
  bool Bpp32 = false;
  bool operator==(const Resolution& _other) const {
    return Width == _other.Width && Height == _other.Height && Bpp32 == _other.Bpp32;
  }
};

// Logs "%s failed, result: %x" on "graphics" at the level and returns true when the result
// is a failure; false otherwise.
bool CheckResult(DeviceResult _result, const char* _operation, int _level);

class CRenderDevice {
 public:
  static constexpr u32 BatchBytes = 192000;
  static constexpr u32 NoPrimitive = 0x7FFFFFFF;

  struct Stage {
    static constexpr u32 StatesCount = 25;
    CDeviceTexture* Texture = nullptr;
    u32 States[StatesCount] = {};
    bool operator==(const Stage& _other) const;
  };

  CRenderDevice();

  void OnInitGraphics() {}
  bool ResetStates();
  bool BeginScene();
  bool Present();
  void Clear(const Color& _color);

  void SetTexture(u32 _stage, CDeviceTexture* _texture);
  void SetStageState(u32 _stage, u32 _state, u32 _value);
  void SetBlendMode(int _mode);
  void SetPixelShader(CDevicePixelShader* _shader);
  // Goes to the device at once: the pending vertices are drawn first with the old values.
  void SetPixelShaderConstantF(u32 _start, const float* _data, u32 _count);
  void SetRenderTarget(CDeviceTexture* _target);

  void PushVertices(u32 _type, const ScreenVertex* _vertices, u32 _count);
  void PushRawVertices(u32 _type, const void* _data, u32 _count, u32 _fvf, u32 _stride);
  void Flush();

  // Draw calls that reached the device since the last BeginScene.
  u32 GetDrawCallCount() const { return m_DrawCalls; }

  // The window lost what it showed (exposed, resized, shown again): the next frame is
  // presented even when it draws nothing.
  void InvalidateShownFrame() { m_ShownBlank = false; }

  void RequestSnapshot() { m_SnapshotRequested = true; }
  bool IsSnapshotRequested() const { return m_SnapshotRequested; }
  bool EnumerateResolutions(misc::CTrackedList<Resolution>& _resolutions);

  static bool IsSupportedState(u32 _state);

 private:
  CDevice* Device() const;
  bool StatesDiffer() const;
  void ApplyStates(bool _force);

  bool m_UseEventQuery = true;
  bool m_Dirty = false;
  bool m_SnapshotRequested = false;
  u32 m_StagesCount = 2;
  Stage m_WantedStages[2];
  Stage m_AppliedStages[2];
  int m_WantedBlendMode = 2;
  int m_AppliedBlendMode = 0;
  CDevicePixelShader* m_WantedPixelShader = nullptr;
  CDevicePixelShader* m_AppliedPixelShader = nullptr;
  CDeviceTexture* m_WantedRenderTarget = nullptr;
  CDeviceTexture* m_AppliedRenderTarget = nullptr;
  u32 m_PrimitiveType = NoPrimitive;
  u32 m_CallerPrimitiveType = NoPrimitive;
  u32 m_FVF = 0;
  u32 m_Stride = 0;
  u32 m_VertexCount = 0;
  u32 m_DrawCalls = 0;
  // The frame so far is the scene's clear alone, and the window shows such a frame: an idle
  // empty window is then not presented again at every frame.
  bool m_FrameBlank = false;
  bool m_ShownBlank = false;
  alignas(16) u8 m_Batch[BatchBytes];
};

}  // namespace vq::graphics
