// Walks over a widget's children or effects. Handlers and scripts called during a walk may
// add, remove or reorder entries of the list being walked, so a walk goes over a copy of the
// list taken when it starts; a child that leaves its list while any walk runs is released
// only when the outermost walk ends, so the copies never point at a freed widget.
#pragma once
#include <boost/container/small_vector.hpp>

#include "vq/gui/BaseWidget.h"
#include "vq/gui/Effect.h"

namespace vq::gui {

class CWalkGuard {
 public:
  CWalkGuard() { ++s_Depth; }
  ~CWalkGuard();
  CWalkGuard(const CWalkGuard&) = delete;
  CWalkGuard& operator=(const CWalkGuard&) = delete;

  // Lets the children go now, or when the outermost walk ends.
  static void Release(CBaseWidget::WidgetsT& _children);

 private:
  // The children released while a walk runs. Never destroyed: a process that ends during a
  // walk (exit() from a handler) leaves them as they are, instead of destroying widgets after
  // the statics of other files that their destructors use.
  static CBaseWidget::WidgetsT& Released();

  static int s_Depth;
};

class CChildWalk : public boost::container::small_vector<CWidget*, 16> {
 public:
  explicit CChildWalk(const CBaseWidget::WidgetsT& _children);

 private:
  CWalkGuard m_Guard;
};

// Effects are few per widget: the copy holds them.
class CEffectWalk : public boost::container::small_vector<EffectPtrT, 2> {
 public:
  explicit CEffectWalk(const CBaseWidget::EffectsT& _effects)
      : boost::container::small_vector<EffectPtrT, 2>(_effects.begin(), _effects.end()) {}
};

}  // namespace vq::gui
