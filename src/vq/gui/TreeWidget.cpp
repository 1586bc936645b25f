/*
 * Lays out, draws and hit-tests the tree's rows and carries out adding, moving and removing nodes
 * with their handler events, after Load has read the font, texture, colours and bars from
 * settings. ForEachRow walks only the nodes whose ancestors are all expanded, giving each row a
 * depth, an index and a scrolled origin; AreasOf, DrawRow and the scroll ranges all build on those
 * rows. Any change to the nodes ends in UpdateTreeLayout, which resizes both bars' ranges and
 * re-aims the drop target. Every handler call goes through Raise, which keeps the widget and the
 * named nodes alive while the handler runs. Without a font there are no rows at all.
 */
#include "vq/gui/TreeWidget.h"

#include <algorithm>
#include <unordered_set>

#include "vq/core/Settings.h"
#include "vq/core/TextureManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/HeldDuringCall.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Poly.h"

namespace vq::gui {

using CNode = CTreeWidget::CNode;

namespace {

// The vertical bar stays on the right edge and stretches from top to bottom; the horizontal bar
// stays on the bottom edge and stretches from left to right.
constexpr u32 VScrollAnchors = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr u32 HScrollAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorBottom;
// The check texture's frames: an expanded (or empty) group, a collapsed one with children.
constexpr u32 FrameOpen = 0;
constexpr u32 FrameClosed = 1;
// Load takes a check texture only with exactly this many frames; any other texture leaves groups
// without an expand box.
constexpr u32 CheckTextureFrames = 2;

// Before Load creates the bars, both scroll values read as 0, so rows start right at the insets.
float ValueOf(const CScrollWidgetPtrT& _bar) { return _bar ? _bar->GetValue() : 0.0f; }

// The renderer's calls take mutable fonts and textures; drawing does not change them.
graphics::CFont* Drawn(const graphics::CFont* _font) { return const_cast<graphics::CFont*>(_font); }
graphics::CTexture* Drawn(const graphics::CTexture* _texture) { return const_cast<graphics::CTexture*>(_texture); }

}  // namespace

// The root exists from construction on, and Clear replaces it instead of emptying it, so the rest
// of the file dereferences m_Root without a check.
CTreeWidget::CTreeWidget() : CWidget(IdT(), LayerTop, BroadcastOnMouseUp), m_Root(NewRoot()) {}

CTreeWidget::~CTreeWidget() = default;

// A group, so that AddNode and MoveNodeTo accept it as the parent whenever a caller passes none.
CNode* CTreeWidget::NewRoot() const {
  CNode* root = new CNode(graphics::CImage(), std::u16string(), 0, 0);
  root->RaiseFlag(CNode::FlagGroup);
  return root;
}

float CTreeWidget::RowHeight() const { return m_Font ? static_cast<float>(m_Font->m_PixHeight) : 0.0f; }

float CTreeWidget::BarWidth() const { return m_VScroll ? m_VScroll->GetSize().x : 0.0f; }

float CTreeWidget::BarHeight() const { return m_HScroll ? m_HScroll->GetSize().y : 0.0f; }

// A slot Load has not filled gives colour 0; Load fills all four.
graphics::Color CTreeWidget::GetTreeColor(ColorSlots _slot) const {
  const auto found = m_Colors.find(_slot);
  return found != m_Colors.end() ? found->second : graphics::Color(0u);
}

template <class Fn>
void CTreeWidget::ForEachRow(const Fn& _visit) const {
  // Without a font rows have no height: there are none to lay out, draw or hit.
  if (!m_Font) return;
  // Depth starts at 1 for the root's children and follows WalkNodes' Enter and Leave; Index counts
  // only the rows actually visited. With base (4, -10), indent 16 and height 14, the node at depth
  // 3 and index 5 gets origin (36, 60).
  struct Walker {
    const Fn& visit;
    misc::Vector<float> base;
    float indent;
    float height;
    int depth = 1;
    int index = 0;
    bool Visit(CNode& _node) {
      const Row row{&_node, depth, index,
                    misc::Vector<float>(base.x + static_cast<float>(depth - 1) * indent,
                                        base.y + static_cast<float>(index) * height)};
      ++index;
      return visit(row);
    }
    void Enter() { ++depth; }
    void Leave() { --depth; }
  };
  const Insets<float>& insets = GetInsets();
  // Subtracting the scroll values moves rows up and left as the bars advance. The walk starts
  // below the root, so the root is never a row.
  Walker walker{_visit, misc::Vector<float>(insets.Left - ValueOf(m_HScroll), insets.Top - ValueOf(m_VScroll)),
                m_Offset, RowHeight()};
  WalkNodes(m_Root->m_FirstChild.get(), walker, true);
}

// The expand box is centred in the first indent-wide column of the row, the icon follows at the
// indent and the text after the icon. With indent 16 and a box 10 wide, the box starts 3 pixels
// into the row. Text and Whole are one pixel taller than a row, so neighbouring rows overlap by
// one pixel.
CTreeWidget::RowAreas CTreeWidget::AreasOf(const CNode& _node, const misc::Vector<float>& _origin) const {
  const float p = RowHeight();
  const float o = m_Offset;
  const float cw = m_CheckTexture ? static_cast<float>(m_CheckTexture->GetWidth()) : 0.0f;
  const float ch = m_CheckTexture ? static_cast<float>(m_CheckTexture->GetHeight()) : 0.0f;
  const float iw = _node.m_Icon.GetRect().Width;
  const float ih = _node.m_Icon.GetRect().Height;
  const float tw = m_Font ? static_cast<float>(m_Font->GetStringWidth(_node.m_Text)) : 0.0f;
  RowAreas areas;
  areas.ExpandBox = misc::Rect<float>(_origin.x + (o - cw) / 2, _origin.y + (p - ch) / 2, cw, ch);
  areas.Icon = misc::Rect<float>(_origin.x + o, _origin.y + (p - ih) / 2, iw, ih);
  areas.Text = misc::Rect<float>(_origin.x + o + iw, _origin.y, tw, p + 1);
  areas.Whole = misc::Rect<float>(_origin.x, _origin.y, o + iw + tw, p + 1);
  return areas;
}

// Without a handler nothing is held. With one, the widget and both nodes stay alive until it
// returns, even if it removes them or drops the last outside reference to the tree.
bool CTreeWidget::Raise(Events _event, CNode& _node, CNode* _other, bool _default) {
  if (!m_EventHandler) return _default;
  // The handler may drop the tree's own links to the nodes, and every other holder of the tree.
  const misc::CHeldDuringCall<CTreeWidget> self(this);
  const NodePtrT held(&_node);
  const NodePtrT other(_other);
  return m_EventHandler(*this, _event, _node, _other);
}

CNode* CTreeWidget::ParentForHandler(CNode* _parent) const { return _parent == m_Root.get() ? nullptr : _parent; }

void CTreeWidget::NotifySelectionChanged() { RaiseEvent("selection_changed"); }

// A parent that is no group ends the call before any node exists. The layout is updated before the
// event so the handler already sees the new row.
CNode* CTreeWidget::AddNode(const graphics::CImage& _icon, const std::u16string& _text, CNode* _parent, int _userType,
                            int _userData) {
  CNode* parent = _parent ? _parent : m_Root.get();
  if (!parent->ReadFlag(CNode::FlagGroup)) return nullptr;
  const NodePtrT node(new CNode(_icon, _text, _userType, _userData));
  InsertNode(*node, *parent);
  UpdateTreeLayout();
  const misc::CHeldDuringCall<CTreeWidget> self(this);
  const NodePtrT home(parent);
  // If the handler calls Clear, m_Root becomes a new root; testing against the current root then
  // finds the node gone and returns none.
  const bool underRoot = parent == m_Root.get();
  Raise(EventNodeAdded, *node, nullptr, false);
  // A handler that took the node out of its parent again, or cleared the tree under it, leaves
  // none to hand back (a parent below the root is the caller's to hold).
  return node->IsInSubtreeOf(underRoot ? *m_Root : *home) ? node.get() : nullptr;
}

// Checks run in this order and the first one that fails gives the reason. Besides what MoveNodeTo
// checks, it requires the node and the parent to belong to this tree.
const char* CTreeWidget::RefuseMove(const CNode& _node, const CNode* _newParent, const CNode* _newPrevSibling) const {
  const CNode& parent = _newParent ? *_newParent : *m_Root;
  if (&_node == m_Root.get() || !_node.IsInSubtreeOf(*m_Root)) return "the node is none of the tree's";
  if (!parent.IsInSubtreeOf(*m_Root) || !parent.ReadFlag(CNode::FlagGroup)) return "the new parent is no group of the tree";
  if (_newPrevSibling && _newPrevSibling->GetParent() != &parent) {
    return "the previous sibling is no child of the new parent";
  }
  return nullptr;
}

// The handler is asked even for a move the tree would refuse, and its default answer is yes.
bool CTreeWidget::MoveNode(CNode& _node, CNode* _newParent, CNode* _newPrevSibling) {
  // The handler may remove any of these nodes or clear the tree: they are held, and the move
  // is checked again once it answered.
  const misc::CHeldDuringCall<CTreeWidget> self(this);
  const NodePtrT node(&_node);
  const NodePtrT newParent(_newParent);
  const NodePtrT newPrevSibling(_newPrevSibling);
  const NodePtrT oldParent(_node.m_Parent);
  // Remembered so that only a move possible before the handler is checked again after it; one
  // refused both times still reaches MoveNodeTo, which rejects it on its own terms.
  const bool possible = !RefuseMove(_node, _newParent, _newPrevSibling);
  if (!Raise(EventCheckNodeParent, _node, ParentForHandler(_newParent), true)) return false;
  if (possible && RefuseMove(_node, _newParent, _newPrevSibling)) return false;
  if (!MoveNodeTo(_node, _newParent, _newPrevSibling)) return false;
  UpdateTreeLayout();
  Raise(EventNodeMoved, _node, oldParent.get(), false);
  return true;
}

// The node is held through the event after DetachNode unlinks it. A drag ends when either its
// dragged node or its drop target leaves with the subtree, and an anchor inside the subtree is
// dropped.
void CTreeWidget::RemoveNode(CNode& _node) {
  VQ_ASSERT_TEXT(&_node != m_Root.get(), "&_node!=m_Root");
  if (&_node == m_Root.get()) return;
  const NodePtrT held = DetachNode(_node);
  const bool dragGoes =
      (m_DragNode && m_DragNode->IsInSubtreeOf(_node)) || (m_DropTarget && m_DropTarget->IsInSubtreeOf(_node));
  if (dragGoes) {
    m_DragNode = nullptr;
    m_DropTarget = nullptr;
  }
  if (m_Anchor && m_Anchor->IsInSubtreeOf(_node)) m_Anchor = nullptr;
  UpdateTreeLayout();
  Raise(EventNodeRemoved, _node, nullptr, false);
}

// The walk covers collapsed nodes too. The handled set stops each climb at the first ancestor an
// earlier selected node already expanded, so each ancestor, the root included, is raised once.
void CTreeWidget::UpdateNodes() {
  struct Expander {
    std::unordered_set<const CNode*> handled;
    bool Visit(CNode& _node) {
      if (!_node.ReadFlag(CNode::FlagSelected)) return false;
      for (CNode* up = _node.GetParent(); up && handled.insert(up).second; up = up->GetParent())
        up->RaiseFlag(CNode::FlagExpanded);
      return false;
    }
    void Enter() {}
    void Leave() {}
  } expander;
  WalkNodes(m_Root->m_FirstChild.get(), expander, false);
  UpdateTreeLayout();
}

// Old nodes are freed by their destructors unless someone else holds them; the drag and anchor are
// reset because they named nodes of the old tree.
void CTreeWidget::Clear() {
  m_Root = NewRoot();
  m_DragNode = nullptr;
  m_DropTarget = nullptr;
  m_Anchor = nullptr;
}

// The walk stops at the node, so rows counts only up to it; if the node is no visible row, x stays
// at minus two indents and rows counts every row.
void CTreeWidget::ScrollToNode(const CNode& _node) {
  const float o = m_Offset;
  const float p = RowHeight();
  float x = -2 * o;
  float y = 0.0f;
  bool found = false;
  int rows = 0;
  ForEachRow([&](const Row& _row) {
    rows = _row.Index + 1;
    if (_row.Node != &_node) return false;
    x = static_cast<float>(_row.Depth - 1) * o;
    y = static_cast<float>(_row.Index) * p;
    found = true;
    return true;
  });
  // A node that is no visible row leaves the walk past the root, at the end of the rows.
  if (!found) y = static_cast<float>(rows) * p;
  if (m_HScroll) m_HScroll->SetValue(x);
  // Keeps RowsAboveScrolledNode rows above the node: at index 10 with rows 14 high, y is 140 and
  // the value 98; the first rows clamp to 0.
  if (m_VScroll) m_VScroll->SetValue(std::max(0.0f, y - RowsAboveScrolledNode * p));
}

// The vector holds counted pointers, so the nodes survive later removal from the tree.
void CTreeWidget::GetSelectedNodes(SelectedNodesT& _nodes) const {
  _nodes.clear();
  struct Collector {
    SelectedNodesT& nodes;
    bool Visit(CNode& _node) {
      if (_node.ReadFlag(CNode::FlagSelected)) nodes.emplace_back(&_node);
      return false;
    }
    void Enter() {}
    void Leave() {}
  } collector{_nodes};
  WalkNodes(m_Root->m_FirstChild.get(), collector, false);
}

// Covers collapsed nodes as well; no event and no selection notice follow.
void CTreeWidget::ClearSelection() {
  struct Clearer {
    bool Visit(CNode& _node) {
      _node.ClearFlag(CNode::FlagSelected);
      return false;
    }
    void Enter() {}
    void Leave() {}
  } clearer;
  WalkNodes(m_Root->m_FirstChild.get(), clearer, false);
}

// Rows come top-down, so once a row's top is at or below the point no later row can hold it and
// the walk stops. With rows 14 high at y 0 and 14, a point at y 14 is tested against the first row
// only. A point right of a row's text misses it and ends the search at the next row.
void CTreeWidget::FindNodeByPos(const misc::Vector<float>& _pos, CNode*& _node, misc::Rect<float>& _rect) const {
  _node = nullptr;
  _rect = misc::Rect<float>();
  ForEachRow([&](const Row& _row) {
    // A row's top edge belongs to the row above, whose rectangle is one pixel taller.
    if (!(_pos.y > _row.Origin.y)) return true;
    const misc::Rect<float> whole = AreasOf(*_row.Node, _row.Origin).Whole;
    if (!whole.IsContains(_pos.x, _pos.y)) return false;
    _node = _row.Node;
    _rect = whole;
    return true;
  });
}

// Collapsed nodes count too; among duplicates the first in pre-order wins.
CNode* CTreeWidget::FindNodeByUserData(int _userData) const {
  struct Finder {
    int wanted;
    CNode* found = nullptr;
    bool Visit(CNode& _node) {
      if (_node.GetUserData() != wanted) return false;
      found = &_node;
      return true;
    }
    void Enter() {}
    void Leave() {}
  } finder{_userData};
  WalkNodes(m_Root->m_FirstChild.get(), finder, false);
  return finder.found;
}

CNode* CTreeWidget::GetFirstNode() { return m_Root->m_FirstChild.get(); }

const CNode* CTreeWidget::GetFirstNode() const { return m_Root->m_FirstChild.get(); }

// A missing bar trips the assertion; where assertions do nothing, the call is ignored.
void CTreeWidget::SetScrollValue(bool _vertical, float _value) {
  const CScrollWidgetPtrT& bar = _vertical ? m_VScroll : m_HScroll;
  VQ_ASSERT_TEXT(bar, "scroll");
  if (bar) bar->SetValue(_value);
}

float CTreeWidget::GetScrollValue(bool _vertical) const {
  const CScrollWidgetPtrT& bar = _vertical ? m_VScroll : m_HScroll;
  VQ_ASSERT_TEXT(bar, "scroll");
  return ValueOf(bar);
}

// Width is a row's right edge from the content origin: depth 2, indent 16, icon 16 and text 50
// give 98, and a horizontal maximum of 114.
void CTreeWidget::UpdateTreeLayout() {
  const float o = m_Offset;
  float width = 0.0f;
  int rows = 0;
  ForEachRow([&](const Row& _row) {
    const RowAreas areas = AreasOf(*_row.Node, _row.Origin);
    width = std::max(width, static_cast<float>(_row.Depth) * o + areas.Icon.Width + areas.Text.Width);
    rows = _row.Index + 1;
    return false;
  });
  const float height = static_cast<float>(rows) * RowHeight();
  const Insets<float>& insets = GetInsets();
  if (m_VScroll) {
    // The extra pixel matches the last row, which AreasOf makes one pixel taller.
    m_VScroll->SetMaxValue(height + 1);
    // The page is the height the rows can use: the widget less the horizontal bar and both
    // vertical insets.
    m_VScroll->SetPageSize(GetSize().y - BarHeight() - insets.Top - insets.Bottom);
  }
  if (m_HScroll) {
    m_HScroll->SetMaxValue(width + o);
    const float page = GetSize().x - BarWidth() - insets.Left - insets.Right;
    m_HScroll->SetPageSize(page);
    m_HScroll->SetButtonValue(page / 2);
  }
  // Rows may have moved, so the drop target under the pointer is found again.
  UpdateDropTarget();
}

void CTreeWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(FiniteValue(_width), FiniteValue(_height));
  UpdateTreeLayout();
}

