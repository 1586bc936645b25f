/*
 * Classifies a path by the text from its last '.', compared without regard to case; a null path or
 * one with no '.' is unknown.
 */
#include <strings.h>

#include <cstring>

#include "vq/misc/imagelib/ImageLib.h"

namespace vq::misc::imagelib {

ImageKind GetImageKind(const char* _path) {
  if (!_path) return ImageKindUnknown;
  const char* ext = std::strrchr(_path, '.');
  if (!ext) return ImageKindUnknown;
  if (::strcasecmp(ext, ".png") == 0) return ImageKindPNG;
  if (::strcasecmp(ext, ".jpg") == 0) return ImageKindJPEG;
  return ImageKindUnknown;
}

}  // namespace vq::misc::imagelib
