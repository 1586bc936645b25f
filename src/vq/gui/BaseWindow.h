// The base of every window: the root of a widget tree that the widget manager feeds with
// input, updates and draws; the modal chain (at most one child window, drawn and updated after
// this one and taking all input while it is there; DoModal runs a nested message loop until
// the child ends it); and the widget that has the keyboard focus.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <memory>

#include "vq/gui/BaseWidget.h"

namespace vq::gui {

class CBaseWindow;
using CBaseWindowPtrT = boost::intrusive_ptr<CBaseWindow>;

class CBaseWindow : public CBaseWidget {
 public:
  explicit CBaseWindow(const IdT& _id = IdT());
  ~CBaseWindow() override;

  // With true the window's offset plus its parent windows' positions; with false the origin,
  // so the positions of its widgets are relative to it.
  misc::Vector<float> GetAbsPos(bool _toScreen) const override;
  void SetChildFocused(CWidget* _widget) override;
  void OnChildDead(CWidget* _child) override;
  CWidget* GetFocusedWidget() const { return m_FocusedWidget.get(); }

  // A child window takes every event; otherwise keys go to the focused widget and then to
  // the widgets that asked for them, and mouse events to the widgets.
  bool OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;

  // Its own content unless hidden, then the child window over it.
  void DoDraw(graphics::CRenderer* _renderer) const override;
  // A dead child window is removed (if it agrees), a live one updated.
  void DoUpdate() override;

  // Shows the window as the child window and runs the application's nested message loop
  // until EndModal; returns the value given to EndModal.
  int DoModal(const CBaseWindowPtrT& _window);
  // Ends the innermost modal loop; with none running, stops the application.
  void EndModal(int _result);
  // Replaces a previous child window without asking it. A window in whose chain of child
  // windows this one stands is refused: the chain would run round for ever.
  virtual void AddChildWindow(const CBaseWindowPtrT& _window);
  // Whether this window is _first or one of the child windows down from it.
  bool IsInChildChainOf(const CBaseWindow& _first) const;
  // Whether _window could open under this one without a loop: this window stands neither in
  // its chain of child windows nor has it among its parent windows (GetAbsPos climbs those).
  bool CanOpenAsChild(const CBaseWindow& _window) const;
  // Only when the child window's OnClose agrees.
  virtual void RemoveChildWindow();
  virtual void OnOpen() {}
  virtual bool OnClose() { return true; }
  CBaseWindowPtrT GetChildWindow() const { return m_ChildWindow; }
  // Counts every child window that came or went, in any window of the process: the widget
  // manager's sign that the window taking the pointer may have changed.
  static u32 GetChildWindowChanges();
  // The window that took this one as its child; null once that window is gone.
  CBaseWindow* GetParentWindow() const;

 private:
  template <class Handler, class Base>
  bool RouteKey(const Handler& _handler, const Base& _base);
  template <class Handler, class Base>
  bool RouteMouse(const misc::Vector<int>& _pos, const Handler& _handler, const Base& _base);

  int m_ModalResult = 0;
  CBaseWindow* m_ParentWindow = nullptr;
  // Expires with the parent window: a child window outliving its parent reads no parent.
  std::weak_ptr<void> m_ParentAlive;
  std::shared_ptr<void> m_Alive;
  CBaseWindowPtrT m_ChildWindow;
  // Held so that keyboard input never reaches a freed widget; cleared when it leaves the tree.
  WidgetPtrT m_FocusedWidget;
};

}  // namespace vq::gui
