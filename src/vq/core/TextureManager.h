// The owner of all surfaces and of the texture table: one texture per declared texture, one
// surface per declared surface, sizes known from the declarations and pixels loaded when a
// surface is first used. Video memory is kept under a budget by unloading the least
// recently used load-on-demand surfaces; a set of surfaces can be preloaded over several
// frames within a time budget each.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/SurfacesPool.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/Types.h"

namespace vq::core {

class CTextureManager {
 public:
  static constexpr u32 DefaultVideoMemoryLimit = 128u * 1024 * 1024;
  static constexpr u32 DefaultVideoMemoryTarget = 96u * 1024 * 1024;
  static constexpr float PreloadBudgetMs = 10.0f;

  // Milliseconds of real (not game) time, for the preload budget.
  using RealClock = std::function<float()>;

  static CTextureManager* Instance();

  CTextureManager();
  ~CTextureManager();
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;

  void SetAllOnDemand(bool _onDemand) { m_AllOnDemand = _onDemand ? 1 : 0; }
  void CreateTextureInfo(CTextureDeclarationsLoader* _loader);
  bool IsInitialised() const { return m_Initialised != 0; }

  graphics::CTexture* GetItem(const char* _id);
  const graphics::CTexture* GetItem(const char* _id) const;
  const char* GetItemId(const graphics::CTexture& _texture) const;

  void LoadSurfaceData(graphics::CSurface& _surface);
  graphics::CSurface* CreateSurface(u16 _width, u16 _height);
  graphics::CSurface* CreateRenderTarget(u16 _width, u16 _height);
  bool CloneTexture(const graphics::CTexture& _source, graphics::CTexture& _dest);

  void ReleaseAllSurfaces() { m_Pool->ReleaseAll(); }
  void ReleaseDefaultPoolSurfaces() { m_Pool->ReleaseRenderTargets(); }
  void UnloadAllOnDemandSurfaces() { m_Pool->UnloadAllOnDemand(); }
  void ReloadAllSurfaces() { m_Pool->ReloadAll(); }
  void ReleaseUnusedSurfaces();
  graphics::CSurface* FindSurfaceByDeviceTexture(const graphics::CDeviceTexture* _texture) {
    return m_Pool->FindByDeviceTexture(_texture);
  }
  u32 GetSurfacesCount() const { return m_Pool->GetCount(); }
  const char* GetSurfaceFileName(const graphics::CSurface& _surface) const { return _surface.GetFileName()->c_str(); }
  graphics::CTextureManagerSurfacesPool& GetPool() { return *m_Pool; }

  void AddVideoMemory(u32 _bytes);
  void SubVideoMemory(u32 _bytes);
  u32 GetVideoMemoryUsed() const { return m_VideoMemUsed; }
  void SetVideoMemoryLimit(u32 _bytes) { m_VideoMemoryLimit = _bytes; }
  void SetVideoMemoryTarget(u32 _bytes) { m_VideoMemoryTarget = _bytes; }

  void PreloadSurfacesByPrefix(const char* _prefix);
  void StopSurfacesPreloading() { m_Preload.reset(); }
  bool IsPreloading() const { return m_Preload != nullptr; }
  // Once per frame: advances preloading.
  void Update();
  void SetRealClock(RealClock _clock) { m_RealClock = std::move(_clock); }

 private:
  struct PreloadContext {
    u32 current_surface = 0;
    std::vector<graphics::CSurface*> surfaces;
  };

  void Evict();

  std::unique_ptr<graphics::CTextureManagerSurfacesPool> m_Pool;
  u8 m_AllOnDemand = 1;
  u8 m_Initialised = 0;
  CTextureDeclarationsLoader* m_TextureLoader = nullptr;
  std::vector<graphics::CTexture> m_Textures;
  std::unique_ptr<PreloadContext> m_Preload;
  u32 m_VideoMemUsed = 0;
  u32 m_VideoMemoryLimit = DefaultVideoMemoryLimit;
  u32 m_VideoMemoryTarget = DefaultVideoMemoryTarget;
  RealClock m_RealClock;
};

}  // namespace vq::core
