// The free functions of qe, the pair of a flag and a text, and the quest data singleton.
#include <string>
#include <utility>

#include "quest/Level.h"
#include "quest/QuestData.h"
#include "quest/QuestLuaBindParts.h"
#include "quest/QuestScriptFunctions.h"
#include "quest/Scene.h"
#include "quest/TreeNode.h"
#include "quest/SceneObject.h"
#include "quest/TreeSelection.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Image.h"
#include "vq/gui/Window.h"
#include "vq/lua/Lua.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipObject.h"

namespace qe::bind {

namespace {

// Gives g_QuestData.Instance a plain function to bind. The object it returns is the one
// QuestLuaBindParts.h declares as living until the process ends.
CQuestData& QuestDataInstance() { return g_QuestData::Instance(); }

}  // namespace

void DeclareFreeFunctions(vexbind::Namespace& _qe) {
  using std::u16string;
  // C++ cannot take the address of the overloaded StringFormat without a target type, so each
  // vexbind::Overload names one signature, and all four share the script name StringFormat.
  // Lookups that return nodes already in the tree use HoldFound. LoadSceneChild_ uses HoldResult
  // instead, because the child it loads is new and is freed with the script's value.
  _qe.AddFunction(vexbind::Function(
         "StringFormat", vexbind::Overload<u16string(const u16string&, const u16string&)>(&StringFormat)))
      .AddFunction(vexbind::Function("StringFormat", vexbind::Overload<u16string(const u16string&, int)>(&StringFormat)))
      .AddFunction(
          vexbind::Function("StringFormat", vexbind::Overload<u16string(const u16string&, int, int)>(&StringFormat)))
      .AddFunction(vexbind::Function("StringFormat",
                                     vexbind::Overload<u16string(const u16string&, int, int, int)>(&StringFormat)))
      .AddFunction(vexbind::Function("TryAlpha", &TryAlpha))
      .AddFunction(vexbind::Function("ReplaceDollarByS", &ReplaceDollarByS))
      .AddFunction(vexbind::Function("StartLevel", &StartLevel))
      .AddFunction(vexbind::Function("IntToIntTreeNode", &IntToIntTreeNode, HoldFound()))
      .AddFunction(vexbind::Function("SincSelection", &SincSelection))
      .AddFunction(vexbind::Function("SincGroupSelection", &SincGroupSelection))
      .AddFunction(vexbind::Function("LoadSceneChild_", &CScene::LoadChild, vexbind::HoldResult()))
      .AddFunction(vexbind::Function("OnClose", &OnClose))
      .AddFunction(
          vexbind::Function("FindObjectInventCondition", &FindObjectInventCondition, HoldFound()))
      .AddFunction(vexbind::Function("FindObjectCursorInventState", &FindObjectCursorInventState,
                                           HoldFound()))
      .AddFunction(vexbind::Function("GetClipTime", &GetClipTime))
      .AddFunction(vexbind::Function("Clip_GetObjectById", &Clip_GetObjectById));
}

void DeclareQuestData(vexbind::Namespace& _qe) {
  vexbind::Namespace instance = SingletonTable("g_QuestData", &QuestDataInstance);
  // CreateLevel uses HoldResult for the same reason: the new level has no other holder. The
  // singleton table is added after the class.
  _qe.AddClass(vexbind::Class<CQuestData>("CQuestData")
                   .Method("Load", &CQuestData::Load)
                   .Method("CreateLevel", &CQuestData::CreateLevel, vexbind::HoldResult()))
      .AddNamespace(instance);
}

// Declared with no members. It exists so that quests, levels, scenes and scene objects, which list
// it with Base<CTreeNode>, convert through it.
void DeclareTreeNode(vexbind::Namespace& _qe) { _qe.AddClass(vexbind::Class<CTreeNode>("CTreeNode")); }

void DeclareBoolStringPair(vexbind::Namespace& _qe) {
  using Pair = std::pair<bool, std::string>;
  // The default constructor value-initialises the pair, so a new one reads false and an empty
  // string. Both fields stay writable.
  _qe.AddClass(vexbind::Class<Pair>("BoolStringPair")
                   .Constructor<>()
                   .Member("first", &Pair::first)
                   .Member("second", &Pair::second));
}

}  // namespace qe::bind
