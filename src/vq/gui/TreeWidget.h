// The tree: nodes shown as indented rows of an expand box, an icon and a text over a
// background, scrolled by a vertical and a horizontal bar. The pointer selects nodes (one, a
// Ctrl toggle, a Shift run of siblings), expands groups and drags a node before, into or
// after another; one event handler hears every change and may refuse selections and moves.
// The quest engine's editor keeps its selection in these nodes.
#pragma once
#include <loki/Functor.h>
#include <loki/TypelistMacros.h>

#include <map>
#include <string>
#include <vector>

#include "vq/graphics/Image.h"
#include "vq/gui/ScrollWidget.h"
#include "vq/misc/Rect.h"

namespace vq::graphics {
class CFont;
class CTexture;
}  // namespace vq::graphics

namespace vq::gui {

class CTreeWidget : public CWidget {
 public:
  class CNode;
  using NodePtrT = boost::intrusive_ptr<CNode>;
  // Counted: a script keeps the selection it read after the tree let its nodes go.
  using SelectedNodesT = std::vector<NodePtrT>;

  enum Events {
    EventNodeAdded = 0,
    EventNodeMoved = 1,
    EventNodeRemoved = 2,
    EventCheckNodeParent = 3,
    EventIconClicked = 4,
    EventTextDoubleClick = 5,
    EventOnNodeSelection = 6
  };
  enum DropModes { DropBefore = 0, DropInto = 1, DropAfter = 2 };
  enum ColorSlots { ColorTextNormal = 0, ColorTextSelected = 1, ColorSelection = 2, ColorDragTarget = 3 };
  // (tree, event, node, other node) -> allowed / consumed; an empty functor is no handler.
  using EventHandlerT = Loki::Functor<bool, LOKI_TYPELIST_4(CTreeWidget&, const Events, CNode&, CNode*)>;

  // ScrollToNode leaves this many rows above the node.
  static constexpr int RowsAboveScrolledNode = 3;

  CTreeWidget();
  ~CTreeWidget() override;

  // A new leaf as the last child of the parent (none: the root); none when the parent is no
  // group, or when the handler of the new node's event took it out of the parent again.
  CNode* AddNode(const graphics::CImage& _icon, const std::u16string& _text, CNode* _parent, int _userType,
                 int _userData);
  // Under the new parent (none: the root) after the new previous sibling (none: first), if
  // the handler allows; a move the tree would make is checked again once the handler answered.
  bool MoveNode(CNode& _node, CNode* _newParent, CNode* _newPrevSibling);
  // Why the tree would not make that move (the node is none of its own below the root, the
  // parent no group of it, the previous sibling no child of the parent), or none.
  const char* RefuseMove(const CNode& _node, const CNode* _newParent, const CNode* _newPrevSibling) const;
  // Unlinks the node with its subtree; the root stays.
  void RemoveNode(CNode& _node);
  // Expands every ancestor of every selected node.
  void UpdateNodes();
  // A new empty root; the scroll ranges keep their values until the next layout.
  void Clear();
  void ScrollToNode(const CNode& _node);
  // Every selected node, expanded or not, in pre-order.
  void GetSelectedNodes(SelectedNodesT& _nodes) const;
  void ClearSelection();
  // The row under a position in widget coordinates: its node and rectangle, or none and 0.
  void FindNodeByPos(const misc::Vector<float>& _pos, CNode*& _node, misc::Rect<float>& _rect) const;
  CNode* FindNodeByUserData(int _userData) const;
  CNode* GetFirstNode();
  const CNode* GetFirstNode() const;
  CNode& GetRoot() { return *m_Root; }
  void SetEventHandler(const EventHandlerT& _handler) { m_EventHandler = _handler; }
  // Nothing before the bars exist (GetScrollValue: 0).
  void SetScrollValue(bool _vertical, float _value);
  float GetScrollValue(bool _vertical) const;

