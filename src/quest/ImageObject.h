// A scene object that draws a texture of the engine's texture table stretched to its size
// and centred on its position, and that a click hits only where the texture is not fully
// transparent.
#pragma once
#include "quest/SceneObject.h"
#include "quest/TexturePixels.h"
#include "vq/graphics/Image.h"
#include "vq/misc/String.h"

namespace qe {

class CImageObject : public CObject {
 public:
  CImageObject() = default;
  CImageObject(const CImageObject&) = default;

  // Looks the texture up; an id the table does not hold leaves the object without one.
  void SetTextureId(const vq::String<char, 88>& _id);
  const vq::String<char, 88>& GetTextureId() const { return m_TextureId; }
  void PlayFromStart() { m_Image.SetTime(0); }
  // The texture's animation length in ms; 0 without a texture.
  float GetTotalTime() const;
  const vq::graphics::CImage& GetImage() const { return m_Image; }

  void Draw(vq::graphics::CRenderer* _renderer) const override;
  bool IsContains(const vq::misc::Vector<float>& _point) const override;
  void Save(vq::misc::CXmlElement& _parent, bool _stateOnly) override;
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) override;
  CBaseSceneObject* Clone() override { return new CImageObject(*this); }

  // The texture pixel under a scene point, by the object's placement and stretch.
  vq::misc::Vector<int> ToTexturePixel(const vq::misc::Vector<float>& _point) const;

 private:
  vq::misc::Vector<int> PixelAt(const PlacementCache& _placement, const vq::misc::Vector<float>& _point) const;
  // The whole test: the placement made again, a missing texture logged, the frame of an
  // animated texture found, the pixel test refreshed.
  bool IsContainsWorkingOut(const vq::misc::Vector<float>& _point) const;
  // The pixel of a texture that is not animated, the pixel test refreshed when it must be.
  bool IsPixelOpaqueWorkingOut(vq::s32 _x, vq::s32 _y) const;

  // Right after the placement, in the padding of its line: what a hit test reads.
  mutable CTexturePixelTest m_PixelTest;
  vq::graphics::CImage m_Image;
  vq::String<char, 88> m_TextureId;
};

}  // namespace qe
