// Texture storage and uploads. A8R8G8B8 words are little-endian B, G, R, A bytes in
// memory, which GL reads as BGRA; the 16-bit formats use the matching reversed packings.
#include "vq/graphics/gl/GlTexture.h"

#include "vq/graphics/DxtDecoder.h"
#include "vq/graphics/gl/GlContext.h"

namespace vq::graphics::gl {
namespace {

// The three values glTexImage2D takes for an uncompressed format: the storage format, the client
// pixel order and the packed type.
struct GlFormat {
  GLenum internal;
  GLenum format;
  GLenum type;
};

// Maps the 16-bit formats to their GL packings. Every other format falls back to 32-bit BGRA,
// which is also what StoredFormat yields for DXT data decoded on the CPU.
GlFormat UncompressedFormat(TextureFormat _format) {
  switch (_format) {
    case FormatA4R4G4B4:
      return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case FormatR5G6B5:
      return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case FormatA1R5G5B5:
      return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    default:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  }
}

// Any format other than DXT1 or DXT3 is taken as DXT5.
GLenum CompressedFormat(TextureFormat _format) {
  switch (_format) {
    case FormatDXT1:
      return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case FormatDXT3:
      return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
      return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  }
}

}  // namespace

CGlTexture::CGlTexture(u32 _width, u32 _height, TextureFormat _format, bool _renderTarget,
                       bool _decodeDxt)
    : m_Generation(CurrentContextGeneration()),
      m_Width(_width), m_Height(_height), m_Format(_format), m_RenderTarget(_renderTarget),
      m_DecodeDxt(_decodeDxt) {
  // Zero size, a zero pitch or a compressed render target leaves m_Name at 0. Then GetName and
  // GetFramebuffer return 0, and LockRect and UploadWhole refuse with ResultInvalidCall.
  if (_width == 0 || _height == 0 || FormatPitch(_format, _width) == 0) return;
  if (_renderTarget && IsCompressedFormat(_format)) return;
  glGenTextures(1, &m_Name);
  glBindTexture(GL_TEXTURE_2D, m_Name);
  // Only level 0 is ever filled, and a maximum level of 0 keeps the texture complete without
  // mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  GLint w = static_cast<GLint>(_width), h = static_cast<GLint>(_height);
  // Storage is allocated without contents; EnsureDefined or the first upload fills it. With DXT
  // decoding on, a compressed format is stored as 32-bit BGRA instead.
  if (IsCompressedFormat(_format) && !_decodeDxt) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedFormat(_format), w, h, 0,
                           static_cast<GLsizei>(FormatPitch(_format, _width) * FormatRows(_format, _height)),
                           nullptr);
  } else {
    GlFormat f = UncompressedFormat(StoredFormat());
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, w, h, 0, f.format, f.type, nullptr);
  }
  // A GL error after allocation deletes the texture, so it then behaves like one that was never
  // made.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &m_Name);
    m_Name = 0;
  }
}

CGlTexture::~CGlTexture() {
  if (m_Generation != CurrentContextGeneration()) return;
  if (m_Framebuffer) glDeleteFramebuffers(1, &m_Framebuffer);
  if (m_Name) glDeleteTextures(1, &m_Name);
}

GLuint CGlTexture::GetName() {
  EnsureDefined();
  return m_Name;
}

// Zero-fills the storage once, because it was allocated without contents. It runs before the first
// lock that reads, before framebuffer use and whenever GetName is called. It is skipped after any
// upload, for a texture without a name and in an older context generation. The buffer size is the
// stored format's pitch times its rows.
void CGlTexture::EnsureDefined() {
  if (m_Defined || !m_Name || m_Generation != CurrentContextGeneration()) return;
  m_Defined = true;
  glBindTexture(GL_TEXTURE_2D, m_Name);
  // An alignment of 1 makes GL take the rows as tightly packed, whatever their byte length.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const TextureFormat stored = StoredFormat();
  std::vector<u8> zero(static_cast<size_t>(FormatPitch(stored, m_Width)) * FormatRows(stored, m_Height));
  GLsizei w = static_cast<GLsizei>(m_Width), h = static_cast<GLsizei>(m_Height);
  if (IsCompressedFormat(stored)) {
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, CompressedFormat(stored),
                              static_cast<GLsizei>(zero.size()), zero.data());
  } else {
    GlFormat f = UncompressedFormat(stored);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, f.format, f.type, zero.data());
  }
}

