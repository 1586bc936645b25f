/*
 * Draws a texture, plain or frame-animated, on a clip object's quadrilateral and caches the quad
 * it hands to the renderer. Each setter compares the new value with the stored one and sets
 * m_Dirty only on a real change. Draw rebuilds m_DrawQuad from m_Location and the flips only while
 * that flag is set. Key-point values reach the same stores either one setter at a time or straight
 * from the vector interpolation, with contour and position compared several coordinates at once. A
 * separate animation time, advanced by positive frame deltas and reset by Play, picks the frame of
 * an animated texture.
 */
#include "vq/misc/animation/ImageObject.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "vq/core/TextureManager.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/animation/ClipObjectWalk.h"

namespace vq::misc::anim {

// SetImage must run first: ResetPoly sizes the contour from m_Texture and does nothing when no
// texture was found.
CImageObject::CImageObject(const char* _imageId) {
  SetImage(_imageId);
  ResetPoly();
}

void CImageObject::SetImage(const char* _id) {
  core::CTextureManager* textures = core::CTextureManager::Instance();
  // A null or empty id skips the lookup and leaves no texture.
  m_Texture = _id && *_id ? textures->GetItem(_id) : nullptr;
  const char* id = m_Texture ? textures->GetItemId(*m_Texture) : nullptr;
  // The stored id is the manager's own id for the texture found, so it is empty whenever no
  // texture was found, whatever id was asked for.
  m_ImageId = id ? id : "";
  m_ImageId.UpdateHash();
  m_Dirty = true;
}

// AdvanceAnimationTime ignores zero and negative deltas, so this time never runs backwards.
void CImageObject::Update() { AdvanceAnimationTime(CurrentFrameTime().delta); }

namespace {

using lerp::ContourLanes;
using lerp::FloatLanes;
using lerp::IntLanes;
using lerp::PairLanes;

// Poly<4>'s equality (every coordinate within the tolerance; a NaN difference counts as equal),
// over the eight coordinates at once: an animated object is given a contour at every frame.
bool ContourMoved(const ContourLanes& _from, const ContourLanes& _to) {
  constexpr IntLanes magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  constexpr FloatLanes tolerance = {kGeometryEpsilon, kGeometryEpsilon, kGeometryEpsilon, kGeometryEpsilon};
  // Each lane compares the magnitude of one coordinate difference with kGeometryEpsilon, and the
  // two comparisons are joined lane by lane: lane 0 covers the x of corner 0 and the x of corner 2
  // together.
  const IntLanes moved = (FloatLanes(IntLanes(_to.first - _from.first) & magnitude) > tolerance) |
                         (FloatLanes(IntLanes(_to.second - _from.second) & magnitude) > tolerance);
  return lerp::LaneBits(moved) != 0;
}

ContourLanes LoadContour(const Poly<4>& _poly) {
  ContourLanes lanes;
  // Relies on ContourLanes having Poly<4>'s size and layout, as LerpContour asserts.
  std::memcpy(&lanes, &_poly, sizeof(lanes));
  return lanes;
}

}  // namespace

void CImageObject::SetPoly(const Poly<4>& _poly) { StoreContour(LoadContour(_poly)); }

inline void CImageObject::StoreContour(const ContourLanes& _contour) {
  // An unchanged contour returns before m_Dirty is touched, so Draw keeps the cached quad.
  if (!ContourMoved(LoadContour(m_Location.contour), _contour)) return;
  // Lane by lane, straight from the registers.
  auto* contour = reinterpret_cast<unsigned char*>(&m_Location.contour);
  std::memcpy(contour, &_contour.first, sizeof(_contour.first));
  std::memcpy(contour + sizeof(_contour.first), &_contour.second, sizeof(_contour.second));
  m_Dirty = true;
}

void CImageObject::ResetPoly() {
  if (!m_Texture) return;
  const float w = float(m_Texture->GetWidth()), h = float(m_Texture->GetHeight());
  // Centred on the origin at the texture's size: a 64 by 32 texture gives corners from (-32, -16)
  // to (32, 16).
  SetPoly(Poly4FromRect(Rect<float>(-w / 2, -h / 2, w, h)));
}

void CImageObject::SetAngle(float _angle) {
  // Written as a negated comparison so a NaN angle, whose difference compares false, is ignored
  // like a change within the tolerance.
  if (!(std::fabs(_angle - m_Location.angle) > kGeometryEpsilon)) return;
  m_Location.angle = _angle;
  m_Dirty = true;
}

void CImageObject::SetFlipFlags(u32 _flags) {
  // Only the low eight bits are kept, so flags that differ only above them count as no change.
  if (u8(_flags) == m_FlipFlags) return;
  m_FlipFlags = u8(_flags);
  m_Dirty = true;
}

void CImageObject::ApplyPos(const Vector<float>& _pos) {
  PairLanes position;
  std::memcpy(&position, &_pos, sizeof(position));
  StorePosition(position);
}

// Vector<float>'s equality (both coordinates exactly; a NaN differs), both at once.
inline void CImageObject::StorePosition(PairLanes _pos) {
  static_assert(sizeof(PairLanes) == sizeof(Vector<float>));
  PairLanes current;
  std::memcpy(&current, &m_Location.position, sizeof(current));
  using PairMasks = s32 __attribute__((vector_size(8)));
  // Vector != sets every bit of each lane that differs and clears the rest, so the two lanes read
  // as one 64-bit value are zero only when both coordinates are equal.
  const PairMasks differs = _pos != current;
  u64 bits;
  std::memcpy(&bits, &differs, sizeof(bits));
  if (bits == 0) return;
  std::memcpy(static_cast<void*>(&m_Location.position), &_pos, sizeof(_pos));
  m_Dirty = true;
}

// The setters in StoreValues' order with their own checks, called directly: the kind is known,
// and it keeps no custom flags.
[[gnu::always_inline]] inline void CImageObject::ApplyValues(const Vector<float>& _pos, const KeyPoint& _state) {
  // Each setter checks for a change itself, so a key point equal to the current state leaves
  // m_Dirty as it was.
  ApplyPos(_pos);
  StoreContour(LoadContour(_state.poly));
  SetAngle(_state.angle);
  SetColor(_state.color);
  SetFlipFlags(_state.flip_flags);
}

// An image keeps neither the path coefficient nor custom flags: off a path the interpolated
// values go straight to its own stores, and neither is worked out.
inline void CImageObject::StoreInterpolated(const KeyPoint& _a, const KeyPoint& _b, float _t) {
  StorePosition(lerp::LerpPosition(_a, _b, _t));
  StoreContour(lerp::LerpContour(_a, _b, _t));
  SetAngle(lerp::Lerp(_a.angle, _b.angle, _t));
  // SetColor stores without a check and without marking dirty; the draw quad is built only from
  // the location and flips.
  SetColor(lerp::LerpColor(_a.color, _b.color, _t));
  SetFlipFlags(lerp::LerpFlipFlags(_a, _b, _t));
}

// Inlined where the frames between key points call it.
[[gnu::always_inline]] inline void CImageObject::ApplyInterpolated(const KeyPoint& _a, const KeyPoint& _b, float _t) {
  // While snapping, the base class interpolates the pair; otherwise the values go straight into
  // this object's stores.
  if (IsSnapping())
    CClipObject::ApplyInterpolated(_a, _b, _t);
  else
    StoreInterpolated(_a, _b, _t);
}

void CImageObject::UpdateAndAnimate(const FrameTime& _frame) {
  // The texture time moves first, then the object is animated at the elapsed time for the frame's
  // now.
  AdvanceAnimationTime(_frame.delta);
  AnimateIfChangedAs(*this, ElapsedTimeAt(_frame.now));
}

void CImageObject::Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) {
  if (_object) {
    const CClipsLoader::Id& image = _object->PayloadAs<CClipsLoader::ImagePayload>().image;
    SetImage(image.c_str());
    // Only a non-empty id that found no texture is reported; an empty id quietly leaves no
    // texture.
    if (!image.empty() && !m_Texture)
      VQ_LOG("anim", diag::LogWarning, "Clip image '%s': texture '%s' is not declared", _object->id.c_str(),
             image.c_str());
  }
  CClipObject::Load(_object, _paths);
}

