/*
 * Routes a window's input, drawing and updates through its modal chain. While a child window is
 * set, it alone gets keys and mouse events, and it is drawn and updated after this window.
 * Otherwise keys reach the focused widget and then CBaseWidget's own dispatch. DoModal attaches
 * the child through AddChildWindow, runs the system integration's nested loop and then asks the
 * child to close; EndModal breaks that loop. Parent links are raw pointers guarded by a weak_ptr
 * to the parent's m_Alive token, so they read null once the parent is destroyed.
 */
#include "vq/gui/BaseWindow.h"

#include "vq/core/Application.h"
#include "vq/core/SystemIntegration.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/gui/Widget.h"

namespace vq::gui {

namespace {

// Modal loops running now, innermost last; EndModal with none running stops the program.
int g_ModalLoops = 0;
// Grows by one on each attach or removal of a child window in any window; being unsigned, it wraps
// round rather than overflowing.
u32 g_ChildWindowChanges = 0;

// A null widget, or one refusing input, gets no focus change and no event.
bool Usable(const CBaseWidget* _widget) { return _widget && !_widget->IsRefusingInput(); }

// Whether _widget is _root or lies below it.
bool IsWithin(const CWidget* _widget, const CWidget* _root) {
  const CBaseWidget* walk = _widget;
  while (walk) {
    if (walk == _root) return true;
    // Only a CWidget has a parent widget, so the climb stops with false at any other base widget
    // that is not _root.
    const CWidget* widget = dynamic_cast<const CWidget*>(walk);
    walk = widget ? widget->GetParentWidget() : nullptr;
  }
  return false;
}

// Null when no application exists; DoModal then runs no loop and EndModal breaks none.
core::CSystemIntegration* Adapter() {
  return core::g_Application ? core::g_Application->GetSystemIntegration() : nullptr;
}

}  // namespace

// m_Alive matters only for its lifetime: each child window keeps a weak_ptr to it, which expires
// when this window is destroyed.
CBaseWindow::CBaseWindow(const IdT& _id) : CBaseWidget(_id), m_Alive(std::make_shared<int>(0)) {}

// Releases this window's reference to its child before any member is destroyed.
CBaseWindow::~CBaseWindow() { m_ChildWindow = nullptr; }

misc::Vector<float> CBaseWindow::GetAbsPos(bool _toScreen) const {
  if (!_toScreen) return misc::Vector<float>();
  const CBaseWindow* parent = GetParentWindow();
  // Example: a parent at offset (10,20) with no parent of its own, and this window at offset
  // (5,5), give (0,0)+(10,20)+(5,5) = (15,25).
  return (parent ? parent->GetAbsPos(true) : misc::Vector<float>()) + GetOffset();
}

// m_ParentWindow stays set after the parent removes this child; only the parent's destruction
// makes it read null.
CBaseWindow* CBaseWindow::GetParentWindow() const { return m_ParentAlive.expired() ? nullptr : m_ParentWindow; }

void CBaseWindow::SetChildFocused(CWidget* _widget) {
  if (_widget == m_FocusedWidget.get()) return;
  // The copy keeps the old widget alive across its SetFocused(false) call.
  const WidgetPtrT old = m_FocusedWidget;
  if (Usable(old.get())) old->SetFocused(false);
  if (Usable(_widget)) _widget->SetFocused(true);
  // Stored even when unusable: such a widget holds the focus without being told, and RouteKey
  // skips it while it refuses input.
  m_FocusedWidget = _widget;
}

void CBaseWindow::OnChildDead(CWidget* _child) {
  // Focus is dropped when the focused widget is _child or lies below it, without calling
  // SetFocused(false).
  if (m_FocusedWidget && IsWithin(m_FocusedWidget.get(), _child)) m_FocusedWidget = nullptr;
}

template <class Handler, class Base>
bool CBaseWindow::RouteKey(const Handler& _handler, const Base& _base) {
  // With a child window the key counts as handled even if the child refuses input or ignores it.
  if (const CBaseWindowPtrT child = m_ChildWindow) {
    if (Usable(child.get())) _handler(*child);
    return true;
  }
  const WidgetPtrT focused = m_FocusedWidget;
  // Both values are computed before the OR, so _base runs even when the focused widget took the
  // key.
  const bool byFocused = Usable(focused.get()) && _handler(*focused);
  const bool byWidgets = _base();
  return byFocused || byWidgets;
}

// While a child window exists it alone gets mouse input, in its own coordinates, whatever the
// position; this window's widgets see nothing.
template <class Handler, class Base>
bool CBaseWindow::RouteMouse(const misc::Vector<int>& _pos, const Handler& _handler, const Base& _base) {
  const CBaseWindowPtrT child = m_ChildWindow;
  if (!child) return _base();
  if (Usable(child.get())) _handler(*child, child->AdaptPos(_pos));
  // Reported as handled whether or not the child used the event.
  return true;
}

bool CBaseWindow::OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) {
  // Each key event wraps the call for the child or focused widget and the fallback to CBaseWidget
  // in lambdas; RouteKey chooses between them.
  return RouteKey([&](CBaseWidget& _w) { return _w.OnChar(_char, _modifiers, _keyData, _broadcast); },
                  [&] { return CBaseWidget::OnChar(_char, _modifiers, _keyData, _broadcast); });
}

