// Reading and writing 32-bit RGBA PNG files for image tests, and the comparison of a
// rendered frame with an expected image.
#pragma once
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vq/misc/Types.h"

namespace k47test {

struct Image {
  vq::u32 Width = 0;
  vq::u32 Height = 0;
  std::vector<vq::u32> Pixels;  // 0xAARRGGBB, top row first
};

inline bool ReadPng(const std::string& _path, Image& _image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, _path.c_str())) return false;
  png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  _image.Width = png.width;
  _image.Height = png.height;
  _image.Pixels.assign(static_cast<size_t>(png.width) * png.height, 0);
  bool ok = png_image_finish_read(&png, nullptr, _image.Pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

inline bool WritePng(const std::string& _path, const Image& _image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = _image.Width;
  png.height = _image.Height;
  png.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&png, _path.c_str(), 0, _image.Pixels.data(), 0, nullptr) != 0;
}

// Empty when every channel of every pixel is within the tolerance; else the first
// difference. With K47_WRITE_EXPECTED=1 in the environment a missing or different expected
// image is (re)written from the frame instead, for a person to inspect and commit.
inline std::string CompareWithExpected(const Image& _frame, const std::string& _expectedPath,
                                       int _tolerance) {
  Image expected;
  const char* write = std::getenv("K47_WRITE_EXPECTED");
  if (!ReadPng(_expectedPath, expected)) {
    if (write && WritePng(_expectedPath, _frame)) return "";
    return "cannot read " + _expectedPath;
  }
  if (expected.Width != _frame.Width || expected.Height != _frame.Height) {
    return "size differs from " + _expectedPath;
  }
  for (size_t i = 0; i < expected.Pixels.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      int a = static_cast<int>((expected.Pixels[i] >> shift) & 255);
      int b = static_cast<int>((_frame.Pixels[i] >> shift) & 255);
      if (std::abs(a - b) > _tolerance) {
        if (write && WritePng(_expectedPath, _frame)) return "";
        char text[160];
        std::snprintf(text, sizeof(text), "pixel (%u, %u): expected %08x, got %08x",
                      static_cast<unsigned>(i % expected.Width), static_cast<unsigned>(i / expected.Width),
                      expected.Pixels[i], _frame.Pixels[i]);
        return text;
      }
    }
  }
  return "";
}

}  // namespace k47test
