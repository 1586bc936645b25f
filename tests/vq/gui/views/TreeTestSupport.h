// What the tree tests share: the tree's textures and templates, a tree shown through the
// control fixture's window, a handler that records the events it hears and answers as told,
// and the shape of a tree as text.
//
// The tree "tree" of ShowTree lies at (100, 100) in the window, 200 x 150, with insets of 4,
// an indent of 16, rows 20 high (the fixed-advance font: 10 pixels a character), an 8 x 8
// expand box centred in the indent, 10-pixel bars along the right and bottom edges, and icons
// of 12 x 12. Row k of a node at depth d starts at (104 + 16 (d - 1), 104 + 20 k) in the
// window; its icon begins 16 to the right, its text after the icon.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../controls/ControlTestSupport.h"
#include "support/MonoFont.h"
#include "vq/gui/TreeWidget.h"
#include "vq/misc/Utf.h"

namespace k47test {

using vq::gui::CTreeWidget;
using vq::gui::CTreeWidgetPtrT;
using TreeNode = CTreeWidget::CNode;
using TreeNodePtrT = CTreeWidget::NodePtrT;

inline const CTextureDeclaration g_TreeCheck(StripTexture("tree_check", 8, 8, {0xFFE0E0E0u, 0xFF606060u}));
inline const CTextureDeclaration g_TreeCheckOneFrame(SolidTexture("tree_check_one", 8, 8, 0xFFE0E0E0u));
inline const CTextureDeclaration g_TreeBack(SolidTexture("tree_back", 64, 64, 0xFF18181Cu));
inline const CTextureDeclaration g_TreeIcon(SolidTexture("tree_icon", 12, 12, 0xFF40A040u));
inline const CTextureDeclaration g_TreeTrack(SolidTexture("tree_track", 10, 20, 0xFF303040u));
inline const CTextureDeclaration g_TreeTrackFlat(SolidTexture("tree_track_flat", 20, 10, 0xFF303040u));
inline const CTextureDeclaration g_TreeKnob(BandsTexture("tree_knob", 10, 10,
                                                         {0xFF6060A0u, 0xFF8080C0u, 0xFF404080u, 0xFF808080u}));

constexpr float TreeX = 100;
constexpr float TreeY = 100;
constexpr float TreeInset = 4;
constexpr float TreeIndent = 16;
constexpr float TreeRow = 20;
constexpr float TreeIcon = 12;
constexpr float TreeBar = 10;
constexpr vq::u32 TreeTextNormal = 0xFFC8C8C8u;
constexpr vq::u32 TreeTextSelected = 0xFFFFFF00u;
constexpr vq::u32 TreeSelection = 0xFF282878u;
constexpr vq::u32 TreeDragTarget = 0xFFC83C3Cu;

inline const char* const TreeTemplates =
    "<scroll_template id='tree_vbar' back_image='tree_track' thumb_image='tree_knob' top_image='tree_knob' "
    "  bottom_image='tree_knob'/>"
    "<scroll_template id='tree_hbar' vertical='false' back_image='tree_track_flat' thumb_image='tree_knob' "
    "  top_image='tree_knob' bottom_image='tree_knob'/>"
    "<tree_template id='files' font='mono' offset='16' drag_line_length='40' check_texture='tree_check' "
    "  background='tree_back' color_text_normal='#255 200 200 200' color_text_selected='#255 255 255 0' "
    "  color_selection='#255 40 40 120' color_drag_target='#255 200 60 60'>"
    "  <named_object name='insets'><insets left='4' top='4' right='4' bottom='4'/></named_object>"
    "  <named_object name='vertical_scroll'><vertical_scroll scroll_template='tree_vbar'/></named_object>"
    "  <named_object name='horizontal_scroll'><horizontal_scroll scroll_template='tree_hbar'/></named_object>"
    "</tree_template>"
    "<tree_template id='fontless' offset='16' check_texture='tree_check'/>"
    "<tree_template id='one_frame' font='mono' offset='16' check_texture='tree_check_one'/>";

inline std::string Narrow(const std::u16string& _text) { return vq::misc::Utf16ToUtf8(_text); }

// "A(B C) D": the nodes from _first on in pre-order by their texts, children in parentheses;
// a back link that does not match shows as "!" after the node.
inline std::string Shape(const TreeNode* _first) {
  std::string shape;
  const TreeNode* prev = nullptr;
  for (const TreeNode* node = _first; node; prev = node, node = node->GetNextSibling()) {
    if (!shape.empty()) shape += " ";
    shape += Narrow(node->GetText());
    if (node->GetPrevSibling() != prev || (_first && node->GetParent() != _first->GetParent())) shape += "!";
    if (const TreeNode* child = node->GetFirstChild()) {
      if (child->GetParent() != node) shape += "!";
      shape += "(" + Shape(child) + ")";
    }
  }
  return shape;
}

using TreeNodesT = std::map<std::string, TreeNode*>;

// Nodes from a shape such as "A(B C) D" added through AddNode: a node with children is a
// group, expanded unless its name is in _collapsed; user data 100, 101, ... in the order of
// the shape; with _icons each has the 12 x 12 icon. The nodes by name.
inline TreeNodesT BuildTree(CTreeWidget& _tree, const std::string& _shape, const std::set<std::string>& _collapsed = {},
                            bool _icons = false) {
  TreeNodesT nodes;
  std::vector<TreeNode*> parents{nullptr};
  TreeNode* last = nullptr;
  std::string name;
  auto flush = [&]() {
    if (name.empty()) return;
    const vq::graphics::CImage icon(_icons ? "tree_icon" : "");
    last = _tree.AddNode(icon, vq::misc::Utf8ToUtf16(name), parents.back(), 0, 100 + static_cast<int>(nodes.size()));
    nodes[name] = last;
    name.clear();
  };
  for (char c : _shape) {
    if (c != ' ' && c != '(' && c != ')') {
      name += c;
      continue;
    }
    flush();
    if (c == '(' && last) {
      last->RaiseFlag(TreeNode::FlagGroup);
      if (!_collapsed.count(Narrow(last->GetText()))) last->RaiseFlag(TreeNode::FlagExpanded);
      parents.push_back(last);
    } else if (c == ')' && parents.size() > 1) {
      parents.pop_back();
    }
  }
  flush();
  return nodes;
}

// What the handler heard ("added A", "moved A from root", "check A under B", "select A", ...)
// and what it answers: checks and selections allowed unless refused by name, icon clicks and
// text double clicks consumed only when told.
struct CTreeEventLog {
  std::vector<std::string> Lines;
  std::set<std::string> RefusedParents;  // "none" for the root
  std::set<std::string> RefusedSelections;
  bool RefuseAll = false;
  bool ConsumeIcons = false;
  bool ConsumeTexts = false;

  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    lines.swap(Lines);
    return lines;
  }
};