// Made on first use and then kept; only render targets that have a texture get one. Defining the
// contents first makes a new target start from zeros.
GLuint CGlTexture::GetFramebuffer() {
  if (!m_RenderTarget || !m_Name) return 0;
  EnsureDefined();
  if (!m_Framebuffer) {
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Name, 0);
  }
  return m_Framebuffer;
}

// Hands out a staging copy laid out with the format's pitch. Without LockDiscard it first holds
// the current contents; with LockDiscard, and for compressed formats, it starts as zeros. A second
// lock before UnlockRect fails.
DeviceResult CGlTexture::LockRect(LockedRect& _locked, u32 _flags) {
  _locked = LockedRect();
  if (!m_Name || m_Locked || m_Generation != CurrentContextGeneration()) return ResultInvalidCall;
  const u32 pitch = FormatPitch(m_Format, m_Width);
  m_Staging.assign(static_cast<size_t>(pitch) * FormatRows(m_Format, m_Height), 0);
  if (!(_flags & LockDiscard)) {
    EnsureDefined();
    ReadBack();
  }
  m_Locked = true;
  _locked.Pitch = static_cast<s32>(pitch);
  _locked.Bits = m_Staging.data();
  return ResultOk;
}

// Uploads the whole staging copy, however little changed, and then frees it. Marking the texture
// defined stops EnsureDefined from zeroing it later.
DeviceResult CGlTexture::UnlockRect() {
  if (!m_Locked) return ResultInvalidCall;
  m_Locked = false;
  m_Defined = true;
  Upload(m_Staging.data());
  std::vector<u8>().swap(m_Staging);
  return glGetError() == GL_NO_ERROR ? ResultOk : ResultFail;
}

// Takes a full image in the format's own layout, which means compressed blocks for DXT, and
// replaces all contents. It is refused while the texture is locked.
DeviceResult CGlTexture::UploadWhole(const void* _rows) {
  if (!_rows || !m_Name || m_Locked || m_Generation != CurrentContextGeneration()) return ResultInvalidCall;
  m_Defined = true;
  Upload(_rows);
  return glGetError() == GL_NO_ERROR ? ResultOk : ResultFail;
}

// DXT data is kept as A8R8G8B8 when the device decodes it on the CPU; every other format is stored
// as given.
TextureFormat CGlTexture::StoredFormat() const {
  return IsCompressedFormat(m_Format) && m_DecodeDxt ? FormatA8R8G8B8 : m_Format;
}

// Always replaces the whole of level 0. Decoded DXT expands to one 32-bit word per pixel before
// the upload, so a 64x64 texture gives 4096 words.
void CGlTexture::Upload(const void* _rows) {
  glBindTexture(GL_TEXTURE_2D, m_Name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLsizei w = static_cast<GLsizei>(m_Width), h = static_cast<GLsizei>(m_Height);
  if (IsCompressedFormat(m_Format)) {
    if (m_DecodeDxt) {
      std::vector<u32> pixels(static_cast<size_t>(m_Width) * m_Height);
      DecodeDxt(m_Format, static_cast<const u8*>(_rows), m_Width, m_Height, pixels.data());
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      pixels.data());
    } else {
      glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, CompressedFormat(m_Format),
                                static_cast<GLsizei>(FormatPitch(m_Format, m_Width) * FormatRows(m_Format, m_Height)),
                                _rows);
    }
    return;
  }
  GlFormat f = UncompressedFormat(m_Format);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, f.format, f.type, _rows);
}

// Only uncompressed contents can be read back; a compressed lock starts from zeros.
void CGlTexture::ReadBack() {
  if (IsCompressedFormat(m_Format)) return;
  glBindTexture(GL_TEXTURE_2D, m_Name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GlFormat f = UncompressedFormat(m_Format);
  // Writes straight into m_Staging, which LockRect sized as pitch times rows of this same
  // uncompressed format.
  glGetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, m_Staging.data());
}

}  // namespace vq::graphics::gl
