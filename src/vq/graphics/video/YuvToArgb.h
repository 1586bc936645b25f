// Decoded Theora pictures to 32-bit 0xAARRGGBB pixels: integer tables in 13-bit fixed point
// with a clamping lookup, no floating point per pixel. Every video of the engine converts
// through here, so all of them show the same colours.
#pragma once
#include <theora/codec.h>

#include "vq/misc/Types.h"

namespace vq::graphics::video {

// The part of a decoded picture to convert and where the pixels go.
struct PictureRegion {
  u32 X = 0;
  u32 Y = 0;
  u32 Width = 0;
  u32 Height = 0;
};

// The byte a luma sample gives as opacity: 0 up to 16, 255 from 235, linear between.
u8 AlphaFromLuma(u8 _luma);

// Converts the region of _ycbcr (chroma planes decimated as _format says) into _out, one row
// of _region.Width pixels every _outStride pixels. The alpha byte is 0xFF, or, with an alpha
// plane, the opacity of that plane's luma at the same row and column.
void ConvertToArgb(const th_ycbcr_buffer _ycbcr, th_pixel_fmt _format, const PictureRegion& _region,
                   u32* _out, u32 _outStride, const th_img_plane* _alpha = nullptr);

// One pixel, as the tables convert it (alpha 0xFF).
u32 YuvToArgb(u8 _y, u8 _u, u8 _v);

}  // namespace vq::graphics::video
