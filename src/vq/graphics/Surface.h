// A surface: one rectangular image the renderer samples, a device texture of one level
// plus an optional copy of its pixels in system memory. Surfaces live in the texture
// manager's pool; textures count references on them. Pixels are uploaded the first time
// the device texture is asked for, and load-on-demand surfaces may be unloaded again,
// least recently used first, when video memory runs over its budget.
#pragma once
#include "vq/graphics/DeviceLayer.h"
#include "vq/graphics/SurfaceFormat.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::core {
class CTextureManager;
}

namespace vq::graphics {

class CTextureManagerSurfacesPool;

class CSurface {
 public:
  enum Flags : u8 { FlagLoadOnDemand = 2, FlagUnloaded = 4, FlagRenderTarget = 8 };

  CSurface(u16 _width, u16 _height, u8 _flags);
  ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  void AddRef() { ++RefCount; }
  void Release();

  u16 GetWidth() const { return Width; }
  u16 GetHeight() const { return Height; }
  u8 GetFlags() const { return m_Flags; }
  u8 GetInternalFormat() const { return m_InternalFormat; }
  u16 GetRefCount() const { return RefCount; }
  u32 GetBytesInVMem() const { return m_BytesInVMem; }
  const vq::String<char, 120>* GetFileName() const;
  // Another file is another item: a failure to create its texture is reported afresh.
  void SetFileName(const vq::String<char, 120>* _name) {
    m_FileName = _name;
    m_CreateFailureReported = false;
  }
  void SetInternalFormat(u8 _format) { m_InternalFormat = _format; }
  // Set for a surface whose format no device texture takes here: it never tries to load, so
  // the one report of it is the texture manager's when the declarations are read.
  void Refuse() { m_Refused = true; }
  bool IsRefused() const { return m_Refused; }

  // True while the device texture exists.
  bool IsValid() const { return Surface != nullptr; }
  // The device texture, created and filled on first use; null when it cannot be made.
  CDeviceTexture* GetDeviceTexture();
  // Drops the device texture (uncharging its memory), the use-list entry and the buffer.
  void ReleaseSurface();
  void Unload();
  void Load();

  // The system copy: Width x Height A8R8G8B8 pixels, rows top to bottom.
  void CreateBuffer();
  void DropBuffer();
  u32* GetBuffer() const { return m_Buffer; }
  bool SetBits(const u32* _argb);
  bool CommitBits();
  bool LoadBuffer();

  // Uploads pixels of the surface's own size and format; false for another size, less
  // data than the size needs, or a failed lock.
  bool SetData(const void* _data, u32 _dataSize, u32 _width, u32 _height, u8 _internalFormat);

  // The use list over surfaces holding a device texture, least recently used first.
  static CSurface* GetLeastRecentlyUsed() { return s_MRUHead; }
  static CSurface* GetMostRecentlyUsed() { return s_MRUTail; }
  CSurface* GetNextInMRUList() const { return m_NextInMRUList; }

  // The pool frees surfaces that no texture uses any more; scripts watch them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  friend class CTextureManagerSurfacesPool;

  void UnlinkFromMRUList();
  void AppendToMRUList();

  CDeviceTexture* Surface = nullptr;
  u32* m_Buffer = nullptr;
  u16 Width;
  u16 Height;
  u16 RefCount = 0;
  u8 m_Flags;
  u8 m_InternalFormat = InternalFormatARGB8888;
  bool m_Refused = false;
  // Set once the pool has reported that its device texture cannot be made; cleared when one
  // is made. Every draw asks again, so without it the log would get a line per frame.
  bool m_CreateFailureReported = false;
  u32 m_BytesInVMem = 0;
  s32 m_LastUseTime = 0;
  const vq::String<char, 120>* m_FileName;
  CSurface* m_NextInMRUList = nullptr;
  CSurface* m_PrevInMRUList = nullptr;

  static CSurface* s_MRUHead;
  static CSurface* s_MRUTail;
  misc::CLifeToken m_Life;
};

// The device format of an internal format; FormatUnknown when the platform has none.
TextureFormat GetDeviceFormat(u32 _internalFormat);

}  // namespace vq::graphics