bool CBaseWindow::OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) {
  return RouteKey([&](CBaseWidget& _w) { return _w.OnKeyDown(_key, _modifiers, _keyData, _broadcast); },
                  [&] { return CBaseWidget::OnKeyDown(_key, _modifiers, _keyData, _broadcast); });
}

bool CBaseWindow::OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) {
  return RouteKey([&](CBaseWidget& _w) { return _w.OnKeyUp(_key, _modifiers, _keyData, _broadcast); },
                  [&] { return CBaseWidget::OnKeyUp(_key, _modifiers, _keyData, _broadcast); });
}

bool CBaseWindow::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  // The lambdas for the child return nothing, so a mouse event's result comes only from _base or
  // from RouteMouse's fixed true.
  return RouteMouse(
      _pos, [&](CBaseWindow& _w, const misc::Vector<int>& _p) { _w.OnMouseMove(_p, _modifiers, _broadcast); },
      [&] { return CBaseWidget::OnMouseMove(_pos, _modifiers, _broadcast); });
}

bool CBaseWindow::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  return RouteMouse(
      _pos, [&](CBaseWindow& _w, const misc::Vector<int>& _p) { _w.OnMouseDown(_p, _button, _modifiers, _broadcast); },
      [&] { return CBaseWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast); });
}

bool CBaseWindow::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  return RouteMouse(
      _pos, [&](CBaseWindow& _w, const misc::Vector<int>& _p) { _w.OnMouseUp(_p, _button, _modifiers, _broadcast); },
      [&] { return CBaseWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast); });
}

bool CBaseWindow::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return RouteMouse(
      _pos, [&](CBaseWindow& _w, const misc::Vector<int>& _p) { _w.OnDoubleClick(_p, _modifiers, _broadcast); },
      [&] { return CBaseWidget::OnDoubleClick(_pos, _modifiers, _broadcast); });
}

bool CBaseWindow::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  return RouteMouse(
      _pos, [&](CBaseWindow& _w, const misc::Vector<int>& _p) { _w.OnMouseWheel(_p, _delta, _modifiers, _broadcast); },
      [&] { return CBaseWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast); });
}

void CBaseWindow::DoDraw(graphics::CRenderer* _renderer) const {
  // FlagHidden skips only this window's content; a child window is still drawn over it.
  if (!(GetFlags() & FlagHidden)) CBaseWidget::DoDraw(_renderer);
  if (const CBaseWindowPtrT child = m_ChildWindow) child->Draw(_renderer);
}

