/*
 * Implements CTexture as a reference-counted surface paired with a data block that lists the
 * surface's parts as UV rectangles and the frames' order and delays. The surface is held through
 * AddRef and Release. The block is either owned (a calloc or malloc block, freed with std::free)
 * or borrowed (declared or static), and m_OwnsData records which. Every change of surface or block
 * calls CPixelSources::Changed. Animation time maps to a frame through frame_map and frame_delays,
 * and pixel reads go through a CFramePixels built from the frame's part and the surface's buffer.
 */
#include "vq/graphics/Texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vq/diag/Assert.h"
#include "vq/graphics/PixelSources.h"

namespace vq::graphics {

namespace {

const UVRect g_EmptyRect = {0, 0, 0, 0};
using TextureDesc = CTexture::TextureDesc;

}  // namespace

// calloc zeroes every field not set below, and placement new builds the block in that memory. A
// null id becomes an empty one. The caller must release the result with std::free, which AdoptData
// arranges.
CTexture::TextureDesc* MakeWholeSurfaceDesc(const char* _id, u16 _width, u16 _height) {
  const u32 size = TextureDesc::BlockSize(1);
  void* block = std::calloc(1, size);
  if (!block) return nullptr;
  auto* desc = new (block) TextureDesc{};
  desc->id = _id ? _id : "";
  desc->id.UpdateHash();
  desc->width = _width;
  desc->height = _height;
  desc->parts_amount = 1;
  desc->Parts()[0] = UVRect{0, 0, 1, 1};
  // One frame of delay 0 and one map entry, each followed by its end marker, so GetFrameByTime
  // answers 0 for every time.
  desc->frame_delays[0] = 0;
  desc->frame_delays[1] = s16(TextureDesc::DelayEnd);
  desc->frame_delays_count = 1;
  desc->frame_map[0] = 0;
  desc->frame_map[1] = s8(TextureDesc::MapEnd);
  desc->frame_map_count = 1;
  return desc;
}

// A null surface leaves a texture with neither surface nor data.
CTexture::CTexture(CSurface* _surface) {
  VQ_ASSERT_TEXT(_surface, "_surface");
  if (!_surface) return;
  SetSurface(_surface);
  AdoptData(MakeWholeSurfaceDesc("", _surface->GetWidth(), _surface->GetHeight()));
}

CTexture::CTexture(const CTexture& _other) {
  if (_other.m_Surface) SetSurface(_other.m_Surface);
  CopyData(_other);
}

// The other surface is AddRef'd before our own is released, so assigning between two textures that
// share a surface never drops its count to zero in between. A null source surface leaves this
// texture with none.
CTexture& CTexture::operator=(const CTexture& _other) {
  if (this == &_other) return *this;
  if (_other.m_Surface) _other.m_Surface->AddRef();
  if (m_Surface) m_Surface->Release();
  m_Surface = _other.m_Surface;
  FreeData();
  CopyData(_other);
  return *this;
}

CTexture::~CTexture() {
  if (m_Surface) m_Surface->Release();
  FreeData();
}

void CTexture::FreeData() {
  // Only owned blocks are freed. Borrowed ones are merely forgotten.
  if (m_OwnsData) std::free(const_cast<TextureDesc*>(m_Data));
  m_Data = nullptr;
  m_OwnsData = false;
  CPixelSources::Changed();
}

// Expects no current block (as after FreeData). Static blocks are shared without ownership. Others
// are copied byte for byte at the size of their part count. If malloc fails, the texture is left
// without data.
void CTexture::CopyData(const CTexture& _other) {
  if (!_other.m_Data) return;
  if (_other.m_Data->flags & TextureDesc::FlagStatic) {
    m_Data = _other.m_Data;
    return;
  }
  const u32 size = TextureDesc::BlockSize(_other.m_Data->parts_amount);
  void* block = std::malloc(size);
  if (!block) return;
  std::memcpy(block, _other.m_Data, size);
  m_Data = static_cast<const TextureDesc*>(block);
  m_OwnsData = true;
}

void CTexture::SetSurface(CSurface* _surface) {
  VQ_ASSERT_TEXT(_surface, "_surface");
  if (!_surface) return;
  _surface->AddRef();
  if (m_Surface) m_Surface->Release();
  m_Surface = _surface;
  CPixelSources::Changed();
}

// FreeData has cleared m_OwnsData, so a declared block is never freed here.
void CTexture::SetDeclaredData(const TextureDesc* _data) {
  FreeData();
  m_Data = _data;
}

void CTexture::AdoptData(TextureDesc* _data) {
  FreeData();
  m_Data = _data;
  m_OwnsData = _data != nullptr;
}

u32 CTexture::GetWidth() const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  return m_Data ? m_Data->width : 0;
}

u32 CTexture::GetHeight() const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  return m_Data ? m_Data->height : 0;
}

const UVRect& CTexture::GetSurfaceRect() const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  if (!m_Data || m_Data->parts_amount == 0) return g_EmptyRect;
  return m_Data->Parts()[0];
}

