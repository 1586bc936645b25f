/*
 * Keeps every surface in a list and manages their device textures. It creates textures and charges
 * their memory, releases and reloads groups of surfaces by flag, and finds a surface by texture or
 * file name. LoadSurface creates the device texture only when it is missing, then commits the
 * system buffer if there is one. CopySurface and ResizeSurface turn a destination into a 32-bit
 * ARGB surface. When the source has no buffer, they load its pixels into a temporary one and drop
 * it afterward.
 */
#include "vq/graphics/SurfacesPool.h"

#include <cstring>
#include <vector>

#include "vq/core/TextureManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/RenderDevice.h"

namespace vq::graphics {

CSurface* CTextureManagerSurfacesPool::CreateSurface(u16 _width, u16 _height, u8 _flags) {
  // Appending to the std::list leaves earlier surfaces where they are, so the returned pointer
  // stays valid until RemoveUnused erases this surface.
  m_Surfaces.emplace_back(_width, _height, _flags);
  return &m_Surfaces.back();
}

bool CTextureManagerSurfacesPool::CreateDeviceTexture(CSurface& _surface) {
  // The render-target bit is passed to the device, so the texture is created as a render target or
  // as a plain texture.
  const bool renderTarget = (_surface.m_Flags & CSurface::FlagRenderTarget) != 0;
  // This runs before any check, so every return below comes after the previous texture is
  // released.
  _surface.ReleaseSurface();
  const TextureFormat format = GetDeviceFormat(_surface.m_InternalFormat);
  if (format == FormatUnknown) {
    VQ_LOG("texman", diag::LogError, "unknown format for windows texture: %d", int(_surface.m_InternalFormat));
    return false;
  }
  CDevice* device = g_D3D9::Instance().GetDevice();
  // A zero width or height fails here, after the format check, and logs nothing.
  if (!device || _surface.Width == 0 || _surface.Height == 0) return false;
  CDeviceTexture* texture = nullptr;
  const DeviceResult result = device->CreateTexture(_surface.Width, _surface.Height, format, renderTarget, &texture);
  // A true CheckResult counts as failure, and so does a success code that leaves the texture null.
  if (CheckResult(result, "Create texture", diag::LogError) || !texture) return false;
  _surface.Surface = texture;
  // The charge is computed from format and size. For example, a 32-bit 512x512 surface charges
  // 1048576 bytes, and the same value is kept in m_BytesInVMem.
  _surface.m_BytesInVMem = u32(GetImageBytes(_surface.m_InternalFormat, _surface.Width, _surface.Height));
  core::CTextureManager::Instance()->AddVideoMemory(_surface.m_BytesInVMem);
  return true;
}

void CTextureManagerSurfacesPool::LoadSurface(CSurface& _surface) {
  // Refused surfaces are skipped without logging.
  if (_surface.m_Refused) return;
  if (!_surface.Surface && !CreateDeviceTexture(_surface)) {
    // The error is logged once per run of failures. The flag resets on the next success below, so
    // a later failure logs again.
    if (!_surface.m_CreateFailureReported)
      VQ_LOG("texman", diag::LogError, "Can't create surface \"%s\" (%ux%u); it is not drawn",
             _surface.GetFileName()->c_str(), unsigned(_surface.Width), unsigned(_surface.Height));
    _surface.m_CreateFailureReported = true;
    return;
  }
  _surface.m_CreateFailureReported = false;
  // Pixels reach the device only when the surface holds a system buffer.
  if (_surface.m_Buffer) _surface.CommitBits();
}

void CTextureManagerSurfacesPool::ReleaseAll() {
  for (CSurface& s : m_Surfaces) s.ReleaseSurface();
}

void CTextureManagerSurfacesPool::ReleaseRenderTargets() {
  for (CSurface& s : m_Surfaces)
    if (s.m_Flags & CSurface::FlagRenderTarget) s.ReleaseSurface();
}

void CTextureManagerSurfacesPool::ReloadAll() {
  // Surfaces flagged unloaded stay without a device texture; all others are created and refilled.
  for (CSurface& s : m_Surfaces)
    if (!(s.m_Flags & CSurface::FlagUnloaded)) LoadSurface(s);
}

void CTextureManagerSurfacesPool::UnloadAllOnDemand() {
  for (CSurface& s : m_Surfaces)
    if (s.m_Flags & CSurface::FlagLoadOnDemand) s.Unload();
}

void CTextureManagerSurfacesPool::RemoveUnused() {
  // Erasing a list element destroys that surface, so pointers to it held elsewhere dangle. Only
  // surfaces whose reference count is zero are removed.
  m_Surfaces.remove_if(&IsUnused);
}

CSurface* CTextureManagerSurfacesPool::FindByDeviceTexture(const CDeviceTexture* _texture) {
  for (CSurface& s : m_Surfaces)
    if (s.Surface && s.GetDeviceTexture() == _texture) return &s;
  return nullptr;
}

CSurface* CTextureManagerSurfacesPool::FindByFileName(const char* _name) {
  // A null name matches nothing. Otherwise the first surface whose name compares equal is
  // returned.
  if (!_name) return nullptr;
  for (CSurface& s : m_Surfaces)
    if (*s.GetFileName() == _name) return &s;
  return nullptr;
}

bool CTextureManagerSurfacesPool::CopySurface(CSurface& _source, CSurface& _dest) {
  _dest.ReleaseSurface();
  _dest.Width = _source.Width;
  _dest.Height = _source.Height;
  // The destination is always 32-bit ARGB, which is why four bytes per pixel are copied below.
  _dest.m_InternalFormat = InternalFormatARGB8888;
  // Only the render-target bit comes from the source; the destination's other flags stay as they
  // were.
  _dest.m_Flags = u8((_dest.m_Flags & ~CSurface::FlagRenderTarget) | (_source.m_Flags & CSurface::FlagRenderTarget));
  if (!CreateDeviceTexture(_dest)) return false;
  // A buffer created only for this copy is dropped again at the end, while a buffer the
  // destination already held is kept.
  const bool destHadBuffer = _dest.m_Buffer != nullptr;
  if (!destHadBuffer) _dest.CreateBuffer();
  if (!_dest.m_Buffer) return false;
  const std::size_t bytes = std::size_t(_source.Width) * _source.Height * 4;
  bool copied = false;
  if (_source.m_Buffer) {
    std::memcpy(_dest.m_Buffer, _source.m_Buffer, bytes);
    copied = true;
  } else {
    // A source without a buffer gets a temporary one, filled by LoadBuffer and dropped whether or
    // not loading worked.
    _source.CreateBuffer();
    if (_source.m_Buffer && _source.LoadBuffer()) {
      std::memcpy(_dest.m_Buffer, _source.m_Buffer, bytes);
      copied = true;
    }
    _source.DropBuffer();
  }
  // The commit happens only when pixels were copied, so the result is false if either step failed.
  const bool committed = copied && _dest.CommitBits();
  if (!destHadBuffer) _dest.DropBuffer();
  return committed;
}

bool CTextureManagerSurfacesPool::ResizeSurface(CSurface& _source, CSurface& _dest, u16 _width, u16 _height) {
  VQ_ASSERT_TEXT(_width > 0 && _height > 0, "_width>0 && _height>0");
  // Checked again after the assert so that builds without asserts also return false on a zero
  // size.
  if (_width == 0 || _height == 0 || _source.Width == 0 || _source.Height == 0) return false;
  _dest.ReleaseSurface();
  _dest.Width = _width;
  _dest.Height = _height;
  _dest.m_InternalFormat = InternalFormatARGB8888;
  _dest.m_Flags = u8((_dest.m_Flags & ~CSurface::FlagRenderTarget) | (_source.m_Flags & CSurface::FlagRenderTarget));
  if (!CreateDeviceTexture(_dest)) return false;
  const bool sourceHadBuffer = _source.m_Buffer != nullptr;
  if (!sourceHadBuffer) {
    _source.CreateBuffer();
    if (!_source.m_Buffer || !_source.LoadBuffer()) {
      _source.DropBuffer();
      return false;
    }
  }
  // The factors are source pixels per destination pixel. For example, shrinking 300 to 100 wide
  // gives fx = 3.
  const float fx = float(_source.Width) / float(_width);
  const float fy = float(_source.Height) / float(_height);
  // The box is the truncated factor, so shrinking 250 to 100 gives fx = 2.5 and a 2-pixel-wide
  // box.
  const int kx = int(fx), ky = int(fy);
  VQ_ASSERT_TEXT(kx >= 1 && ky >= 1, "kx >= 1 && ky >= 1");
  // Clamped to 1 so that a factor below 1 cannot give an empty box and a division by zero.
  const u32 bx = kx >= 1 ? u32(kx) : 1, by = ky >= 1 ? u32(ky) : 1;
  std::vector<u32> out(std::size_t(_width) * _height);
  for (u32 y = 0; y < _height; ++y)
    for (u32 x = 0; x < _width; ++x) {
      u32 sum[4] = {0, 0, 0, 0};
      // This is the top-left source pixel of the box. For x = 3 and fx = 2.5, x0 = 7, so the box
      // covers columns 7 and 8.
      const u32 x0 = u32(float(x) * fx), y0 = u32(float(y) * fy);
      for (u32 j = 0; j < by; ++j)
        for (u32 i = 0; i < bx; ++i) {
          // Box pixels past the right or bottom edge reuse the last column or row.
          const u32 sx = x0 + i < _source.Width ? x0 + i : _source.Width - 1u;
          const u32 sy = y0 + j < _source.Height ? y0 + j : _source.Height - 1u;
          const u32 p = _source.m_Buffer[std::size_t(sy) * _source.Width + sx];
          // Each byte of the 32-bit pixel is summed separately as one channel.
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      u32 value = 0;
      // The per-channel average is at most 255, so it fits back into its byte.
      for (int c = 0; c < 4; ++c) value |= (sum[c] / (bx * by)) << (8 * c);
      out[std::size_t(y) * _width + x] = value;
    }
  // Only a buffer created here is dropped; a source that already had one keeps it.
  if (!sourceHadBuffer) _source.DropBuffer();
  return _dest.SetBits(out.data());
}

}  // namespace vq::graphics
