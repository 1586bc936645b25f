// The editor's selection mirrored between the rows of its tree widget and the quest nodes
// they show. A row names its quest node by the node's script number (TreeNodeToInt) kept as
// the row's user data; a row whose number names no live node shows nothing of the quest.
#pragma once
#include "quest/TreeNode.h"
#include "vq/gui/TreeWidget.h"

namespace qe {

// The quest node a row shows, or null.
CTreeNode* AttachedTreeNode(const vq::gui::CTreeWidget::CNode& _row);

// Every row below _row, depth first: with _toTree the row's selection follows its quest node,
// else the quest node's selection follows the row. Rows showing nothing are passed over, their
// children are not. Null does nothing.
void SincSelection(vq::gui::CTreeWidget::CNode* _row, bool _toTree);
// The same for the direct children of _row that show a state group, without descending.
void SincGroupSelection(vq::gui::CTreeWidget::CNode* _row, bool _toTree);

}  // namespace qe
