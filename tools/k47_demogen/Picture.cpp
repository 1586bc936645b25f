/*
 * Turns a PictureItem into pixels and a PNG file. PaintPicture fills each row with the
 * top-to-bottom gradient colour from Blend, then tests every shape in description order with
 * InShape, so the last shape covering a pixel gives its colour. EncodePng reorders the 0xAARRGGBB
 * pixels into RGBA bytes and asks libpng to write them to memory, once to learn the size and once
 * for real.
 */
#include "Picture.h"

#include <png.h>

namespace k47demogen {
namespace {

std::uint32_t Channel(Argb _colour, int _shift) { return (_colour >> _shift) & 0xFF; }

// _from at _t = 0, _to at _t = _steps, channel by channel.
Argb Blend(Argb _from, Argb _to, int _t, int _steps) {
  // _steps is height - 1, so a one-row picture gets 0 and takes _from. The steps are integer: with
  // channel 0 at the top, 255 at the bottom and _steps 2, row 1 gets 127.
  if (_steps <= 0) return _from;
  Argb out = 0;
  for (const int shift : {0, 8, 16, 24}) {
    const int a = int(Channel(_from, shift)), b = int(Channel(_to, shift));
    out |= Argb(a + (b - a) * _t / _steps) << shift;
  }
  return out;
}

bool InShape(const ShapeItem& _shape, int _x, int _y) {
  const int left = _shape.at[0], top = _shape.at[1];
  const int width = _shape.at[2], height = _shape.at[3];
  if (_x < left || _y < top || _x >= left + width || _y >= top + height) return false;
  switch (_shape.shape) {
    case Shape::Rect:
      return true;
    case Shape::Ellipse: {
      // Pixel centres (+0.5) are scaled so that the ellipse edge lies at distance 1; with left 0
      // and width 10, column 0 has dx -0.9.
      const double dx = (_x + 0.5 - left - width / 2.0) / (width / 2.0);
      const double dy = (_y + 0.5 - top - height / 2.0) / (height / 2.0);
      return dx * dx + dy * dy <= 1.0;
    }
    case Shape::Frame: {
      const int b = _shape.border;
      // A frame pixel lies inside the rectangle and within border pixels of one of its edges.
      return _x < left + b || _y < top + b || _x >= left + width - b || _y >= top + height - b;
    }
  }
  return false;
}

}  // namespace

std::vector<Argb> PaintPicture(const PictureItem& _picture) {
  const int width = _picture.size.width, height = _picture.size.height;
  std::vector<Argb> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    const Argb row = Blend(_picture.top, _picture.bottom, y, height - 1);
    for (int x = 0; x < width; ++x) {
      Argb pixel = row;
      for (const ShapeItem& shape : _picture.shapes)
        if (InShape(shape, x, y)) pixel = shape.color;
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = pixel;
    }
  }
  return pixels;
}

std::string EncodePng(const std::vector<Argb>& _pixels, const Size& _size) {
  std::vector<unsigned char> rgba;
  rgba.reserve(_pixels.size() * 4);
  for (const Argb pixel : _pixels)
    for (const int shift : {16, 8, 0, 24}) rgba.push_back((unsigned char)Channel(pixel, shift));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(_size.width);
  image.height = png_uint_32(_size.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  // With null memory, libpng only reports in bytes how much it needs.
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr)) return {};
  std::string out(bytes, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(bytes);
  return out;
}

}  // namespace k47demogen
