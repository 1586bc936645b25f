// A panel with a background picture that the user drags by any point that no child takes;
// its children (buttons and other tools) move with it.
#pragma once
#include "vq/gui/ImageWidget.h"

namespace vq::gui {

class CToolbarWidget : public CWidget {
 public:
  // The bar follows every move and release of a drag, wherever they happen.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;

  CToolbarWidget();

  void SetDraggable(bool _draggable) { m_Draggable = _draggable; }
  bool IsDraggable() const { return m_Draggable; }
  bool IsDragging() const { return m_Dragging; }
  const CImageWidgetPtrT& GetBackImage() const { return m_BackImage; }

  // Keeps the grabbed point under the pointer while dragging.
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // A press that no child takes grabs the bar, when it is draggable.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Any release ends a drag.
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // "draggable", a new background from "back_image" (the bar takes its size), then the
  // common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  void FollowPointer(const misc::Vector<int>& _pos);

  bool m_Draggable = true;
  bool m_Dragging = false;
  misc::Vector<float> m_GrabPoint;
  CImageWidgetPtrT m_BackImage;
};

using CToolbarWidgetPtrT = boost::intrusive_ptr<CToolbarWidget>;

}  // namespace vq::gui
