#include "vq/misc/imagelib/ImageLib.h"

#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/misc/imagelib/ImageDecoder.h"

namespace vq::misc::imagelib {

bool ReadImageSize(const char* _path, u32& _width, u32& _height) {
  switch (GetImageKind(_path)) {
    case ImageKindPNG: return CPNGDecoder().ReadSize(_path, _width, _height);
    case ImageKindJPEG: return CJPEGDecoder().ReadSize(_path, _width, _height);
    default: return false;
  }
}

bool DecodeImage(const char* _path, ImageData& _image) {
  _image.Clear();
  VQ_ASSERT_TEXT(_path && std::strrchr(_path, '.'), "ext");
  switch (GetImageKind(_path)) {
    case ImageKindPNG: return CPNGDecoder().Decode(_path, _image);
    case ImageKindJPEG: return CJPEGDecoder().Decode(_path, _image);
    default: return false;
  }
}

}  // namespace vq::misc::imagelib