misc::Vector<float> CTreeWidget::GetPreferredSize() const {
  const misc::Vector<float> h = m_HScroll ? m_HScroll->GetPreferredSize() : misc::Vector<float>();
  const misc::Vector<float> v = m_VScroll ? m_VScroll->GetPreferredSize() : misc::Vector<float>();
  // Wide enough for two indents beside both bars, and at least one row high.
  return misc::Vector<float>(2 * m_Offset + h.x + v.x, std::max(h.y + v.y, RowHeight()));
}

// A non-group never takes a drop into it. DropAfter on an expanded group that has children also
// counts as into, so DrawRow fills that row instead of drawing a line below it.
bool CTreeWidget::IsDropInto(const CNode& _target) const {
  if (!_target.ReadFlag(CNode::FlagGroup)) return false;
  return m_DropMode == DropInto ||
         (m_DropMode == DropAfter && _target.ReadFlag(CNode::FlagExpanded) && _target.m_FirstChild);
}

void CTreeWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& tmpl = FindWidgetTemplate(_settings, _templates, "tree_template");
  if (const core::CSettingsGroup* insets = tmpl.GetNamedChildRef("insets")) SetInsets(ReadInsets(*insets, {}));
  m_Colors[ColorTextNormal] = tmpl.GetColor("color_text_normal");
  m_Colors[ColorTextSelected] = tmpl.GetColor("color_text_selected");
  m_Colors[ColorDragTarget] = tmpl.GetColor("color_drag_target");
  m_Colors[ColorSelection] = tmpl.GetColor("color_selection");
  m_Font = core::CFontManager::Instance()->GetItem(tmpl.GetValue("font").c_str());
  VQ_ASSERT_TEXT(m_Font, "m_Font");
  // Without a font Load stops here: no bars, no background, and the common keys are not read.
  if (!m_Font) {
    VQ_LOG("gui", diag::LogWarning, "tree: no font \"%s\" (template \"%s\"); the tree shows no rows",
           tmpl.GetValue("font"), _settings.GetValue("tree_template"));
    return;
  }
  ReadFiniteFloat(tmpl, "offset", m_Offset);
  ReadFiniteFloat(tmpl, "drag_line_length", m_DragLineLength);

  const graphics::CTexture* check = core::CTextureManager::Instance()->GetItem(tmpl.GetValue("check_texture").c_str());
  const bool checkFits = check && check->EnumFrames() == CheckTextureFrames;
  VQ_ASSERT_TEXT(checkFits, "check_tex && check_tex->EnumFrames()==2");
  if (checkFits)
    m_CheckTexture = check;
  else
    VQ_LOG("gui", diag::LogWarning, "tree: \"%s\" is no texture of two frames; groups show no expand box",
           tmpl.GetValue("check_texture"));

  const graphics::CImage none;
  m_VScroll = new CScrollWidget(none, none, none, none, true, IdT(), LayerTop, 0);
  m_VScroll->Load(tmpl.GetNamedChild("vertical_scroll"), _templates);
  m_HScroll = new CScrollWidget(none, none, none, none, true, IdT(), LayerTop, 0);
  m_HScroll->Load(tmpl.GetNamedChild("horizontal_scroll"), _templates);

  // The bars are placed inside the preferred content rectangle, each leaving the corner to the
  // other; their anchors keep them on the edges when SetSize later changes the widget.
  const misc::Vector<float> preferred = GetPreferredSize();
  const Insets<float>& insets = GetInsets();
  const misc::Rect<float> content(insets.Left, insets.Top, preferred.x - insets.Left - insets.Right,
                                  preferred.y - insets.Top - insets.Bottom);
  const float p = RowHeight();
  m_VScroll->SetOffset(content.Right() - BarWidth(), content.Y);
  m_VScroll->SetSize(BarWidth(), content.Height - BarHeight());
  m_VScroll->SetAnchors(VScrollAnchors);
  // One wheel step and one button step scroll exactly one row.
  m_VScroll->SetMouseWheelK(p);
  m_VScroll->SetButtonValue(p);
  m_HScroll->SetOffset(content.X, content.Bottom() - BarHeight());
  m_HScroll->SetSize(content.Width - BarWidth(), BarHeight());
  m_HScroll->SetAnchors(HScrollAnchors);

  const CImageWidgetPtrT back(new CImageWidget(IdT(tmpl.GetValue("background").c_str()), IdT(), LayerTop, 0));
  back->DrawAsBox();
  back->SetAnchors(AllAnchors);
  back->SetSize(preferred.x, preferred.y);

  // The bars exist by now, so the layout SetSize triggers sizes their ranges.
  SetSize(preferred.x, preferred.y);
  AddWidget(back);
  AddWidget(m_VScroll);
  AddWidget(m_HScroll);
  CWidget::Load(_settings, _templates);
}