void CBaseWindow::DoUpdate() {
  CBaseWidget::DoUpdate();
  // A dead child whose OnClose refuses stays attached and is still updated below.
  if (m_ChildWindow && (m_ChildWindow->GetFlags() & FlagDead)) RemoveChildWindow();
  if (const CBaseWindowPtrT child = m_ChildWindow) child->Update();
}

int CBaseWindow::DoModal(const CBaseWindowPtrT& _window) {
  AddChildWindow(_window);
  // AddChildWindow refuses null and looping windows; no loop then runs and the result is 0.
  if (!_window || m_ChildWindow != _window) return 0;
  core::CSystemIntegration* adapter = Adapter();
  if (!adapter) {
    VQ_LOG("gui", diag::LogError, "DoModal: no application message loop to run");
  } else {
    // The counter tells EndModal that a nested loop is running.
    ++g_ModalLoops;
    adapter->RunNested();
    --g_ModalLoops;
  }
  // If the child's OnClose refuses, it stays attached even though its loop has ended.
  RemoveChildWindow();
  // EndModal stores the result in the window it is called on, so the modal window must call
  // EndModal on itself. Example: the child calls EndModal(2), the loop breaks and DoModal returns
  // 2.
  return _window->m_ModalResult;
}

void CBaseWindow::EndModal(int _result) {
  m_ModalResult = _result;
  if (g_ModalLoops > 0) {
    // Any window's EndModal breaks the innermost loop, whichever window runs it.
    if (core::CSystemIntegration* adapter = Adapter()) adapter->BreakNested();
    return;
  }
  // With no modal loop to end, the innermost loop is the program's own: it ends the way
  // closing the window ends it.
  VQ_LOG("gui", diag::LogWarning, "EndModal without a modal window: the application stops");
  if (core::g_Application) core::g_Application->Stop();
}

bool CBaseWindow::IsInChildChainOf(const CBaseWindow& _first) const {
  // Example: with A→B→C, C.IsInChildChainOf(A) walks A, B, C and returns true.
  for (const CBaseWindow* window = &_first; window; window = window->m_ChildWindow.get())
    if (window == this) return true;
  return false;
}

bool CBaseWindow::CanOpenAsChild(const CBaseWindow& _window) const {
  // Example: A has opened B; B.CanOpenAsChild(A) walks A's chain A→B, meets B, and refuses.
  if (IsInChildChainOf(_window)) return false;
  // A window that opened another keeps its parent link when its parent opens a second one.
  for (const CBaseWindow* window = this; window; window = window->GetParentWindow())
    if (window == &_window) return false;
  return true;
}

void CBaseWindow::AddChildWindow(const CBaseWindowPtrT& _window) {
  VQ_ASSERT(_window);
  // Also returns when the assertion does not stop the program.
  if (!_window) return;
  if (!CanOpenAsChild(*_window)) {
    VQ_LOG("gui", diag::LogWarning, "'%s' cannot open '%s' as its child window: it stands in its chain", GetId().c_str(),
           _window->GetId().c_str());
    return;
  }
  // Any previous child is dropped without OnClose and keeps its own parent link.
  m_ChildWindow = _window;
  _window->m_ParentWindow = this;
  _window->m_ParentAlive = m_Alive;
  ++g_ChildWindowChanges;
  // Called after the links are set, so OnOpen can already reach its parent window.
  _window->OnOpen();
}

void CBaseWindow::RemoveChildWindow() {
  // With no child, or when the child's OnClose refuses, nothing changes and the counter stays.
  if (!m_ChildWindow || !m_ChildWindow->OnClose()) return;
  m_ChildWindow = nullptr;
  ++g_ChildWindowChanges;
}

u32 CBaseWindow::GetChildWindowChanges() { return g_ChildWindowChanges; }

}  // namespace vq::gui
