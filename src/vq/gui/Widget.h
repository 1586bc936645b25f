// The base of every widget that lives inside a window: the parent link, the z-order layer,
// the broadcast mask (input events wanted wherever the mouse is), anchors that keep the widget
// at its parent's edges when the parent is resized, and the focus flag. Focus and named child
// events bubble up the parent chain to the window.
#pragma once
#include "vq/gui/BaseWidget.h"

namespace vq::gui {

class CWidget : public CBaseWidget {
 public:
  enum BroadcastMasks : u32 {
    BroadcastOnChar = 1,
    BroadcastOnKeyDown = 2,
    BroadcastOnKeyUp = 4,
    BroadcastOnMouseMove = 8,
    BroadcastOnMouseDrag = 16,
    BroadcastOnMouseDown = 32,
    BroadcastOnMouseUp = 64,
    BroadcastOnDoubleClick = 128,
    BroadcastOnMouseWheel = 256
  };
  enum Anchors : u32 { AnchorLeft = 1, AnchorRight = 2, AnchorTop = 4, AnchorBottom = 8 };
  // Stretched with the parent on both axes.
  static constexpr u32 AllAnchors = AnchorLeft | AnchorRight | AnchorTop | AnchorBottom;
  // Layers compare as unsigned numbers: LayerAlwaysOnTop lies in front of every other layer.
  enum Layers : u32 { LayerTop = 0, LayerAlwaysOnTop = 0xFFFFFFFFu };

  explicit CWidget(const IdT& _id, u32 _layer = LayerTop, u32 _broadcastMask = 0);

  CBaseWidget* GetParentWidget() { return m_ParentWidget; }
  const CBaseWidget* GetParentWidget() const { return m_ParentWidget; }
  virtual void SetParentWidget(CBaseWidget* _parent) { m_ParentWidget = _parent; }
  virtual void ResetParentWidget() { m_ParentWidget = nullptr; }

  u32 GetLayer() const { return m_Layer; }
  // Lets the parent re-sort its children at its next Update.
  void SetLayer(u32 _layer);
  // The parent's LayChildWidgetInFront with this widget; needs a parent.
  void LayInFront(const CWidget& _other);

  u32 GetBroadcastMask() const { return m_BroadcastMask; }
  // Every event that this widget or any widget below it wants as a broadcast.
  u32 GetChildrenBroadcastMask() const;

  void SetAnchors(u32 _anchors) { m_Anchors = _anchors; }
  u32 GetAnchors() const { return m_Anchors; }
  virtual void SetFocused(bool _focused) { m_Focused = _focused; }
  bool IsFocused() const { return m_Focused; }

  // The parent's position plus the offset; the window at the top decides what the flag means.
  misc::Vector<float> GetAbsPos(bool _toScreen) const override;
  void SetChildFocused(CWidget* _child) override;
  void OnChildAction(const char* _event, CWidget* _child) override;
  // Tells the parent widget (OnChildAction) of an event of this widget; nothing without one.
  void RaiseEvent(const char* _event);
  void OnChildDead(CWidget* _child) override;
  // Follows the parent's resize from its old size by the anchors.
  virtual void UpdateAnchoredPos(float _oldParentWidth, float _oldParentHeight);
  // The common keys, then "layer".
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  CBaseWidget* m_ParentWidget = nullptr;
  u32 m_Layer;
  u32 m_BroadcastMask;
  u32 m_Anchors = AnchorLeft | AnchorTop;
  bool m_Focused = false;
};

}  // namespace vq::gui
