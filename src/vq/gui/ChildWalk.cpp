#include "vq/gui/ChildWalk.h"

#include "vq/gui/Effect.h"
#include "vq/gui/Widget.h"

namespace vq::gui {

int CWalkGuard::s_Depth = 0;

CBaseWidget::WidgetsT& CWalkGuard::Released() {
  static auto* s_Released = new CBaseWidget::WidgetsT();
  return *s_Released;
}

CWalkGuard::~CWalkGuard() {
  if (--s_Depth > 0 || Released().empty()) return;
  // Destructors run from here may walk again: they start on an empty list.
  CBaseWidget::WidgetsT released;
  released.swap(Released());
}

void CWalkGuard::Release(CBaseWidget::WidgetsT& _children) {
  if (s_Depth > 0) Released().splice(Released().end(), _children);
  _children.clear();
}

CChildWalk::CChildWalk(const CBaseWidget::WidgetsT& _children) {
  reserve(_children.size());
  for (const WidgetPtrT& child : _children) push_back(child.get());
}

}  // namespace vq::gui
