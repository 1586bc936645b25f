/*
 * Runs the tool-tip helper's hover timer. A move that is not broadcast and lands inside arms the
 * timer and records the pointer. A broadcast move outside hides a shown balloon and disarms the
 * timer. DoUpdate, once the delay has passed, climbs to the enclosing window and shows the balloon
 * only if that window is the top one. A start time of 0 means disarmed, and m_IsShown keeps
 * DoUpdate from showing twice.
 */
#include "vq/gui/ToolTipWidget.h"

#include "vq/core/Application.h"
#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/gui/Window.h"

namespace vq::gui {

namespace {

u32 Now() { return static_cast<u32>(core::CTimeManager::Instance()->GetTime()); }

CBaseWindowPtrT TopWindow() { return core::g_Application ? core::g_Application->GetTopWindow() : nullptr; }

}  // namespace

CToolTipHelperWidget::CToolTipHelperWidget() : CWidget("ToolTipHelperWidget", LayerTop, BroadcastOnMouseMove) {
  AddFlags(FlagHidden);
}

void CToolTipHelperWidget::SetParentWidget(CBaseWidget* _parent) {
  CWidget::SetParentWidget(_parent);
  SetAnchors(AllAnchors);
}

bool CToolTipHelperWidget::IsInside(const misc::Vector<int>& _pos) const {
  return _pos.x >= 0 && _pos.y >= 0 && static_cast<float>(_pos.x) < GetSize().x &&
         static_cast<float>(_pos.y) < GetSize().y;
}

bool CToolTipHelperWidget::OnMouseMove(const misc::Vector<int>& _pos, int, bool _broadcast) {
  const bool inside = IsInside(_pos);
  if (!_broadcast) {
    if (inside) {
      // Only the first move inside starts the clock; later moves update the position but do not
      // restart it.
      if (m_HoverStartTime == 0) m_HoverStartTime = Now();
      m_LastMousePos = _pos;
    }
    return false;
  }
  // Inside moves are handled by the delivery that is not broadcast, so here they are ignored.
  if (inside) return false;
  if (m_IsShown) {
    const CBaseWindowPtrT top = TopWindow();
    VQ_ASSERT_TEXT(top, "bw != 0");
    if (CWindow* window = dynamic_cast<CWindow*>(top.get())) window->HideToolTip();
    m_IsShown = false;
  }
  m_HoverStartTime = 0;
  return false;
}

void CToolTipHelperWidget::DoUpdate() {
  if (m_HoverStartTime == 0 || m_IsShown) return;
  // Unsigned difference: armed at 1000 and now 1501 gives 501, which is past 500, so the balloon
  // shows.
  if (Now() - m_HoverStartTime <= ShowDelayMs) return;
  const misc::Vector<float> relative = GetAbsPos(false);
  const CBaseWindowPtrT top = TopWindow();
  CBaseWidget* parent = GetParentWidget();
  // Climbs through widget parents until one is a window.
  while (parent && !dynamic_cast<CBaseWindow*>(parent)) {
    CWidget* widget = dynamic_cast<CWidget*>(parent);
    VQ_ASSERT_TEXT(widget, "dynamic_cast<CWidget*>(parent_window)");
    parent = widget ? widget->GetParentWidget() : nullptr;
  }
  if (parent && parent == top.get()) {
    if (CWindow* window = dynamic_cast<CWindow*>(parent)) {
      // The pointer is local to the helper, so the helper's absolute position is added, plus
      // BalloonOffsetY lower.
      const misc::Vector<int> at(m_LastMousePos.x + static_cast<int>(relative.x),
                                 m_LastMousePos.y + static_cast<int>(relative.y) + BalloonOffsetY);
      window->ShowToolTip(at, GetToolTipText());
    }
  }
  // The timer is disarmed and marked shown even when no balloon appeared, so nothing retries until
  // the pointer leaves.
  m_HoverStartTime = 0;
  m_IsShown = true;
}

}  // namespace vq::gui
