// Records one frame as the render device sees it (texture and blend changes, vertex
// batches, per-texture counters) and writes a report once the frame has been presented.
#pragma once
#include <functional>
#include <string>

#include "vq/graphics/DeviceLayer.h"

namespace vq::diag {

// What a report row shows of a texture.
struct SnapshotTextureInfo {
  u32 Width = 0;
  u32 Height = 0;
  u32 BytesInVMem = 0;
  std::string FileName;
};

// The texture manager installs the lookup from a device texture to its surface's values;
// without one a row shows the device texture's own size and no file name.
using SnapshotTextureResolver = std::function<SnapshotTextureInfo(const graphics::CDeviceTexture*)>;
void SetSnapshotTextureResolver(SnapshotTextureResolver _resolver);
// The folder reports go to (the user data folder, set by the application).
void SetSnapshotFolder(const std::string& _folder);

void BeginSnapshot();
void OnTextureChange(const graphics::CDeviceTexture* _texture);
void OnBlendModeChange(int _mode);
void OnPushVertices(int _type, const graphics::ScreenVertex* _vertices, u32 _count);
// Writes the report and ends the recording. Returns the report's path ("" when nothing
// could be written).
std::string EndSnapshot();
bool IsSnapshotRunning();

}  // namespace vq::diag
