// The tree's pointer input: selection by presses (plain, Ctrl, Shift), expanding by the
// expand box and double clicks, icon and text clicks for the handler, dragging a node with a
// live drop target and scrolling at the edges, and the wheel.
#include "vq/gui/TreeWidget.h"

namespace vq::gui {

using CNode = CTreeWidget::CNode;

namespace {

// Where a drag position falls in a row of height h: thirds of a group's row, halves of a leaf's.
CTreeWidget::DropModes DropModeAt(float _depth, float _height, bool _group) {
  // With a row height of 21, a group row splits at 7 and 14 into before, into and after; a leaf
  // row splits at 10.5 into before and after.
  if (_group) {
    if (_depth < _height / 3) return CTreeWidget::DropBefore;
    return _depth < 2 * _height / 3 ? CTreeWidget::DropInto : CTreeWidget::DropAfter;
  }
  return _depth < _height / 2 ? CTreeWidget::DropBefore : CTreeWidget::DropAfter;
}

misc::Vector<float> ToFloat(const misc::Vector<int>& _pos) {
  return misc::Vector<float>(static_cast<float>(_pos.x), static_cast<float>(_pos.y));
}

}  // namespace

// Called after every change to the drag point or the scroll position, because the row under a
// fixed point can change.
void CTreeWidget::UpdateDropTarget() {
  if (!m_DragNode) return;
  if (!m_DragNode->IsInSubtreeOf(*m_Root)) {
    // The dragged node left the tree by a road that did not end the drag.
    m_DragNode = nullptr;
    m_DropTarget = nullptr;
    return;
  }
  CNode* oldParent = nullptr;
  // The parent the previous target implied, so the parent check below runs only when the drop
  // would change parent.
  if (m_DropTarget) oldParent = IsDropInto(*m_DropTarget) ? m_DropTarget.get() : m_DropTarget->m_Parent;
  misc::Rect<float> row;
  CNode* found = nullptr;
  FindNodeByPos(m_DragPos, found, row);
  m_DropTarget = found;
  if (!m_DropTarget) return;
  CNode& target = *m_DropTarget;
  // The depth is measured from the row's top; the +1 covers the row's full pitch.
  m_DropMode = DropModeAt(m_DragPos.y - row.Y, RowHeight() + 1, target.ReadFlag(CNode::FlagGroup));
  CNode* newParent = IsDropInto(target) ? &target : target.m_Parent;
  CNode& dragged = *m_DragNode;
  // Rejects dropping the node into its own subtree or onto itself, and dropping it where it
  // already sits: before its next sibling or after its previous one.
  const bool pointless = (newParent && newParent->IsInSubtreeOf(dragged)) || &target == &dragged ||
                         (m_DropMode == DropBefore && &target == dragged.m_NextSibling.get()) ||
                         (m_DropMode == DropAfter && &target == dragged.m_PrevSibling);
  if (pointless) {
    m_DropTarget = nullptr;
    return;
  }
  // A vetoed parent clears the target. oldParent is then null on the next move, so the check is
  // raised again.
  if (newParent != oldParent && !Raise(EventCheckNodeParent, dragged, ParentForHandler(newParent), true))
    m_DropTarget = nullptr;
}

bool CTreeWidget::OfferSelection(CNode& _node) {
  // The handler can refuse; the flag is set only with its consent.
  if (!Raise(EventOnNodeSelection, _node, nullptr, true)) return false;
  _node.RaiseFlag(CNode::FlagSelected);
  return true;
}

void CTreeWidget::ToggleExpanded(CNode& _node) {
  if (!_node.ReadFlag(CNode::FlagExpanded)) {
    _node.RaiseFlag(CNode::FlagExpanded);
    return;
  }
  _node.ClearFlag(CNode::FlagExpanded);
  // Collapsing deselects the hidden descendants, and the notification is sent only if something
  // was actually deselected.
  if (DeselectDescendants(_node)) NotifySelectionChanged();
}

// The caller ensures _node has a parent and that the anchor shares it. With children A, B, C, D,
// anchor D and a click on B, A is skipped and B, C and D are offered in turn. Each may still be
// refused.
void CTreeWidget::ShiftSelect(CNode& _node) {
  CNode& parent = *_node.m_Parent;
  DeselectDescendants(parent);
  // From the first of the anchor and the node to the second, both included.
  bool inRun = false;
  for (NodePtrT child = parent.m_FirstChild; child; child = child->m_NextSibling) {
    const bool end = child == m_Anchor || child.get() == &_node;
    if (!inRun && !end) continue;
    OfferSelection(*child);
    if (inRun && end) break;
    inRun = true;
  }
  NotifySelectionChanged();
}

bool CTreeWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  // The base widget (such as a scroll bar) gets the press first; broadcast presses are not handled
  // here.
  if (CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast)) return true;
  if (_broadcast) return false;
  CNode* found = nullptr;
  misc::Rect<float> row;
  FindNodeByPos(ToFloat(_pos), found, row);
  if (!found) {
    // A press on empty space clears the selection but does not take the press.
    if (DeselectDescendants(*m_Root)) NotifySelectionChanged();
    return false;
  }
  const NodePtrT node(found);
  const RowAreas areas = AreasOf(*node, misc::Vector<float>(row.X, row.Y));
  if (areas.ExpandBox.IsContains(static_cast<float>(_pos.x), static_cast<float>(_pos.y))) {
    ToggleExpanded(*node);
    UpdateTreeLayout();
    return true;
  }
  // The icon consumes the press only when the handler returns true; otherwise the press goes on to
  // selection.
  if (areas.Icon.IsContains(static_cast<float>(_pos.x), static_cast<float>(_pos.y)) &&
      Raise(EventIconClicked, *node, nullptr, false))
    return true;
  if ((_modifiers & ShiftPressed) && m_Anchor && m_Anchor != node && m_Anchor->m_Parent == node->m_Parent &&
      node->m_Parent) {
    ShiftSelect(*node);
    return true;
  }
  m_Anchor = node;
  // Control toggles the node without clearing the others, and never starts a drag.
  if (_modifiers & ControlPressed) {
    if (node->ReadFlag(CNode::FlagSelected))
      node->ClearFlag(CNode::FlagSelected);
    else
      OfferSelection(*node);
    NotifySelectionChanged();
    return true;
  }
  DeselectDescendants(*m_Root);
  // The selection handler may have removed the node: a drag starts only from one still here.
  if (OfferSelection(*node) && node->IsInSubtreeOf(*m_Root)) {
    m_DragPos = ToFloat(_pos);
    m_DragNode = node;
    m_DropTarget = nullptr;
    // Computed at once so a release without any move still has a target to check.
    UpdateDropTarget();
  }
  NotifySelectionChanged();
  return true;
}

