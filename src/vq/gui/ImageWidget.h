// One image inside the widget's rectangle, fitted there by a stretch type: window and tool
// tip backgrounds, pictures of dialogs and scenes, and the base of several other widgets. It
// is created disabled (it takes no input and runs no DoUpdate of its own until enabled), so a
// click falls through to the widget behind it.
#pragma once
#include "vq/graphics/Image.h"
#include "vq/gui/Widget.h"

namespace vq::gui {

class CImageWidget : public CWidget {
 public:
  enum StretchType : int {
    StretchMaximum = 0,       // the image fills the widget
    StretchProportional = 1,  // the largest size with the image's proportions that fits, centred
    StretchOnlyDecrease = 2,  // natural size when it fits, else proportional
    StretchNo = 3             // the image keeps its size, centred
  };

  CImageWidget(const IdT& _imageId, const IdT& _id, u32 _layer, u32 _broadcastMask);
  CImageWidget(const graphics::CImage& _image, const IdT& _id, u32 _layer, u32 _broadcastMask);

  void SetSize(float _width, float _height) override;
  // The image's size for StretchNo, else nothing.
  misc::Vector<float> GetPreferredSize() const override;
  void SetStretchType(StretchType _type);
  StretchType GetStretchType() const { return m_StretchType; }
  // By texture id the image starts again from the texture's size.
  void SetImage(const IdT& _textureId);
  void SetImage(const graphics::CImage& _image);
  graphics::CImage& GetImage() { return m_Image; }
  const graphics::CImage& GetImage() const { return m_Image; }
  // Backgrounds and frames: the image stretches as a nine-part box and lands on whole pixels.
  void DrawAsBox() {
    m_Image.SetFlags(m_Image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  }

  // The common keys, then "image"; a size the settings leave at 0 is the image's.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The image, then the children over it.
  void DoDraw(graphics::CRenderer* _renderer) const override;

 private:
  void ApplyStretch();

  graphics::CImage m_Image;
  StretchType m_StretchType = StretchMaximum;
};

using CImageWidgetPtrT = boost::intrusive_ptr<CImageWidget>;

}  // namespace vq::gui
