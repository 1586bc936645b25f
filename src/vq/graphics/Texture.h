// A texture: what the program draws. A surface plus a texture data block that says which
// rectangles of the surface are its parts and, when animated, the order and time of its
// frames. Declared textures use their block inside the declarations; others own theirs.
#pragma once
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/UVRect.h"
#include "vq/misc/Types.h"

namespace vq::graphics {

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
  u32 EnumFrames() const;
  bool IsAnimated() const;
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
  u32* GetPixelPtr(s32 _x, s32 _y, s32 _frame) const;
  u32 Pixel(s32 _x, s32 _y, s32 _frame) const;

 private:
  void FreeData();
  void CopyData(const CTexture& _other);

  CSurface* m_Surface = nullptr;
  const TextureDesc* m_Data = nullptr;
  // Blocks of the declarations and static blocks are someone else's.
  bool m_OwnsData = false;
};

// An owned whole-surface block of one part: the layout every texture block has.
CTexture::TextureDesc* MakeWholeSurfaceDesc(const char* _id, u16 _width, u16 _height);

}  // namespace vq::graphics
