// A device layer that records what reaches it, for tests of the render device, the
// renderer and the shaders without a GPU. Install it with RecordingDeviceScope.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vq/graphics/D3D9.h"
#include "vq/graphics/DeviceLayer.h"
#include "vq/graphics/RenderDevice.h"
#include "vq/graphics/ShaderCode.h"
#include "vq/graphics/gl/GlDeviceFactory.h"
#include "vq/misc/Format.h"

namespace k47test {

using namespace vq;
using namespace vq::graphics;

// Texture backed by a host byte vector filled with 0xCD, so bytes the code under test never wrote
// stand out. Only one lock may be open at a time: a second LockRect or an unmatched UnlockRect
// gives ResultInvalidCall. Each successful unlock counts as one upload.
class CRecordingTexture : public CDeviceTexture {
 public:
  // m_Bytes is declared after m_W, m_F and m_Padding, so Pitch() can already use them here.
  // Reordering the fields would size the buffer from values not yet set.
  CRecordingTexture(u32 _w, u32 _h, TextureFormat _f, bool _rt, u32 _padding)
      : m_W(_w), m_H(_h), m_F(_f), m_Rt(_rt), m_Padding(_padding),
        m_Bytes(static_cast<size_t>(Pitch()) * FormatRows(_f, _h), 0xCD) {}
  u32 GetWidth() const override { return m_W; }
  u32 GetHeight() const override { return m_H; }
  TextureFormat GetFormat() const override { return m_F; }
  bool IsRenderTarget() const override { return m_Rt; }
  DeviceResult LockRect(LockedRect& _locked, u32 _flags) override {
    if (m_Locked) return ResultInvalidCall;
    m_Locked = true;
    // The flags are only kept so that tests can check them through LastLockFlags.
    m_LockFlags = _flags;
    _locked.Pitch = static_cast<s32>(Pitch());
    _locked.Bits = m_Bytes.data();
    return ResultOk;
  }
  DeviceResult UnlockRect() override {
    if (!m_Locked) return ResultInvalidCall;
    m_Locked = false;
    ++m_Uploads;
    return ResultOk;
  }
  // Adds LockPadding bytes to every row beyond the format's own pitch, so code that assumes
  // tightly packed rows writes to the wrong places.
  u32 Pitch() const { return FormatPitch(m_F, m_W) + m_Padding; }
  const std::vector<u8>& Bytes() const { return m_Bytes; }
  u32 Uploads() const { return m_Uploads; }
  u32 LastLockFlags() const { return m_LockFlags; }

 private:
  u32 m_W, m_H;
  TextureFormat m_F;
  bool m_Rt;
  u32 m_Padding;
  std::vector<u8> m_Bytes;
  bool m_Locked = false;
  u32 m_LockFlags = 0;
  u32 m_Uploads = 0;
};

class CRecordingShader : public CDevicePixelShader {
 public:
  explicit CRecordingShader(std::string _code) : Code(std::move(_code)) {}
  std::string Code;
};

// Both calls always succeed, so anything waiting on the query finishes at once.
class CRecordingQuery : public CDeviceQuery {
 public:
  DeviceResult Issue() override { return ResultOk; }
  DeviceResult GetData(bool) override { return ResultOk; }
};

// Snapshot taken by each recorded DrawPrimitiveUP: the vertices are copied, along with the stage-0
// texture, the current shader and the blend factors last set.
struct RecordedDraw {
  PrimitiveType Type;
  u32 Primitives;
  std::vector<ScreenVertex> Vertices;
  CDeviceTexture* Texture;
  CDevicePixelShader* Shader;
  u32 SrcBlend, DestBlend;
  // The pixel shader constants set when the draw went out.
  std::vector<float> Constants;
};

// Settings the tests change to drive the render device's error paths.
struct RecordingBehaviour {
  // Each result is returned by the call of the same name: Cooperative by TestCooperativeLevel and
  // Create by the factory's CreateDevice.
  DeviceResult Cooperative = ResultOk;
  DeviceResult BeginScene = ResultOk;
  DeviceResult Present = ResultOk;
  DeviceResult Create = ResultOk;
  DeviceResult Reset = ResultOk;
  // When false, CreateEventQuery hands back null with ResultFail.
  bool Queries = true;
  // When false, CreatePixelShader fails with ResultFail and leaves the out pointer null.
  bool PixelShaders = true;
  u32 LockPadding = 0;
};

// Records each call as formatted text in Calls and each draw in Draws, and returns the results
// held in RecordingBehaviour. It holds that struct by reference, so a test can change results
// after the device exists.
class CRecordingDevice : public CDevice {
 public:
  explicit CRecordingDevice(RecordingBehaviour& _behaviour) : m_Behaviour(_behaviour) {}
  // Drops the references SetTexture took on textures that are still bound.
  ~CRecordingDevice() override {
    for (auto& t : m_Bound) {
      if (t) t->Release();
    }
  }

