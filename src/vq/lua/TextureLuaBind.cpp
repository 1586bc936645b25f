// Surfaces, textures and images. A texture made by a script has neither surface nor texture
// data, and an image may be asked to draw without a renderer: the wrappers here answer those
// cases instead of the engine members, which assume both.
#include <stdexcept>

#include "vq/diag/Log.h"
#include "vq/graphics/Image.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/Texture.h"
#include "vq/lua/GraphicsLuaBindParts.h"
#include "vq/lua/GraphicsLuaChecks.h"
#include "vq/lua/TimerLuaChecks.h"

namespace vq::graphics {

namespace {

using misc::FloatMatrix;
using misc::Rect;
using TextureId = vq::String<char, 88>;

// Logs a warning on each read of a texture without data, such as one made by the script
// constructor; callers then give their empty answer.
bool HasData(const CTexture& _texture) {
  if (_texture.GetData()) return true;
  VQ_LOG("lua", diag::LogWarning, "a texture without texture data was read: the answer is empty");
  return false;
}

// A texture-data reader that answers an empty value for a texture without data.
template <class F, F Member>
struct DataRead;
// Matches only const members of CTexture; Call checks HasData and otherwise returns R(), so false
// for a flag and 0 for a count or a time.
template <class R, class... A, R (CTexture::*Member)(A...) const>
struct DataRead<R (CTexture::*)(A...) const, Member> {
  // Arguments are forwarded unchanged; for GetTimeByFrame the frame stays u32.
  static R Call(const CTexture& _texture, A... _args) { return HasData(_texture) ? (_texture.*Member)(_args...) : R(); }
};

const UVRect& EmptyRect() {
  // A static rectangle, since the callers return a reference that must outlive the call.
  static const UVRect empty = {0, 0, 0, 0};
  return empty;
}

// The texture's whole surface rectangle, or the zero rectangle without data.
const UVRect& SurfaceRect(const CTexture& _texture) {
  return HasData(_texture) ? _texture.GetSurfaceRect() : EmptyRect();
}
const UVRect& FrameSurfaceRect(const CTexture& _texture, u32 _frame) {
  // The script's frame number goes to the engine as s32.
  return HasData(_texture) ? _texture.GetFrameSurfaceRect(s32(_frame)) : EmptyRect();
}
// A texture without data has no frame, so the answer is -1.
s32 FrameByTime(const CTexture& _texture, s32 _time) { return HasData(_texture) ? _texture.GetFrameByTime(_time) : -1; }

// A const and a non-const form, so a read-only texture hands out only a read-only surface.
const CSurface* ReadOnlySurface(const CTexture& _texture) { return _texture.GetSurface(); }
CSurface* Surface(CTexture& _texture) { return _texture.GetSurface(); }

// The buffer members change the surface, not the texture: scripts may call them on a
// read-only texture, whose engine object is never const.
CTexture& Buffered(const CTexture& _texture) { return const_cast<CTexture&>(_texture); }
// Reading the device texture back, and uploading, need the buffer CreateBuffer makes.
CTexture& WithBuffer(const CTexture& _texture) {
  // Throws only for a surface that is not the buffer; a texture with no surface at all passes
  // through to the engine member.
  if (_texture.GetSurface() && !_texture.SurfaceIsBuffer()) {
    throw std::logic_error("the texture has no pixel buffer: CreateBuffer makes one");
  }
  return Buffered(_texture);
}
// CreateBuffer and DropBuffer need no buffer; LoadBuffer and CommitBits go through WithBuffer
// first.
void CreateBuffer(const CTexture& _texture) { Buffered(_texture).CreateBuffer(); }
void LoadBuffer(const CTexture& _texture) { WithBuffer(_texture).LoadBuffer(); }
void DropBuffer(const CTexture& _texture) { Buffered(_texture).DropBuffer(); }
bool CommitBits(CTexture& _texture) { return WithBuffer(_texture).CommitBits(); }

}  // namespace

u32 GetTexturePixel(const CTexture& _texture, int _x, int _y, u32 _frame) {
  // No data reads 0, and so does a null pixel pointer from GetPixelPtr.
  if (!HasData(_texture)) return 0;
  const u32* pixel = _texture.GetPixelPtr(_x, _y, s32(_frame));
  return pixel ? *pixel : 0;
}

// Unlike the data readers, this asks the engine directly, with no HasData check.
bool TextureSurfaceIsBuffer(const CTexture& _texture) { return _texture.SurfaceIsBuffer(); }

namespace {

// Ids arrive as the fixed-capacity TextureId and reach CImage as C texts.
CImage ImageOfId(const TextureId& _id) { return CImage(_id.c_str()); }
void SetTextureById(CImage& _image, const TextureId& _id, bool _reinit) { _image.SetTexture(_id.c_str(), _reinit); }
// A texture reaches CImage through lua::ShowableTexture, both when the image is made and when its
// texture is set.
CImage ImageOfTexture(const CTexture* _texture) { return CImage(lua::ShowableTexture(_texture)); }
void SetTexture(CImage& _image, const CTexture* _texture, bool _reinit) {
  _image.SetTexture(lua::ShowableTexture(_texture), _reinit);
}

// Each draw form passes the script's renderer, which may be nil, through lua::RendererToDrawOn
// before the engine draws.
void Draw(const CImage& _image, CRenderer* _renderer) { _image.Draw(lua::RendererToDrawOn(_renderer)); }
void DrawAt(const CImage& _image, CRenderer* _renderer, float _x, float _y) {
  _image.Draw(lua::RendererToDrawOn(_renderer), _x, _y);
}
void DrawIn(const CImage& _image, CRenderer* _renderer, const Rect<float>& _rect) {
  _image.Draw(lua::RendererToDrawOn(_renderer), _rect);
}
void DrawTransformed(const CImage& _image, CRenderer* _renderer, const FloatMatrix& _matrix) {
  _image.DrawTransformed(lua::RendererToDrawOn(_renderer), _matrix);
}
void DrawTransformedIn(const CImage& _image, CRenderer* _renderer, const Rect<float>& _rect,
                       const FloatMatrix& _matrix) {
  _image.DrawTransformed(lua::RendererToDrawOn(_renderer), _rect, _matrix);
}

// The animation's timer takes whole speed factors only.
void SetAnimationK(CImage& _image, float _k) { _image.SetAnimationK(lua::WholeSpeedFactor(_k)); }

}  // namespace

// Only the validity and size of a surface are bound.
vexbind::i::GenericClass* DeclareSurface() {
  return vexbind::Class<CSurface>("CSurface")
      .Method("IsValid", &CSurface::IsValid)
      .Method("GetWidth", &CSurface::GetWidth)
      .Method("GetHeight", &CSurface::GetHeight);
}

// The aliases name the exact const member type each DataRead specialization needs, e.g. FrameTime
// for GetTimeByFrame, which takes a frame and returns s16.
vexbind::i::GenericClass* DeclareTexture() {
  using Count = u32 (CTexture::*)() const;
  using Flag = bool (CTexture::*)() const;
  using Time = s32 (CTexture::*)() const;
  using FrameTime = s16 (CTexture::*)(u32) const;
  // The empty constructor gives the dataless texture that the data readers guard against; both
  // GetSurface forms are bound, for read-only and for writable textures.
  return vexbind::Class<CTexture>("CTexture")
      .Constructor<>()
      .Method("GetSurface", &ReadOnlySurface)
      .Method("GetSurface", &Surface)
      .Method("GetSurfaceRect", &SurfaceRect)
      .Method("CreateBuffer", &CreateBuffer)
      .Method("LoadBuffer", &LoadBuffer)
      .Method("DropBuffer", &DropBuffer)
      .Method("Pixel", &GetTexturePixel)
      .Method("SurfaceIsBuffer", &TextureSurfaceIsBuffer)
      .Method("CommitBits", &CommitBits)
      .Method("IsAnimated", &DataRead<Flag, &CTexture::IsAnimated>::Call)
      .Method("EnumFrames", &DataRead<Count, &CTexture::EnumFrames>::Call)
      .Method("GetFrameSurfaceRect", &FrameSurfaceRect)
      .Method("GetFrameByTime", &FrameByTime)
      .Method("GetTimeByFrame", &DataRead<FrameTime, &CTexture::GetTimeByFrame>::Call)
      .Method("GetWidth", &DataRead<Count, &CTexture::GetWidth>::Call)
      .Method("GetHeight", &DataRead<Count, &CTexture::GetHeight>::Call)
      .Method("GetAnimTime", &DataRead<Time, &CTexture::GetAnimTime>::Call);
}

// An image is made from an id or from a texture; the flag constants cross as int.
vexbind::i::GenericClass* DeclareImage() {
  return vexbind::Class<CImage>("CImage")
      .FactoryConstructor(&ImageOfId)
      .FactoryConstructor(&ImageOfTexture)
      .Constant("FlagBoxImage", int(CImage::FlagBoxImage))
      .Constant("FlagIntDest", int(CImage::FlagIntDest))
      .Method("Init", &CImage::Init)
      .Method("SetTexture", &SetTexture)
      .Method("SetTexture", &SetTextureById)
      .Method("GetTexture", &CImage::GetTexture)
      .Method("GetTextureSize", &CImage::GetTextureSize)
      .Method("Draw", &Draw)
      .Method("Draw", &DrawAt)
      .Method("Draw", &DrawIn)
      .Method("DrawTransformed", &DrawTransformed)
      .Method("DrawTransformed", &DrawTransformedIn)
      .Method("SetRect", &CImage::SetRect)
      .Method("GetRect", &CImage::GetRect)
      .Method("SetSourceRect", &CImage::SetSourceRect)
      .Method("GetSourceRect", &CImage::GetSourceRect)
      .Method("SetTransformationMatrix", &CImage::SetTransformationMatrix)
      .Method("GetTransformationMatrix", &CImage::GetTransformationMatrix)
      .Method("SetScale", &CImage::SetScale)
      .Method("GetScale", &CImage::GetScale)
      .Method("SetColor", &CImage::SetColor)
      .Method("GetColor", &CImage::GetColor)
      .Method("SetFlags", &CImage::SetFlags)
      .Method("GetFlags", &CImage::GetFlags)
      .Method("IsAnimated", &CImage::IsAnimated)
      .Method("GetFrameCount", &CImage::GetFrameCount)
      .Method("PauseAnimation", &CImage::PauseAnimation)
      .Method("SetAnimationK", &SetAnimationK)
      .Method("GetAnimationK", &CImage::GetAnimationK)
      .Method("SetFrame", &CImage::SetFrame)
      .Method("SetTime", &CImage::SetTime)
      .Method("GetTime", &CImage::GetTime);
}

}  // namespace vq::graphics
