// A level: one chapter of play. It holds its scenes in order, two sound ids and two scripts,
// and the object under the pointer, whose change runs the enter and leave scripts, the
// cursor hooks and the hint. It finds and removes objects by id across its scenes and runs
// its scripts in the scripts' level state.
#pragma once
#include <list>
#include <string>

#include "quest/BaseSceneObject.h"
#include "quest/Scene.h"
#include "quest/TreeNode.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/TrackedList.h"
#include "vq/misc/WeakLink.h"

namespace vq::core {
class CSettingsGroup;
}
namespace vq::misc {
class CXmlElement;
}

namespace qe {

class CLevel : public CTreeNode, public vq::misc::CListOwner<vq::misc::CTrackedList<ScenePtrT>> {
 public:
  using ScenesT = vq::misc::CTrackedList<ScenePtrT>;
  enum Sounds : int { SoundMovingToABox = 0, SoundOpenScene = 1, SoundCount = 2 };
  enum Scripts : int { ScriptLevel = 0, ScriptStart = 1, ScriptCount = 2 };

  // Both level scripts run as the body of this function of the level state.
  static constexpr const char* BoxTakeFunction = "quest.on_box_take";
  static constexpr const char* SetGameCursorFunction = "cursor_lua_widget.SetGameCursor";
  static constexpr const char* DropGameCursorFunction = "cursor_lua_widget.DropGameCursor";

  CLevel() = default;
  // Copies every field and shares the scenes; Clone copies them.
  CLevel(const CLevel&) = default;
  CLevel& operator=(const CLevel&) = delete;
  // Stops every running scene effect; the scenes no longer name this level.
  ~CLevel() override;

  // Null reads nothing. The scenes found are appended, also when _stateOnly is set.
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly);
  // A "level" element under _parent.
  void Save(vq::misc::CXmlElement& _parent, bool _stateOnly);

  // Indices other than ScriptLevel and ScriptStart read "" and ignore writes; the same for
  // the two sounds.
  std::string GetLuaScript(int _index) const;
  void SetLuaScript(const std::string& _text, int _index);
  std::string GetSound(int _index) const;
  void SetSound(const std::string& _id, int _index);

  void RunLevelScript();
  void RunStartLevelScript();

  // The first object of that id, scene by scene: objects first (removed ones only with
  // _includeRemoved, and the states of groups with _searchGroups), then areas.
  CBaseSceneObject* FindObjectById(const std::string& _id, bool _searchGroups, bool _includeRemoved) const;
  // The last object of that id in the scenes' object lists leaves its scene; the focus and
  // the hint go with it when it or one of its states had the focus.
  void RemoveObject(const std::string& _id);

  // The object under the pointer changes: its leave and enter scripts, the cursor hooks and
  // the hint follow. The level keeps the object alive until the focus moves on.
  void UpdateFocusedObject(CBaseSceneObject* _object);
  CBaseSceneObject* GetFocusedObject() const { return m_FocusedObject.get(); }
  // The hint again, when _object has the focus.
  void UpdateHint(CBaseSceneObject* _object);

  CScene* GetSceneById(const std::string& _id) const;
  // This level becomes the scene's level; the scene goes right after _after, at the front
  // when _after is null or not a scene of this level.
  virtual void InsertScene(const ScenePtrT& _scene, CScene* _after);
  // Every occurrence.
  virtual void RemoveScene(CScene* _scene);
  // A script's write through an entry of the scenes: the scene takes the place and names this
  // level, as InsertScene leaves it.
  void ReplaceEntry(const ScenesT& _list, ScenesT::const_iterator _at, const ScenePtrT& _incoming) override;
  unsigned int EnumScenes() const { return static_cast<unsigned int>(m_Scenes.size()); }
  vq::misc::CGenericIterator<ScenesT> GetScenes() { return vq::misc::CGenericIterator<ScenesT>(&m_Scenes, this); }
  vq::misc::CConstGenericIterator<ScenesT> GetScenes() const {
    return vq::misc::CConstGenericIterator<ScenesT>(&m_Scenes);
  }
  void ClearObjectsList() { m_Scenes.clear(); }
  // Every scene names this level.
  void UpdateLinks();

  // A deep copy, not yet owned by anyone.
  CLevel* Clone() const;

  std::string GetId() const { return m_Id; }
  void SetId(const std::string& _id) { m_Id = _id; }
  bool GetShowChildSceneAreas() const { return m_ShowChildSceneAreas; }
  // What the scenes' level links watch (see vq/misc/WeakLink.h).
  const vq::misc::CLifeToken& GetLifeToken() const { return m_LifeToken; }
  void SetShowChildSceneAreas(bool _show) { m_ShowChildSceneAreas = _show; }

 private:
  void RunScript(Scripts _index);
  // The hint of the object, else of its group; "" for null.
  static void SetCursorHint(const CBaseSceneObject* _object);

  ScenesT m_Scenes;
  std::string m_Id;
  std::string m_Sounds[SoundCount];
  std::string m_Scripts[ScriptCount];
  SceneObjectPtrT m_FocusedObject;
  bool m_ShowChildSceneAreas = true;
  // Last: it goes first, so no scene reads a level being destroyed.
  vq::misc::CLifeToken m_LifeToken;
};

using LevelPtrT = boost::intrusive_ptr<CLevel>;

}  // namespace qe
