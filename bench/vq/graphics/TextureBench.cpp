// Image loading into a pixel buffer through our decoders, side by side with the same file
// decoded by plain libpng / libjpeg calls (goal: ours within 1.15x of plain); an image file
// all the way into an uploaded texture against read + decode + one glTexImage2D (goal:
// within 1.1x); and the PVR/LZO path.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BenchFrame.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/PVRImageContainer.h"
#include "vq/misc/imagelib/ImageDecoder.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A painted-scene stand-in: smooth gradients with some texture, so both codecs work as on
// real art (flat colour would flatter them, noise would be unlike any scene).
std::vector<unsigned char> Scene(int _channels) {
  std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * _channels);
  unsigned seed = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int((seed >> 16) & 7);
      unsigned char* p = &pixels[(std::size_t(y) * kWidth + x) * _channels];
      p[0] = static_cast<unsigned char>((x / 4 + grain) & 0xFF);
      p[1] = static_cast<unsigned char>((y / 3 + grain) & 0xFF);
      p[2] = static_cast<unsigned char>(((x + y) / 8) & 0xFF);
      if (_channels == 4) p[3] = static_cast<unsigned char>(x < 64 ? x * 4 : 255);
    }
  return pixels;
}

const std::string& PngFile() {
  static const std::string file = [] {
    k47test::PngLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.rows = Scene(4);
    return k47test::EncodePng(layout);
  }();
  return file;
}

const std::string& JpegFile() {
  static const std::string file = k47test::EncodeJpeg(Scene(3), kWidth, kHeight, 90);
  return file;
}

struct PlainPngSource {
  const std::string* bytes;
  std::size_t position;
};

void PlainPngRead(png_structp _png, png_bytep _out, png_size_t _count) {
  auto* src = static_cast<PlainPngSource*>(png_get_io_ptr(_png));
  if (src->position + _count > src->bytes->size()) png_error(_png, "short");
  std::memcpy(_out, src->bytes->data() + src->position, _count);
  src->position += _count;
}

// The textbook libpng read of an 8-bit RGBA file into one buffer of rows; with _bgr the
// colour bytes come as B, G, R.
bool PlainPngDecode(PlainPngSource* _source, unsigned char* _out, bool _bgr) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, _source, PlainPngRead);
  png_read_info(png, info);
  png_set_expand(png);
  if (_bgr) png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = _out + y * rowBytes;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void BM_PngOurDecoder(benchmark::State& _state) {
  const std::string& file = PngFile();
  vq::misc::imagelib::CPNGDecoder decoder;
  for (auto _ : _state) {
    vq::misc::imagelib::ImageData image;
    if (!decoder.DecodeFromMemory(file.data(), file.size(), image)) _state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.Pixels);
  }
}
BENCHMARK(BM_PngOurDecoder)->Unit(benchmark::kMillisecond);

void BM_PngPlainLibpng(benchmark::State& _state) {
  const std::string& file = PngFile();
  for (auto _ : _state) {
    unsigned char* out = static_cast<unsigned char*>(std::malloc(std::size_t(kWidth) * kHeight * 4));
    PlainPngSource source{&file, 0};
    if (!PlainPngDecode(&source, out, false)) _state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
}
BENCHMARK(BM_PngPlainLibpng)->Unit(benchmark::kMillisecond);

void BM_JpegOurDecoder(benchmark::State& _state) {
  const std::string& file = JpegFile();
  vq::misc::imagelib::CJPEGDecoder decoder;
  for (auto _ : _state) {
    vq::misc::imagelib::ImageData image;
    if (!decoder.DecodeFromMemory(file.data(), file.size(), image)) _state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.Pixels);
  }
}
BENCHMARK(BM_JpegOurDecoder)->Unit(benchmark::kMillisecond);