// In the translated space a row's x of depth times indent is its icon's left edge, AreasOf's
// origin plus one indent.
void CTreeWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  if (!_renderer || !m_Font) return;
  const graphics::CRenderStateGuard guard(*_renderer);
  const Insets<float>& insets = GetInsets();
  const misc::Rect<float> clip(insets.Left, insets.Top, GetSize().x - BarWidth() - insets.Left - insets.Right,
                               GetSize().y - BarHeight() - insets.Top - insets.Bottom);
  _renderer->SetClipPoly(misc::Poly4FromRect(clip));
  const float scrolledY = ValueOf(m_VScroll);
  _renderer->ApplyMatrix(misc::MatrixTranslation(insets.Left - ValueOf(m_HScroll), insets.Top - scrolledY));
  // Rows wholly above or below the clip leave no pixel: they are walked but not drawn. Icons,
  // expand boxes and glyphs may reach past their row; the reach covers the tallest of them.
  const float p = RowHeight();
  const float reach =
      std::max({m_Font->GetCellHeight(), m_CheckTexture ? static_cast<float>(m_CheckTexture->GetHeight()) : 0.0f, p});
  ForEachRow([&](const Row& _row) {
    const float x = static_cast<float>(_row.Depth) * m_Offset;
    const float y = static_cast<float>(_row.Index) * p;
    const float iconReach = _row.Node->m_Icon.GetRect().Height;
    // With rows 14 high, a reach of 16 and the view scrolled to 100, the row at 60 is skipped (90
    // < 100) and the row at 72 is drawn (102).
    if (y + p + std::max(reach, iconReach) < scrolledY) return false;
    if (y - std::max(reach, iconReach) > scrolledY + clip.Height) return false;
    DrawRow(*_renderer, *_row.Node, x, y);
    return false;
  });
}

