// The base of every node of the quest tree (quest, levels, scenes, scene objects): reference
// counted and shared between the engine and the scripts, with the editor's selection state.
#pragma once
#include "vq/misc/RefCountedObj.h"

namespace qe {

class CTreeNode : public vq::misc::CRefCountedObj {
 public:
  // Quests, levels and scenes are never selected; scene objects keep a selection flag.
  virtual bool IsSelected() const { return false; }
  virtual void SetSelected(bool) {}
};

}  // namespace qe