  // Linking primitives: they change the links only (layout and events are the callers').
  void InsertNode(CNode& _node, CNode& _parent);
  // The returned pointer keeps the unlinked node alive.
  NodePtrT DetachNode(CNode& _node);
  void LinkAfter(CNode& _node, CNode* _prev);
  // False for the root, a parent that is no group, a previous sibling of another parent, the
  // place the node already has, the node as its own previous sibling, and a parent inside the
  // node's own subtree.
  bool MoveNodeTo(CNode& _node, CNode* _new_parent, CNode* _new_prev_sibling);
  // Clears FlagSelected below the node (not on it); whether any had it.
  bool DeselectDescendants(CNode& _node);
  // Pre-order from _start through its later siblings and up through the ancestors. The
  // visitor's Visit(CNode&) returns true to stop; Enter() and Leave() tell each step down to
  // a first child and up to a parent.
  template <class Visitor>
  static void WalkNodes(CNode* _start, Visitor& _visitor, bool _expandedOnly);

  // Reads after Load; the row height is the font's PixHeight.
  const graphics::CFont* GetFont() const { return m_Font; }
  const graphics::CTexture* GetCheckTexture() const { return m_CheckTexture; }
  float GetIndent() const { return m_Offset; }
  float GetDragLineLength() const { return m_DragLineLength; }
  graphics::Color GetTreeColor(ColorSlots _slot) const;
  const CScrollWidgetPtrT& GetVScroll() const { return m_VScroll; }
  const CScrollWidgetPtrT& GetHScroll() const { return m_HScroll; }
  bool IsDragging() const { return m_DragNode != nullptr; }
  CNode* GetDragNode() const { return m_DragNode.get(); }
  CNode* GetDropTarget() const { return m_DropTarget.get(); }
  DropModes GetDropMode() const { return m_DropMode; }
  CNode* GetAnchor() const { return m_Anchor.get(); }

  void SetSize(float _width, float _height) override;
  misc::Vector<float> GetPreferredSize() const override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;
  // Template "tree_template": insets, colours, font (required), indent, drag line, check
  // texture, both bars and the background; then the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The background and bars, then the rows clipped to the row area.
  void DoDraw(graphics::CRenderer* _renderer) const override;

 private:
  // A visible row: its node, its depth (1 for a top-level node), its place from the top,
  // and its origin in widget coordinates.
  struct Row {
    CNode* Node;
    int Depth;
    int Index;
    misc::Vector<float> Origin;
  };
  // The areas of a row that the pointer hits, in widget coordinates.
  struct RowAreas {
    misc::Rect<float> ExpandBox;
    misc::Rect<float> Icon;
    misc::Rect<float> Text;
    misc::Rect<float> Whole;
  };
  // Calls _visit(Row) for each visible row in order until it returns true; nothing without
  // a font (no row height).
  template <class Visit>
  void ForEachRow(const Visit& _visit) const;
  RowAreas AreasOf(const CNode& _node, const misc::Vector<float>& _origin) const;
  float RowHeight() const;
  float BarWidth() const;
  float BarHeight() const;
  CNode* NewRoot() const;
  // The handler's answer, or _default without a handler.
  bool Raise(Events _event, CNode& _node, CNode* _other, bool _default);
  // The root is told as none.
  CNode* ParentForHandler(CNode* _parent) const;
  // A selection by the pointer, unless the handler refuses it.
  bool OfferSelection(CNode& _node);
  bool IsDropInto(const CNode& _target) const;
  // The expand box's and the double click's toggle.
  void ToggleExpanded(CNode& _node);
  void ShiftSelect(CNode& _node);
  void UpdateTreeLayout();
  void UpdateDropTarget();
  void NotifySelectionChanged();
  void Scroll(const CScrollWidgetPtrT& _bar, float _pos, float _viewLength);
  void DrawRow(graphics::CRenderer& _renderer, const CNode& _node, float _x, float _y) const;

