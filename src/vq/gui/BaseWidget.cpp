#include "vq/gui/BaseWidget.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/ChildWalk.h"
#include "vq/gui/Effect.h"
#include "vq/gui/LayoutBox.h"
#include "vq/gui/ToolTipWidget.h"
#include "vq/gui/Widget.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"

namespace vq::gui {

namespace {

// Rounds half away from zero, as positions handed between widgets are.
int RoundAway(float _value) { return misc::ScalarCast<int>(_value > 0.0f ? _value + 0.5f : _value - 0.5f); }

bool IsIdentity(const misc::FloatMatrix& _m) {
  return _m.m[0][0] == 1.0f && _m.m[0][1] == 0.0f && _m.m[1][0] == 0.0f && _m.m[1][1] == 1.0f &&
         _m.m[2][0] == 0.0f && _m.m[2][1] == 0.0f;
}

// The outline of every widget is drawn in debug sessions; game.xml switches it on, and it is
// read once, at the first drawing of the process.
bool IsDebugRenderOn() {
  static const bool s_On =
      core::g_Application && core::g_Application->GetSettings().GetChild("settings").GetBool("debug_render");
  return s_On;
}

}  // namespace

CBaseWidget::CBaseWidget(const IdT& _id) : m_Id(_id), m_Rotation(misc::MatrixIdentity()) {}

CBaseWidget::~CBaseWidget() {
  m_Effects.clear();
  RetireLayoutBox();
  for (const boost::weak_ptr<CLayoutBox>& former : m_FormerBoxes)
    if (const LayoutBoxPtrT box = former.lock()) box->ReleaseWidget();
  for (const WidgetPtrT& child : m_Children)
    if (child->GetParentWidget() == this) child->ResetParentWidget();
  CWalkGuard::Release(m_Children);
}

void CBaseWidget::SetOffset(float _x, float _y) { m_Offset = misc::Vector<float>(_x, _y); }

void CBaseWidget::SetSize(float _width, float _height) {
  const misc::Vector<float> old = m_Size;
  m_Size = misc::Vector<float>(_width, _height);
  if (m_LayoutBox) {
    m_LayoutBox->DistributeSize();
    m_LayoutBox->Place(0.0f, 0.0f, true);
  }
  if (m_Size != old) {
    // A script may add one widget to two parents: it follows the one that took it last.
    for (CWidget* child : CChildWalk(m_Children)) {
      if (child->GetParentWidget() == this) child->UpdateAnchoredPos(old.x, old.y);
    }
  }
}

misc::Vector<float> CBaseWidget::GetPreferredSize() const { return misc::Vector<float>(); }

void CBaseWidget::SetRotation(const misc::FloatMatrix& _rotation) { m_Rotation = _rotation; }

void CBaseWidget::SetColor(const graphics::Color& _color) { m_Color = _color; }

misc::Poly<4> CBaseWidget::GetPoly() const {
  if (IsIdentity(m_Rotation)) return misc::Poly4FromRect(misc::Rect<float>(m_Offset.x, m_Offset.y, m_Size.x, m_Size.y));
  return misc::Poly4FromRect(misc::Rect<float>(0.0f, 0.0f, m_Size.x, m_Size.y)) * m_Rotation + m_Offset;
}

misc::Vector<int> CBaseWidget::AdaptPos(const misc::Vector<int>& _parentPos) const {
  misc::Vector<float> p(static_cast<float>(_parentPos.x) - m_Offset.x, static_cast<float>(_parentPos.y) - m_Offset.y);
  if (!IsIdentity(m_Rotation)) p = p * misc::MatrixInvert(m_Rotation);
  return misc::Vector<int>(RoundAway(p.x), RoundAway(p.y));
}

misc::Vector<int> CBaseWidget::UnadaptPos(const misc::Vector<int>& _localPos) const {
  const misc::Vector<float> p = misc::Vector<float>(_localPos) * m_Rotation + m_Offset;
  return misc::Vector<int>(RoundAway(p.x), RoundAway(p.y));
}

void CBaseWidget::SetFlags(u32 _flags) {
  if ((_flags ^ m_Flags) & FlagHidden) OnHiddenChanged((_flags & FlagHidden) != 0);
  if ((_flags ^ m_Flags) & FlagDisabled) OnDisabledChanged((_flags & FlagDisabled) != 0);
  m_Flags = _flags;
}

bool CBaseWidget::IsChild(const CWidget& _widget) const {
  return std::any_of(m_Children.begin(), m_Children.end(),
                     [&](const WidgetPtrT& _child) { return _child.get() == &_widget; });
}

bool CBaseWidget::LiesWithin(const CBaseWidget& _root) const {
  if (this == &_root) return true;
  if (_root.m_Children.empty()) return false;
  // A widget may stand in more than one list: each is looked into once.
  std::vector<const CBaseWidget*> pending{&_root};
  std::unordered_set<const CBaseWidget*> seen{&_root};
  while (!pending.empty()) {
    const CBaseWidget* widget = pending.back();
    pending.pop_back();
    for (const WidgetPtrT& child : widget->m_Children) {
      if (child.get() == this) return true;
      if (!child->m_Children.empty() && seen.insert(child.get()).second) pending.push_back(child.get());
    }
  }
  return false;
}

void CBaseWidget::AddWidget(const WidgetPtrT& _child) {
  if (!_child || IsChild(*_child)) return;
  if (LiesWithin(*_child)) {
    VQ_LOG("gui", diag::LogWarning, "'%s' cannot take '%s' as a child: it lies within it", m_Id.c_str(),
           _child->GetId().c_str());
    return;
  }
  PlaceOnTop(*_child);
  m_Children.insert(PlaceByLayer(*_child), _child);
  _child->SetParentWidget(this);
}

bool CBaseWidget::FitsLayerOrder(WidgetsT::const_iterator _at, u32 _layer) const {
  if (_at != m_Children.begin() && (*std::prev(_at))->GetLayer() < _layer) return false;
  const auto next = std::next(_at);
  return next == m_Children.end() || (*next)->GetLayer() <= _layer;
}

CBaseWidget::WidgetsT::iterator CBaseWidget::PlaceByLayer(const CWidget& _child) {
  const u32 layer = _child.GetLayer();
  return std::find_if(m_Children.begin(), m_Children.end(),
                      [layer](const WidgetPtrT& _sibling) { return _sibling->GetLayer() <= layer; });
}

void CBaseWidget::PlaceOnTop(CWidget& _child) const {
  if (_child.GetLayer() != CWidget::LayerTop) return;
  u32 layer = 1;
  for (const WidgetPtrT& sibling : m_Children) {
    if (sibling->GetLayer() != CWidget::LayerAlwaysOnTop) {
      layer = sibling->GetLayer();
      break;
    }
  }
  _child.SetLayer(layer);
}

const char* CBaseWidget::ClosedEntry(const WidgetsT&, WidgetsT::const_iterator _at) const {
  // The child is on its way out (RemoveWidget, or a write that put another widget in front):
  // a widget written here would leave with it at the next Update, or, with the dead child gone
  // at once, come on top of the one that already took its place.
  return ((*_at)->GetFlags() & FlagDead) ? "the child was removed: its entry takes no widget" : nullptr;
}

const char* CBaseWidget::RefuseEntry(const WidgetsT&, WidgetsT::const_iterator _at, const WidgetPtrT& _incoming) const {
  if (_at->get() == _incoming.get()) return nullptr;
  if (IsChild(*_incoming)) return "the widget is a child of this widget already";
  if (LiesWithin(*_incoming)) return "the widget cannot become a child of itself or of a widget within it";
  return nullptr;
}

void CBaseWidget::ReplaceEntry(const WidgetsT&, WidgetsT::const_iterator _at, const WidgetPtrT& _incoming) {
  PutInEntry(_at, _incoming, false);
}

void CBaseWidget::HandOverEntry(const WidgetsT&, WidgetsT::const_iterator _at, const WidgetPtrT& _incoming) {
  PutInEntry(_at, _incoming, true);
}

void CBaseWidget::PutInEntry(WidgetsT::const_iterator _at, const WidgetPtrT& _incoming, bool _leavesAtOnce) {
  if (_at->get() == _incoming.get()) return;
  // A LayerTop widget asks the list for a layer: AddWidget gives it the front-most one, a write
  // the one of the place it is written into, so it takes the child's node and the list keeps
  // the order it had.
  const bool takesThePlace = _incoming->GetLayer() == CWidget::LayerTop;
  if (takesThePlace) _incoming->SetLayer((*_at)->GetLayer());
  const u32 layer = _incoming->GetLayer();
  if (takesThePlace || FitsLayerOrder(_at, layer)) {
    WidgetsT left;
    left.push_back(m_Children.Exchange(_at, _incoming));
    _incoming->SetParentWidget(this);
    LetGoOfChild(left);
    return;
  }
  const bool inFront = std::any_of(m_Children.cbegin(), _at,
                                   [layer](const WidgetPtrT& _child) { return _child->GetLayer() <= layer; });
  if (inFront) {
    // A walk of the children has been there: the entry's node moved there would take the walk
    // back over the children it passed, and one that writes every entry would never end. So the
    // child leaves as RemoveWidget lets it go (listed, dead, until the next Update; the entry
    // stays with it and takes no other write), or at once where it goes on into another list or
    // its link names another parent, and the widget enters as AddWidget adds it.
    const WidgetPtrT leaving = *_at;
    if (_leavesAtOnce || !RemoveWidget(leaving)) {
      WidgetsT left;
      left.splice(left.end(), m_Children, _at);
      LetGoOfChild(left);
    }
    AddWidget(_incoming);
    return;
  }
  // Behind the entry, where AddWidget would insert it after RemoveWidget of the child: the node
  // moves there, and the entry (and a walk standing on it) follow the widget.
  const WidgetsT::const_iterator place = PlaceByLayer(*_incoming);
  WidgetsT left;
  left.push_back(m_Children.Exchange(_at, _incoming));
  m_Children.splice(place, m_Children, _at);
  _incoming->SetParentWidget(this);
  LetGoOfChild(left);
}

void CBaseWidget::ExchangeEntries(const WidgetsT&, WidgetsT::const_iterator _first, WidgetsT::const_iterator _second) {
  // Children of two layers stand where their layers hold them and neither fits the other's
  // place: both keep their own (among their equals, where AddWidget would put them in front of
  // those; moved there, their nodes would take a walk that trades every entry back over the
  // children it passed, without end).
  if ((*_first)->GetLayer() != (*_second)->GetLayer()) return;
  m_Children.Exchange(_first, m_Children.Exchange(_second, *_first));
}

bool CBaseWidget::RemoveWidget(CWidget* _child) {
  if (!_child || _child->GetParentWidget() != this) return false;
  _child->AddFlags(FlagDead);
  return true;
}

bool CBaseWidget::RemoveWidget(const WidgetPtrT& _child) { return RemoveWidget(_child.get()); }

void CBaseWidget::ReleaseChild(CWidget& _child) {
  if (_child.GetParentWidget() == this) _child.ResetParentWidget();
  OnChildDead(&_child);
}

void CBaseWidget::RemoveAllWidgets() {
  WidgetsT children;
  children.swap(m_Children);
  for (const WidgetPtrT& child : children) ReleaseChild(*child);
  CWalkGuard::Release(children);
  RetireLayoutBox();
}

void CBaseWidget::RetireLayoutBox() {
  if (!m_LayoutBox) return;
  m_FormerBoxes.erase(std::remove_if(m_FormerBoxes.begin(), m_FormerBoxes.end(),
                                     [](const boost::weak_ptr<CLayoutBox>& _box) { return _box.expired(); }),
                      m_FormerBoxes.end());
  m_FormerBoxes.push_back(m_LayoutBox);
  m_LayoutBox.reset();
}

void CBaseWidget::DetachDeadChildren() {
  for (auto it = m_Children.begin(); it != m_Children.end();) {
    if (!((*it)->GetFlags() & FlagDead)) {
      ++it;
      continue;
    }
    WidgetsT detached;
    detached.splice(detached.end(), m_Children, it++);
    LetGoOfChild(detached);
  }
}

void CBaseWidget::LetGoOfChild(WidgetsT& _left) {
  CWidget& child = *_left.front();
  if (m_LayoutBox && child.GetLayoutBox()) m_LayoutBox->RemoveBox(child.GetLayoutBox());
  ReleaseChild(child);
  // A walk of the children may still reach the child: the guard keeps it until the outermost
  // walk ends.
  CWalkGuard::Release(_left);
}

WidgetPtrT CBaseWidget::GetWidget(const IdT& _id, bool _recursive) {
  return static_cast<const CBaseWidget*>(this)->GetWidget(_id, _recursive);
}

WidgetPtrT CBaseWidget::GetWidget(const IdT& _id, bool _recursive) const {
  for (const WidgetPtrT& child : m_Children)
    if (child->GetId() == _id) return child;
  if (!_recursive) return nullptr;
  for (const WidgetPtrT& child : m_Children)
    if (WidgetPtrT found = child->GetWidget(_id, true)) return found;
  return nullptr;
}

void CBaseWidget::LayChildWidgetInFront(CWidget& _child, const CWidget& _inFrontOf) {
  const bool childListed = IsChild(_child);
  const bool otherListed = IsChild(_inFrontOf);
  VQ_ASSERT_TEXT(childListed,
                 "std::find(m_ChildWidgets.begin(), m_ChildWidgets.end(), WidgetPtrT(&_child))!=m_ChildWidgets.end()");
  VQ_ASSERT_TEXT(otherListed,
                 "std::find(m_ChildWidgets.begin(), m_ChildWidgets.end(), "
                 "boost::intrusive_ptr<const CWidget>(&_in_front_of_widget))!=m_ChildWidgets.end()");
  if (!childListed || !otherListed || &_child == &_inFrontOf) return;
  _child.SetLayer(_inFrontOf.GetLayer());
  const auto from = std::find_if(m_Children.begin(), m_Children.end(),
                                 [&](const WidgetPtrT& _w) { return _w.get() == &_child; });
  const auto to = std::find_if(m_Children.begin(), m_Children.end(),
                               [&](const WidgetPtrT& _w) { return _w.get() == &_inFrontOf; });
  m_Children.splice(to, m_Children, from);
}

void CBaseWidget::SortChildWidgets(bool _force) {
  if (!m_ResortPending && !_force) return;
  m_Children.sort([](const WidgetPtrT& _a, const WidgetPtrT& _b) { return _a->GetLayer() > _b->GetLayer(); });
  m_ResortPending = false;
}

void CBaseWidget::OnChildLayerChanged(CWidget*) { m_ResortPending = true; }

void CBaseWidget::AddEffect(const EffectPtrT& _effect) {
  if (!_effect) return;
  m_Effects.push_back(_effect);
  _effect->InitWidget(*this);
}

void CBaseWidget::RemoveAllEffects() { m_Effects.clear(); }

void CBaseWidget::AddToolTip(const std::u16string& _text) {
  const boost::intrusive_ptr<CToolTipHelperWidget> helper(new CToolTipHelperWidget());
  helper->SetToolTipText(_text);
  helper->SetOffset(0.0f, 0.0f);
  helper->SetSize(m_Size.x, m_Size.y);
  AddWidget(helper);
}

void CBaseWidget::Update() {
  // Removal and re-sorting wait for this point, so handlers may change the tree while it is
  // being walked.
  DetachDeadChildren();
  m_Effects.remove_if([](const EffectPtrT& _effect) { return _effect->IsDead(); });
  for (const EffectPtrT& effect : CEffectWalk(m_Effects)) effect->UpdateWidget(*this);
  for (CWidget* child : CChildWalk(m_Children)) child->Update();
  if (!(m_Flags & FlagDisabled)) DoUpdate();
  SortChildWidgets(false);
}

void CBaseWidget::Draw(graphics::CRenderer* _renderer) const {
  if (!_renderer) return;
  graphics::CRenderStateGuard guard(*_renderer);
  float x = m_Offset.x;
  float y = m_Offset.y;
  if (!(m_Flags & FlagDrawFloatRect)) {
    x = std::trunc(x);
    y = std::trunc(y);
  }
  _renderer->ApplyMatrix(m_Rotation * misc::MatrixTranslation(x, y));
  _renderer->SetColor(_renderer->GetColor() * m_Color);
  if (m_Flags & FlagClipDraw)
    _renderer->SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0.0f, 0.0f, m_Size.x, m_Size.y)));
  const CEffectWalk effects(m_Effects);
  for (const EffectPtrT& effect : effects) effect->DrawUnderWidget(*this, _renderer);
  DoDraw(_renderer);
  for (const EffectPtrT& effect : effects) effect->DrawOverWidget(*this, _renderer);
}

