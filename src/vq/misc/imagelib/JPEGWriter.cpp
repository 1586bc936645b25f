// SaveJPEG: libjpeg compression into memory, then a safe save of the bytes. As in the
// decoder, the setjmp region is one function of plain data.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>

#include "vq/misc/Utf.h"
#include "vq/misc/imagelib/ImageLib.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::misc::imagelib {

namespace {

struct JpegWriteErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
};

void OnWriteErrorExit(j_common_ptr _info) {
  std::longjmp(reinterpret_cast<JpegWriteErrorManager*>(_info->err)->Jump, 1);
}

void OnWriteOutputMessage(j_common_ptr) {}

// libjpeg's growing output buffer (malloc'ed): outside the setjmp region's frame, so that it
// is still known after a longjmp.
struct JpegBytes {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ~JpegBytes() { std::free(data); }
};

bool WriteJpeg(JpegBytes& _out, const u32* _argb, u32 _width, u32 _height, int _quality) {
  jpeg_compress_struct info;
  JpegWriteErrorManager err;
  info.err = jpeg_std_error(&err.Base);
  err.Base.error_exit = OnWriteErrorExit;
  err.Base.output_message = OnWriteOutputMessage;
  JSAMPLE* volatile row = nullptr;
  if (setjmp(err.Jump)) {
    std::free(row);
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &_out.data, &_out.size);
  info.image_width = _width;
  info.image_height = _height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, _quality > 100 ? 100 : _quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  row = static_cast<JSAMPLE*>(std::malloc(std::size_t(_width) * 3));
  if (!row) ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
  for (u32 y = 0; y < _height; ++y) {
    const u32* src = _argb + std::size_t(y) * _width;
    for (u32 x = 0; x < _width; ++x) {
      row[x * 3 + 0] = JSAMPLE((src[x] >> 16) & 0xFF);
      row[x * 3 + 1] = JSAMPLE((src[x] >> 8) & 0xFF);
      row[x * 3 + 2] = JSAMPLE(src[x] & 0xFF);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::free(row);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool SaveJPEG(const char16_t* _path, const u32* _argb, u32 _width, u32 _height, int _quality) {
  if (!_path || !_argb || _width == 0 || _height == 0) return false;
  JpegBytes bytes;
  if (!WriteJpeg(bytes, _argb, _width, _height, _quality)) return false;
  return sys::SaveFileSafely(Utf16ToUtf8(_path), bytes.data, bytes.size);
}

}  // namespace vq::misc::imagelib
