// A framed box: a frame picture stretched over the whole widget and drawn over its children,
// with a content widget centred inside, drawn over the frame and clipped to the frame's inner
// area (the insets). The box takes mouse moves and wheel turns itself and tells its parent
// "on_mouse_down" when pressed; neither its children nor its content get input from it.
#pragma once
#include "vq/graphics/Image.h"
#include "vq/gui/Widget.h"

namespace vq::gui {

class CImageBoxWidget : public CWidget {
 public:
  // Read from "stretch" and kept; the frame always fills the box.
  enum StretchModes { StretchNo = 0, StretchFit = 1, StretchWidth = 2, StretchHeight = 3, StretchFill = 4 };
  static constexpr int StretchModeCount = 5;

  CImageBoxWidget(const IdT& _textureId, const IdT& _id, u32 _layer, u32 _broadcastMask);
  CImageBoxWidget(const graphics::CImage& _frame, const IdT& _id, u32 _layer, u32 _broadcastMask);

  // Values from StretchModeCount up are ignored.
  void SetStretchMode(int _mode);
  int GetStretchMode() const { return m_StretchMode; }
  // Centred in the box, updated and drawn by it; the box holds it but does not make it a child.
  void SetContent(const WidgetPtrT& _content);
  const WidgetPtrT& GetContent() const { return m_Content; }
  const graphics::CImage& GetFrameImage() const { return m_FrameImage; }

  // The frame follows the size.
  void SetSize(float _width, float _height) override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;
  // Any button, with or without a parent to tell.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Template "imagebox_template" ("insets"), then "frame_image", "stretch", the frame's size
  // for a size not given, and the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The children, the frame over them, then the content clipped to the inner area.
  void DoDraw(graphics::CRenderer* _renderer) const override;
  void DoUpdate() override;

 private:
  void FitFrame();

  graphics::CImage m_FrameImage;
  WidgetPtrT m_Content;
  int m_StretchMode = StretchFit;
};

using CImageBoxWidgetPtrT = boost::intrusive_ptr<CImageBoxWidget>;

}  // namespace vq::gui
