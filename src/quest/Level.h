// A level: one chapter of play holding its scenes. The scenes read its editing switch that
// shows their areas in the game view.
#pragma once
#include "quest/TreeNode.h"

namespace qe {

class CLevel : public CTreeNode {
 public:
  bool GetShowChildSceneAreas() const { return m_ShowChildSceneAreas; }
  void SetShowChildSceneAreas(bool _show) { m_ShowChildSceneAreas = _show; }

 private:
  bool m_ShowChildSceneAreas = true;
};

}  // namespace qe
