/*
 * Implements the clip object that hosts a nested CClip. Time, play, pause, stop and sound calls go
 * to CClipObject first and then to the nested clip, so both move together. Size is kept on the
 * nested clip: a poly is reduced to the width and height between its points 0 and 2, and the poly
 * given back is a rectangle of that size centred on the origin.
 */
#include "vq/misc/animation/ClipViewObject.h"

#include <cmath>

namespace vq::misc::anim {

namespace {

Poly<4> CentredRect(const Vector<float>& _size) {
  // For a size of 40 by 20, the corners run from (-20, -10) to (20, 10).
  return Poly4FromRect(Rect<float>(-_size.x / 2, -_size.y / 2, _size.x, _size.y));
}

}  // namespace

void CClipViewObject::SetClip(const Id& _clipId) {
  m_ClipId = _clipId;
  m_ClipId.UpdateHash();
  m_Clip.Load(m_ClipId, true);
}

void CClipViewObject::Draw(graphics::CRenderer* _renderer) {
  if (IsVisible()) m_Clip.Draw(_renderer);
}

void CClipViewObject::SetPoly(const Poly<4>& _poly) {
  // Only points 0 and 2 are read, as absolute differences, so a flipped poly still gives a
  // positive size. The poly's position and rotation are not kept.
  m_Clip.SetSize(Vector<float>(std::fabs(_poly.Point(2).x - _poly.Point(0).x), std::fabs(_poly.Point(2).y - _poly.Point(0).y)));
}

Poly<4> CClipViewObject::GetPoly() const { return CentredRect(m_Clip.GetSize()); }

// Returns the nested clip to its view size, through the same centred rectangle.
void CClipViewObject::ResetPoly() { SetPoly(CentredRect(m_Clip.GetViewSize())); }

void CClipViewObject::Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) {
  // The nested clip is set from the payload before the base Load runs. A null object skips this
  // and is passed on unchanged.
  if (_object) SetClip(_object->PayloadAs<CClipsLoader::ClipPayload>().clip);
  CClipObject::Load(_object, _paths);
}

void CClipViewObject::DisableSounds(bool _disable) {
  CClipObject::DisableSounds(_disable);
  m_Clip.DisableSounds(_disable);
}

void CClipViewObject::StopAllSounds() {
  CClipObject::StopAllSounds();
  m_Clip.StopAllSounds();
}

void CClipViewObject::SetTime(int _ms, bool _update) {
  CClipObject::SetTime(_ms, _update);
  m_Clip.SetTime(_ms);
}

void CClipViewObject::MoveTime(int _ms, bool _update) {
  CClipObject::MoveTime(_ms, _update);
  m_Clip.MoveTime(_ms);
}

void CClipViewObject::Play() {
  CClipObject::Play();
  m_Clip.Play();
}

void CClipViewObject::Pause() {
  CClipObject::Pause();
  m_Clip.Pause();
}

void CClipViewObject::Stop() {
  CClipObject::Stop();
  m_Clip.Stop();
}

}  // namespace vq::misc::anim
