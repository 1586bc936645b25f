// JPEG through libjpeg(-turbo). Fatal library errors longjmp back into the one function
// that set the jump; it holds only plain data, so no destructor is skipped.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>

#include "vq/misc/imagelib/ImageDecoder.h"

namespace vq::misc::imagelib {

namespace {

struct JpegErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// The library's message is kept, not printed: the caller reports the failed file.
void OnJpegOutputMessage(j_common_ptr _info) {
  JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(_info->err);
  (*_info->err->format_message)(_info, err->Message);
}

void OnJpegErrorExit(j_common_ptr _info) {
  (*_info->err->output_message)(_info);
  std::longjmp(reinterpret_cast<JpegErrorManager*>(_info->err)->Jump, 1);
}

constexpr std::size_t SourceBufferSize = 4096;

struct JpegSource {
  jpeg_source_mgr Base;
  MemorySource* Source;
  bool StartOfFile;
  JOCTET Buffer[SourceBufferSize];
};

void OnInitSource(j_decompress_ptr _info) { reinterpret_cast<JpegSource*>(_info->src)->StartOfFile = true; }

// A file cut short ends with an inserted end-of-image marker, so it decodes to its full
// size with the missing part filled by the library.
boolean OnFillInputBuffer(j_decompress_ptr _info) {
  JpegSource* src = reinterpret_cast<JpegSource*>(_info->src);
  std::size_t n = src->Source->Read(src->Buffer, SourceBufferSize);
  if (n == 0) {
    if (src->StartOfFile) ERREXIT(_info, JERR_INPUT_EMPTY);
    WARNMS(_info, JWRN_JPEG_EOF);
    src->Buffer[0] = 0xFF;
    src->Buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->Base.next_input_byte = src->Buffer;
  src->Base.bytes_in_buffer = n;
  src->StartOfFile = false;
  return TRUE;
}

void OnSkipInputData(j_decompress_ptr _info, long _count) {
  if (_count <= 0) return;
  JpegSource* src = reinterpret_cast<JpegSource*>(_info->src);
  std::size_t count = std::size_t(_count);
  while (count > src->Base.bytes_in_buffer) {
    count -= src->Base.bytes_in_buffer;
    OnFillInputBuffer(_info);
  }
  src->Base.next_input_byte += count;
  src->Base.bytes_in_buffer -= count;
}

void OnTermSource(j_decompress_ptr) {}

// Huffman coding spends at least one bit on every 8x8 block of the first component (its DC
// difference), so data shorter than that cannot hold the image its header announces: a file
// cut to a sliver would otherwise be decoded, mostly invented, at the full size.
bool HoldsPlausibleData(const jpeg_decompress_struct& _info, std::size_t _bytes) {
  if (_info.arith_code || _info.num_components < 1) return true;
  const u64 blocks = u64(_info.comp_info[0].width_in_blocks) * _info.comp_info[0].height_in_blocks;
  return u64(_bytes) * 8 >= blocks;
}

// Reads the header, and the pixels when _pixels is given (a std::malloc block of
// width x height A8R8G8B8 values, owned by the caller on success). The gate sees the
// header's size before any pixel memory is taken.
bool ReadJpeg(MemorySource* _source, u32* _width, u32* _height, u32** _pixels, SizeGate* _gate) {
  jpeg_decompress_struct info;
  JpegErrorManager err;
  JpegSource source;
  info.err = jpeg_std_error(&err.Base);
  err.Base.error_exit = OnJpegErrorExit;
  err.Base.output_message = OnJpegOutputMessage;
  err.Message[0] = 0;
  u32* volatile pixels = nullptr;
  if (setjmp(err.Jump)) {
    std::free(pixels);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  source.Base.init_source = OnInitSource;
  source.Base.fill_input_buffer = OnFillInputBuffer;
  source.Base.skip_input_data = OnSkipInputData;
  source.Base.resync_to_restart = jpeg_resync_to_restart;
  source.Base.term_source = OnTermSource;
  source.Base.bytes_in_buffer = 0;
  source.Base.next_input_byte = nullptr;
  source.Source = _source;
  source.StartOfFile = true;
  info.src = &source.Base;
  jpeg_read_header(&info, TRUE);
  // libjpeg-turbo writes B, G, R, 0xFF directly: the A8R8G8B8 layout. Greyscale is
  // widened to grey RGB; CMYK has no such conversion and fails in start_decompress.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(&info);
  const u32 width = info.output_width;
  const u32 height = info.output_height;
  const bool admitted = !_gate || _gate->Admit(width, height);
  if (!admitted || width == 0 || height == 0 || width > MaximumImageSide || height > MaximumImageSide ||
      u64(width) * height > MaximumImagePixels || (_pixels && !HoldsPlausibleData(info, _source->Size))) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (_pixels) {
    jpeg_start_decompress(&info);
    if (info.output_components != 4) ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    pixels = static_cast<u32*>(std::malloc(std::size_t(width) * height * 4));
    if (!pixels) ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
    while (info.output_scanline < height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + std::size_t(info.output_scanline) * width);
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    *_pixels = pixels;
  }
  jpeg_destroy_decompress(&info);
  *_width = width;
  *_height = height;
  return true;
}

}  // namespace

bool CJPEGDecoder::ReadSizeFromMemory(const void* _data, std::size_t _size, u32& _width, u32& _height) {
  m_Source = MemorySource{static_cast<const u8*>(_data), _size, 0};
  return ReadJpeg(&m_Source, &_width, &_height, nullptr, nullptr);
}

bool CJPEGDecoder::DecodeFromMemory(const void* _data, std::size_t _size, ImageData& _image) {
  _image.Clear();
  m_Source = MemorySource{static_cast<const u8*>(_data), _size, 0};
  u32 width = 0, height = 0;
  u32* pixels = nullptr;
  m_Gate.HeaderWidth = m_Gate.HeaderHeight = 0;
  if (!ReadJpeg(&m_Source, &width, &height, &pixels, &m_Gate)) return false;
  _image.Adopt(pixels, width, height);
  return true;
}

}  // namespace vq::misc::imagelib
