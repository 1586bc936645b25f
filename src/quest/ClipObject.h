// A scene object that shows one of the engine's animation clips: placed and stretched like an
// image, advanced every frame, kept silent while hidden, and hit either by its outline or by
// the visible pixels of the images inside the clip (nested clips included).
#pragma once
#include "quest/SceneObject.h"
#include "vq/misc/String.h"
#include "vq/misc/animation/Clip.h"

namespace qe {

class CClipObject : public CObject {
 public:
  // Sizes (of the object or of a clip) this small or smaller are never hit by pixels.
  static constexpr float MinPixelTestSize = 0.1f;

  CClipObject() = default;
  // The clip is copied deeply, with copies of its objects.
  CClipObject(const CClipObject&) = default;

  virtual vq::String<char, 88> GetClipId() const { return m_ClipId; }
  // Builds the clip of that id and moves it silently to the end of its one-shot animations.
  void SetClipId(const vq::String<char, 88>& _id);
  // The longest period of the clip's top-level objects that play once; -1 when none does.
  float GetClipTime() const;
  void Play() { m_Clip.Play(); }
  void Stop() { m_Clip.Stop(); }
  void Pause() { m_Clip.Pause(); }
  // The scripts' request to keep the clip silent, whether shown or not.
  void DisableSounds(bool _on);
  void UseAlpha(bool _on) { m_UseAlpha = _on; }
  bool IsUsingAlpha() const { return m_UseAlpha; }
  const vq::misc::anim::CClip& GetClip() const { return m_Clip; }

  void Update() override;
  void Draw(vq::graphics::CRenderer* _renderer) const override;
  bool IsContains(const vq::misc::Vector<float>& _point) const override;
  void Save(vq::misc::CXmlElement& _parent, bool _stateOnly) override;
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) override;
  CBaseSceneObject* Clone() override { return new CClipObject(*this); }

 private:
  void SetClipSounds(bool _muted);

  // Drawing the engine's clip changes its state; the object's drawing is const.
  mutable vq::misc::anim::CClip m_Clip;
  vq::String<char, 88> m_ClipId;
  bool m_UseAlpha = false;
  bool m_SoundsDisabled = false;
  // What the clip was last told about its sounds: the clip keeps no readable state of it.
  bool m_ClipMuted = false;
};

// Whether a point in the clip's view coordinates falls on a visible pixel of one of its
// images, looking into the clips it shows.
bool IsClipPixelOpaque(const vq::misc::anim::CClip& _clip, const vq::misc::Vector<float>& _point);

}  // namespace qe
