// Every surface of the program, owned by the texture manager. Surfaces are held by value in
// a list so that one never moves while it exists; users keep plain pointers.
#pragma once
#include <list>

#include "vq/graphics/Surface.h"

namespace vq::graphics {

class CTextureManagerSurfacesPool {
 public:
  CSurface* CreateSurface(u16 _width, u16 _height, u8 _flags);
  // Makes the device texture of the surface's size and format and charges its memory.
  bool CreateDeviceTexture(CSurface& _surface);
  // The device texture when missing, then the system buffer's pixels when there is one.
  void LoadSurface(CSurface& _surface);

  void ReleaseAll();
  void ReleaseRenderTargets();
  void ReloadAll();
  void UnloadAllOnDemand();
  // Destroys every surface no texture holds.
  void RemoveUnused();
  static bool IsUnused(const CSurface& _surface) { return _surface.GetRefCount() == 0; }

  CSurface* FindByDeviceTexture(const CDeviceTexture* _texture);
  CSurface* FindByFileName(const char* _name);
  u32 GetCount() const { return u32(m_Surfaces.size()); }

  // _dest takes the source's size and pixels (and its render-target bit).
  bool CopySurface(CSurface& _source, CSurface& _dest);
  // _dest gets the source's pixels reduced by box filtering to the given size.
  bool ResizeSurface(CSurface& _source, CSurface& _dest, u16 _width, u16 _height);

 private:
  std::list<CSurface> m_Surfaces;
};

}  // namespace vq::graphics
