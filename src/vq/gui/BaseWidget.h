// The base of every visible element of the GUI, widgets and windows alike: the widget tree
// (children in z-order by layer), geometry, transformation, colour, flags, effects and the
// layout box; the per-frame update and draw walks, loading from settings, and the routing of
// keyboard and mouse input to the children (hit testing and broadcasts).
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <list>
#include <string>
#include <vector>

#include "vq/graphics/Color.h"
#include "vq/gui/Insets.h"
#include "vq/misc/FloatMatrix.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/ListOwner.h"
#include "vq/misc/Poly.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/String.h"
#include "vq/misc/TrackedList.h"
#include "vq/misc/Vector.h"

namespace vq::core {
class CSettingsGroup;
}
namespace vq::graphics {
class CRenderer;
}

namespace vq::gui {

class CWidget;
class CEffect;
using WidgetPtrT = boost::intrusive_ptr<CWidget>;
using EffectPtrT = boost::intrusive_ptr<CEffect>;

class CBaseWidget : public misc::CRefCountedObj, public misc::CListOwner<misc::CTrackedList<WidgetPtrT>> {
 public:
  class CLayoutBox;
  using LayoutBoxPtrT = boost::shared_ptr<CLayoutBox>;
  using IdT = String<char, 88>;
  // Front of the list = top-most.
  using WidgetsT = misc::CTrackedList<WidgetPtrT>;
  using EffectsT = std::list<EffectPtrT>;

  enum WidgetFlags : u32 {
    FlagHidden = 1,         // not drawn with its subtree; input still reaches it
    FlagDisabled = 2,       // no input, no DoUpdate of its own
    FlagClipDraw = 4,       // its subtree is drawn clipped to its rectangle
    FlagDead = 8,           // detached at the parent's next Update; no input
    FlagDrawFloatRect = 16  // drawn at its exact offset instead of whole units
  };
  static constexpr u32 FlagsRefusingInput = FlagDisabled | FlagDead;
  // A fixed type: scripts pass buttons as numbers.
  enum MouseButtons : int { LeftButton = 0, RightButton = 1, MiddleButton = 2 };
  enum Modifiers { ShiftPressed = 1, ControlPressed = 2, AltPressed = 4 };

  explicit CBaseWidget(const IdT& _id);
  // Releases the effects, the layout box and the children; a child that someone else still
  // holds no longer names this widget as its parent.
  ~CBaseWidget() override;

  // Geometry and appearance. Positions are in the parent's coordinates: a local point p lies
  // at p * rotation + offset there.
  virtual void SetOffset(float _x, float _y);
  const misc::Vector<float>& GetOffset() const { return m_Offset; }
  // The position in the window's coordinates (false) or on the logical screen (true).
  virtual misc::Vector<float> GetAbsPos(bool _toScreen) const = 0;
  // Stores the size, lets the layout box share it among the children, and moves the children
  // by their anchors when the size really changed.
  virtual void SetSize(float _width, float _height);
  const misc::Vector<float>& GetSize() const { return m_Size; }
  virtual misc::Vector<float> GetPreferredSize() const;
  virtual void SetRotation(const misc::FloatMatrix& _rotation);
  const misc::FloatMatrix& GetRotation() const { return m_Rotation; }
  virtual void SetColor(const graphics::Color& _color);
  const graphics::Color& GetColor() const { return m_Color; }
  void SetInsets(const Insets<float>& _insets) { m_Insets = _insets; }
  const Insets<float>& GetInsets() const { return m_Insets; }
  const IdT& GetId() const { return m_Id; }
  // The outline in the parent's coordinates: the local rectangle's corners, transformed.
  misc::Poly<4> GetPoly() const;
  // A parent position in local coordinates and back, each rounded half away from zero.
  misc::Vector<int> AdaptPos(const misc::Vector<int>& _parentPos) const;
  misc::Vector<int> UnadaptPos(const misc::Vector<int>& _localPos) const;

