// Quests, levels and scenes for scripts, with the holders of levels and scenes and the
// iterators over a quest's levels and a level's scenes.
#include "quest/Level.h"
#include "quest/Quest.h"
#include "quest/QuestLuaBindParts.h"
#include "quest/Scene.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/ScriptPathChecks.h"
#include "vq/lua/vexbind/IteratorAdapters.h"
#include "vq/misc/XmlWriter.h"

namespace qe::bind {

namespace {

using vexbind::Overload;
using vq::misc::CConstGenericIterator;
using vq::misc::CGenericIterator;

// A file that cannot be written is refused before the writer's development assertion.
void SaveQuest(CQuest& _quest, const std::string& _path) {
  // Save is reached only after the path check returns.
  vq::lua::RequireWritableFile(_path);
  _quest.Save(_path);
}

vexbind::i::GenericClass* DeclareQuest() {
  using Levels = CQuest::LevelsT;
  // There are two constructors: an empty quest and one built from an existing quest. Save is bound
  // to SaveQuest, so every script save passes the writability check. GetLevelById runs through
  // NonConst with HoldFound. No holder is declared for CQuest here.
  return vexbind::Class<CQuest>("CQuest")
      .Constructor<>()
      .Constructor<CQuest&>()
      .Base<CTreeNode>()
      .Method("Load", &CQuest::Load)
      .Method("Save", &SaveQuest)
      .Method("EnumLevels", &CQuest::EnumLevels)
      .Method("InsertLevel", &CQuest::InsertLevel)
      .Method("RemoveLevel", &CQuest::RemoveLevel)
      .Method("GetLevelById", &NonConst<&CQuest::GetLevelById>::Call, HoldFound())
      .Method("GetLevels", Overload<CGenericIterator<Levels>()>(&CQuest::GetLevels))
      .Method("GetLevels", Overload<CConstGenericIterator<Levels>() const>(&CQuest::GetLevels));
}

vexbind::i::GenericClass* DeclareLevel() {
  using Scenes = CLevel::ScenesT;
  // Lookups by id go through NonConst and HoldFound, so a found scene or object gains a
  // script-held count only when counts already keep it alive. Clone takes its new result with
  // Adopt(-1). The sound and script constants pass unconverted, unlike the int-cast flags of
  // CScene.
  return vexbind::Class<CLevel>("CLevel")
      .Constructor<>()
      .Constructor<CLevel&>()
      .Base<CTreeNode>()
      .Constant("SoundMovingToABox", CLevel::SoundMovingToABox)
      .Constant("SoundOpenScene", CLevel::SoundOpenScene)
      .Method("GetSceneById", &NonConst<&CLevel::GetSceneById>::Call, HoldFound())
      .Method("Clone", &NonConst<&CLevel::Clone>::Call, vexbind::Adopt(-1))
      .Method("UpdateLinks", &CLevel::UpdateLinks)
      .Method("EnumScenes", &CLevel::EnumScenes)
      .Method("GetId", &CLevel::GetId)
      .Method("SetId", &CLevel::SetId)
      .Method("InsertScene", &CLevel::InsertScene)
      .Method("RemoveScene", &CLevel::RemoveScene)
      .Method("GetScenes", Overload<CGenericIterator<Scenes>()>(&CLevel::GetScenes))
      .Method("GetScenes", Overload<CConstGenericIterator<Scenes>() const>(&CLevel::GetScenes))
      .Method("GetSound", &NonConst<&CLevel::GetSound>::Call)
      .Method("SetSound", &CLevel::SetSound)
      .Method("RemoveObject", &CLevel::RemoveObject)
      .Constant("ScriptLevel", CLevel::ScriptLevel)
      .Constant("ScriptStart", CLevel::ScriptStart)
      .Constant("ScriptCount", CLevel::ScriptCount)
      .Method("GetLuaScript", &NonConst<&CLevel::GetLuaScript>::Call)
      .Method("SetLuaScript", &CLevel::SetLuaScript)
      .Method("RunStartLevelScript", &CLevel::RunStartLevelScript)
      .Method("RunLevelScript", &CLevel::RunLevelScript)
      .Method("SetShowChildSceneAreas", &CLevel::SetShowChildSceneAreas)
      .Method("GetShowChildSceneAreas", &CLevel::GetShowChildSceneAreas)
      .Method("UpdateHint", &CLevel::UpdateHint)
      .Method("UpdateFocusedObject", &CLevel::UpdateFocusedObject)
      .Method("FindObjectById", &NonConst<&CLevel::FindObjectById>::Call, HoldFound())
      .Method("Load", &CLevel::Load)
      .Method("Save", &CLevel::Save)
      .Method("ClearObjectsList", &CLevel::ClearObjectsList);
}

vexbind::i::GenericClass* DeclareScene() {
  using Objects = CScene::ObjectsT;
  using Iterator = CGenericIterator<Objects>;
  using ConstIterator = CConstGenericIterator<Objects>;
  // Draw, DrawInEditor and DrawGame go through NeedsRenderer, so a nil renderer fails the call.
  // InsertObject and InsertArea go through NeedsObject, so nil or an empty holder is a mismatch.
  // Objects, children and areas all use the same iterator types over ObjectsT. GetParentLevel,
  // IsContentObject and IsContentArea use HoldFound.
  return vexbind::Class<CScene>("CScene")
      .Constructor<>()
      .Base<CTreeNode>()
      .Constant("FlagMainScene", int(CScene::FlagMainScene))
      .Constant("FlagSceneInNewWindow", int(CScene::FlagSceneInNewWindow))
      .Method("Draw", &NeedsRenderer<&CScene::Draw>::Call)
      .Method("DrawInEditor", &NeedsRenderer<&CScene::DrawInEditor>::Call)
      .Method("DrawGame", &NeedsRenderer<&CScene::DrawGame>::Call)
      .Method("Update", &CScene::Update)
      .Method("GetOffset", &CScene::GetOffset)
      .Method("GetId", &CScene::GetId)
      .Method("UpdateTotalChildList", &CScene::UpdateTotalChildList)
      .Method("InsertObject", &NeedsObject<&CScene::InsertObject>::Call)
      .Method("EnumObjects", &CScene::EnumObjects)
      .Method("GetObjects", Overload<Iterator()>(&CScene::GetObjects))
      .Method("GetObjects", Overload<ConstIterator() const>(&CScene::GetObjects))
      .Method("RemoveObject", &CScene::RemoveObject)
      .Method("EnumChilds", &CScene::EnumChilds)
      .Method("GetChilds", Overload<Iterator()>(&CScene::GetChilds))
      .Method("GetChilds", Overload<ConstIterator() const>(&CScene::GetChilds))
      .Method("EnumAreas", &CScene::EnumAreas)
      .Method("GetAreas", Overload<Iterator()>(&CScene::GetAreas))
      .Method("GetAreas", Overload<ConstIterator() const>(&CScene::GetAreas))
      .Method("InsertArea", &NeedsObject<&CScene::InsertArea>::Call)
      .Method("RemoveArea", &CScene::RemoveArea)
      .Method("SetId", &CScene::SetId)
      .Method("SetSize", &CScene::SetSize)
      .Method("GetSize", &CScene::GetSize)
      .Method("SetOffset", &CScene::SetOffset)
      .Method("RaiseFlag", &CScene::RaiseFlag)
      .Method("ClearFlag", &CScene::ClearFlag)
      .Method("ReadFlag", &CScene::ReadFlag)
      .Method("GetFlags", &CScene::GetFlags)
      .Method("SetFlags", &CScene::SetFlags)
      .Method("GetScript", &NonConst<&CScene::GetScript>::Call)
      .Method("SetScript", &CScene::SetScript)
      .Method("RunSceneScript", &CScene::RunSceneScript)
      .Method("GetParentLevel", &CScene::GetParentLevel, HoldFound())
      .Method("SetParentLevel", &CScene::SetParentLevel)
      .Method("IsContentObject", &NonConst<&CScene::IsContentObject>::Call, HoldFound())
      .Method("IsContentArea", &NonConst<&CScene::IsContentArea>::Call, HoldFound());
}

}  // namespace

void DeclareQuestsLevelsScenes(vexbind::Namespace& _qe) {
  // Each iterator table carries its class's name, giving CQuest.LevelIteratorT,
  // CLevel.SceneIteratorT and their read-only twins.
  vexbind::Namespace questIterators = IteratorTable<CQuest::LevelsT>("CQuest", "LevelIteratorT", "ConstLevelIteratorT");
  vexbind::Namespace levelIterators = IteratorTable<CLevel::ScenesT>("CLevel", "SceneIteratorT", "ConstSceneIteratorT");
  // Each table follows the class whose name it carries, since binding a class after its table
  // would replace the table. Holders are declared for levels and scenes, but not for quests.
  _qe.AddClass(DeclareQuest())
      .AddNamespace(questIterators)
      .AddClass(DeclareLevel())
      .AddClass(DeclareHolder<CLevel>("CLevelPtrT"))
      .AddNamespace(levelIterators)
      .AddClass(DeclareScene())
      .AddClass(DeclareHolder<CScene>("CScenePtrT"));
}

}  // namespace qe::bind
