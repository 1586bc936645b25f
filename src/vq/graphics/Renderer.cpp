// Screen transform, device creation and loss recovery, and scene framing.
#include "vq/graphics/Renderer.h"

#include <algorithm>
#include <vector>

#include "vq/diag/Log.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/PixelShader.h"
#include "vq/graphics/RenderStatistics.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/TextRender.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::graphics {

// Aspect ratios closer than this count as the same (no bars; the scale absorbs the rest).
static constexpr float AspectTolerance = 0.001f;

CRenderer::CRenderer()
    : m_State(std::make_unique<CRendererState>()),
      m_TextRender(std::make_unique<CTextRender>()),
      m_RenderDevice(std::make_unique<CRenderDevice>()) {}

// The text renderer goes first. Then all device resources, not only the default-pool ones, are
// released while the device owner exists.
CRenderer::~CRenderer() {
  m_TextRender.reset();
  // A renderer kept in a static object may die after the device owner did; it has nothing
  // left to release then.
  if (!g_D3D9::IsDestroyed()) ReleaseGraphics(false);
}

// Graphics are recreated only when one of the four settings changes. InitGraphics always returns
// true, so a failed creation is not reported by this call.
bool CRenderer::InitWindow(bool _fullscreen, bool _is32Bpp, u32 _width, u32 _height) {
  if (_fullscreen == m_IsFullscreen && _is32Bpp == m_Is32Bpp && _width == m_Width && _height == m_Height) {
    return true;
  }
  m_IsFullscreen = _fullscreen;
  m_Is32Bpp = _is32Bpp;
  m_Width = _width;
  m_Height = _height;
  return InitGraphics();
}

// Drops default-pool resources and takes the client size when windowed. It then creates the device
// and derives the transform from the back buffer obtained. States are reset only if a device came
// out. m_DeviceLost ends false either way, and CheckDevice retries while no device exists.
bool CRenderer::InitGraphics() {
  ReleaseGraphics(true);
  if (!m_IsFullscreen) UpdateWindowInfo();
  CD3D9& d3d = g_D3D9::Instance();
  // While creation keeps failing, the per-frame retries stay out of the log.
  const bool quiet = d3d.IsCreationFailing();
  if (!quiet) {
    VQ_LOG("renderer", 1,
         "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i m_Width=%i "
         "m_Height=%i m_IsFullscreen=%i",
           m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_IsFullscreen ? 1 : 0);
  }
  m_DeviceLost = true;
  m_RenderDevice->OnInitGraphics();
  d3d.CreateDevice(m_Links.MainWindow ? m_Links.MainWindow() : nullptr, m_Width, m_Height, m_IsFullscreen);
  TakeBackBufferSize();
  CalcAspect();
  if (!quiet) {
    VQ_LOG("renderer", 1,
           "CRenderer::InitGraphics calculated aspect: m_AspectK.X=%f m_AspectK.Y=%f "
           "m_AspectOffset.Y=%f m_AspectOffset.X=%f",
           m_AspectK.x, m_AspectK.y, m_AspectOffset.y, m_AspectOffset.x);
  }
  if (d3d.GetDevice()) m_RenderDevice->ResetStates();
  m_DeviceLost = false;
  return true;
}

void CRenderer::TakeBackBufferSize() {
  const CDevice* device = g_D3D9::Instance().GetDevice();
  if (!device) return;
  const u32 width = device->GetBackBufferWidth();
  const u32 height = device->GetBackBufferHeight();
  // A matching size needs neither a change nor a log line.
  if (width == 0 || height == 0 || (width == m_Width && height == m_Height)) return;
  VQ_LOG("renderer", 2, "the window's back buffer is %ux%u, not the %ux%u asked for: the logical screen is fitted into it",
         width, height, m_Width, m_Height);
  m_Width = width;
  m_Height = height;
}

// Shaders are released only on a full release. Surfaces release their textures before the device
// itself does.
void CRenderer::ReleaseGraphics(bool _defaultPoolOnly) {
  if (!_defaultPoolOnly) CPixelShader::ReleaseAll();
  if (m_Links.ReleaseSurfaces) m_Links.ReleaseSurfaces(_defaultPoolOnly);
  g_D3D9::Instance().Release(_defaultPoolOnly);
}

void CRenderer::UpdateWindowInfo() {
  u32 width = 0, height = 0;
  if (m_Links.ClientSize && m_Links.ClientSize(width, height)) {
    m_Width = width;
    m_Height = height;
  }
}

