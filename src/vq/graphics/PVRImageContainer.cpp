/*
 * Loads PVR texture containers from the game pack, optionally LZO-compressed (.pvrlzo) with an
 * eight-byte trailer holding a magic word and the decompressed size. CContainerFile holds the pack
 * block and any decompressed copy for the length of one call. ReadHeader and UsePixels check the
 * header and map the one-byte pixel type to an internal format. UsePixels then hands the pixels to
 * a callback, rewriting RGBA orders into ARGB when GetLoadedFormat picks another format. Small
 * files decompress into one shared static buffer, so containers are read one at a time on the main
 * thread.
 */
#include "vq/graphics/PVRImageContainer.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/SurfaceFormat.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/imagelib/ImageData.h"

namespace vq::graphics {

// Compared with the first word of the trailer at the end of a .pvrlzo file.
const u32 g_LzoMagicNumber = 0x7D620ABD;

namespace {

// Byte offsets into the header. Width and height are little-endian u32s; only the single byte at
// OffsetFlags is read as the pixel type.
const u32 OffsetHeight = 4;
const u32 OffsetWidth = 8;
const u32 OffsetFlags = 16;
const u32 OffsetTag = 44;

const u32 PixelTypePVRTC2 = 24;
const u32 PixelTypePVRTC4 = 25;

// The magic word followed by the decompressed size.
const u32 LzoTrailerSize = 8;

// Little-endian on any host: bytes 01 02 00 00 give 513.
u32 ReadU32(const u8* _p) {
  return u32(_p[0]) | u32(_p[1]) << 8 | u32(_p[2]) << 16 | u32(_p[3]) << 24;
}

// The four tag bytes sit at offsets 44 to 47.
bool HasTag(const u8* _header) {
  return _header[OffsetTag] == 'P' && _header[OffsetTag + 1] == 'V' && _header[OffsetTag + 2] == 'R' &&
         _header[OffsetTag + 3] == '!';
}

// A container file from the game pack, decompressed when it is a .pvrlzo; what it took
// is given back on destruction.
class CContainerFile {
 public:
  explicit CContainerFile(const char* _path) {
    if (!_path || !*_path) return;
    m_PackData = misc::g_GamePack::Instance().GetFile(_path, &m_Size);
    if (!m_PackData) return;
    m_Data = m_PackData;
    // Matches ".pvrlzo" anywhere in the path. A failed decompression leaves Data() null so callers
    // fail, while the destructor still gives the pack block back.
    if (std::strstr(_path, ".pvrlzo")) {
      void* out = nullptr;
      if (CPVRImageContainer::Decompress(m_PackData, &m_Size, &out, &m_Allocated)) {
        m_Data = out;
      } else {
        m_Data = nullptr;
        m_Size = 0;
      }
    }
  }
  ~CContainerFile() {
    // Only a copy distinct from the pack data is freed, and FreeDecompressed deletes it only when
    // it was heap-allocated.
    if (m_Data && m_Data != m_PackData) CPVRImageContainer::FreeDecompressed(const_cast<void*>(m_Data), m_Allocated);
    if (m_PackData) misc::g_GamePack::Instance().Release(m_PackData);
  }
  CContainerFile(const CContainerFile&) = delete;
  CContainerFile& operator=(const CContainerFile&) = delete;

  const void* Data() const { return m_Data; }
  u32 Size() const { return m_Size; }

