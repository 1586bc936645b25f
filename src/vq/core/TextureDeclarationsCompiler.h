// Compiles properties/resources.xml into the declarations block that
// properties/resources.bindump holds, byte for byte the same layout.
#pragma once
#include <cstddef>
#include <functional>

#include "vq/misc/Types.h"
#include "vq/misc/XmlReader.h"

namespace vq::core {

class CTextureDeclarationsCompiler {
 public:
  // Size and internal format of a surface file; false when it cannot be read.
  using SurfaceInfoReader = std::function<bool(const char* _path, u32& _width, u32& _height, u8& _format)>;

  // Limits of one compiled block; what lies beyond them is logged and left out.
  static constexpr u32 MaximumBlockSize = 16u * 1024 * 1024;
  static constexpr u32 MaximumParts = 512;
  static constexpr u32 MaximumAttributeLength = 1023;

  // Without a reader, sizes come from the files of the game pack: PVR headers for ".pvr"
  // and ".pvrlzo" paths, the image decoders for the others.
  explicit CTextureDeclarationsCompiler(SurfaceInfoReader _reader = SurfaceInfoReader());

  // A std::malloc block and its size; false (nothing to free) when the document is not read
  // whole (_fault: why).
  bool Compile(const void* _xml, std::size_t _size, u8*& _block, u32& _blockSize,
               misc::XmlFault* _fault = nullptr);

  // The reader used without one of the caller's.
  static bool ReadSurfaceInfoFromPack(const char* _path, u32& _width, u32& _height, u8& _format);

 private:
  SurfaceInfoReader m_Reader;
};

}  // namespace vq::core