  NodePtrT m_Root;
  const graphics::CFont* m_Font = nullptr;
  const graphics::CTexture* m_CheckTexture = nullptr;
  float m_Offset = 0.0f;
  std::map<int, graphics::Color> m_Colors;
  float m_DragLineLength = 0.0f;
  misc::Vector<float> m_DragPos;
  // The node being dragged, from its press to the release. These three hold their nodes:
  // a handler may remove any node while the tree still looks at it.
  NodePtrT m_DragNode;
  NodePtrT m_DropTarget;
  DropModes m_DropMode = DropBefore;
  NodePtrT m_Anchor;
  EventHandlerT m_EventHandler;
  CScrollWidgetPtrT m_HScroll;
  CScrollWidgetPtrT m_VScroll;
};

// One item of a tree. A node owns its first child and its next sibling, so a parent owns
// all its children through the chain; the parent and previous-sibling links hold nothing.
// Nodes that scripts hold outlive their tree.
class CTreeWidget::CNode : public misc::CRefCountedObj {
 public:
  enum Flags : u32 { FlagSelected = 1, FlagExpanded = 2, FlagGroup = 4 };

  CNode(const graphics::CImage& _icon, const std::u16string& _text, int _userType, int _userData);
  // Frees the subtree and the later siblings that nobody else holds one after the other, not
  // one inside the other; a survivor no longer names a freed node as parent or previous sibling.
  ~CNode() override;

  graphics::CImage& GetIcon() { return m_Icon; }
  const graphics::CImage& GetIcon() const { return m_Icon; }
  void SetText(const std::u16string& _text) { m_Text = _text; }
  const std::u16string& GetText() const { return m_Text; }
  void SetUserData(int _userData) { m_UserData = _userData; }
  int GetUserData() const { return m_UserData; }
  void SetUserType(int _userType) { m_UserType = _userType; }
  int GetUserType() const { return m_UserType; }
  // All channels 0: the node has no colour of its own.
  void SetColor(const graphics::Color& _color) { m_Color = _color; }
  const graphics::Color& GetColor() const { return m_Color; }
  CNode* GetParent() { return m_Parent; }
  const CNode* GetParent() const { return m_Parent; }
  CNode* GetFirstChild() { return m_FirstChild.get(); }
  const CNode* GetFirstChild() const { return m_FirstChild.get(); }
  CNode* GetNextSibling() { return m_NextSibling.get(); }
  const CNode* GetNextSibling() const { return m_NextSibling.get(); }
  CNode* GetPrevSibling() { return m_PrevSibling; }
  const CNode* GetPrevSibling() const { return m_PrevSibling; }
  // Sets every bit of _flags only when none of them is set.
  void RaiseFlag(u32 _flags) {
    if (!ReadFlag(_flags)) m_Flags |= _flags;
  }
  bool ReadFlag(u32 _flags) const { return (m_Flags & _flags) != 0; }
  // Clears every bit of _flags when any of them is set.
  void ClearFlag(u32 _flags) {
    if (ReadFlag(_flags)) m_Flags &= ~_flags;
  }
  u32 GetFlags() const { return m_Flags; }
  // Whether this node is _ancestor or lies below it.
  bool IsInSubtreeOf(const CNode& _ancestor) const;
  CNode* GetLastChild() const;

 private:
  friend class CTreeWidget;
  // Gives the owning links to _pending, after telling the children and the next sibling
  // that this node no longer holds them.
  void HandOverLinks(std::vector<NodePtrT>& _pending);

  graphics::Color m_Color{0u};
  graphics::CImage m_Icon;
  std::u16string m_Text;
  int m_UserData;
  int m_UserType;
  CNode* m_Parent = nullptr;
  NodePtrT m_FirstChild;
  CNode* m_PrevSibling = nullptr;
  NodePtrT m_NextSibling;
  u32 m_Flags = 0;
};

using CTreeWidgetPtrT = boost::intrusive_ptr<CTreeWidget>;

template <class Visitor>
void CTreeWidget::WalkNodes(CNode* _start, Visitor& _visitor, bool _expandedOnly) {
  CNode* node = _start;
  while (node) {
    if (_visitor.Visit(*node)) return;
    if (node->m_FirstChild && (!_expandedOnly || node->ReadFlag(CNode::FlagExpanded))) {
      node = node->m_FirstChild.get();
      _visitor.Enter();
    } else if (node->m_NextSibling) {
      node = node->m_NextSibling.get();
    } else {
      while (node && !node->m_NextSibling) {
        node = node->m_Parent;
        _visitor.Leave();
      }
      if (node) node = node->m_NextSibling.get();
    }
  }
}

}  // namespace vq::gui
