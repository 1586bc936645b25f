// A scene: one screen of a level. It owns its objects (images, clips and state groups, drawn
// first to last), its areas, a flattened list of every drawable leaf for the editor, its size
// and screen offset, and a script that runs when the scene is shown.
#pragma once
#include <list>
#include <string>

#include "quest/BaseSceneObject.h"
#include "quest/TreeNode.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/ListOwner.h"
#include "vq/misc/TrackedList.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"
#include "vq/misc/WeakLink.h"

namespace qe {

class CLevel;

class CScene : public CTreeNode, public vq::misc::CListOwner<vq::misc::CTrackedList<SceneObjectPtrT>> {
 public:
  using ObjectsT = vq::misc::CTrackedList<SceneObjectPtrT>;
  enum Flags : vq::u32 { FlagMainScene = 1, FlagSceneInNewWindow = 2 };

  // The Lua function the scene script becomes, with the scene as its one argument.
  static constexpr const char* ShowSceneFunction = "quest.on_show_scene";

  CScene() = default;
  // Shares the objects and areas; Clone copies them.
  CScene(const CScene&) = default;

  virtual void RemoveObject(CBaseSceneObject& _object);
  // Behind _after (drawn just above it); at the front (drawn first) when _after is null or
  // not in the list. The total child list is left as it is.
  virtual void InsertObject(const SceneObjectPtrT& _object, CBaseSceneObject* _after);
  virtual void RemoveArea(CBaseSceneObject& _area);
  virtual void InsertArea(const SceneObjectPtrT& _area, CBaseSceneObject* _after);
  // A script's write through an entry of the objects or the areas: the object takes the place,
  // as an insertion there would leave it. The total child list is handed out without its
  // owner: it follows the objects and the groups' states (UpdateTotalChildList).
  const char* RefuseEntry(const ObjectsT& _list, ObjectsT::const_iterator _at, const SceneObjectPtrT& _incoming) const override;
  void ReplaceEntry(const ObjectsT& _list, ObjectsT::const_iterator _at, const SceneObjectPtrT& _incoming) override;

  std::string GetId() const { return m_Id; }
  void SetId(const std::string& _id) { m_Id = _id; }
  vq::misc::Vector<float> GetSize() const { return m_Size; }
  void SetSize(const vq::misc::Vector<float>& _size) { m_Size = _size; }
  vq::misc::Vector<float> GetOffset() const { return m_Offset; }
  void SetOffset(const vq::misc::Vector<float>& _offset) { m_Offset = _offset; }
  int GetFlags() const { return static_cast<int>(m_Flags); }
  void SetFlags(int _flags) { m_Flags = static_cast<vq::u32>(_flags); }
  void RaiseFlag(Flags _flag);
  void ClearFlag(Flags _flag);
  bool ReadFlag(Flags _flag) const { return (m_Flags & _flag) != 0; }
  std::string GetScript() const { return m_Script; }
  void SetScript(const std::string& _script) { m_Script = _script; }
  // Null once the level is gone.
  CLevel* GetParentLevel() const { return m_ParentLevel.Get(); }
  void SetParentLevel(CLevel* _level);

  unsigned int EnumObjects() const { return static_cast<unsigned int>(m_Objects.size()); }
  unsigned int EnumAreas() const { return static_cast<unsigned int>(m_Areas.size()); }
  unsigned int EnumChilds() const { return static_cast<unsigned int>(m_Childs.size()); }
  vq::misc::CGenericIterator<ObjectsT> GetObjects() { return vq::misc::CGenericIterator<ObjectsT>(&m_Objects, this); }
  vq::misc::CConstGenericIterator<ObjectsT> GetObjects() const {
    return vq::misc::CConstGenericIterator<ObjectsT>(&m_Objects);
  }
  vq::misc::CGenericIterator<ObjectsT> GetAreas() { return vq::misc::CGenericIterator<ObjectsT>(&m_Areas, this); }
  vq::misc::CConstGenericIterator<ObjectsT> GetAreas() const {
    return vq::misc::CConstGenericIterator<ObjectsT>(&m_Areas);
  }
  vq::misc::CGenericIterator<ObjectsT> GetChilds() { return vq::misc::CGenericIterator<ObjectsT>(&m_Childs); }
  vq::misc::CConstGenericIterator<ObjectsT> GetChilds() const {
    return vq::misc::CConstGenericIterator<ObjectsT>(&m_Childs);
  }

  // The topmost object (the last in the list) with that id; groups are not looked into.
  CBaseSceneObject* IsContentObject(const std::string& _id) const;
  CBaseSceneObject* IsContentArea(const std::string& _id) const;
  // Every object, with each state group replaced by its states.
  void UpdateTotalChildList();

  // Every leaf, last to first.
  void Update();
  // Every object not removed, last to first.
  void UpdateGame();
  // The game view: objects not removed, hidden ones only while they fade; the areas too while
  // the level shows them.
  void DrawGame(vq::graphics::CRenderer* _renderer) const;
  // Every leaf by its editor rules.
  void Draw(vq::graphics::CRenderer* _renderer) const;
  // The editor view at the scene's offset: its frame, the leaves and the areas.
  void DrawInEditor(vq::graphics::CRenderer* _renderer) const;

  // Defines the scene script as the body of quest.on_show_scene(_current_scene) in the level
  // state and calls it with this scene.
  void RunSceneScript();

  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly);
  void Save(vq::misc::CXmlElement& _element, bool _stateOnly);
  // One object from an element by its name ("object", "group"); null for anything else.
  static CBaseSceneObject* LoadChild(const vq::core::CSettingsGroup* _element, bool _stateOnly);
  // One object from an element by its "type" ("image", "clip"); null for anything else.
  static CBaseSceneObject* LoadObject(const vq::core::CSettingsGroup* _element, bool _stateOnly);

  // A deep copy, not yet owned by anyone.
  CScene* Clone();
  // An editor convenience: a "bounding_box" image at the origin, drawn first.
  void AddNewImage();

 private:
  ObjectsT m_Objects;
  ObjectsT m_Areas;
  ObjectsT m_Childs;
  std::string m_Id;
  vq::misc::Vector<float> m_Size;
  vq::misc::Vector<float> m_Offset;
  vq::u32 m_Flags = 0;
  std::string m_Script;
  vq::misc::CWeakLink<CLevel> m_ParentLevel;
};

using ScenePtrT = boost::intrusive_ptr<CScene>;

}  // namespace qe
