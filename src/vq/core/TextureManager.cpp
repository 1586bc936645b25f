/*
 * Builds one surface per declared surface and one texture per declared texture from a declarations
 * block, then loads a surface's pixels when it is asked for them. CreateTextureInfo must run once
 * before GetItem finds anything. Video memory is counted through AddVideoMemory and
 * SubVideoMemory; going over the limit unloads load-on-demand surfaces, least recently used first.
 * PreloadSurfacesByPrefix collects surfaces whose files match a pack prefix, and Update, called
 * once a frame, brings them in within a real-time budget.
 */
#include "vq/core/TextureManager.h"

#include <cstring>

#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/PVRImageContainer.h"
#include "vq/graphics/SurfaceFormat.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/imagelib/ImageLib.h"
#include "vq/misc/sys/Clock.h"

namespace vq::core {

using graphics::CSurface;
using graphics::CTexture;

namespace {

// A substring test, so ".pvrlzo" paths count as PVR as well.
bool IsPvrPath(const char* _path) { return std::strstr(_path, ".pvr") != nullptr; }

// A surface whose file cannot be read shows transparent black, not leftover memory.
void ClearDeviceTexture(graphics::CDeviceTexture* _texture) {
  graphics::LockedRect locked;
  // When the lock fails the texture is left as it is.
  if (graphics::Failed(_texture->LockRect(locked, graphics::LockDiscard | graphics::LockNoSysLock))) return;
  const u32 rows = graphics::FormatRows(_texture->GetFormat(), _texture->GetHeight());
  // Rows come from the format, not the pixel height, and each row spans Pitch bytes, so the whole
  // locked area is zeroed.
  std::memset(locked.Bits, 0, std::size_t(locked.Pitch) * rows);
  _texture->UnlockRect();
}

}  // namespace

CTextureManager* CTextureManager::Instance() {
  static CTextureManager* instance = new CTextureManager();
  return instance;
}

CTextureManager::CTextureManager()
    : m_Pool(new graphics::CTextureManagerSurfacesPool()),
      m_RealClock([] { return CTimeManager::Instance()->GetRealTime(); }) {}

CTextureManager::~CTextureManager() = default;

void CTextureManager::CreateTextureInfo(CTextureDeclarationsLoader* _loader) {
  VQ_ASSERT_TEXT(!m_Initialised, "!m_Initialised");
  // A second call, a null loader or an empty block leaves the manager as it is.
  if (m_Initialised || !_loader || _loader->GetSize() == 0) return;
  m_TextureLoader = _loader;
  m_Initialised = 1;
  const u32 start = misc::sys::GetTickCount();
  const auto& header = _loader->GetHeader();
  const auto* records = _loader->GetSurfaces();
  std::vector<CSurface*> surfaces(header.surfaces_amount, nullptr);
  std::vector<bool> sizedFromFile(header.surfaces_amount, false);
  misc::CGamePack& pack = misc::g_GamePack::Instance();
  for (u32 i = 0; i < header.surfaces_amount; ++i) {
    const auto& record = records[i];
    u8 flags = u8(record.flags);
    // m_AllOnDemand starts at 1, so every surface is marked load-on-demand and unloaded unless
    // SetAllOnDemand(false) comes first. The cast to u8 keeps only the low byte of the declared
    // flags.
    if (m_AllOnDemand) flags |= CSurface::FlagLoadOnDemand | CSurface::FlagUnloaded;
    const char* path = record.path.c_str();
    CSurface* surface = nullptr;
    if (pack.IsLocalized(path)) {
      u32 w = 0, h = 0;
      // ReadImageSize gives no format, so non-PVR language copies are taken as ARGB8888.
      u8 format = graphics::InternalFormatARGB8888;
      const bool loaded = IsPvrPath(path) ? graphics::CPVRImageContainer::ReadHeader(path, &w, &h, &format)
                                          : misc::imagelib::ReadImageSize(path, w, h);
      VQ_ASSERT_TEXT(loaded, "loaded");
      // A language copy that gives no usable size is damaged: the declared size stands,
      // and loading its pixels reports it.
      if (loaded && w && h && w <= 0xFFFF && h <= 0xFFFF) {
        surface = m_Pool->CreateSurface(u16(w), u16(h), flags);
        surface->SetInternalFormat(graphics::GetLoadedFormat(format));
        sizedFromFile[i] = true;
      }
    }
    if (!surface) {
      VQ_ASSERT_TEXT(record.internal_format < 256, "curr->internal_format < 256");
      surface = m_Pool->CreateSurface(record.width, record.height, flags);
      surface->SetInternalFormat(graphics::GetLoadedFormat(record.internal_format));
    }
    surface->SetFileName(&record.path);
    // A surface whose format the device cannot take is refused and stays in the table, so its
    // textures still resolve.
    if (graphics::GetDeviceFormat(surface->GetInternalFormat()) == graphics::FormatUnknown) {
      VQ_LOG("texman", diag::LogError,
             "Surface \"%s\" has pixel format %d, which no texture of this platform takes; it is not drawn", path,
             int(surface->GetInternalFormat()));
      surface->Refuse();
    }
    surfaces[i] = surface;
  }
  const auto* textureRecords = _loader->GetTextureRecords();
  m_Textures.assign(header.textures_amount, CTexture());
  for (u32 i = 0; i < header.textures_amount; ++i) {
    const CTexture::TextureDesc* desc = _loader->GetDesc(textureRecords[i]);
    const u32 offset = desc->surface_offset;
    // surface_offset is a byte offset into the block; offset 288 gives delta 272 and index 2,
    // since each record is 136 bytes. Offsets not on a record boundary, or past the surface count,
    // leave that texture without a surface or data.
    if (offset < CTextureDeclarationsLoader::FirstSurfaceOffset) continue;
    const u32 delta = offset - CTextureDeclarationsLoader::FirstSurfaceOffset;
    const u32 index = delta / sizeof(CTextureDeclarationsLoader::SurfaceRecord);
    if (delta % sizeof(CTextureDeclarationsLoader::SurfaceRecord) || index >= header.surfaces_amount) continue;
    m_Textures[i].SetSurface(surfaces[index]);
    VQ_ASSERT_TEXT(m_Textures[i].GetSurface() != 0, "m_Textures[i].m_Surface != 0");
    // A surface sized from its language file no longer matches the declared parts, so the texture
    // covers the whole surface instead. A "_2!" in the file name halves it: 1024x512 gives
    // 512x256.
    if (sizedFromFile[index]) {
      const CSurface& s = *surfaces[index];
      const bool half = s.GetFileName()->find("_2!") != vq::BasicString::npos;
      m_Textures[i].AdoptData(graphics::MakeWholeSurfaceDesc(desc->id.c_str(), half ? s.GetWidth() / 2 : s.GetWidth(),
                                                             half ? s.GetHeight() / 2 : s.GetHeight()));
    } else {
      m_Textures[i].SetDeclaredData(desc);
    }
  }
  VQ_LOG("texman", diag::LogTrace, "Texture information created in %dms", int(misc::sys::GetTickCount() - start));
}

CTexture* CTextureManager::GetItem(const char* _id) {
  // Shares the const lookup; the cast only gives back mutable access to the manager's own table.
  return const_cast<CTexture*>(static_cast<const CTextureManager*>(this)->GetItem(_id));
}

const CTexture* CTextureManager::GetItem(const char* _id) const {
  if (!_id || !*_id || !m_Initialised) return nullptr;
  // No declared id is that long: the name is not found (rather than cut to one that might be).
  if (std::strlen(_id) >= std::size_t(vq::String<char, 88>::Capacity)) return nullptr;
  const vq::String<char, 88> id(_id);
  if (id.empty()) return nullptr;
  VQ_ASSERT_TEXT(m_TextureLoader != 0, "m_TextureLoader != 0");
  VQ_ASSERT_TEXT(!m_Textures.empty(), "m_Textures != 0");
  if (!m_TextureLoader || m_Textures.empty()) return nullptr;
  const auto* record = m_TextureLoader->Find(id);
  if (!record) return nullptr;
  // m_Textures was built in record order, so the record's position in the table is the texture's
  // index.
  const u32 index = u32(record - m_TextureLoader->GetTextureRecords());
  return index < m_Textures.size() ? &m_Textures[index] : nullptr;
}

const char* CTextureManager::GetItemId(const CTexture& _texture) const {
  VQ_ASSERT_TEXT(_texture.GetData(), "m_Data");
  // Textures skipped for a bad surface offset have no data and give an empty string.
  return _texture.GetData() ? _texture.GetData()->id.c_str() : "";
}

void CTextureManager::LoadSurfaceData(CSurface& _surface) {
  m_Pool->LoadSurface(_surface);
  // When the pool has filled a buffer, there is nothing left to read from the file.
  if (_surface.GetBuffer()) return;
  graphics::CDeviceTexture* texture = _surface.IsValid() ? _surface.GetDeviceTexture() : nullptr;
  if (!texture) return;
  const char* path = _surface.GetFileName()->c_str();
  if (!*path) return;
  bool loaded = false;
  if (IsPvrPath(path)) {
    loaded = graphics::CPVRImageContainer::Load(path, &_surface);
    if (!loaded) VQ_LOG("texman", diag::LogError, "Cannot load surface data with pvrimagecontainer: \"%s\"", path);
  } else {
    misc::imagelib::ImageData image;
    // A file of another size than declared is refused before it is decoded: SetBits would
    // read past it, and a forged header must not drive the allocation.
    const u32 width = _surface.GetWidth(), height = _surface.GetHeight();
    u32 fileWidth = 0, fileHeight = 0;
    loaded = misc::imagelib::DecodeImageOfSize(path, image, width, height, fileWidth, fileHeight) &&
             _surface.SetBits(image.Pixels);
    if (fileWidth && fileHeight && (fileWidth != width || fileHeight != height))
      VQ_LOG("texman", diag::LogError, "Surface file \"%s\" is %ux%u, declared %ux%u", path, fileWidth, fileHeight,
             width, height);
    if (!loaded) VQ_LOG("texman", diag::LogError, "Cannot load surface data with imagelib: \"%s\"", path);
  }
  // Any failure leaves the surface blank, not holding stale video memory.
  if (!loaded && _surface.IsValid()) ClearDeviceTexture(texture);
}

CSurface* CTextureManager::CreateSurface(u16 _width, u16 _height) {
  CSurface* surface = m_Pool->CreateSurface(_width, _height, 0);
  // Null when no device texture could be made for the surface.
  return m_Pool->CreateDeviceTexture(*surface) ? surface : nullptr;
}

CSurface* CTextureManager::CreateRenderTarget(u16 _width, u16 _height) {
  CSurface* surface = m_Pool->CreateSurface(_width, _height, CSurface::FlagRenderTarget);
  return m_Pool->CreateDeviceTexture(*surface) ? surface : nullptr;
}

bool CTextureManager::CloneTexture(const CTexture& _source, CTexture& _dest) {
  CSurface* source = _source.GetSurface();
  if (!source) return false;
  CSurface* copy = m_Pool->CreateSurface(source->GetWidth(), source->GetHeight(), source->GetFlags());
  VQ_ASSERT_TEXT(copy, "surf");
  // On a failed copy, _dest is left untouched.
  if (!m_Pool->CopySurface(*source, *copy)) return false;
  _dest = _source;
  _dest.SetSurface(copy);
  return true;
}

void CTextureManager::AddVideoMemory(u32 _bytes) {
  VQ_ASSERT_TEXT(_bytes, "_bytes");
  m_VideoMemUsed += _bytes;
  // With the defaults, passing 128 MiB unloads surfaces until use is 96 MiB or less, so the
  // following adds do not evict again at once.
  if (m_VideoMemUsed > m_VideoMemoryLimit) Evict();
}

void CTextureManager::SubVideoMemory(u32 _bytes) {
  VQ_ASSERT_TEXT(_bytes, "_bytes");
  VQ_ASSERT_TEXT(m_VideoMemUsed >= _bytes, "m_VideoMemUsed >= _bytes");
  // An unmatched subtraction stops at zero rather than wrapping round.
  m_VideoMemUsed = m_VideoMemUsed >= _bytes ? m_VideoMemUsed - _bytes : 0;
}

// Least recently used first, down to the target, so that it does not run again at once.
// A texture bound or batched by the renderer stays alive: the device holds its own
// reference until the texture is unbound.
void CTextureManager::Evict() {
  CSurface* surface = CSurface::GetLeastRecentlyUsed();
  while (surface && m_VideoMemUsed > m_VideoMemoryTarget) {
    // The next link is taken before Unload, so the walk does not depend on the surface's links
    // afterwards.
    CSurface* next = surface->GetNextInMRUList();
    // Surfaces not loaded on demand are passed over, so use can stay above the target when the
    // walk ends.
    if (surface->GetFlags() & CSurface::FlagLoadOnDemand) {
      surface->Unload();
      VQ_ASSERT_TEXT(surface->GetBytesInVMem() == 0, "surf->m_BytesInVMem == 0");
    }
    surface = next;
  }
}

void CTextureManager::ReleaseUnusedSurfaces() {
  // The preload list holds plain pointers: what is about to be destroyed leaves it first.
  if (m_Preload) {
    std::vector<CSurface*>& list = m_Preload->surfaces;
    u32 kept = 0;
    u32 current = 0;
    for (u32 i = 0; i < list.size(); ++i) {
      if (graphics::CTextureManagerSurfacesPool::IsUnused(*list[i])) continue;
      // The cursor counts only kept surfaces before it. Example: [A, B, C, D] with cursor 2 and B
      // unused becomes [A, C, D] with cursor 1, still at C.
      if (i < m_Preload->current_surface) ++current;
      list[kept++] = list[i];
    }
    list.resize(kept);
    m_Preload->current_surface = current;
    // Nothing left to preload: the context goes, and IsPreloading turns false.
    if (current >= kept) m_Preload.reset();
  }
  m_Pool->RemoveUnused();
}

void CTextureManager::PreloadSurfacesByPrefix(const char* _prefix) {
  StopSurfacesPreloading();
  if (!_prefix) return;
  struct Collect {
    CTextureManager* manager;
    std::vector<CSurface*> found;
  } collect{this, {}};
  // The callback captures nothing, so it converts to a plain function and reaches the collection
  // through the user pointer.
  misc::g_GamePack::Instance().EnumFiles(_prefix, [](void* _user, const char* _name) {
    auto* c = static_cast<Collect*>(_user);
    if (CSurface* s = c->manager->m_Pool->FindByFileName(_name)) c->found.push_back(s);
  }, &collect);
  // No match leaves no context, so Update does nothing.
  if (collect.found.empty()) return;
  m_Preload.reset(new PreloadContext());
  m_Preload->surfaces = std::move(collect.found);
}

void CTextureManager::Update() {
  if (!m_Preload) return;
  const float start = m_RealClock();
  // The loop does at least one surface per call, even when the budget is already spent, so
  // preloading always moves forward.
  do {
    VQ_ASSERT_TEXT(m_Preload->current_surface < m_Preload->surfaces.size(),
                   "ctx->current_surface < ctx->surfaces_amount");
    // Asking for the device texture is what brings the surface in; the result is not needed.
    m_Preload->surfaces[m_Preload->current_surface]->GetDeviceTexture();
    ++m_Preload->current_surface;
  } while (m_Preload->current_surface < m_Preload->surfaces.size() && m_RealClock() - start < PreloadBudgetMs);
  // The context is dropped on reaching the end, which keeps the cursor assertion above true on the
  // next call.
  if (m_Preload->current_surface >= m_Preload->surfaces.size()) m_Preload.reset();
}

}  // namespace vq::core
