// A texture: what the program draws. A surface plus a texture data block that says which
// rectangles of the surface are its parts and, when animated, the order and time of its
// frames. Declared textures use their block inside the declarations; others own theirs.
#pragma once
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/UVRect.h"
#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::graphics {

// The pixels of one texture frame in its surface's system copy, worked out once for many
// reads; At gives GetPixelPtr's answers. Empty (every read null) without a copy.
class CFramePixels {
 public:
  CFramePixels() = default;
  CFramePixels(u32* _buffer, s64 _origin, u32 _stride, s64 _xBegin, s64 _xEnd, s64 _yBegin, s64 _yEnd)
      : m_Buffer(_buffer), m_Origin(_origin), m_Stride(_stride) {
    SetRange(_xBegin, _xEnd, m_XBegin, m_XSpan);
    SetRange(_yBegin, _yEnd, m_YBegin, m_YSpan);
  }

  // Inline: hit tests ask at every call. Each range is one unsigned comparison.
  u32* At(s32 _x, s32 _y) const {
    if (u32(_x) - m_XBegin >= m_XSpan || u32(_y) - m_YBegin >= m_YSpan) return nullptr;
    return m_Buffer + (m_Origin + s64(_y) * m_Stride + _x);
  }
  // The frame's pixel (0, 0) when the pixels on the surface start there and are not none,
  // else null: then (x, y) below Width() and Height() lies at y * Stride() + x from it.
  const u32* OriginPixel() const {
    return m_XBegin == 0 && m_YBegin == 0 && m_XSpan != 0 && m_YSpan != 0 ? m_Buffer + m_Origin : nullptr;
  }
  u32 Stride() const { return m_Stride; }
  u32 Width() const { return m_XSpan; }
  u32 Height() const { return m_YSpan; }

 private:
  // A range that holds no pixel becomes [0, 0): its start may lie outside 32 bits.
  static void SetRange(s64 _begin, s64 _end, u32& _start, u32& _span) {
    const bool empty = _end <= _begin;
    _start = empty ? 0 : u32(_begin);
    _span = empty ? 0 : u32(_end - _begin);
  }

  u32* m_Buffer = nullptr;
  // The frame's pixel (0, 0) in the buffer, counted in pixels; may lie outside it.
  s64 m_Origin = 0;
  u32 m_Stride = 0;
  // The frame pixels that lie on the surface: x in [begin, begin + span), y likewise; both
  // within [0, the texture's size), so 32 bits hold them.
  u32 m_XBegin = 0, m_XSpan = 0, m_YBegin = 0, m_YSpan = 0;
};

class CTexture {
 public:
  using TextureDesc = core::CTextureDeclarationsLoader::TextureDesc;

  CTexture() = default;
  // A whole-surface texture: one part (0, 0, 1, 1), one frame, the surface's size.
  explicit CTexture(CSurface* _surface);
  CTexture(const CTexture& _other);
  CTexture& operator=(const CTexture& _other);
  ~CTexture();

  void SetSurface(CSurface* _surface);
  CSurface* GetSurface() const { return m_Surface; }
  // The block is used, not copied; the texture never frees it.
  void SetDeclaredData(const TextureDesc* _data);
  // Takes a std::malloc block that the texture frees.
  void AdoptData(TextureDesc* _data);
  const TextureDesc* GetData() const { return m_Data; }

  u32 GetWidth() const;
  u32 GetHeight() const;
  const UVRect& GetSurfaceRect() const;
  const UVRect& GetFrameSurfaceRect(s32 _frame) const;
  // Inline: hit tests ask at every call.
  u32 EnumFrames() const {
    VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
    return m_Data ? m_Data->frame_delays_count : 0;
  }
  bool IsAnimated() const { return EnumFrames() > 1; }
  s32 GetAnimTime() const;
  // The frame to show _time ms after the animation started; -1 when there is none.
  s32 GetFrameByTime(s32 _time) const;
  // Start time of play position _index.
  s16 GetTimeByFrame(u32 _index) const;

  void CreateBuffer();
  bool LoadBuffer();
  void DropBuffer();
  bool CommitBits();
  bool SurfaceIsBuffer() const;
  // The buffer pixel at (x, y) of a frame (-1: part 0); null outside the frame or surface.
  u32* GetPixelPtr(s32 _x, s32 _y, s32 _frame) const { return GetFramePixels(_frame).At(_x, _y); }
  CFramePixels GetFramePixels(s32 _frame) const;
  u32 Pixel(s32 _x, s32 _y, s32 _frame) const;

  // Scripts make textures of their own and hand them to images and fonts, which watch it.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  void FreeData();
  void CopyData(const CTexture& _other);

  CSurface* m_Surface = nullptr;
  const TextureDesc* m_Data = nullptr;
  // Blocks of the declarations and static blocks are someone else's.
  bool m_OwnsData = false;
  misc::CLifeToken m_Life;
};

// An owned whole-surface block of one part: the layout every texture block has.
CTexture::TextureDesc* MakeWholeSurfaceDesc(const char* _id, u16 _width, u16 _height);

}  // namespace vq::graphics