struct CTreeEventRecorder {
  CTreeEventLog* Log;

  static std::string Name(CTreeWidget& _tree, const TreeNode* _node) {
    if (!_node) return "none";
    return _node == &_tree.GetRoot() ? "root" : Narrow(_node->GetText());
  }
  bool operator()(CTreeWidget& _tree, const CTreeWidget::Events _event, TreeNode& _node, TreeNode* _other) const {
    const std::string node = Name(_tree, &_node);
    const std::string other = Name(_tree, _other);
    switch (_event) {
      case CTreeWidget::EventNodeAdded:
        Log->Lines.push_back("added " + node);
        return true;
      case CTreeWidget::EventNodeMoved:
        Log->Lines.push_back("moved " + node + " from " + other);
        return true;
      case CTreeWidget::EventNodeRemoved:
        Log->Lines.push_back("removed " + node);
        return true;
      case CTreeWidget::EventCheckNodeParent:
        Log->Lines.push_back("check " + node + " under " + other);
        return !Log->RefuseAll && !Log->RefusedParents.count(other);
      case CTreeWidget::EventIconClicked:
        Log->Lines.push_back("icon " + node);
        return Log->ConsumeIcons;
      case CTreeWidget::EventTextDoubleClick:
        Log->Lines.push_back("text " + node);
        return Log->ConsumeTexts;
      case CTreeWidget::EventOnNodeSelection:
        Log->Lines.push_back("select " + node);
        return !Log->RefuseAll && !Log->RefusedSelections.count(node);
    }
    return false;
  }
};

class TreeTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_NE(MonoFont(), nullptr);
  }

  // The tree "tree" of the template (see the top of this file), its handler recording into
  // m_Events.
  CTreeWidgetPtrT ShowTree(const char* _template = "files") {
    const CTreeWidgetPtrT tree = ShowWidget<CTreeWidget>("tree",
                                                         std::string("<tree_widget id='tree' tree_template='") +
                                                             _template + "' x='100' y='100' width='200' height='150'/>",
                                                         TreeTemplates);
    if (tree) tree->SetEventHandler(CTreeWidget::EventHandlerT(CTreeEventRecorder{&m_Events}));
    return tree;
  }

  void Build(CTreeWidget& _tree, const std::string& _shape, const std::set<std::string>& _collapsed = {}) {
    const TreeNodesT nodes = BuildTree(_tree, _shape, _collapsed, m_Icons);
    m_Nodes.insert(nodes.begin(), nodes.end());
    m_Events.Lines.clear();
  }

  TreeNode& N(const std::string& _name) { return *m_Nodes.at(_name); }

  // A point in the window: row _row of a node at depth _depth, _x to the right of the row's
  // start and _y below its top.
  static int RowX(int _depth, float _x) { return static_cast<int>(TreeX + TreeInset + TreeIndent * (_depth - 1) + _x); }
  static int RowY(int _row, float _y) { return static_cast<int>(TreeY + TreeInset + TreeRow * _row + _y); }

  CTreeEventLog m_Events;
  TreeNodesT m_Nodes;
  bool m_Icons = false;
};

}  // namespace k47test
