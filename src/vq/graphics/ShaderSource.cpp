// Shader sources come from the data pack (or a loose file, as the pack looks them up).
#include "vq/graphics/ShaderSource.h"

#include "vq/misc/GamePack.h"

namespace vq::graphics {

bool ReadShaderSource(const char* _file, std::string& _bytes) {
  if (!_file || !*_file) return false;
  const misc::CGamePack& pack = misc::g_GamePack::Instance();
  u32 size = 0;
  const void* data = pack.GetFile(_file, &size);
  if (!data) return false;
  _bytes.assign(static_cast<const char*>(data), size);
  pack.Release(data);
  return true;
}

}  // namespace vq::graphics