// The textbook libjpeg read: memory source, scanlines of the given colour space into one
// std::malloc block (the caller frees it).
unsigned char* PlainJpegDecode(const std::string& _file, J_COLOR_SPACE _space, int& _width, int& _height) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(_file.data()), _file.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = _space;
  jpeg_start_decompress(&info);
  const std::size_t row = std::size_t(info.output_width) * info.output_components;
  unsigned char* out = static_cast<unsigned char*>(std::malloc(row * info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {out + row * info.output_scanline};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  _width = int(info.output_width);
  _height = int(info.output_height);
  jpeg_destroy_decompress(&info);
  return out;
}

void BM_JpegPlainLibjpeg(benchmark::State& _state) {
  const std::string& file = JpegFile();
  for (auto _ : _state) {
    int width = 0, height = 0;
    unsigned char* out = PlainJpegDecode(file, JCS_RGB, width, height);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
}
BENCHMARK(BM_JpegPlainLibjpeg)->Unit(benchmark::kMillisecond);

// The two test images as files in a folder of their own, as the game reads them.
struct ImageFiles {
  std::string folder;
  vq::String<char, 120> png;
  vq::String<char, 120> jpeg;
  ImageFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "k47bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder = pattern;
    std::ofstream(folder + "/scene.png", std::ios::binary) << PngFile();
    std::ofstream(folder + "/scene.jpg", std::ios::binary) << JpegFile();
    png = (folder + "/scene.png").c_str();
    jpeg = (folder + "/scene.jpg").c_str();
  }
  ~ImageFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

const ImageFiles& Files() {
  static const ImageFiles files;
  return files;
}

// What a surface does the first time it is drawn: the device texture is made, the file
// read, decoded and uploaded. Unloading it deletes the texture again.
void SurfaceFromFile(benchmark::State& _state, const vq::String<char, 120>& _file) {
  if (!k47bench::SharedFrame().Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  using vq::graphics::CSurface;
  CSurface* surface = vq::core::CTextureManager::Instance()->GetPool().CreateSurface(
      kWidth, kHeight, CSurface::FlagLoadOnDemand | CSurface::FlagUnloaded);
  surface->SetFileName(&_file);
  for (auto _ : _state) {
    if (!surface->GetDeviceTexture()) _state.SkipWithError("no texture");
    glFinish();
    surface->Unload();
  }
}

void BM_PngFileToTexture(benchmark::State& _state) { SurfaceFromFile(_state, Files().png); }
BENCHMARK(BM_PngFileToTexture)->Unit(benchmark::kMillisecond);

void BM_JpegFileToTexture(benchmark::State& _state) { SurfaceFromFile(_state, Files().jpeg); }
BENCHMARK(BM_JpegFileToTexture)->Unit(benchmark::kMillisecond);

// The hand-written floor: the whole file read into memory, decoded into B, G, R, A bytes
// (the order GL takes as GL_BGRA), one glTexImage2D, the texture deleted again.
std::string ReadWhole(const char* _path) {
  std::string bytes;
  const int fd = ::open(_path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0) {
    bytes.resize(std::size_t(info.st_size));
    if (::read(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) bytes.clear();
  }
  if (fd >= 0) ::close(fd);
  return bytes;
}

void UploadAndDelete(const void* _bgra, int _width, int _height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, _bgra);
  glFinish();
  glDeleteTextures(1, &texture);
}

void BM_PngFileToTexturePlain(benchmark::State& _state) {
  if (!k47bench::SharedFrame().Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : _state) {
    const std::string file = ReadWhole(Files().png.c_str());
    unsigned char* out = static_cast<unsigned char*>(std::malloc(std::size_t(kWidth) * kHeight * 4));
    PlainPngSource source{&file, 0};
    if (!PlainPngDecode(&source, out, true)) _state.SkipWithError("decode failed");
    UploadAndDelete(out, kWidth, kHeight);
    std::free(out);
  }
}
BENCHMARK(BM_PngFileToTexturePlain)->Unit(benchmark::kMillisecond);

void BM_JpegFileToTexturePlain(benchmark::State& _state) {
  if (!k47bench::SharedFrame().Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : _state) {
    const std::string file = ReadWhole(Files().jpeg.c_str());
    int width = 0, height = 0;
    unsigned char* out = PlainJpegDecode(file, JCS_EXT_BGRA, width, height);
    UploadAndDelete(out, width, height);
    std::free(out);
  }
}
BENCHMARK(BM_JpegFileToTexturePlain)->Unit(benchmark::kMillisecond);

// A 1024x1024 ARGB .pvrlzo: decompression (allocated, above the shared buffer) and the
// checked pixel view a surface uploads from.
void BM_PvrLzoDecompress(benchmark::State& _state) {
  std::string payload(1024 * 1024 * 4, '\0');
  const std::vector<unsigned char> scene = Scene(4);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = char(scene[i % scene.size()]);
  const std::string file = k47test::MakePvrLzo(k47test::MakePvr(5, 1024, 1024, payload));
  for (auto _ : _state) {
    vq::u32 size = vq::u32(file.size());
    void* data = nullptr;
    bool allocated = false;
    if (!vq::graphics::CPVRImageContainer::Decompress(file.data(), &size, &data, &allocated))
      _state.SkipWithError("decompress failed");
    vq::graphics::PVRPixels pixels;
    benchmark::DoNotOptimize(vq::graphics::CPVRImageContainer::GetPixels(data, size, pixels));
    vq::graphics::CPVRImageContainer::FreeDecompressed(data, allocated);
  }
  _state.SetBytesProcessed(_state.iterations() * payload.size());
}
BENCHMARK(BM_PvrLzoDecompress)->Unit(benchmark::kMillisecond);

}  // namespace