void CTreeWidget::Scroll(const CScrollWidgetPtrT& _bar, float _pos, float _viewLength) {
  if (!_bar) return;
  // Within one row height of either edge, each drag move scrolls by one step. With rows of 20 and
  // a view of 300, positions up to 20 scroll back and from 280 scroll on.
  const float p = RowHeight();
  if (_pos <= p)
    _bar->SetValue(_bar->GetValue() - 1);
  else if (_pos >= _viewLength - p)
    _bar->SetValue(_bar->GetValue() + 1);
}

bool CTreeWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  if (m_DragNode) {
    m_DragPos = ToFloat(_pos);
    Scroll(m_HScroll, m_DragPos.x, GetSize().x - BarWidth());
    Scroll(m_VScroll, m_DragPos.y, GetSize().y - BarHeight());
    UpdateDropTarget();
  }
  return CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
}

bool CTreeWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  if (CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast)) return true;
  // Re-evaluated at the release point, in case a handler changed the tree since the last move.
  UpdateDropTarget();
  const NodePtrT dragged = std::move(m_DragNode);
  // Set explicitly after the move, so the drag ends whatever happens below.
  m_DragNode = nullptr;
  // A broadcast release, one that came from outside, cancels the drop.
  if (!m_DropTarget || _broadcast || !dragged) {
    m_DropTarget = nullptr;
    return false;
  }
  const NodePtrT target = m_DropTarget;
  CNode* const oldParent = dragged->m_Parent;
  bool moved = false;
  if (IsDropInto(*target)) {
    // Into a node: appended after its last child. If that child is the dragged node, nothing
    // moves.
    CNode* last = target->GetLastChild();
    if (last != dragged.get()) {
      // An empty target is expanded so the node moved into it stays visible.
      if (!last) target->RaiseFlag(CNode::FlagExpanded);
      moved = MoveNodeTo(*dragged, target.get(), last);
    }
  } else {
    CNode* prev = m_DropMode == DropAfter ? target.get() : target->m_PrevSibling;
    moved = MoveNodeTo(*dragged, target->m_Parent, prev);
  }
  m_DropTarget = nullptr;
  // A failed move still counts as handled.
  if (!moved) return true;
  dragged->ClearFlag(CNode::FlagSelected);
  DeselectDescendants(*dragged);
  UpdateTreeLayout();
  Raise(EventNodeMoved, *dragged, oldParent, false);
  NotifySelectionChanged();
  return true;
}

bool CTreeWidget::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  if (CWidget::OnDoubleClick(_pos, _modifiers, _broadcast)) return true;
  CNode* found = nullptr;
  misc::Rect<float> row;
  FindNodeByPos(ToFloat(_pos), found, row);
  if (!found) return false;
  const NodePtrT node(found);
  const RowAreas areas = AreasOf(*node, misc::Vector<float>(row.X, row.Y));
  const float x = static_cast<float>(_pos.x);
  const float y = static_cast<float>(_pos.y);
  if (areas.Icon.IsContains(x, y) && Raise(EventIconClicked, *node, nullptr, false)) return true;
  if (areas.Text.IsContains(x, y) && Raise(EventTextDoubleClick, *node, nullptr, false)) return true;
  // A double click elsewhere on the row toggles expansion, as the expand box does.
  ToggleExpanded(*node);
  UpdateTreeLayout();
  return true;
}

bool CTreeWidget::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  if (CWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast)) return true;
  if (!m_VScroll) return false;
  const bool taken = m_VScroll->OnMouseWheel(_pos, _delta, _modifiers, _broadcast);
  // Wheel scrolling shifts the rows under a stationary drag point, so the target is recomputed.
  UpdateDropTarget();
  return taken;
}

}  // namespace vq::gui