const UVRect& CTexture::GetFrameSurfaceRect(s32 _frame) const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  if (!m_Data || m_Data->parts_amount == 0) return g_EmptyRect;
  // A frame outside [0, parts_amount) falls back to part 0.
  if (_frame >= 0 && u32(_frame) < m_Data->parts_amount) return m_Data->Parts()[_frame];
  return m_Data->Parts()[0];
}

s32 CTexture::GetAnimTime() const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  return m_Data ? m_Data->anim_time : 0;
}

s32 CTexture::GetFrameByTime(s32 _time) const {
  VQ_ASSERT_TEXT(m_Data, "m_Data");
  if (!m_Data) return -1;
  const TextureDesc& d = *m_Data;
  if (d.frame_delays_count == 0) return -1;
  if (d.frame_delays_count == 1) return 0;
  // Reads of frame_map are bounded by MaximumFrames, whatever count the block declares.
  const u32 mapCount = d.frame_map_count < TextureDesc::MaximumFrames ? d.frame_map_count : TextureDesc::MaximumFrames;
  if (mapCount == 0) return -1;
  if (mapCount == 1) return d.frame_map[0];
  // A total time of 0 has no modulo: such an animation stands on its last frame, as a
  // finished "once" animation does.
  if ((d.anim_type == 1 || d.anim_time <= 0) && _time >= d.anim_time) return d.frame_map[mapCount - 1];
  // 64 bits: a time near the lowest int (a script's clock set far back) minus the delays
  // must not overflow; any time before the start is within the first frame.
  s64 t = _time;
  // Only times at or past anim_time wrap. Example: map {0,1,2}, delays {100,100,200}, anim_time
  // 400, time 650: t = 250, then 150, 50, -150, giving frame 2. A negative t goes below zero at
  // the first valid entry.
  if (t >= d.anim_time) t %= d.anim_time;
  for (u32 i = 0; i < mapCount; ++i) {
    const s8 frame = d.frame_map[i];
    if (frame < 0 || u32(frame) >= TextureDesc::MaximumFrames) continue;
    t -= d.frame_delays[frame];
    if (t < 0) return frame;
  }
  // The delays of the valid entries did not add up beyond t.
  return -1;
}

// The sum of the delays of play positions before _index: with the example above, index 2 gives
// 200.
s16 CTexture::GetTimeByFrame(u32 _index) const {
  VQ_ASSERT_TEXT(m_Data, "m_Data");
  if (!m_Data || _index >= m_Data->frame_map_count) return 0;
  s32 time = 0;
  for (u32 i = 0; i < _index && i < TextureDesc::MaximumFrames; ++i) {
    const s8 frame = m_Data->frame_map[i];
    if (frame >= 0 && u32(frame) < TextureDesc::MaximumFrames) time += m_Data->frame_delays[frame];
  }
  return s16(time);
}

void CTexture::CreateBuffer() {
  if (m_Surface && !m_Surface->GetBuffer()) m_Surface->CreateBuffer();
}

bool CTexture::LoadBuffer() { return m_Surface && m_Surface->LoadBuffer(); }

void CTexture::DropBuffer() {
  if (m_Surface) m_Surface->DropBuffer();
}

bool CTexture::CommitBits() { return m_Surface && m_Surface->CommitBits(); }

bool CTexture::SurfaceIsBuffer() const { return m_Surface && m_Surface->GetBuffer(); }

// Frame -1 takes part 0 directly. The part's top-left corner in pixels is the surface size times
// u1 and v1, truncated: a 256-wide surface with u1 0.5 gives left 128. With a texture width of 100
// and left 200, x lies in [0, 56).
CFramePixels CTexture::GetFramePixels(s32 _frame) const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  if (!m_Data || !m_Surface || !m_Surface->GetBuffer()) return CFramePixels();
  VQ_ASSERT_TEXT(m_Data->parts_amount > 0, "m_Data->parts_amount > 0");
  if (m_Data->parts_amount == 0) return CFramePixels();
  const UVRect& part = _frame == -1 ? m_Data->Parts()[0] : GetFrameSurfaceRect(_frame);
  const u32 sw = m_Surface->GetWidth(), sh = m_Surface->GetHeight();
  const s64 left = s64(float(sw) * part.u1), top = s64(float(sh) * part.v1);
  // A pixel must lie inside both the texture's own size and the surface.
  return CFramePixels(m_Surface->GetBuffer(), top * sw + left, sw, std::max<s64>(0, -left),
                      std::min<s64>(m_Data->width, s64(sw) - left), std::max<s64>(0, -top),
                      std::min<s64>(m_Data->height, s64(sh) - top));
}

// Reads 0 where there is no pixel.
u32 CTexture::Pixel(s32 _x, s32 _y, s32 _frame) const {
  const u32* p = GetPixelPtr(_x, _y, _frame);
  return p ? *p : 0;
}

}  // namespace vq::graphics