void CRenderer::SetSourceResolution(u32 _width, u32 _height) {
  m_SourceWidth = _width;
  m_SourceHeight = _height;
  CalcAspect();
}

misc::Vector<int> CRenderer::GetSourceResolution() const {
  return {static_cast<int>(m_SourceWidth), static_cast<int>(m_SourceHeight)};
}

void CRenderer::SetKeepAspect(bool _keep) {
  m_KeepAspect = _keep;
  CalcAspect();
}

misc::Rect<float> CRenderer::GetActiveRect() const {
  return {m_AspectOffset.x, m_AspectOffset.y, m_Width - 2 * m_AspectOffset.x, m_Height - 2 * m_AspectOffset.y};
}

// Derives the scale and bar offset from logical to window pixels. Example: source 800x600 in a
// 1920x1080 window has da 1.78 above sa 1.33. The width becomes 1080 * 1.333 = 1440 and offset x
// is (1920 - 1440) / 2 = 240, with scale 1440/800 = 1080/600 = 1.8. Without m_KeepAspect each axis
// stretches on its own.
void CRenderer::CalcAspect() {
  m_AspectOffset = {0.0f, 0.0f};
  m_AspectK = {1.0f, 1.0f};
  const u32 sw = m_SourceWidth, sh = m_SourceHeight;
  // Any zero size, or a source equal to the window, keeps scale 1 and no offset.
  const bool identity = (sw == 0 && sh == 0) || (sw == m_Width && sh == m_Height) || m_Width == 0 ||
                        m_Height == 0 || sw == 0 || sh == 0;
  if (!identity) {
    float w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    const float sa = static_cast<float>(sw) / static_cast<float>(sh);
    const float da = w / h;
    // The ratios are floats, the reduced sizes are taken from a wider product: the float
    // 4/3 lies slightly above 4/3, so a 1280-wide window gets 959 rows, not 960.
    if (m_KeepAspect) {
      if (da - sa > AspectTolerance) {
        const float reduced = static_cast<float>(static_cast<u32>(static_cast<double>(h) * sa));
        m_AspectOffset.x = (w - reduced) / 2;
        w = reduced;
      } else if (sa - da > AspectTolerance) {
        const float reduced = static_cast<float>(static_cast<u32>(static_cast<double>(w) / sa));
        m_AspectOffset.y = (h - reduced) / 2;
        h = reduced;
      }
    }
    m_AspectK = {w / sw, h / sh};
  }
  // Runs in the identity case too, so the screen matrix and the widget mapping follow every change
  // of size or mode.
  m_State->SetScreenMatrix(m_AspectK, m_AspectOffset);
  if (m_Links.ScreenTransformChanged) m_Links.ScreenTransformChanged(GetActiveRect(), GetScale());
}

void CRenderer::EnumerateResolutions() { m_RenderDevice->EnumerateResolutions(m_Resolutions); }

void CRenderer::RequestScreenMode(bool _is32Bpp) {
  m_ScreenModeRequested = true;
  m_RequestedIs32Bpp = _is32Bpp;
}

// Windowed only; a fullscreen request waits for CheckDevice to find the device lost. The request
// is consumed even when no mode-change link is set.
void CRenderer::ProcessScreenModeRequest() {
  if (!m_ScreenModeRequested || m_IsFullscreen) return;
  m_ScreenModeRequested = false;
  if (!m_Links.ChangeScreenMode) return;
  const misc::Vector<int> source =
      m_Links.SourceResolution ? m_Links.SourceResolution() : GetSourceResolution();
  m_Links.ChangeScreenMode(false, m_RequestedIs32Bpp, static_cast<u32>(source.x), static_cast<u32>(source.y));
}

// Returns false only while the device is lost and not yet resettable, which skips the frame. Any
// of these leads to InitGraphics: a not-reset device, a missing device, or a loss flagged by
// BeginScene. A pending fullscreen request instead releases everything and hands over to the
// mode-change link with size 0 0.
bool CRenderer::CheckDevice() {
  CDevice* device = g_D3D9::Instance().GetDevice();
  if (device) {
    const DeviceResult result = device->TestCooperativeLevel();
    if (CheckResult(result, "Test cooperative level", 0)) {
      m_DeviceLost = true;
      if (result != ResultDeviceNotReset) return false;
    }
  }
  if (m_DeviceLost && m_ScreenModeRequested && m_IsFullscreen) {
    m_ScreenModeRequested = false;
    ReleaseGraphics(false);
    if (m_Links.ChangeScreenMode) m_Links.ChangeScreenMode(true, m_RequestedIs32Bpp, 0, 0);
    return true;
  }
  if (!m_DeviceLost && device) return true;
  InitGraphics();
  return true;
}