  // Flags: SetFlags tells OnHiddenChanged and OnDisabledChanged before it stores the word.
  u32 GetFlags() const { return m_Flags; }
  void SetFlags(u32 _flags);
  void AddFlags(u32 _flags) { SetFlags(m_Flags | _flags); }
  void RemFlags(u32 _flags) { SetFlags(m_Flags & ~_flags); }
  bool IsRefusingInput() const { return (m_Flags & FlagsRefusingInput) != 0; }

  // Children. AddWidget gives a LayerTop child the layer of the front-most ordinary child
  // (so it lands in front of it) and refuses a widget that this one lies within (see
  // LiesWithin); RemoveWidget marks a child dead for the next Update.
  void AddWidget(const WidgetPtrT& _child);
  // A script's write through an entry of the children: another widget, as RemoveWidget of the
  // child and AddWidget would take it (its link up here, the same refusals, and no widget twice)
  // and in layer order. A LayerTop widget takes the layer of the child it replaces, so it stands
  // in the entry's node; another widget takes the node where its layer fits between the
  // neighbours; where AddWidget would insert it behind, the node moves there and the entry with
  // it; where AddWidget would insert it in front, the child leaves as RemoveWidget lets it go,
  // the entry staying with it, and the widget is added. A child that leaves at once (also one
  // that goes on into another list's entry) is let go as a dead child is, through the walk
  // guard. The entry of a dead child takes no write: the child has left.
  const char* ClosedEntry(const WidgetsT& _list, WidgetsT::const_iterator _at) const override;
  const char* RefuseEntry(const WidgetsT& _list, WidgetsT::const_iterator _at, const WidgetPtrT& _incoming) const override;
  void ReplaceEntry(const WidgetsT& _list, WidgetsT::const_iterator _at, const WidgetPtrT& _incoming) override;
  void HandOverEntry(const WidgetsT& _list, WidgetsT::const_iterator _at, const WidgetPtrT& _incoming) override;
  // Two children's entries trade them where they have one layer; of two layers, each keeps
  // its place.
  void ExchangeEntries(const WidgetsT& _list, WidgetsT::const_iterator _first, WidgetsT::const_iterator _second) override;
  bool RemoveWidget(CWidget* _child);
  bool RemoveWidget(const WidgetPtrT& _child);
  void RemoveAllWidgets();
  WidgetPtrT GetWidget(const IdT& _id, bool _recursive = false);
  WidgetPtrT GetWidget(const IdT& _id, bool _recursive = false) const;
  misc::CGenericIterator<WidgetsT> GetWidgets() { return misc::CGenericIterator<WidgetsT>(&m_Children, this); }
  misc::CConstGenericIterator<WidgetsT> GetWidgets() const {
    return misc::CConstGenericIterator<WidgetsT>(&m_Children);
  }
  const WidgetsT& GetChildWidgets() const { return m_Children; }
  // Whether the widget is in this one's list of children.
  bool IsChild(const CWidget& _widget) const;
  // Whether this widget is _root or lies below it in any list of children: taken as a child
  // of this one, _root would become its own ancestor and every walk down would never end.
  bool LiesWithin(const CBaseWidget& _root) const;
  // Both must be children; the child takes the other's layer and goes directly before it.
  void LayChildWidgetInFront(CWidget& _child, const CWidget& _inFrontOf);
  void DetachDeadChildren();
  void SortChildWidgets(bool _force = false);

  // Effects run in the order they were added; a dead one goes at the next Update.
  void AddEffect(const EffectPtrT& _effect);
  void RemoveAllEffects();
  misc::CGenericIterator<EffectsT> GetEffects() { return misc::CGenericIterator<EffectsT>(&m_Effects); }

  // Adds one more invisible helper over the whole widget; the window shows the text in its
  // tool tip balloon while the pointer rests there.
  void AddToolTip(const std::u16string& _text);