  std::vector<std::string> Calls;
  std::vector<RecordedDraw> Draws;
  // Float4 registers set so far, four floats each.
  std::vector<float> PixelConstants;
  // Counts every Reset call, including those that return a failure.
  u32 Resets = 0;

  // Only Calls and Draws are cleared; PixelConstants and Resets carry over.
  void ClearLog() {
    Calls.clear();
    Draws.clear();
  }
  size_t CountCalls(const std::string& _prefix) const {
    size_t n = 0;
    // A call counts when its text starts with the prefix, so "Set" matches SetFVF and SetTexture
    // alike.
    for (const auto& c : Calls) n += c.compare(0, _prefix.size(), _prefix) == 0;
    return n;
  }

  DeviceResult Reset(u32 _w, u32 _h, bool _fs) override {
    ++Resets;
    Calls.push_back(misc::Format("Reset %u %u %d", _w, _h, _fs ? 1 : 0));
    return m_Behaviour.Reset;
  }
  DeviceResult TestCooperativeLevel() override { return m_Behaviour.Cooperative; }
  // A recording has no window: the renderer keeps the size it asked for.
  u32 GetBackBufferWidth() const override { return 0; }
  u32 GetBackBufferHeight() const override { return 0; }
  DeviceResult BeginScene() override {
    Calls.push_back("BeginScene");
    return m_Behaviour.BeginScene;
  }
  DeviceResult EndScene() override {
    Calls.push_back("EndScene");
    return ResultOk;
  }
  DeviceResult Clear(u32 _argb) override {
    Calls.push_back(misc::Format("Clear %x", _argb));
    return ResultOk;
  }
  DeviceResult Present() override {
    Calls.push_back("Present");
    return m_Behaviour.Present;
  }
  DeviceResult SetRenderState(RenderState _s, u32 _v) override {
    Calls.push_back(misc::Format("SetRenderState %u %u", static_cast<u32>(_s), _v));
    if (_s == RenderStateSrcBlend) m_Src = _v;
    if (_s == RenderStateDestBlend) m_Dest = _v;
    return ResultOk;
  }
  DeviceResult SetFVF(u32 _fvf) override {
    Calls.push_back(misc::Format("SetFVF %x", _fvf));
    return ResultOk;
  }
  DeviceResult SetTextureStageState(u32 _stage, StageState _s, u32 _v) override {
    Calls.push_back(misc::Format("SetTextureStageState %u %u %u", _stage, static_cast<u32>(_s), _v));
    return ResultOk;
  }
  DeviceResult SetSamplerState(u32 _stage, SamplerState _s, u32 _v) override {
    Calls.push_back(misc::Format("SetSamplerState %u %u %u", _stage, static_cast<u32>(_s), _v));
    return ResultOk;
  }
  DeviceResult SetTexture(u32 _stage, CDeviceTexture* _t) override {
    Calls.push_back(misc::Format("SetTexture %u %s", _stage, Name(_t)));
    // AddRef comes before the old binding's Release, so binding the same texture again cannot drop
    // its last reference in between.
    if (_t) _t->AddRef();
    if (m_Bound[_stage]) m_Bound[_stage]->Release();
    m_Bound[_stage] = _t;
    return ResultOk;
  }
  DeviceResult SetRenderTarget(CDeviceTexture* _t) override {
    Calls.push_back(misc::Format("SetRenderTarget %s", Name(_t)));
    return ResultOk;
  }
  DeviceResult SetPixelShader(CDevicePixelShader* _s) override {
    Calls.push_back(_s ? "SetPixelShader shader" : "SetPixelShader null");
    m_Shader = _s;
    return ResultOk;
  }
  DeviceResult SetPixelShaderConstantF(u32 _start, const float* _data, u32 _count) override {
    Calls.push_back(misc::Format("SetPixelShaderConstantF %u %u", _start, _count));
    // Comparing the count against the registers left avoids computing start + count, which could
    // wrap in 32 bits. A null pointer is refused only when there is something to copy.
    if (_start > PixelConstantRegisters || _count > PixelConstantRegisters - _start ||
        (!_data && _count > 0)) {
      return ResultInvalidCall;
    }
    // The array only grows, so constants set earlier remain for later draws.
    if (PixelConstants.size() < (_start + _count) * 4) PixelConstants.resize((_start + _count) * 4);
    std::copy(_data, _data + _count * 4, PixelConstants.begin() + _start * 4);
    return ResultOk;
  }
  DeviceResult DrawPrimitiveUP(PrimitiveType _type, u32 _count, const void* _data,
                               u32 _stride) override {
    Calls.push_back(misc::Format("DrawPrimitiveUP %u %u", static_cast<u32>(_type), _count));
    // Vertices per primitive count: 2 triangles make 6 vertices and 2 lines make 4. Other types
    // take the count as the vertex count.
    u32 vertices = _type == PrimitiveTriangleList ? _count * 3
                   : _type == PrimitiveLineList   ? _count * 2
                                                  : _count;
    const auto* v = static_cast<const ScreenVertex*>(_data);
    // Only draws with ScreenVertex stride are recorded in Draws; any other stride shows up in
    // Calls alone.
    if (_stride == sizeof(ScreenVertex)) {
      Draws.push_back({_type, _count, std::vector<ScreenVertex>(v, v + vertices), m_Bound[0],
                       m_Shader, m_Src, m_Dest, PixelConstants});
    }
    return ResultOk;
  }
  DeviceResult CreateTexture(u32 _w, u32 _h, TextureFormat _f, bool _rt,
                             CDeviceTexture** _t) override {
    *_t = new CRecordingTexture(_w, _h, _f, _rt, m_Behaviour.LockPadding);
    return ResultOk;
  }
  DeviceResult CreatePixelShader(const void* _code, CDevicePixelShader** _s) override {
    *_s = nullptr;
    if (!m_Behaviour.PixelShaders) return ResultFail;
    *_s = new CRecordingShader(static_cast<const char*>(_code));
    return ResultOk;
  }
  DeviceResult CreateEventQuery(CDeviceQuery** _q) override {
    Calls.push_back("CreateEventQuery");
    *_q = m_Behaviour.Queries ? new CRecordingQuery() : nullptr;
    return m_Behaviour.Queries ? ResultOk : ResultFail;
  }
  // Always returns a 2x2 opaque black image, whatever was drawn.
  DeviceResult ReadRenderTarget(std::vector<u32>& _p, u32& _w, u32& _h) override {
    _p.assign(4, 0xFF000000u);
    _w = _h = 2;
    return ResultOk;
  }

