/*
 * Turns texture declarations into alpha mask sources and passes them to WriteAlphaMasks. Each
 * texture's surface index comes from its surface_offset. That surface's pixels are read once and
 * kept in a map by index. The first part's top-left UV places the texture's rectangle inside those
 * pixels. Each source only points into the map's pixel vectors, which stay put until the writer
 * returns.
 */
#include "vq/graphics/AlphaMaskBuilder.h"

#include <cstring>
#include <map>
#include <vector>

#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/PVRImageContainer.h"
#include "vq/graphics/SurfaceFormat.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace vq::graphics {

namespace {

using Loader = core::CTextureDeclarationsLoader;

struct SurfacePixels {
  bool ok = false;
  u32 width = 0, height = 0;
  std::vector<u32> pixels;
};

SurfacePixels ReadSurface(const char* _path) {
  SurfacePixels result;
  // Any path containing ".pvr" takes this branch. Only an ARGB 8888 container gives pixels, copied
  // 4 bytes per pixel.
  if (std::strstr(_path, ".pvr")) {
    result.ok = CPVRImageContainer::UsePixels(_path, [&](const PVRPixels& _p) {
      if (_p.InternalFormat != InternalFormatARGB8888) return false;
      result.width = _p.Width;
      result.height = _p.Height;
      result.pixels.resize(std::size_t(_p.Width) * _p.Height);
      std::memcpy(result.pixels.data(), _p.Data, result.pixels.size() * 4);
      return true;
    });
    return result;
  }
  misc::imagelib::ImageData image;
  if (!misc::imagelib::DecodeImage(_path, image)) return result;
  result.ok = true;
  result.width = image.Width;
  result.height = image.Height;
  result.pixels.assign(image.Pixels, image.Pixels + std::size_t(image.Width) * image.Height);
  return result;
}

}  // namespace

std::string BuildAlphaMasks(const Loader& _declarations, u32* _skipped) {
  u32 skipped = 0;
  std::vector<AlphaMaskSource> sources;
  std::map<u32, SurfacePixels> surfaces;
  const Loader::Header& header = _declarations.GetHeader();
  const Loader::TextureRecord* records = _declarations.GetTextureRecords();
  for (u32 i = 0; i < header.textures_amount; ++i) {
    const Loader::TextureDesc* desc = _declarations.GetDesc(records[i]);
    const u32 offset = desc->surface_offset;
    // Computed before the check below rejects bad offsets. An offset of FirstSurfaceOffset + 2 *
    // sizeof(SurfaceRecord) gives index 2.
    const u32 index = (offset - Loader::FirstSurfaceOffset) / sizeof(Loader::SurfaceRecord);
    if (offset < Loader::FirstSurfaceOffset || (offset - Loader::FirstSurfaceOffset) % sizeof(Loader::SurfaceRecord) ||
        index >= header.surfaces_amount || desc->parts_amount == 0) {
      ++skipped;
      continue;
    }
    auto it = surfaces.find(index);
    // A surface that failed to read is cached as well, so it is tried only once.
    if (it == surfaces.end()) it = surfaces.emplace(index, ReadSurface(_declarations.GetSurfaces()[index].path.c_str())).first;
    const SurfacePixels& s = it->second;
    const UVRect part = desc->Parts()[0];
    // The UV corner is scaled and truncated: u1 = 0.5 on a 256-pixel-wide surface gives x = 128.
    const u32 x = u32(float(s.width) * part.u1), y = u32(float(s.height) * part.v1);
    if (!s.ok || x >= s.width || y >= s.height) {
      ++skipped;
      continue;
    }
    AlphaMaskSource source;
    source.Id = desc->id.c_str();
    // Clipped to the surface: with x = 200 on a 256-wide surface, a 100-wide texture keeps 56
    // columns.
    source.Width = desc->width < s.width - x ? desc->width : s.width - x;
    source.Height = desc->height < s.height - y ? desc->height : s.height - y;
    source.Pixels = s.pixels.data() + std::size_t(y) * s.width + x;
    source.Stride = s.width;
    sources.push_back(source);
  }
  if (_skipped) *_skipped = skipped;
  return WriteAlphaMasks(std::move(sources));
}

}  // namespace vq::graphics