void CBaseWidget::DoDraw(graphics::CRenderer* _renderer) const {
  if (IsDebugRenderOn()) {
    const misc::Vector<float> topLeft(0.0f, 0.0f);
    const misc::Vector<float> topRight(m_Size.x, 0.0f);
    const misc::Vector<float> bottomRight(m_Size.x, m_Size.y);
    const misc::Vector<float> bottomLeft(0.0f, m_Size.y);
    _renderer->RenderLine(bottomLeft, topLeft, m_Color);
    _renderer->RenderLine(topLeft, topRight, m_Color);
    _renderer->RenderLine(topRight, bottomRight, m_Color);
    _renderer->RenderLine(bottomRight, bottomLeft, m_Color);
  }
  const CChildWalk children(m_Children);
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (!((*it)->GetFlags() & FlagHidden)) (*it)->Draw(_renderer);
}

void CBaseWidget::UpdateLayout() {
  if (m_LayoutBox) m_LayoutBox->Layout();
}

void CBaseWidget::UpdateLayoutOffsets() {
  if (m_LayoutBox) m_LayoutBox->Place(0.0f, 0.0f, true);
}

void CBaseWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const std::string& id = _settings.GetValue("id");
  if (!id.empty()) m_Id = id.c_str();
  ReadFiniteFloat(_settings, "x", m_Offset.x);
  ReadFiniteFloat(_settings, "y", m_Offset.y);
  if (_settings.IsValue("color")) m_Color = _settings.GetColor("color");
  // The box is in place before it loads: the sizes it sets reach it through this widget.
  RetireLayoutBox();
  m_LayoutBox = boost::shared_ptr<CLayoutBox>(new CLayoutBox(this));
  const LayoutBoxPtrT box = m_LayoutBox;
  box->Load(_settings, _templates, this);
  std::u16string toolTip;
  if (_settings.ReadWString("tool_tip_text", toolTip) && !toolTip.empty()) AddToolTip(toolTip);
}

}  // namespace vq::gui
