/*
 * Implements the base of every window child widget. Layer changes and z-order requests go to the
 * parent. Broadcast masks are gathered from the whole subtree. Focus, child actions and deaths are
 * passed up the parent chain and stop at the first widget without a parent. Anchoring recomputes
 * offset and size from the parent's old and new size, one axis at a time, through a local helper.
 */
#include "vq/gui/Widget.h"

#include "vq/core/Settings.h"
#include "vq/diag/Assert.h"

namespace vq::gui {

namespace {

// One axis of the anchoring: the widget's start and length follow the parent's new length.
// Without either anchor the widget scales with the parent, which an old length of 0 cannot
// say anything about: then nothing changes.
void Anchor(bool _start, bool _end, float _oldParent, float _parent, float& _pos, float& _length) {
  // With both edges fixed, the gap to the far edge is kept and the length absorbs the growth. For
  // example, an old parent of 100 with pos 10 and length 30 leaves a gap of 60, so a new parent of
  // 200 gives length 200 - 60 - 10 = 130.
  if (_start && _end) {
    _length = _parent - (_oldParent - (_pos + _length)) - _pos;
  } else if (_end) {
    // With only the far edge fixed, the same gap of 60 and length 30 give pos 200 - 60 - 30 = 110.
    _pos = _parent - (_oldParent - (_pos + _length)) - _length;
  } else if (!_start && _oldParent != 0.0f) {
    // With no anchor, pos and length scale by new/old: going from 100 to 200 turns pos 10 into 20
    // and length 30 into 60. With only the start anchor, neither value changes.
    const float k = _parent / _oldParent;
    _pos *= k;
    _length *= k;
  }
}

}  // namespace

CWidget::CWidget(const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CBaseWidget(_id), m_Layer(_layer), m_BroadcastMask(_broadcastMask) {}

void CWidget::SetLayer(u32 _layer) {
  m_Layer = _layer;
  if (m_ParentWidget) m_ParentWidget->OnChildLayerChanged(this);
}

void CWidget::LayInFront(const CWidget& _other) {
  VQ_ASSERT_TEXT(m_ParentWidget, "GetParentWidget()");
  if (m_ParentWidget) m_ParentWidget->LayChildWidgetInFront(*this, _other);
}

u32 CWidget::GetChildrenBroadcastMask() const {
  u32 mask = m_BroadcastMask;
  // Recursive: the result ORs the masks of the whole subtree and skips null child entries.
  for (const WidgetPtrT& child : GetChildWidgets())
    if (child) mask |= child->GetChildrenBroadcastMask();
  return mask;
}

misc::Vector<float> CWidget::GetAbsPos(bool _toScreen) const {
  const misc::Vector<float> parent = m_ParentWidget ? m_ParentWidget->GetAbsPos(_toScreen) : misc::Vector<float>();
  return parent + GetOffset();
}

void CWidget::SetChildFocused(CWidget* _child) {
  if (m_ParentWidget) m_ParentWidget->SetChildFocused(_child);
}

void CWidget::OnChildAction(const char* _event, CWidget* _child) {
  if (m_ParentWidget) m_ParentWidget->OnChildAction(_event, _child);
}

void CWidget::RaiseEvent(const char* _event) {
  if (m_ParentWidget) m_ParentWidget->OnChildAction(_event, this);
}

void CWidget::OnChildDead(CWidget* _child) {
  if (m_ParentWidget) m_ParentWidget->OnChildDead(_child);
}

void CWidget::UpdateAnchoredPos(float _oldParentWidth, float _oldParentHeight) {
  VQ_ASSERT_TEXT(m_ParentWidget != 0, "m_ParentWidget != 0");
  if (!m_ParentWidget) return;
  const misc::Vector<float>& parent = m_ParentWidget->GetSize();
  float x = GetOffset().x;
  float y = GetOffset().y;
  float w = GetSize().x;
  float h = GetSize().y;
  Anchor(m_Anchors & AnchorLeft, m_Anchors & AnchorRight, _oldParentWidth, parent.x, x, w);
  Anchor(m_Anchors & AnchorTop, m_Anchors & AnchorBottom, _oldParentHeight, parent.y, y, h);
  // The setters are called only when a value changed. With the default left and top anchors,
  // nothing changes on either axis.
  if (x != GetOffset().x || y != GetOffset().y) SetOffset(x, y);
  if (w != GetSize().x || h != GetSize().y) SetSize(w, h);
}

void CWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  CBaseWidget::Load(_settings, _templates);
  u32 layer = m_Layer;
  // The current layer is the default, and SetLayer, which tells the parent, runs only when
  // ReadUInt reports the key.
  if (_settings.ReadUInt("layer", layer)) SetLayer(layer);
}

}  // namespace vq::gui