  static std::string Name(const CDeviceTexture* _t) {
    return _t ? misc::Format("%ux%u", _t->GetWidth(), _t->GetHeight()) : std::string("null");
  }

 private:
  RecordingBehaviour& m_Behaviour;
  CDeviceTexture* m_Bound[2] = {};
  CDevicePixelShader* m_Shader = nullptr;
  u32 m_Src = 0, m_Dest = 0;
};

// Creates devices that share one RecordingBehaviour, and writes each new device to *m_Last so the
// scope can hand it out.
class CRecordingFactory : public CDeviceFactory {
 public:
  CRecordingFactory(RecordingBehaviour& _b, CRecordingDevice** _last) : m_B(_b), m_Last(_last) {}
  DeviceResult CreateDevice(void*, u32, u32, bool, CDevice** _device) override {
    *_device = nullptr;
    if (Failed(m_B.Create)) return m_B.Create;
    *m_Last = new CRecordingDevice(m_B);
    *_device = *m_Last;
    return ResultOk;
  }
  void GetDisplayModes(std::vector<DisplayMode>& _modes) override {
    // Three modes, with 1024x768 offered at two refresh rates.
    _modes = {{800, 600, 32, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75}};
  }

 private:
  RecordingBehaviour& m_B;
  CRecordingDevice** m_Last;
};

// Puts the recording layer under g_D3D9 for the scope and creates its device; the OpenGL
// layer comes back afterwards.
class RecordingDeviceScope {
 public:
  // Releases whatever the singleton held before swapping the maker. The lambda captures this, so
  // the destructor must put another maker back before the scope is gone.
  RecordingDeviceScope() {
    CD3D9& d3d = g_D3D9::Instance();
    d3d.Release(false);
    d3d.SetFactoryMaker([this] { return std::make_unique<CRecordingFactory>(Behaviour, &m_Device); });
  }
  // Releases the recording device while Behaviour, which it references, still exists, and only
  // then installs the OpenGL maker.
  ~RecordingDeviceScope() {
    CD3D9& d3d = g_D3D9::Instance();
    d3d.Release(false);
    d3d.SetFactoryMaker(&vq::graphics::gl::CreateDeviceFactory);
  }
  // Always windowed at 1024x768 with no window handle.
  bool CreateDevice() { return g_D3D9::Instance().CreateDevice(nullptr, 1024, 768, false); }
  // The device made last (null before CreateDevice).
  CRecordingDevice* Device() const { return m_Device; }

  RecordingBehaviour Behaviour;

 private:
  CRecordingDevice* m_Device = nullptr;
};

// A render device on the recording layer, its scene begun and the layer's log cleared.
class RecordingRenderDeviceTest : public ::testing::Test {
 protected:
  // The order matters: the device is created first, then states are reset and the scene begun, and
  // the log is cleared last so tests see only their own calls.
  void SetUp() override {
    ASSERT_TRUE(m_Scope.CreateDevice());
    ASSERT_TRUE(m_Device->ResetStates());
    ASSERT_TRUE(m_Device->BeginScene());
    Layer().ClearLog();
  }
  CRecordingDevice& Layer() { return *m_Scope.Device(); }

  // Declared before m_Device, so it is destroyed after it, and the recording layer outlives the
  // render device's teardown.
  RecordingDeviceScope m_Scope;
  // Large (a 192 000-byte batch): kept off the stack.
  std::unique_ptr<vq::graphics::CRenderDevice> m_Device = std::make_unique<vq::graphics::CRenderDevice>();
};

}  // namespace k47test