bool CRenderer::BeginScene() {
  if (!CheckDevice()) return false;
  if (!g_D3D9::Instance().GetDevice()) return false;
  // A refused BeginScene marks the device lost, so the next frame's CheckDevice recreates it.
  if (!m_RenderDevice->BeginScene()) {
    m_DeviceLost = true;
    return false;
  }
  m_State->Reset();
  CRenderStatistics::Instance().BeginFrame();
  return true;
}

bool CRenderer::EndScene() {
  m_RenderDevice->Present();
  CRenderStatistics::Instance().EndFrame();
  return true;
}

void CRenderer::Flush() { m_RenderDevice->Flush(); }

void CRenderer::Clear(const Color& _color) { m_RenderDevice->Clear(_color); }

void CRenderer::SetRenderTarget(CSurface* _surface) {
  // A null surface means the back buffer. A surface without the render-target flag asserts and
  // leaves the target as it was.
  const bool isTarget = !_surface || (_surface->GetFlags() & CSurface::FlagRenderTarget);
  VQ_ASSERT_TEXT(isTarget, "is_render_target");
  if (!isTarget) return;
  m_RenderDevice->SetRenderTarget(_surface ? _surface->GetDeviceTexture() : nullptr);
}

// Flushes first, so pending vertices are in the pixels read. The area is clipped to the source
// resolution, then scaled and offset. With scale 1.8 and offset x 240, logical x 0..100 becomes
// pixels 240..420.
bool CRenderer::CaptureBackBuffer(u32*& _pixels, u32& _width, u32& _height, const misc::Rect<int>& _area) {
  _pixels = nullptr;
  _width = _height = 0;
  CDevice* device = g_D3D9::Instance().GetDevice();
  if (m_DeviceLost || !device) return false;
  m_RenderDevice->Flush();
  std::vector<u32> frame;
  u32 frameWidth = 0, frameHeight = 0;
  if (Failed(device->ReadRenderTarget(frame, frameWidth, frameHeight))) return false;
  int x0 = 0, y0 = 0, x1 = static_cast<int>(m_Width), y1 = static_cast<int>(m_Height);
  if (_area.Width != 0 && _area.Height != 0) {
    const misc::Rect<int> area = _area.GetIntersection(
        misc::Rect<int>(0, 0, static_cast<int>(m_SourceWidth), static_cast<int>(m_SourceHeight)));
    const misc::FloatMatrix m = misc::MatrixScale(m_AspectK.x, m_AspectK.y) *
                                misc::MatrixTranslation(m_AspectOffset.x, m_AspectOffset.y);
    const misc::Vector<float> a = misc::Vector<float>(area.X, area.Y) * m;
    const misc::Vector<float> b = misc::Vector<float>(area.X + area.Width, area.Y + area.Height) * m;
    x0 = static_cast<int>(std::min(a.x, b.x));
    y0 = static_cast<int>(std::min(a.y, b.y));
    x1 = static_cast<int>(std::max(a.x, b.x));
    y1 = static_cast<int>(std::max(a.y, b.y));
  }
  // The back buffer may be smaller than the stored size; never read outside it.
  x0 = std::clamp(x0, 0, static_cast<int>(frameWidth));
  // Clamping x1 to at least x0 keeps the width non-negative; an area lying wholly past the frame
  // gives width 0 and an empty array.
  x1 = std::clamp(x1, x0, static_cast<int>(frameWidth));
  y0 = std::clamp(y0, 0, static_cast<int>(frameHeight));
  y1 = std::clamp(y1, y0, static_cast<int>(frameHeight));
  _width = static_cast<u32>(x1 - x0);
  _height = static_cast<u32>(y1 - y0);
  _pixels = new u32[static_cast<size_t>(_width) * _height];
  for (u32 y = 0; y < _height; ++y) {
    // Each row starts at column x0 and steps through the frame by its own width.
    std::copy_n(frame.data() + static_cast<size_t>(y0 + y) * frameWidth + x0, _width, _pixels + y * _width);
  }
  return true;
}

}  // namespace vq::graphics
