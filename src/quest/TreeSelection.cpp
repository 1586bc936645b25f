// Selection between the editor's tree rows and the quest nodes they show. The walk keeps to
// the subtree without recursion, so a deep tree cannot exhaust the stack.
#include "quest/TreeSelection.h"

#include "quest/BaseSceneObject.h"

namespace qe {

using Row = vq::gui::CTreeWidget::CNode;

namespace {

void SyncRow(Row& _row, bool _toTree) {
  CTreeNode* const node = AttachedTreeNode(_row);
  if (!node) return;
  if (!_toTree) {
    node->SetSelected(_row.ReadFlag(Row::FlagSelected));
  } else if (node->IsSelected()) {
    _row.RaiseFlag(Row::FlagSelected);
  } else {
    _row.ClearFlag(Row::FlagSelected);
  }
}

bool ShowsGroup(const Row& _row) {
  const auto* object = dynamic_cast<const CBaseSceneObject*>(AttachedTreeNode(_row));
  return object && object->GetType() == CBaseSceneObject::GroupType;
}

}  // namespace

CTreeNode* AttachedTreeNode(const Row& _row) { return IntToIntTreeNode(_row.GetUserData()); }

void SincSelection(Row* _row, bool _toTree) {
  if (!_row) return;
  Row* row = _row->GetFirstChild();
  while (row) {
    SyncRow(*row, _toTree);
    if (row->GetFirstChild()) {
      row = row->GetFirstChild();
      continue;
    }
    while (row != _row && !row->GetNextSibling()) row = row->GetParent();
    row = row == _row ? nullptr : row->GetNextSibling();
  }
}

void SincGroupSelection(Row* _row, bool _toTree) {
  if (!_row) return;
  for (Row* child = _row->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (ShowsGroup(*child)) SyncRow(*child, _toTree);
  }
}

}  // namespace qe
