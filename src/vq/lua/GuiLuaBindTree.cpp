// The tree widget and its nodes for scripts. The tree's members that scripts call on any tree
// are bound as non-const wrappers where scripts always reach them on a writable tree; the
// scroll values of a tree that was never loaded (no bars yet) read 0 and are ignored when set,
// and the row under a point comes back as results (node or nil, then the row's rectangle).
#include <stdexcept>

#include "vq/gui/TreeWidget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/GuiLuaBindWrappers.h"
#include "vq/lua/Lua.h"

namespace vq::lua::gui_bind {

namespace {

using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;
using vexbind::Overload;

const gui::CScrollWidgetPtrT& ScrollBarOf(const CTreeWidget& _tree, bool _vertical) {
  return _vertical ? _tree.GetVScroll() : _tree.GetHScroll();
}

void SetTreeScrollValue(CTreeWidget& _tree, bool _vertical, float _value) {
  if (ScrollBarOf(_tree, _vertical)) _tree.SetScrollValue(_vertical, _value);
}

float GetTreeScrollValue(CTreeWidget& _tree, bool _vertical) {
  return ScrollBarOf(_tree, _vertical) ? _tree.GetScrollValue(_vertical) : 0.0f;
}

void FindTreeNodeByPos(CTreeWidget& _tree, const misc::Vector<float>& _pos, CNode*& _node,
                       misc::Rect<float>& _rect) {
  _tree.FindNodeByPos(_pos, _node, _rect);
}

// The tree's own checks of a move, made first so that a script's mistake is an error of the
// call: the node is one of the tree's below its root, the new parent (none: the root) a group
// of the tree, and the new previous sibling one of that parent's children.
bool MoveTreeNode(CTreeWidget& _tree, CNode& _node, CNode* _parent, CNode* _prevSibling) {
  if (const char* refusal = _tree.RefuseMove(_node, _parent, _prevSibling)) throw std::invalid_argument(refusal);
  return _tree.MoveNode(_node, _parent, _prevSibling);
}

void GetTreeSelectedNodes(CTreeWidget& _tree, CTreeWidget::SelectedNodesT& _nodes) { _tree.GetSelectedNodes(_nodes); }

// The root stays (the engine asserts a removal of it).
void RemoveTreeNode(CTreeWidget& _tree, CNode& _node) {
  if (&_node == &_tree.GetRoot()) throw std::invalid_argument("the root is not removed");
  _tree.RemoveNode(_node);
}

}  // namespace

ClassRecord DeclareTreeWidget() {
  return vexbind::Class<CTreeWidget>("CTreeWidget")
      .Base<gui::CWidget>()
      .Constructor<>()
      .Constant("EventNodeAdded", CTreeWidget::EventNodeAdded)
      .Constant("EventNodeMoved", CTreeWidget::EventNodeMoved)
      .Constant("EventNodeRemoved", CTreeWidget::EventNodeRemoved)
      .Constant("EventCheckNodeParent", CTreeWidget::EventCheckNodeParent)
      .Constant("EventIconClicked", CTreeWidget::EventIconClicked)
      .Constant("EventTextDoubleClick", CTreeWidget::EventTextDoubleClick)
      .Constant("EventOnNodeSelection", CTreeWidget::EventOnNodeSelection)
      .Method("SetEventHandler", &SetTreeEventHandler)
      .Method("AddNode", &AddTreeNode)
      .Method("AddNode", &AddTreeRootNode)
      .Method("MoveNode", &MoveTreeNode)
      .Method("RemoveNode", &RemoveTreeNode)
      .Method("UpdateNodes", &CTreeWidget::UpdateNodes)
      .Method("Clear", &CTreeWidget::Clear)
      .Method("ScrollToNode", &CTreeWidget::ScrollToNode)
      .Method("FindNodeByPos", vexbind::Out<3>(&FindTreeNodeByPos))
      .Method("FindNodeByUserData", &FindTreeNodeByUserData)
      .Method("GetFirstNode", Overload<CNode*()>(&CTreeWidget::GetFirstNode))
      .Method("GetFirstNode", Overload<const CNode*() const>(&CTreeWidget::GetFirstNode))
      .Method("GetSelectedNodes", &GetTreeSelectedNodes)
      .Method("ClearSelection", &CTreeWidget::ClearSelection)
      .Method("SetScrollValue", &SetTreeScrollValue)
      .Method("GetScrollValue", &GetTreeScrollValue);
}

ClassRecord DeclareTreeNode() {
  return vexbind::Class<CNode>("CNode")
      .Constant("FlagSelected", int(CNode::FlagSelected))
      .Constant("FlagExpanded", int(CNode::FlagExpanded))
      .Constant("FlagGroup", int(CNode::FlagGroup))
      .Method("GetIcon", Overload<const graphics::CImage&() const>(&CNode::GetIcon))
      .Method("GetIcon", Overload<graphics::CImage&()>(&CNode::GetIcon))
      .Method("SetText", &CNode::SetText)
      .Method("GetText", &CNode::GetText)
      .Method("SetUserData", &CNode::SetUserData)
      .Method("GetUserData", &CNode::GetUserData)
      .Method("SetUserType", &CNode::SetUserType)
      .Method("GetUserType", &CNode::GetUserType)
      .Method("SetColor", &CNode::SetColor)
      .Method("GetColor", &CNode::GetColor)
      .Method("GetParent", Overload<CNode*()>(&CNode::GetParent))
      .Method("GetParent", Overload<const CNode*() const>(&CNode::GetParent))
      .Method("GetFirstChild", Overload<CNode*()>(&CNode::GetFirstChild))
      .Method("GetFirstChild", Overload<const CNode*() const>(&CNode::GetFirstChild))
      .Method("GetNextSibling", Overload<CNode*()>(&CNode::GetNextSibling))
      .Method("GetNextSibling", Overload<const CNode*() const>(&CNode::GetNextSibling))
      .Method("GetPrevSibling", Overload<CNode*()>(&CNode::GetPrevSibling))
      .Method("GetPrevSibling", Overload<const CNode*() const>(&CNode::GetPrevSibling))
      .Method("RaiseFlag", &RaiseNodeFlag)
      .Method("ReadFlag", &ReadNodeFlag)
      .Method("ClearFlag", &ClearNodeFlag);
}

}  // namespace vq::lua::gui_bind
