// Tree nodes and the primitives that link, unlink and move them inside a tree.
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/gui/TreeWidget.h"

namespace vq::gui {

using CNode = CTreeWidget::CNode;

CNode::CNode(const graphics::CImage& _icon, const std::u16string& _text, int _userType, int _userData)
    : m_Icon(_icon), m_Text(_text), m_UserData(_userData), m_UserType(_userType) {}

CNode::~CNode() {
  // Released one inside the other, a long chain of siblings (or a deep subtree) would take
  // one stack frame per node; each node whose last holder is here gives its links up first.
  std::vector<NodePtrT> pending;
  HandOverLinks(pending);
  while (!pending.empty()) {
    NodePtrT node = std::move(pending.back());
    pending.pop_back();
    if (node->GetRefCount() == 1) node->HandOverLinks(pending);
  }
}

void CNode::HandOverLinks(std::vector<NodePtrT>& _pending) {
  for (CNode* child = m_FirstChild.get(); child; child = child->m_NextSibling.get()) child->m_Parent = nullptr;
  if (m_NextSibling) {
    m_NextSibling->m_PrevSibling = nullptr;
    _pending.push_back(std::move(m_NextSibling));
  }
  if (m_FirstChild) _pending.push_back(std::move(m_FirstChild));
}

bool CNode::IsInSubtreeOf(const CNode& _ancestor) const {
  for (const CNode* node = this; node; node = node->m_Parent)
    if (node == &_ancestor) return true;
  return false;
}

CNode* CNode::GetLastChild() const {
  CNode* last = m_FirstChild.get();
  while (last && last->m_NextSibling) last = last->m_NextSibling.get();
  return last;
}

void CTreeWidget::InsertNode(CNode& _node, CNode& _parent) {
  _node.m_Parent = &_parent;
  _node.m_NextSibling = nullptr;
  LinkAfter(_node, _parent.GetLastChild());
}

CTreeWidget::NodePtrT CTreeWidget::DetachNode(CNode& _node) {
  NodePtrT held(&_node);
  CNode* next = _node.m_NextSibling.get();
  if (!_node.m_PrevSibling) {
    if (_node.m_Parent && _node.m_Parent->m_FirstChild == &_node) _node.m_Parent->m_FirstChild = _node.m_NextSibling;
    if (next) next->m_PrevSibling = nullptr;
  } else {
    _node.m_PrevSibling->m_NextSibling = _node.m_NextSibling;
    if (next) next->m_PrevSibling = _node.m_PrevSibling;
  }
  _node.m_Parent = nullptr;
  _node.m_NextSibling = nullptr;
  _node.m_PrevSibling = nullptr;
  return held;
}

void CTreeWidget::LinkAfter(CNode& _node, CNode* _prev) {
  if (!_prev) {
    CNode* parent = _node.m_Parent;
    if (!parent || parent->m_FirstChild == &_node) return;
    _node.m_NextSibling = parent->m_FirstChild;
    if (_node.m_NextSibling) _node.m_NextSibling->m_PrevSibling = &_node;
    parent->m_FirstChild = &_node;
    _node.m_PrevSibling = nullptr;
    return;
  }
  if (_node.m_PrevSibling == _prev) return;
  _node.m_NextSibling = _prev->m_NextSibling;
  if (_node.m_NextSibling) _node.m_NextSibling->m_PrevSibling = &_node;
  _prev->m_NextSibling = &_node;
  _node.m_PrevSibling = _prev;
  _node.m_Parent = _prev->m_Parent;
}

bool CTreeWidget::MoveNodeTo(CNode& _node, CNode* _new_parent, CNode* _new_prev_sibling) {
  // No parent names the root, in the checks as in the move.
  CNode* parent = _new_parent ? _new_parent : m_Root.get();
  VQ_ASSERT_TEXT(&_node != m_Root.get(), "&_node!=m_Root");
  VQ_ASSERT_TEXT(!_new_prev_sibling || _new_prev_sibling->m_Parent == parent,
                 "!_new_prev_sibling || _new_prev_sibling->m_Parent==_new_parent");
  VQ_ASSERT_TEXT(parent->ReadFlag(CNode::FlagGroup), "_new_parent->ReadFlag(CNode::FlagGroup)");
  if (&_node == m_Root.get()) return false;
  if (_new_prev_sibling && _new_prev_sibling->m_Parent != parent) return false;
  if (!parent->ReadFlag(CNode::FlagGroup)) return false;
  if (parent->IsInSubtreeOf(_node)) {
    // The subtree would hang from itself, cut out of the tree.
    VQ_LOG("gui", diag::LogWarning, "tree: a node cannot move into its own subtree");
    return false;
  }
  if (_node.m_Parent == parent && _node.m_PrevSibling == _new_prev_sibling) return false;
  // Linked after itself, the node would leave its parent's list while still naming the parent.
  if (_new_prev_sibling == &_node) return false;
  const NodePtrT held = DetachNode(_node);
  _node.m_Parent = parent;
  LinkAfter(_node, _new_prev_sibling);
  return true;
}

bool CTreeWidget::DeselectDescendants(CNode& _node) {
  bool any = false;
  CNode* node = _node.m_FirstChild.get();
  while (node) {
    if (node->ReadFlag(CNode::FlagSelected)) {
      any = true;
      node->ClearFlag(CNode::FlagSelected);
    }
    if (node->m_FirstChild) {
      node = node->m_FirstChild.get();
      continue;
    }
    while (node != &_node && !node->m_NextSibling) node = node->m_Parent;
    node = node == &_node ? nullptr : node->m_NextSibling.get();
  }
  return any;
}

}  // namespace vq::gui
