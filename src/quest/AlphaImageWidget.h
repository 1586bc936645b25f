// An image widget whose input follows the shape of its picture: opaque pixels take presses
// and releases and report moves to the parent ("mouse_move"); transparent pixels let the
// input pass to the widgets below.
#pragma once
#include <string>

#include "vq/gui/ImageWidget.h"

namespace qe {

class CAlphaImageWidget : public vq::gui::CImageWidget {
 public:
  static constexpr const char* MouseMoveEvent = "mouse_move";

  // Both take input from the start, unlike a plain image widget.
  CAlphaImageWidget(const std::string& _imageId, const std::string& _id, vq::u32 _layer, vq::u32 _broadcastMask);
  CAlphaImageWidget(const vq::graphics::CImage& _image, const std::string& _id, vq::u32 _layer,
                    vq::u32 _broadcastMask);
  ~CAlphaImageWidget() override;

  // The widget's coordinates are taken as the texture's pixel coordinates, however the
  // image is stretched; outside the texture nothing is opaque.
  bool IsOpaque(const vq::misc::Vector<int>& _pos) const;

  bool OnMouseMove(const vq::misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Neither runs the image widget's own handling: an opaque point only keeps the event from
  // the widgets below.
  bool OnMouseDown(const vq::misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const vq::misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // The image widget's keys, then the texture's pixel copy, so that the first test finds it.
  void Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) override;
};

using CAlphaImageWidgetPtrT = boost::intrusive_ptr<CAlphaImageWidget>;

}  // namespace qe