  // The frame walks, called by the parent (for the root by the widget manager). Draw does not
  // look at FlagHidden: the parent skips hidden children.
  void Update();
  void Draw(graphics::CRenderer* _renderer) const;
  virtual void DoDraw(graphics::CRenderer* _renderer) const;
  virtual void DoUpdate() {}

  // Layout: the whole box (fit to the children, then place), or only its placement.
  void UpdateLayout();
  void UpdateLayoutOffsets();
  LayoutBoxPtrT GetLayoutBox() const { return m_LayoutBox; }

  // Upward notices from the children.
  virtual void SetChildFocused(CWidget* /*_child*/) {}
  virtual void OnChildAction(const char* /*_event*/, CWidget* /*_child*/) {}
  virtual void OnChildLayerChanged(CWidget* _child);
  // A child, or a widget further down, left the tree (detached or all children removed).
  virtual void OnChildDead(CWidget* /*_child*/) {}
  virtual void OnHiddenChanged(bool /*_hidden*/) {}
  virtual void OnDisabledChanged(bool /*_disabled*/) {}

  // Input; positions are in this widget's coordinates. The base handlers pass keys to every
  // child that asked for them and mouse events to the children (top-most under the position
  // first, or as broadcasts); key handlers return false, mouse handlers whether a child took
  // the event.
  virtual bool OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast);
  virtual bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast);
  virtual bool OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast);
  virtual bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
  virtual bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast);
  virtual bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast);
  virtual bool OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
  virtual bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast);

  // The base routing of the mouse handlers, bypassing any override.
  bool DispatchMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
  bool DispatchMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast);
  bool DispatchMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast);
  bool DispatchDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
  bool DispatchMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast);

  // Id, position, colour, the layout box with its child widgets and boxes, the tool tip;
  // derived widgets read their template and own keys around it.
  virtual void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates);

 private:
  template <class Call>
  void RouteKeyEvent(u32 _mask, const Call& _call);
  template <class Handler, class Dispatcher>
  bool RouteMouseEvent(const misc::Vector<int>& _pos, u32 _mask, bool _broadcast, const Handler& _handler,
                       const Dispatcher& _dispatcher);
  // Lets go of a child that leaves the list (its parent link, its box, the focus).
  void ReleaseChild(CWidget& _child);
  // The same for the one child in _left that left the list, which also leaves this widget's
  // layout box and goes through the walk guard.
  void LetGoOfChild(WidgetsT& _left);
  // The layer AddWidget gives a LayerTop child: that of the front-most ordinary child.
  void PlaceOnTop(CWidget& _child) const;
  // Where AddWidget inserts _child: before the front-most child of its layer or a lower one.
  WidgetsT::iterator PlaceByLayer(const CWidget& _child);
  // The write of ReplaceEntry and HandOverEntry; _leavesAtOnce where the child goes on.
  void PutInEntry(WidgetsT::const_iterator _at, const WidgetPtrT& _incoming, bool _leavesAtOnce);
  // Whether a child of _layer at _at stands in layer order with its neighbours.
  bool FitsLayerOrder(WidgetsT::const_iterator _at, u32 _layer) const;
  // Drops the layout box; a parent's box may still hold it and place this widget with it.
  void RetireLayoutBox();

  IdT m_Id;
  misc::Vector<float> m_Offset;
  misc::Vector<float> m_Size;
  misc::FloatMatrix m_Rotation;
  graphics::Color m_Color;
  u32 m_Flags = 0;
  Insets<float> m_Insets;
  WidgetsT m_Children;
  LayoutBoxPtrT m_LayoutBox;
  // Boxes this widget had before, still held by a parent's box: told when the widget goes.
  std::vector<boost::weak_ptr<CLayoutBox>> m_FormerBoxes;
  bool m_ResortPending = false;
  EffectsT m_Effects;
};

}  // namespace vq::gui