// _x is the icon's left edge; the expand box is centred in the indent column to its left. The drop
// line runs at the row's top for DropBefore and at its bottom otherwise, starting after the icon.
void CTreeWidget::DrawRow(graphics::CRenderer& _renderer, const CNode& _node, float _x, float _y) const {
  const float p = RowHeight();
  const float o = m_Offset;
  const float iw = _node.m_Icon.GetRect().Width;
  const float ih = _node.m_Icon.GetRect().Height;
  const float tw = static_cast<float>(m_Font->GetStringWidth(_node.m_Text));
  bool dropInto = false;
  if (m_DragNode && &_node == m_DropTarget.get()) {
    dropInto = IsDropInto(_node);
    if (!dropInto) {
      const float e = m_DropMode == DropBefore ? 0.0f : p;
      _renderer.RenderLine(misc::Vector<float>(_x + iw, _y + e),
                           misc::Vector<float>(_x + iw + m_DragLineLength, _y + e), GetTreeColor(ColorDragTarget));
    }
  }
  if (_node.ReadFlag(CNode::FlagGroup) && m_CheckTexture) {
    const bool closed = _node.m_FirstChild && !_node.ReadFlag(CNode::FlagExpanded);
    const float cw = static_cast<float>(m_CheckTexture->GetWidth());
    const float ch = static_cast<float>(m_CheckTexture->GetHeight());
    _renderer.RenderTexture(Drawn(m_CheckTexture), _x - o + (o - cw) / 2, _y + (p - ch) / 2,
                            closed ? FrameClosed : FrameOpen, graphics::Color());
  }
  _node.m_Icon.Draw(_renderer, _x, _y + (p - ih) / 2);
  const bool highlighted = _node.ReadFlag(CNode::FlagSelected) || dropInto;
  // Only the text is filled, in the drop colour when the drag would drop into this node.
  if (highlighted)
    _renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(_x + iw, _y, tw, p)),
                                GetTreeColor(dropInto ? ColorDragTarget : ColorSelection));
  graphics::Color color = GetTreeColor(highlighted ? ColorTextSelected : ColorTextNormal);
  // A node's own colour applies only while the row is not highlighted and its ARGB value is not 0.
  if (!highlighted && _node.m_Color.ToARGB() != 0) color = _node.m_Color;
  _renderer.RenderString(Drawn(m_Font), _node.m_Text, _x + iw, _y, -1, -1, 1.0f, color, graphics::Color(0u));
}

}  // namespace vq::gui
