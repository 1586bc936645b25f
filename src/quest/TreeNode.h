// The base of every node of the quest tree (quest, levels, scenes, scene objects): reference
// counted and shared between the engine and the scripts, with the editor's selection state.
#pragma once
#include "vq/misc/RefCountedObj.h"

namespace qe {

class CTreeNode : public vq::misc::CRefCountedObj {
 public:
  CTreeNode() = default;
  // A copy is a node of its own: it has no number for the scripts yet.
  CTreeNode(const CTreeNode& _other) : vq::misc::CRefCountedObj(_other) {}
  CTreeNode& operator=(const CTreeNode&) = delete;
  // A node that was handed to the scripts as a number takes the number with it.
  ~CTreeNode() override;

  // Quests, levels and scenes are never selected; scene objects keep a selection flag.
  virtual bool IsSelected() const { return false; }
  virtual void SetSelected(bool) {}

 private:
  friend int TreeNodeToInt(CTreeNode* _node);
  int m_Handle = 0;
};

// The number the scripts keep for a node (0 for null), the same for the node's whole life.
int TreeNodeToInt(CTreeNode* _node);
// The node of a number given out by TreeNodeToInt; null for any other number or for a node
// that no longer exists.
CTreeNode* IntToIntTreeNode(int _number);

}  // namespace qe
