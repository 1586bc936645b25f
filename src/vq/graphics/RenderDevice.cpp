// Batching and state caching of the render device.
#include "vq/graphics/RenderDevice.h"

#include <cstring>
#include <thread>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/D3D9.h"
#include "vq/diag/RenderDeviceSnapshotProfile.h"

namespace vq::graphics {
namespace {

// Vertices per primitive and the fewest that draw something, by primitive type 1..6.
constexpr u32 StepByType[7] = {1, 1, 2, 1, 3, 1, 1};
constexpr u32 MinimumByType[7] = {1, 1, 2, 2, 3, 3, 3};
// Every scene starts from opaque black.
constexpr u32 kSceneClearColor = 0xFF000000u;

// Types outside 1..6, NoPrimitive among them, fall back to 1. A batch of such a type is then never
// cut on a step, and a single vertex already counts as drawable.
u32 StepOf(u32 _type) { return _type >= 1 && _type <= 6 ? StepByType[_type] : 1; }
u32 MinimumOf(u32 _type) { return _type >= 1 && _type <= 6 ? MinimumByType[_type] : 1; }

// Of the supported state ids, 13, 14 and 16 to 18 go through SetSamplerState and the rest through
// SetTextureStageState. SamplerFor must only get these five: any other id falls to the mip filter.
bool IsSamplerState(u32 _state) { return _state == 13 || _state == 14 || (_state >= 16 && _state <= 18); }

SamplerState SamplerFor(u32 _state) {
  switch (_state) {
    case 13:
      return SamplerAddressU;
    case 14:
      return SamplerAddressV;
    case 16:
      return SamplerMagFilter;
    case 17:
      return SamplerMinFilter;
    default:
      return SamplerMipFilter;
  }
}

}  // namespace

// Returns true on failure, so callers write if (CheckResult(...)) for the error path. Present logs
// at level 0, while query creation and shader constants log at level 2.
bool CheckResult(DeviceResult _result, const char* _operation, int _level) {
  if (!Failed(_result)) return false;
  VQ_LOG("graphics", _level, "%s failed, result: %x", _operation, static_cast<u32>(_result));
  return true;
}

// Compares the texture pointer and all 25 state words byte for byte. States holds only u32, so
// memcmp sees no padding inside it.
bool CRenderDevice::Stage::operator==(const Stage& _other) const {
  return Texture == _other.Texture && std::memcmp(States, _other.States, sizeof(States)) == 0;
}

CRenderDevice::CRenderDevice() = default;

// The same whitelist guards SetStageState and ApplyStates. An id outside it is refused by the
// setter and skipped when states are applied.
bool CRenderDevice::IsSupportedState(u32 _state) {
  return (_state >= 1 && _state <= 6) || _state == 11 || _state == 13 || _state == 14 ||
         (_state >= 16 && _state <= 18);
}

// Looked up on every call rather than cached, so a recreated device is picked up. It is null while
// no device exists, and every caller tests for that.
CDevice* CRenderDevice::Device() const { return g_D3D9::Instance().GetDevice(); }

// Puts the device and both the wanted and applied copies into one known state. Of the render
// states set here, this class later rewrites only the two blend factors, in ApplyStates.
bool CRenderDevice::ResetStates() {
  // A new or reset device has a window whose content is unknown.
  m_ShownBlank = false;
  CDevice* device = Device();
  VQ_ASSERT_TEXT(device, "device");
  if (!device) return false;
  const std::pair<RenderState, u32> renderStates[] = {
      {RenderStateAlphaBlendEnable, 1},        {RenderStateSrcBlend, BlendFactorSrcAlpha},
      {RenderStateDestBlend, BlendFactorInvSrcAlpha}, {RenderStateLighting, 0},
      {RenderStateSpecularEnable, 0},          {RenderStateZWriteEnable, 0},
      {RenderStateZEnable, 0},                 {RenderStateCullMode, CullNone},
      {RenderStateClipping, 0},                {RenderStateDitherEnable, 0}};
  for (const auto& state : renderStates) device->SetRenderState(state.first, state.second);
  device->SetFVF(ScreenVertexFVF);

  m_Dirty = false;
  m_WantedBlendMode = BlendNormal;
  // The forced ApplyStates below rewrites the blend factors whatever this holds, then copies the
  // wanted mode here.
  m_AppliedBlendMode = 0;
  m_WantedPixelShader = m_AppliedPixelShader = nullptr;
  m_WantedRenderTarget = m_AppliedRenderTarget = nullptr;
  for (u32 stage = 0; stage < m_StagesCount; ++stage) {
    Stage& wanted = m_WantedStages[stage];
    wanted = Stage();
    // Only stage 0 modulates texture by diffuse colour. The other stages start disabled, so a
    // texture bound on them has no effect until their ops change.
    const u32 op = stage == 0 ? TextureOpModulate : TextureOpDisable;
    wanted.States[StageColorOp] = op;
    wanted.States[StageColorArg1] = TextureArgTexture;
    wanted.States[StageColorArg2] = TextureArgDiffuse;
    wanted.States[StageAlphaOp] = op;
    wanted.States[StageAlphaArg1] = TextureArgTexture;
    wanted.States[StageAlphaArg2] = TextureArgDiffuse;
    wanted.States[StageTexCoordIndex] = 0;
    wanted.States[13] = AddressClamp;
    wanted.States[14] = AddressClamp;
    wanted.States[16] = FilterLinear;
    wanted.States[17] = FilterLinear;
    wanted.States[18] = FilterNone;
  }
  // Forced, because the device's own values are unknown after creation or reset. Every supported
  // state, texture, target, shader and blend mode is sent even where wanted equals applied.
  ApplyStates(true);
  return true;
}

bool CRenderDevice::BeginScene() {
  CDevice* device = Device();
  if (!device || CheckResult(device->BeginScene(), "Begin scene", 0)) return false;
  // Cleared through the device directly rather than this->Clear, so m_FrameBlank, set next, stays
  // true until something draws or a caller clears.
  device->Clear(kSceneClearColor);
  m_FrameBlank = true;
  if (m_SnapshotRequested && !diag::IsSnapshotRunning()) diag::BeginSnapshot();
  // Textures are nulled in the wanted copy and then pushed by force. No texture stays bound from
  // the last frame, and the applied copies match the device.
  for (u32 stage = 0; stage < m_StagesCount; ++stage) SetTexture(stage, nullptr);
  ApplyStates(true);
  m_VertexCount = 0;
  m_PrimitiveType = NoPrimitive;
  m_DrawCalls = 0;
  return true;
}

// Returns true whenever a device exists, even if Present fails; a failure shows only in the log
// and in m_ShownBlank. The textures are nulled only in the wanted copy, and the device sees that
// at the next forced apply.
bool CRenderDevice::Present() {
  CDevice* device = Device();
  if (!device) return false;
  Flush();
  for (u32 stage = 0; stage < m_StagesCount; ++stage) SetTexture(stage, nullptr);
  device->EndScene();
  const bool blank = m_FrameBlank;
  m_FrameBlank = false;
  // The window already shows this very frame: presenting it again would only cost the swap
  // and the driver's fill of the whole back buffer, at every frame of an idle empty window.
  if (blank && m_ShownBlank && !m_SnapshotRequested) return true;
  CDeviceQuery* query = nullptr;
  // The query is issued before Present so a failed present can wait on the GPU. If creation fails,
  // m_UseEventQuery turns off and later frames skip the attempt.
  if (m_UseEventQuery) {
    CheckResult(device->CreateEventQuery(&query), "Create query", 2);
    if (query) {
      query->Issue();
    } else {
      m_UseEventQuery = false;
    }
  }
  const bool presented = !CheckResult(device->Present(), "Present", 0);
  // Only a blank frame that really reached the window counts. After a failed present the window's
  // content is unknown, so the next blank frame is presented again.
  m_ShownBlank = blank && presented;
  if (query) {
    // After a failed present the GPU may still hold the frame: wait for it before going on.
    if (!presented) {
      while (query->GetData(true) == ResultFalse) std::this_thread::yield();
    }
    query->Release();
  }
  // A request made during a frame is carried out by the next whole frame.
  if (m_SnapshotRequested && diag::IsSnapshotRunning()) {
    diag::EndSnapshot();
    m_SnapshotRequested = false;
  }
  return true;
}

// Any explicit clear counts as drawing, so the frame is presented even when the colour is the
// scene's black.
void CRenderDevice::Clear(const Color& _color) {
  m_FrameBlank = false;
  if (CDevice* device = Device()) device->Clear(_color.ToARGB());
}

// Only records the wish; the device sees it at the next ApplyStates. m_Dirty rises only on a real
// change, so setting the bound texture again costs nothing.
void CRenderDevice::SetTexture(u32 _stage, CDeviceTexture* _texture) {
  VQ_ASSERT_TEXT(_stage < m_StagesCount, "_stage<m_StagesCount");
  if (_stage >= m_StagesCount) return;
  if (m_WantedStages[_stage].Texture != _texture) m_Dirty = true;
  m_WantedStages[_stage].Texture = _texture;
}

// A bad stage or state id asserts and is then ignored, so nothing is written out of bounds.
void CRenderDevice::SetStageState(u32 _stage, u32 _state, u32 _value) {
  VQ_ASSERT_TEXT(_stage < m_StagesCount, "_stage<m_StagesCount");
  VQ_ASSERT_TEXT(_state < Stage::StatesCount && IsSupportedState(_state),
                 "_state<Stage::StatesCount && IsSupportedState(_state)");
  if (_stage >= m_StagesCount || _state >= Stage::StatesCount || !IsSupportedState(_state)) return;
  if (m_WantedStages[_stage].States[_state] != _value) m_Dirty = true;
  m_WantedStages[_stage].States[_state] = _value;
}

// m_Dirty is only a hint. Setting a mode and setting it back before the next push leaves m_Dirty
// true, but StatesDiffer then finds no difference and the batch is not broken.
void CRenderDevice::SetBlendMode(int _mode) {
  if (m_WantedBlendMode != _mode) m_Dirty = true;
  m_WantedBlendMode = _mode;
}

void CRenderDevice::SetPixelShader(CDevicePixelShader* _shader) {
  if (m_WantedPixelShader != _shader) m_Dirty = true;
  m_WantedPixelShader = _shader;
}

void CRenderDevice::SetPixelShaderConstantF(u32 _start, const float* _data, u32 _count) {
  Flush();
  if (CDevice* device = Device()) {
    CheckResult(device->SetPixelShaderConstantF(_start, _data, _count), "Set pixel shader constant", 2);
  }
}

void CRenderDevice::SetRenderTarget(CDeviceTexture* _target) {
  if (m_WantedRenderTarget != _target) m_Dirty = true;
  m_WantedRenderTarget = _target;
}

void CRenderDevice::PushVertices(u32 _type, const ScreenVertex* _vertices, u32 _count) {
  PushRawVertices(_type, _vertices, _count, ScreenVertexFVF, sizeof(ScreenVertex));
}

// Appends to the batch. A change of primitive type, format, stride or effective state breaks the
// batch, and input too big for the free room is split into several draws on whole primitives.
void CRenderDevice::PushRawVertices(u32 _type, const void* _data, u32 _count, u32 _fvf,
                                    u32 _stride) {
  // With a stride above BatchBytes, not even one vertex fits; such input is dropped, and so is
  // empty input.
  if (!_data || _count == 0 || _stride == 0 || _stride > BatchBytes) return;
  // The full two-stage comparison runs only after a setter raised m_Dirty, so pushes with
  // unchanged state skip it.
  if (_type != m_PrimitiveType || _fvf != m_FVF || _stride != m_Stride ||
      (m_Dirty && StatesDiffer())) {
    Flush();
    // States are applied only after the old batch is flushed, so those vertices draw with the
    // state they were pushed under.
    ApplyStates(false);
    m_PrimitiveType = _type;
    m_CallerPrimitiveType = _type;
    m_FVF = _fvf;
    m_Stride = _stride;
  }
  const u8* source = static_cast<const u8*>(_data);
  // Free vertex slots at this stride; a stride of 32, for example, gives 6000 slots per empty
  // batch.
  u32 room = BatchBytes / _stride - m_VertexCount;
  while (_count > room) {
    // Only whole primitives enter a full batch. Example: type 4 (step 3, minimum 3), stride 32,
    // 5999 pending gives room 1 and take 1 - 1 % 3 = 0. Nothing is copied, the batch is flushed,
    // and room becomes 6000.
    u32 take = room - room % StepOf(_type);
    if (take < MinimumOf(_type)) take = 0;
    // Vertices too large for even an empty batch cannot be drawn at all.
    if (take == 0 && m_VertexCount == 0) return;
    std::memcpy(m_Batch + m_VertexCount * _stride, source, take * _stride);
    m_VertexCount += take;
    source += take * _stride;
    _count -= take;
    Flush();
    room = BatchBytes / _stride - m_VertexCount;
  }
  // After the loop, _count is at most room, so the rest fits.
  std::memcpy(m_Batch + m_VertexCount * _stride, source, _count * _stride);
  m_VertexCount += _count;
  // The batch now draws with the wanted state, so the hint is cleared until a setter raises it
  // again.
  m_Dirty = false;
}

// Draws with the type and stride recorded by PushRawVertices. The count is cleared first, so when
// no device exists the vertices are dropped rather than kept.
void CRenderDevice::Flush() {
  if (m_VertexCount == 0) return;
  const u32 count = m_VertexCount;
  m_VertexCount = 0;
  u32 primitives = count;
  // Lists need primitive counts: 6 triangle-list vertices make 2 primitives, and 6 line-list
  // vertices make 3.
  if (m_PrimitiveType == PrimitiveTriangleList) primitives = count / 3;
  if (m_PrimitiveType == PrimitiveLineList) primitives = count / 2;
  if (CDevice* device = Device()) {
    ++m_DrawCalls;
    m_FrameBlank = false;
    device->DrawPrimitiveUP(static_cast<PrimitiveType>(m_PrimitiveType), primitives, m_Batch,
                            m_Stride);
  }
  // Only batches in the ScreenVertex layout reach the snapshot, reported under the type the caller
  // pushed. Raw batches with another stride are left out.
  if (diag::IsSnapshotRunning() && m_Stride == sizeof(ScreenVertex)) {
    diag::OnPushVertices(static_cast<int>(m_CallerPrimitiveType),
                             reinterpret_cast<const ScreenVertex*>(m_Batch), count);
  }
}

bool CRenderDevice::StatesDiffer() const {
  if (m_WantedRenderTarget != m_AppliedRenderTarget || m_WantedPixelShader != m_AppliedPixelShader ||
      m_WantedBlendMode != m_AppliedBlendMode) {
    return true;
  }
  for (u32 stage = 0; stage < m_StagesCount; ++stage) {
    if (!(m_WantedStages[stage] == m_AppliedStages[stage])) return true;
  }
  return false;
}

// Sends the wanted state to the device and copies it into the applied state. Without _force only
// differing values are sent, so a repeated call sends nothing.
void CRenderDevice::ApplyStates(bool _force) {
  CDevice* device = Device();
  if (!device) return;
  for (u32 stage = 0; stage < m_StagesCount; ++stage) {
    Stage& wanted = m_WantedStages[stage];
    Stage& applied = m_AppliedStages[stage];
    for (u32 state = 0; state < Stage::StatesCount; ++state) {
      // Ids outside the whitelist are skipped even when forced.
      if (!IsSupportedState(state)) continue;
      if (!_force && wanted.States[state] == applied.States[state]) continue;
      if (IsSamplerState(state)) {
        device->SetSamplerState(stage, SamplerFor(state), wanted.States[state]);
      } else {
        device->SetTextureStageState(stage, static_cast<StageState>(state), wanted.States[state]);
      }
      applied.States[state] = wanted.States[state];
    }
    if (_force || wanted.Texture != applied.Texture) {
      device->SetTexture(stage, wanted.Texture);
      applied.Texture = wanted.Texture;
      // The snapshot follows the one texture that draws (stage 0). Stage 1 is never used: its
      // forced reset at every scene start would show as a second change to "zero texture"
      // and a non-batching change in every report.
      if (stage == 0 && diag::IsSnapshotRunning()) diag::OnTextureChange(wanted.Texture);
    }
  }
  if (_force || m_WantedRenderTarget != m_AppliedRenderTarget) {
    device->SetRenderTarget(m_WantedRenderTarget);
    m_AppliedRenderTarget = m_WantedRenderTarget;
  }
  if (_force || m_WantedPixelShader != m_AppliedPixelShader) {
    device->SetPixelShader(m_WantedPixelShader);
    m_AppliedPixelShader = m_WantedPixelShader;
  }
  if (_force || m_WantedBlendMode != m_AppliedBlendMode) {
    // A mode other than the three listed sends nothing, yet is recorded as applied. The device
    // then keeps its previous blend factors.
    switch (m_WantedBlendMode) {
      case BlendNone:
        device->SetRenderState(RenderStateDestBlend, BlendFactorZero);
        device->SetRenderState(RenderStateSrcBlend, BlendFactorOne);
        break;
      case BlendNormal:
        device->SetRenderState(RenderStateDestBlend, BlendFactorInvSrcAlpha);
        device->SetRenderState(RenderStateSrcBlend, BlendFactorSrcAlpha);
        break;
      case BlendAdditive:
        device->SetRenderState(RenderStateDestBlend, BlendFactorOne);
        device->SetRenderState(RenderStateSrcBlend, BlendFactorSrcAlpha);
        break;
      default:
        break;
    }
    m_AppliedBlendMode = m_WantedBlendMode;
    if (diag::IsSnapshotRunning()) diag::OnBlendModeChange(m_WantedBlendMode);
  }
}

// Every adapter mode is listed as 32-bit. With no Direct3D factory the list stays empty, and true
// is still returned.
bool CRenderDevice::EnumerateResolutions(misc::CTrackedList<Resolution>& _resolutions) {
  _resolutions.clear();
  CDeviceFactory* factory = g_D3D9::Instance().GetDirect3D();
  if (!factory) return true;
  std::vector<DisplayMode> modes;
  factory->GetDisplayModes(modes);
  for (const DisplayMode& mode : modes) _resolutions.push_back({mode.Width, mode.Height, true});
  return true;
}

}  // namespace vq::graphics
