// PNG through libpng. libpng reports errors by longjmp, so everything between setjmp and
// the end of the read lives in one function that holds only plain data: no destructor is
// ever skipped by the jump.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "vq/misc/imagelib/ImageDecoder.h"

namespace vq::misc::imagelib {

namespace {

constexpr std::size_t ErrorTextLength = 255;

void OnPngError(png_structp _png, png_const_charp _message) {
  char* text = static_cast<char*>(png_get_error_ptr(_png));
  std::strncpy(text, _message ? _message : "", ErrorTextLength);
  text[ErrorTextLength] = 0;
  png_longjmp(_png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The library asks for exact byte counts; a short read means a truncated file.
void OnPngRead(png_structp _png, png_bytep _out, png_size_t _count) {
  MemorySource* source = static_cast<MemorySource*>(png_get_io_ptr(_png));
  if (source->Read(_out, _count) != _count) png_error(_png, "Read Error");
}

// Reads the header, and the pixels when _pixels is given (a std::malloc block of
// width x height A8R8G8B8 values, owned by the caller on success). The gate sees the
// header's size before any pixel memory is taken.
bool ReadPng(MemorySource* _source, u32* _width, u32* _height, u32** _pixels, SizeGate* _gate) {
  char message[ErrorTextLength + 1] = {0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  u32* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    std::free(pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, MaximumImageSide, MaximumImageSide);
  png_set_read_fn(png, _source, OnPngRead);
  png_read_info(png, info);
  const u32 width = png_get_image_width(png, info);
  const u32 height = png_get_image_height(png, info);
  if (u64(width) * height > MaximumImagePixels) png_error(png, "image too large");
  if (_gate && !_gate->Admit(width, height)) png_error(png, "unexpected size");
  if (_pixels) {
    // Every kind of PNG ends as four bytes B, G, R, A per pixel: the A8R8G8B8 layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unexpected row size");
    pixels = static_cast<u32*>(std::malloc(std::size_t(width) * height * 4));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_error(png, "out of memory");
    for (u32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels + std::size_t(y) * width);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    *_pixels = pixels;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  *_width = width;
  *_height = height;
  return true;
}

}  // namespace

bool CPNGDecoder::ReadSizeFromMemory(const void* _data, std::size_t _size, u32& _width, u32& _height) {
  m_Source = MemorySource{static_cast<const u8*>(_data), _size, 0};
  return ReadPng(&m_Source, &_width, &_height, nullptr, nullptr);
}

bool CPNGDecoder::DecodeFromMemory(const void* _data, std::size_t _size, ImageData& _image) {
  _image.Clear();
  m_Source = MemorySource{static_cast<const u8*>(_data), _size, 0};
  u32 width = 0, height = 0;
  u32* pixels = nullptr;
  m_Gate.HeaderWidth = m_Gate.HeaderHeight = 0;
  if (!ReadPng(&m_Source, &width, &height, &pixels, &m_Gate)) return false;
  _image.Adopt(pixels, width, height);
  return true;
}

}  // namespace vq::misc::imagelib
