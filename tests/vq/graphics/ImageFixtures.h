// Small images made in memory by the tests themselves, straight through libpng and
// libjpeg, so decoded pixels can be compared with what was written.
#pragma once
#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace k47test {

// The encoder takes the stride as rows.size() / height, so rows must be exactly height rows of
// equal length.
struct PngLayout {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  int interlace = PNG_INTERLACE_NONE;
  std::vector<unsigned char> rows;     // raw rows in the file's own sample layout
  std::vector<png_color> palette;      // PNG_COLOR_TYPE_PALETTE only
  std::vector<unsigned char> trns;     // palette alpha entries, may be empty
};

namespace detail {

// A growing malloc'd buffer that libpng writes into; EncodePng frees data whether the write
// succeeded or not.
struct PngOut {
  unsigned char* data;
  std::size_t size;
  std::size_t capacity;
};

// When a write does not fit, the buffer grows to twice the size it needs, e.g. from empty a count
// of 8 gives a capacity of 16.
inline void PngWriteToBuffer(png_structp _png, png_bytep _data, png_size_t _count) {
  PngOut* out = static_cast<PngOut*>(png_get_io_ptr(_png));
  if (out->size + _count > out->capacity) {
    std::size_t cap = (out->size + _count) * 2;
    out->data = static_cast<unsigned char*>(std::realloc(out->data, cap));
    out->capacity = cap;
  }
  std::memcpy(out->data + out->size, _data, _count);
  out->size += _count;
}

// libpng takes a flush callback along with the write one; a memory buffer has nothing to flush.
inline void PngFlushNothing(png_structp) {}

// Plain-data region for setjmp: no destructor can be skipped by libpng's longjmp.
inline bool WritePngPlain(const PngLayout* _layout, PngOut* _out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Volatile, so after libpng's longjmp the error path sees the value assigned at 642 and frees
  // it.
  png_bytep* volatile rows = nullptr;
  // libpng reports errors by longjmp back here; the function then returns false, and EncodePng
  // yields an empty string.
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, _out, PngWriteToBuffer, PngFlushNothing);
  png_set_IHDR(png, info, _layout->width, _layout->height, _layout->bitDepth, _layout->colorType, _layout->interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!_layout->palette.empty())
    png_set_PLTE(png, info, _layout->palette.data(), int(_layout->palette.size()));
  if (!_layout->trns.empty())
    png_set_tRNS(png, info, _layout->trns.data(), int(_layout->trns.size()), nullptr);
  png_write_info(png, info);
  // Every row is the same length, so the stride comes from the total size.
  const std::size_t stride = _layout->rows.size() / std::size_t(_layout->height);
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * _layout->height));
  for (int y = 0; y < _layout->height; ++y)
    rows[y] = const_cast<png_bytep>(_layout->rows.data() + stride * y);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  std::free(rows);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace detail

inline std::string EncodePng(const PngLayout& _layout) {
  detail::PngOut out{nullptr, 0, 0};
  std::string bytes;
  // On failure bytes stays empty; out.data is freed either way, and freeing null does nothing.
  if (detail::WritePngPlain(&_layout, &out)) bytes.assign(reinterpret_cast<char*>(out.data), out.size);
  std::free(out.data);
  return bytes;
}

// A PNG file of one opaque colour.
inline std::string SolidPng(int _width, int _height, unsigned char _r, unsigned char _g, unsigned char _b) {
  PngLayout png;
  png.width = _width;
  png.height = _height;
  png.colorType = PNG_COLOR_TYPE_RGB;
  // Width * height RGB triples of the same colour, laid out row after row.
  for (int i = 0; i < _width * _height; ++i) png.rows.insert(png.rows.end(), {_r, _g, _b});
  return EncodePng(png);
}

// RGB rows (3 bytes a pixel) to a baseline JPEG of the given quality.
inline std::string EncodeJpeg(const std::vector<unsigned char>& _rgb, int _width, int _height, int _quality,
                              int _components = 3, J_COLOR_SPACE _space = JCS_RGB) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and sets data and size when compression finishes; it is
  // freed once copied into the string.
  jpeg_mem_dest(&info, &data, &size);
  info.image_width = _width;
  info.image_height = _height;
  info.input_components = _components;
  info.in_color_space = _space;
  jpeg_set_defaults(&info);
  // TRUE forces quantisation values that baseline decoders accept.
  jpeg_set_quality(&info, _quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < _height; ++y) {
    // Each row holds _width * _components bytes, so grey and CMYK input use the same loop.
    JSAMPROW row = const_cast<JSAMPROW>(_rgb.data() + std::size_t(y) * _width * _components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(data), size);
  std::free(data);
  return bytes;
}

}  // namespace k47test
