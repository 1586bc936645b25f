/*
 * Keeps one surface's device texture and its optional system copy in step. GetDeviceTexture asks
 * the texture manager's LoadSurfaceData for a texture when none exists, then moves the surface to
 * the tail of a static doubly linked use list that all surfaces share, so the head is the least
 * recently used one. ReleaseSurface undoes all of that: it releases the texture, refunds its video
 * memory, unlinks it and frees the buffer. Pixels reach the texture through SetData, which checks
 * size and format before copying; SetBits, CommitBits and LoadBuffer move A8R8G8B8 pixels between
 * m_Buffer and the texture.
 */
#include "vq/graphics/Surface.h"

#include <cstdlib>
#include <cstring>

#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/PixelSources.h"
#include "vq/graphics/RenderDevice.h"

namespace vq::graphics {

namespace {

// Every surface starts out pointing at this shared empty name, so GetFileName has a name to return
// before SetFileName is called.
const vq::String<char, 120> g_EmptyFileName;

}  // namespace

CSurface* CSurface::s_MRUHead = nullptr;
CSurface* CSurface::s_MRUTail = nullptr;

TextureFormat GetDeviceFormat(u32 _internalFormat) {
  switch (_internalFormat) {
    case InternalFormatARGB8888: return FormatA8R8G8B8;
    case InternalFormatARGB4444: return FormatA4R4G4B4;
    case InternalFormatRGB565: return FormatR5G6B5;
    case InternalFormatARGB1555: return FormatA1R5G5B5;
    case InternalFormatDXT1: return FormatDXT1;
    case InternalFormatDXT3: return FormatDXT3;
    case InternalFormatDXT5: return FormatDXT5;
    default: return FormatUnknown;
  }
}

CSurface::CSurface(u16 _width, u16 _height, u8 _flags)
    : Width(_width), Height(_height), m_Flags(_flags), m_FileName(&g_EmptyFileName) {}

// ReleaseSurface already drops the buffer when a texture exists. The second call covers a buffer
// held without a device texture.
CSurface::~CSurface() {
  ReleaseSurface();
  DropBuffer();
}

// An extra Release only asserts: the count stays at 0 rather than wrapping round to 65535.
void CSurface::Release() {
  VQ_ASSERT_TEXT(RefCount > 0, "RefCount > 0");
  if (RefCount > 0) --RefCount;
}

const vq::String<char, 120>* CSurface::GetFileName() const {
  VQ_ASSERT_TEXT(m_FileName != 0, "m_FileName != 0");
  return m_FileName;
}

// A surface with no predecessor that is not the head is not in the list; it returns early so the
// tail is left alone. For A<->B<->C, unlinking B sets A's next to C and C's previous to A.
void CSurface::UnlinkFromMRUList() {
  if (m_PrevInMRUList)
    m_PrevInMRUList->m_NextInMRUList = m_NextInMRUList;
  else if (s_MRUHead == this)
    s_MRUHead = m_NextInMRUList;
  else
    return;  // not in the list
  if (m_NextInMRUList)
    m_NextInMRUList->m_PrevInMRUList = m_PrevInMRUList;
  else
    s_MRUTail = m_PrevInMRUList;
  m_NextInMRUList = m_PrevInMRUList = nullptr;
}

// The caller must unlink first, or the list would be corrupted. Appending to an empty list makes
// the surface both head and tail.
void CSurface::AppendToMRUList() {
  VQ_ASSERT_TEXT(m_PrevInMRUList == 0, "m_PrevInMRUList == 0");
  VQ_ASSERT_TEXT(m_NextInMRUList == 0, "m_NextInMRUList == 0");
  m_PrevInMRUList = s_MRUTail;
  if (s_MRUTail) s_MRUTail->m_NextInMRUList = this;
  s_MRUTail = this;
  if (!s_MRUHead) s_MRUHead = this;
}

CDeviceTexture* CSurface::GetDeviceTexture() {
  VQ_ASSERT_TEXT((!Surface && !m_BytesInVMem) || (Surface && m_BytesInVMem),
                 "(!Surface && !m_BytesInVMem) || (Surface && m_BytesInVMem)");
  if (!Surface) Load();
  if (!Surface) return nullptr;
  // Moved at most once per frame; a surface whose texture was just made joins the list even
  // when the clock has not moved since the last use.
  const bool listed = m_PrevInMRUList || s_MRUHead == this;
  // A surface drawn twice in one frame moves only on the first draw. One reloaded after
  // ReleaseSurface is unlisted, so it is appended even if the clock has not moved.
  if (m_LastUseTime != core::g_CurrentTime || !listed) {
    m_LastUseTime = core::g_CurrentTime;
    // When the surface is already the tail, unlinking and appending it would leave the same order.
    if (s_MRUTail != this) {
      UnlinkFromMRUList();
      AppendToMRUList();
    }
  }
  return Surface;
}

void CSurface::ReleaseSurface() {
  if (!Surface) return;
  Surface->Release();
  Surface = nullptr;
  // Refunds the bytes charged to the texture manager's video memory budget.
  if (m_BytesInVMem) core::CTextureManager::Instance()->SubVideoMemory(m_BytesInVMem);
  m_BytesInVMem = 0;
  UnlinkFromMRUList();
  DropBuffer();
}

// Only for load-on-demand surfaces (asserted); the next Load clears FlagUnloaded.
void CSurface::Unload() {
  VQ_ASSERT_TEXT(m_Flags & FlagLoadOnDemand, "m_Flags & FlagLoadOnDemand");
  ReleaseSurface();
  m_Flags |= FlagUnloaded;
}

void CSurface::Load() {
  core::CTextureManager::Instance()->LoadSurfaceData(*this);
  m_Flags &= u8(~FlagUnloaded);
}

void CSurface::CreateBuffer() {
  VQ_ASSERT_TEXT(m_Buffer == 0, "m_Buffer == 0");
  VQ_ASSERT_TEXT(Width > 0, "Width > 0");
  VQ_ASSERT_TEXT(Height > 0, "Height > 0");
  if (m_Buffer || Width == 0 || Height == 0) return;
  GetDeviceTexture();
  // The product is taken in size_t because two u16 sizes multiplied as int can overflow at
  // 65535x65535. The buffer starts zero-filled, and pixel-source watchers are told when it is made
  // and when it is dropped.
  m_Buffer = static_cast<u32*>(std::calloc(std::size_t(Width) * Height, 4));
  CPixelSources::Changed();
}

void CSurface::DropBuffer() {
  if (!m_Buffer) return;
  std::free(m_Buffer);
  m_Buffer = nullptr;
  CPixelSources::Changed();
}

bool CSurface::SetBits(const u32* _argb) {
  GetDeviceTexture();
  // SetData rejects this when the surface's format is not ARGB8888.
  return SetData(_argb, u32(Width) * Height * 4, Width, Height, InternalFormatARGB8888);
}

bool CSurface::CommitBits() {
  GetDeviceTexture();
  VQ_ASSERT_TEXT(Surface != 0, "Surface != 0");
  VQ_ASSERT_TEXT(m_Buffer != 0, "m_Buffer != 0");
  if (!Surface || !m_Buffer) return false;
  return SetBits(m_Buffer);
}

// LoadBuffer copies one row at a time because the locked pitch may be wider than Width*4. Only
// 32-bit formats are read back.
bool CSurface::LoadBuffer() {
  GetDeviceTexture();
  VQ_ASSERT_TEXT(Surface != 0, "Surface != 0");
  VQ_ASSERT_TEXT(m_Buffer != 0, "m_Buffer != 0");
  if (!Surface || !m_Buffer || GetBitsPerPixel(m_InternalFormat) != 32) return false;
  LockedRect locked;
  // A true result from CheckResult means the call failed and was logged.
  if (CheckResult(Surface->LockRect(locked, LockReadOnly), "LockRect", diag::LogError)) return false;
  const std::size_t row = std::size_t(Width) * 4;
  for (u32 y = 0; y < Height; ++y)
    std::memcpy(m_Buffer + std::size_t(y) * Width, static_cast<const u8*>(locked.Bits) + std::size_t(y) * locked.Pitch,
                row);
  CheckResult(Surface->UnlockRect(), "UnlockRect", diag::LogError);
  return true;
}

bool CSurface::SetData(const void* _data, u32 _dataSize, u32 _width, u32 _height, u8 _internalFormat) {
  VQ_ASSERT_TEXT(_data != 0, "_data != 0");
  VQ_ASSERT_TEXT(_dataSize != 0, "_data_size != 0");
  VQ_ASSERT_TEXT(_width != 0, "_width != 0");
  VQ_ASSERT_TEXT(_height != 0, "_height != 0");
  VQ_ASSERT_TEXT(_internalFormat != 0, "_internal_format != 0");
  if (!_data || !_dataSize || !_width || !_height || !_internalFormat) return false;
  if (!Surface) GetDeviceTexture();
  if (!Surface) return false;
  if (_width != Width || _height != Height) return false;
  VQ_ASSERT_TEXT(m_InternalFormat == _internalFormat, "m_InternalFormat == _internal_format");
  if (m_InternalFormat != _internalFormat) return false;
  const u32 bpp = GetBitsPerPixel(_internalFormat);
  const bool blocks = IsBlockCompressed(_internalFormat);
  // Source rows: pixel rows, or for DXT rows of 4x4 blocks.
  const u64 sourceRow = blocks ? u64(bpp) * _width / 2 : u64(bpp) * _width / 8;
  const u32 rows = blocks ? _height / 4 : _height;
  // Never read more than the caller handed over, nor write more than the texture holds.
  if (sourceRow == 0 || sourceRow * rows > _dataSize) return false;
  const TextureFormat format = Surface->GetFormat();
  const u32 deviceRows = FormatRows(format, Height);
  // A whole image in the device's own layout goes up in one call, without a staging copy.
  if (Surface->UploadsWholeImages() && sourceRow == FormatPitch(format, Width) && rows == deviceRows)
    return !CheckResult(Surface->UploadWhole(_data), "Upload texture", diag::LogError);
  // Copies no more rows or bytes per row than both the source and the device texture have.
  const u32 copyRows = rows < deviceRows ? rows : deviceRows;
  LockedRect locked;
  if (CheckResult(Surface->LockRect(locked, LockDiscard | LockNoSysLock), "LockRect", diag::LogError)) return false;
  const u64 pitch = u64(locked.Pitch);
  const u64 copyRow = sourceRow < FormatPitch(format, Width) ? sourceRow : FormatPitch(format, Width);
  u8* dest = static_cast<u8*>(locked.Bits);
  const u8* src = static_cast<const u8*>(_data);
  // The layouts match exactly here, so one memcpy replaces the per-row loop.
  if (sourceRow == pitch && copyRows == rows) {
    std::memcpy(dest, src, std::size_t(pitch * copyRows));
  } else {
    for (u32 y = 0; y < copyRows; ++y) std::memcpy(dest + y * pitch, src + y * sourceRow, std::size_t(copyRow));
  }
  CheckResult(Surface->UnlockRect(), "UnlockRect", diag::LogError);
  return true;
}

}  // namespace vq::graphics
