// Tree nodes handed to scripts as numbers: a table of numbers to live nodes, so a number never
// turns into an address the scripts made up or one already freed.
#include "quest/TreeNode.h"

#include <climits>
#include <unordered_map>

namespace qe {

namespace {

struct HandleTable {
  std::unordered_map<int, CTreeNode*> nodes;
  int last = 0;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable();  // nodes may die during exit
  return *table;
}

}  // namespace

CTreeNode::~CTreeNode() {
  if (m_Handle != 0) Handles().nodes.erase(m_Handle);
}

int TreeNodeToInt(CTreeNode* _node) {
  if (!_node) return 0;
  if (_node->m_Handle == 0) {
    HandleTable& table = Handles();
    // Numbers are not reused while the program runs; after the largest int they go round,
    // passing over those still held.
    do {
      table.last = table.last == INT_MAX ? 1 : table.last + 1;
    } while (table.nodes.count(table.last));
    _node->m_Handle = table.last;
    table.nodes[table.last] = _node;
  }
  return _node->m_Handle;
}

CTreeNode* IntToIntTreeNode(int _number) {
  const HandleTable& table = Handles();
  const auto found = table.nodes.find(_number);
  return found == table.nodes.end() ? nullptr : found->second;
}

}  // namespace qe
