// The frame of the quest bind file: the namespace qe filled group by group (each group is
// declared by a unit of its own, QuestLuaBindParts.h), bound in one go.
#include "quest/QuestLuaBind.h"

#include "quest/QuestLuaBindParts.h"

namespace qe {

void BindQE(vexbind::CHost& _host) {
  using namespace bind;
  _host.BeginBinding();
  vexbind::Namespace qeTable("qe");
  // Each class comes before the names nested in its table, so binding the class does not
  // replace the table that holds them.
  DeclareFreeFunctions(qeTable);
  DeclareQuestData(qeTable);
  DeclareTreeNode(qeTable);
  DeclareSceneObjects(qeTable);
  DeclareQuestsLevelsScenes(qeTable);
  DeclareBoolStringPair(qeTable);
  DeclareInventoryCursorEffectsThreads(qeTable);
  DeclareQuestWidgets(qeTable);
  _host.Bind(qeTable);
  _host.EndBinding();
}

}  // namespace qe
