/*
 * Routes image files to the PNG or JPEG decoder by extension, building a fresh decoder for each
 * call. DecodeImageOfSize sets the expected size on that decoder before Decode, so the size check
 * runs inside the decoder's own read, and afterwards copies out the header size the decoder
 * recorded. DecodeImage is the same call with 0 x 0, which admits any size and discards the header
 * size.
 */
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

namespace {

bool DecodeWith(CImageDecoder& _decoder, const char* _path, ImageData& _image, u32 _width, u32 _height,
                u32& _headerWidth, u32& _headerHeight) {
  _decoder.ExpectSize(_width, _height);
  const bool decoded = _decoder.Decode(_path, _image);
  // Copied even when Decode failed, so a file refused for its size still reports the size its
  // header gave.
  _headerWidth = _decoder.GetHeaderWidth();
  _headerHeight = _decoder.GetHeaderHeight();
  return decoded;
}

}  // namespace

bool DecodeImageOfSize(const char* _path, ImageData& _image, u32 _width, u32 _height, u32& _headerWidth,
                       u32& _headerHeight) {
  _image.Clear();
  _headerWidth = _headerHeight = 0;
  VQ_ASSERT_TEXT(_path && std::strrchr(_path, '.'), "ext");
  switch (GetImageKind(_path)) {
    case ImageKindPNG: {
      CPNGDecoder decoder;
      return DecodeWith(decoder, _path, _image, _width, _height, _headerWidth, _headerHeight);
    }
    case ImageKindJPEG: {
      CJPEGDecoder decoder;
      return DecodeWith(decoder, _path, _image, _width, _height, _headerWidth, _headerHeight);
    }
    default: return false;
  }
}

bool DecodeImage(const char* _path, ImageData& _image) {
  u32 width = 0, height = 0;
  return DecodeImageOfSize(_path, _image, 0, 0, width, height);
}

}  // namespace vq::misc::imagelib