 private:
  const void* m_PackData = nullptr;
  const void* m_Data = nullptr;
  u32 m_Size = 0;
  bool m_Allocated = false;
};

// OpenGL-order pixels rewritten in the layout of their ARGB twin: RGBA 8888 bytes R, G, B, A
// become B, G, R, A; 16-bit RGBA words move alpha from the low bits to the high ones.
void ConvertToArgb(u8 _format, const u8* _source, u32 _size, std::vector<u8>& _out) {
  // Copied first, then rewritten in place.
  _out.assign(_source, _source + _size);
  if (_format == InternalFormatRGBA8888) {
    // Red and blue trade places; green and alpha stay.
    for (u32 i = 0; i + 3 < _size; i += 4) std::swap(_out[i], _out[i + 2]);
    return;
  }
  // Little-endian 16-bit words, and any 16-bit format other than 4444 takes the 5551 formula:
  // RGBA4444 0x1234 becomes 0x4123, RGBA5551 0xF801 becomes 0xFC00.
  for (u32 i = 0; i + 1 < _size; i += 2) {
    const u16 rgba = u16(_source[i] | _source[i + 1] << 8);
    const u16 argb = _format == InternalFormatRGBA4444 ? u16(rgba >> 4 | (rgba & 0xF) << 12)
                                                      : u16(rgba >> 1 | (rgba & 1) << 15);
    _out[i] = u8(argb);
    _out[i + 1] = u8(argb >> 8);
  }
}

// One container at a time, on the main thread (the buffer is shared by every call).
u8 g_DecompressBuffer[CPVRImageContainer::StaticBufferSize];

}  // namespace

bool CPVRImageContainer::ReadHeader(const char* _path, u32* _width, u32* _height, u8* _format) {
  CContainerFile file(_path);
  return file.Data() && ReadHeaderFromMemory(file.Data(), file.Size(), _width, _height, _format);
}

bool CPVRImageContainer::UsePixels(const char* _path, const std::function<bool(const PVRPixels&)>& _use) {
  CContainerFile file(_path);
  PVRPixels pixels;
  if (!file.Data() || !GetPixels(file.Data(), file.Size(), pixels)) return false;
  // A format that loads as it is goes straight from the file's memory with no copy.
  const u8 loaded = GetLoadedFormat(pixels.InternalFormat);
  if (loaded == pixels.InternalFormat) return _use(pixels);
  std::vector<u8> converted;
  // The converted bytes live only until _use returns, so the callback must not keep the pointer.
  ConvertToArgb(pixels.InternalFormat, pixels.Data, pixels.Size, converted);
  pixels.Data = converted.data();
  pixels.InternalFormat = loaded;
  return _use(pixels);
}

bool CPVRImageContainer::Load(const char* _path, CSurface* _surface) {
  if (!_path || !*_path || !_surface) return false;
  // The surface's SetData result is the result of Load.
  return UsePixels(_path, [_surface](const PVRPixels& _p) {
    return _surface->SetData(_p.Data, _p.Size, _p.Width, _p.Height, _p.InternalFormat);
  });
}

// PVR pixel types 2 and 19 both map to RGB565; any unknown type gives InternalFormatNone, which
// every caller rejects.
u8 CPVRImageContainer::MapPixelType(u32 _pixelType) {
  switch (_pixelType) {
    case 0: return InternalFormatARGB4444;
    case 1: return InternalFormatARGB1555;
    case 2: return InternalFormatRGB565;
    case 5: return InternalFormatARGB8888;
    case 16: return InternalFormatRGBA4444;
    case 17: return InternalFormatRGBA5551;
    case 18: return InternalFormatRGBA8888;
    case 19: return InternalFormatRGB565;
    case PixelTypePVRTC2: return InternalFormatPVRTC2;
    case PixelTypePVRTC4: return InternalFormatPVRTC4;
    case 32: return InternalFormatDXT1;
    case 34: return InternalFormatDXT3;
    case 36: return InternalFormatDXT5;
    case 54: return InternalFormatETC1;
    default: return InternalFormatNone;
  }
}

u32 CPVRImageContainer::GetDataSize(u32 _pixelType, u32 _width, u32 _height) {
  if (_pixelType == PixelTypePVRTC2 || _pixelType == PixelTypePVRTC4) {
    // PVRTC blocks are 8x4 pixels at 2 bpp or 4x4 at 4 bpp, 8 bytes each, with at least 2x2
    // blocks: 64x64 at 4 bpp needs 16*16*8 = 2048 bytes, and 8x8 at 2 bpp is raised from 1x2 to
    // 2x2 blocks, 32 bytes.
    u32 across = _pixelType == PixelTypePVRTC2 ? _width / 8 : _width / 4;
    u32 down = _height / 4;
    if (across < 2) across = 2;
    if (down < 2) down = 2;
    return across * down * 8;
  }
  return u32(GetImageBytes(MapPixelType(_pixelType), _width, _height));
}

bool CPVRImageContainer::ReadHeaderFromMemory(const void* _data, u32 _size, u32* _width, u32* _height,
                                              u8* _format) {
  const u8* bytes = static_cast<const u8*>(_data);
  // Rejects without asserting, unlike GetPixels.
  if (!bytes || _size < HeaderSize || !HasTag(bytes)) return false;
  const u8 format = MapPixelType(bytes[OffsetFlags]);
  if (format == InternalFormatNone) return false;
  if (_width) *_width = ReadU32(bytes + OffsetWidth);
  if (_height) *_height = ReadU32(bytes + OffsetHeight);
  if (_format) *_format = format;
  return true;
}

bool CPVRImageContainer::GetPixels(const void* _data, u32 _size, PVRPixels& _pixels) {
  _pixels = PVRPixels();
  const u8* bytes = static_cast<const u8*>(_data);
  if (!bytes || _size < HeaderSize) return false;
  if (!HasTag(bytes)) {
    VQ_ASSERT_TEXT(false, "PVR!");
    return false;
  }
  const u32 pixelType = bytes[OffsetFlags];
  const u8 format = MapPixelType(pixelType);
  if (format == InternalFormatNone) {
    VQ_ASSERT_TEXT(false, "unsupported pixel type");
    return false;
  }
  const u32 width = ReadU32(bytes + OffsetWidth);
  const u32 height = ReadU32(bytes + OffsetHeight);
  // Zero or oversized sides are rejected before the data size is computed.
  if (width == 0 || height == 0 || width > misc::imagelib::MaximumImageSide ||
      height > misc::imagelib::MaximumImageSide)
    return false;
  // The header's own data size is not trusted: the upload reads what the size and the
  // format need, so that much must be in the file.
  const u32 needed = GetDataSize(pixelType, width, height);
  // _size is at least HeaderSize here, so the subtraction cannot wrap; a zero size means the
  // format's size is unknown.
  if (needed == 0 || needed > _size - HeaderSize) return false;
  _pixels.Data = bytes + HeaderSize;
  _pixels.Size = needed;
  _pixels.Width = width;
  _pixels.Height = height;
  _pixels.InternalFormat = format;
  return true;
}

bool CPVRImageContainer::Decompress(const void* _lzoData, u32* _size, void** _data, bool* _allocated) {
  VQ_ASSERT_TEXT(_allocated, "_allocated");
  VQ_ASSERT_TEXT(_size, "_size");
  VQ_ASSERT_TEXT(_data, "_data");
  if (!_allocated || !_size || !_data || !_lzoData) return false;
  *_data = nullptr;
  *_allocated = false;
  // A static local, so lzo_init runs once per process and its result is kept.
  static const bool initialised = lzo_init() == LZO_E_OK;
  VQ_ASSERT_TEXT(initialised, "result == LZO_E_OK");
  if (!initialised) return false;
  const u8* bytes = static_cast<const u8*>(_lzoData);
  // The compressed stream is everything before the trailer.
  if (*_size < LzoTrailerSize) return false;
  const u32 compressedSize = *_size - LzoTrailerSize;
  const bool magicOk = ReadU32(bytes + compressedSize) == g_LzoMagicNumber;
  VQ_ASSERT_TEXT(magicOk, "*(unsigned*)((char*)_lzo_data + *_size - 8) == g_LzoMagicNumber");
  if (!magicOk) return false;
  const u32 expected = ReadU32(bytes + compressedSize + 4);
  // Sizes up to StaticBufferSize use the shared buffer; larger ones are heap-allocated, and
  // *_allocated tells FreeDecompressed which.
  if (expected == 0 || expected > MaximumDecompressedSize) return false;
  const bool allocate = expected > StaticBufferSize;
  u8* out = allocate ? new (std::nothrow) u8[expected] : g_DecompressBuffer;
  if (!out) return false;
  lzo_uint actual = expected;
  // The safe decompressor never writes past the expected size nor reads past the input.
  const int result = lzo1x_decompress_safe(bytes, compressedSize, out, &actual, nullptr);
  VQ_ASSERT_TEXT(result == LZO_E_OK, "result == LZO_E_OK");
  VQ_ASSERT_TEXT(result != LZO_E_OK || actual == expected, "actual_out_size == out_size");
  // Output shorter than the trailer's size is rejected as well as a decoder error.
  if (result != LZO_E_OK || actual != expected) {
    if (allocate) delete[] out;
    return false;
  }
  *_data = out;
  *_size = u32(actual);
  *_allocated = allocate;
  return true;
}

// The shared static buffer is never freed.
void CPVRImageContainer::FreeDecompressed(void* _data, bool _allocated) {
  if (_allocated) delete[] static_cast<u8*>(_data);
}

}  // namespace vq::graphics
