// Image files by name: the decoder is chosen by extension. Also the JPEG writer and a
// box-filter reduction of 32-bit pixels, both kept for tools.
#pragma once
#include "vq/misc/Types.h"
#include "vq/misc/imagelib/ImageData.h"

namespace vq::misc::imagelib {

enum ImageKind { ImageKindUnknown = 0, ImageKindPNG, ImageKindJPEG };

// From the last '.' of the path, case-insensitive ".png" or ".jpg"; ".jpeg" is not known.
ImageKind GetImageKind(const char* _path);

// The size of an image file of the game pack; false for an unknown extension.
bool ReadImageSize(const char* _path, u32& _width, u32& _height);
// Decodes an image file of the game pack; false, with _image empty, on any failure.
bool DecodeImage(const char* _path, ImageData& _image);
// The same for a file that must be _width x _height: one of another size is refused before
// any pixel memory is taken. _headerWidth and _headerHeight receive what the file's header
// gave (0 when it could not be read).
bool DecodeImageOfSize(const char* _path, ImageData& _image, u32 _width, u32 _height, u32& _headerWidth,
                       u32& _headerHeight);

// Writes the A8R8G8B8 pixels as a three-component JPEG; quality above 100 means 100.
bool SaveJPEG(const char16_t* _path, const u32* _argb, u32 _width, u32 _height, int _quality);

// Each destination pixel averages the block of source pixels it covers, per channel.
void ScaleImage(const u32* _source, u32 _srcWidth, u32 _srcHeight, u32* _dest, u32 _destWidth,
                u32 _destHeight);

}  // namespace vq::misc::imagelib
