/*
 * Implements a scene object that wraps an engine animation clip, plus the pixel hit test that also
 * serves nested clips. SetClipId rebuilds the clip, fast-forwards it with sound off, and records
 * the clip's size as the texture size, which Draw stretches to the object's size. Each Update
 * works out from the scripts' request and the hidden flags of the object and its direct group
 * whether the clip should be silent, tells the clip only when that changes, then advances it.
 * IsContains tests the outline first; with alpha on, it maps the point into the clip's view
 * coordinates and walks the clip's images and clip views recursively.
 */
#include "quest/ClipObject.h"

#include <cmath>

#include "quest/NodeAttributes.h"
#include "quest/QuestScriptFunctions.h"
#include "quest/SceneGroup.h"
#include "quest/TexturePixels.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/XmlWriter.h"
#include "vq/misc/animation/ClipViewObject.h"
#include "vq/misc/animation/ImageObject.h"

namespace qe {

using vq::misc::Vector;
namespace anim = vq::misc::anim;

namespace {

bool IsPixelTestable(const Vector<float>& _size) {
  // Absolute values, so a mirrored (negative) size still passes. Example: (-50, 0.05) fails on y.
  return std::fabs(_size.x) > CClipObject::MinPixelTestSize && std::fabs(_size.y) > CClipObject::MinPixelTestSize;
}

// The point relative to a placement, turned back and scaled from _size to _viewSize.
Vector<float> ToView(const Vector<float>& _point, const Vector<float>& _pos, float _angle,
                     const Vector<float>& _viewSize, const Vector<float>& _size) {
  // Example: point (110,60), pos (100,50), angle 0, view (200,100), size (100,50) give (10,10)
  // scaled to (20,20). Callers then add half the view size, moving the origin to the view's
  // corner: (120,70).
  return (_point - _pos) * (vq::misc::MatrixRotation(-_angle) *
                            vq::misc::MatrixScale(_viewSize.x / _size.x, _viewSize.y / _size.y));
}

bool IsImagePixelOpaque(const anim::CImageObject& _image, const Vector<float>& _point) {
  // Points outside the image's location are rejected before any texture work.
  if (!_image.GetLocation().IsContains(_point)) return false;
  const vq::graphics::CTexture* texture = _image.GetTexture();
  const vq::misc::Poly<4> quad = _image.GetPoly();
  const Vector<float> size(std::fabs(quad.Point(2).x - quad.Point(0).x), std::fabs(quad.Point(2).y - quad.Point(0).y));
  if (!texture || !IsPixelTestable(size)) return false;
  const vq::s32 width = static_cast<vq::s32>(texture->GetWidth());
  const vq::s32 height = static_cast<vq::s32>(texture->GetHeight());
  // The frame follows the image's animation time, truncated to whole units.
  const vq::s32 frame = texture->GetFrameByTime(static_cast<vq::s32>(_image.GetAnimationTime()));
  Vector<float> pixel = ToView(_point, _image.GetPos(), _image.GetAngle(), Vector<float>(width, height), size);
  // The halves are whole numbers: an odd width loses its half pixel.
  pixel += Vector<float>(width / 2, height / 2);
  const Vector<int> at(pixel);
  return IsTexturePixelOpaque(*texture, at.x, at.y, frame);
}

}  // namespace

bool IsClipPixelOpaque(const anim::CClip& _clip, const Vector<float>& _point) {
  // A clip of zero size cannot be mapped into without dividing by zero, so it is never hit.
  if (!IsPixelTestable(_clip.GetSize())) return false;
  // Objects are tried in the clip's order, and the first opaque pixel ends the search. Invisible
  // objects neither hit nor block.
  for (const auto& object : _clip.GetObjects()) {
    if (!object->IsVisible()) continue;
    if (const auto* view = dynamic_cast<const anim::CClipViewObject*>(object.get())) {
      if (!view->IsContains(_point)) continue;
      const anim::CClip& inner = view->GetClip();
      if (!IsPixelTestable(inner.GetSize())) continue;
      const Vector<float> viewSize = inner.GetViewSize();
      // This is the same mapping IsContains uses, now into the inner clip's view; the recursion
      // ends at clips that show no other clips.
      const Vector<float> local =
          ToView(_point, inner.GetPos(), inner.GetAngle(), viewSize, inner.GetSize()) + viewSize / 2.0f;
      if (IsClipPixelOpaque(inner, local)) return true;
    } else if (const auto* image = dynamic_cast<const anim::CImageObject*>(object.get())) {
      // Objects that are neither clip views nor images are ignored.
      if (IsImagePixelOpaque(*image, _point)) return true;
    }
  }
  return false;
}

void CClipObject::SetClipSounds(bool _muted) {
  m_Clip.DisableSounds(_muted);
  // Recorded because the clip cannot be asked; Update and DisableSounds compare against this.
  m_ClipMuted = _muted;
}

void CClipObject::SetClipId(const vq::String<char, 88>& _id) {
  m_ClipId = _id;
  m_Clip.Load(m_ClipId, true);
  // Sound is off while time is skipped, and sounds already started are stopped before it is turned
  // back on, so the fast-forward is never heard.
  SetClipSounds(true);
  m_Clip.SetTime(0);
  const int time = static_cast<int>(GetClipTime());
  // A clip time of -1 (no one-shot objects) or 0 skips nothing.
  if (time > 0) m_Clip.MoveTime(time);
  m_Clip.StopAllSounds();
  SetClipSounds(false);
  // Draw scales from this size to the object's size.
  SetTextureSize(m_Clip.GetSize());
}

float CClipObject::GetClipTime() const { return qe::GetClipTime(&m_Clip); }

void CClipObject::DisableSounds(bool _on) {
  // Update re-evaluates muting every frame, combining this request with the hidden flags.
  if (m_ClipMuted != _on) SetClipSounds(_on);
  m_SoundsDisabled = _on;
}

void CClipObject::Update() {
  const CSceneGroup* group = GetParentGroup();
  const bool mute = m_SoundsDisabled || (group && group->ReadObjectFlag(ObjectFlagHidden)) ||
                    ReadObjectFlag(ObjectFlagHidden);
  if (mute != m_ClipMuted) SetClipSounds(mute);
  m_Clip.Update();
}

void CClipObject::Draw(vq::graphics::CRenderer* _renderer) const {
  const Vector<float>& clipSize = GetTextureSize();
  // A zero clip size would divide by zero in the scale.
  if (clipSize.x == 0.0f || clipSize.y == 0.0f) return;
  const Vector<float> size = GetSize();
  // Push and pop keep the stretch from leaking into the caller's placement.
  _renderer->PushMatrix();
  _renderer->ApplyMatrix(vq::misc::MatrixScale(size.x / clipSize.x, size.y / clipSize.y));
  m_Clip.Draw(_renderer);
  _renderer->PopMatrix();
}

bool CClipObject::IsContains(const Vector<float>& _point) const {
  if (!GetOutline().IsContains(_point.x, _point.y)) return false;
  // Without alpha testing, every point inside the outline is a hit.
  if (!m_UseAlpha) return true;
  const Vector<float> size = GetSize();
  if (!IsPixelTestable(size)) return false;
  const Vector<float> viewSize = m_Clip.GetViewSize();
  return IsClipPixelOpaque(m_Clip, ToView(_point, GetPos(), GetAngle(), viewSize, size) + viewSize / 2.0f);
}

void CClipObject::Save(vq::misc::CXmlElement& _parent, bool _stateOnly) {
  // Unlike the base class, which writes into the element it is given, this opens its own "object"
  // element under the parent.
  vq::misc::CXmlElement element(_parent, "object");
  CObject::Save(element, _stateOnly);
  SaveTypeAndColor(element, "clip", _stateOnly);
  if (_stateOnly) return;
  WriteTextAttr(element, "clip_id", m_ClipId.c_str());
  element.AttrBool("use_alpha", m_UseAlpha);
}

void CClipObject::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  CObject::Load(_element, _stateOnly);
  LoadColor(*_element);
  if (_stateOnly) return;
  // A state-only load keeps the clip already built and does not rebuild it.
  SetClipId(ToResourceId(_element->GetString("clip_id"), "clip_id"));
  // Only the exact text "true" turns alpha testing on; a missing or different value turns it off.
  UseAlpha(_element->GetValue("use_alpha") == "true");
}

}  // namespace qe