void CImageObject::Play() {
  CClipObject::Play();
  // Reset after the base Play, so an animated texture's frames start again from time 0 on each
  // play.
  m_AnimationTime = 0;
}

void CImageObject::Draw(graphics::CRenderer* _renderer) {
  // Nothing is drawn without a renderer, while hidden, or without a texture.
  if (!_renderer || !IsVisible() || !m_Texture) return;
  if (m_Dirty) {
    m_DrawQuad = m_Location.GetPoly();
    // Vertical flip swaps corners 0 and 3, 1 and 2; horizontal swaps 0 and 1, 3 and 2. With both,
    // the order 0, 1, 2, 3 becomes 3, 2, 1, 0 and then 2, 3, 0, 1.
    if (m_FlipFlags & FlipVertical) {
      std::swap(m_DrawQuad.Point(0), m_DrawQuad.Point(3));
      std::swap(m_DrawQuad.Point(1), m_DrawQuad.Point(2));
    }
    if (m_FlipFlags & FlipHorizontal) {
      std::swap(m_DrawQuad.Point(0), m_DrawQuad.Point(1));
      std::swap(m_DrawQuad.Point(3), m_DrawQuad.Point(2));
    }
    m_Dirty = false;
  }
  // The blend mode is pushed here and popped after the one draw, so later draws get the previous
  // mode back.
  if (m_Additive) {
    _renderer->PushBlendMode();
    _renderer->SetBlendMode(graphics::BlendAdditive);
  }
  // Animated textures draw the frame for the animation time; others draw their whole surface rect.
  if (m_Texture->IsAnimated())
    _renderer->RenderTexture(m_Texture, m_DrawQuad, u32(m_Texture->GetFrameByTime(s32(m_AnimationTime))), m_Color);
  else
    _renderer->RenderTexture(m_Texture, m_DrawQuad, m_Texture->GetSurfaceRect(), m_Color);
  if (m_Additive) _renderer->PopBlendMode();
}

}  // namespace vq::misc::anim
