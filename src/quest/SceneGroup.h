// A state group: a scene object whose children are alternative looks of one thing (a door
// open and shut). A state is shown while its ObjectFlagHidden is clear; switching states may
// cross-fade through alpha effects on a group timer.
#pragma once
#include <list>
#include <string>

#include "quest/BaseSceneObject.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/ListOwner.h"
#include "vq/misc/TrackedList.h"
#include "vq/misc/WeakLink.h"

namespace vq::core {
class CGroupTimer;
}

namespace qe {

class CSceneGroup : public CBaseSceneObject, public vq::misc::CListOwner<vq::misc::CTrackedList<SceneObjectPtrT>> {
 public:
  using StatesT = vq::misc::CTrackedList<SceneObjectPtrT>;
  // A switch over this many ms or less happens at once, without fades.
  static constexpr float MinFadeDuration = 0.01f;

  CSceneGroup() = default;
  // Shares the states; Clone copies them.
  CSceneGroup(const CSceneGroup&) = default;

  CBaseSceneObject* GetStateById(std::string _id) const;
  bool FindState(std::string _id) const { return GetStateById(std::move(_id)) != nullptr; }
  // Some state with that id is shown.
  bool IsCurrent(std::string _id) const;
  // "" when every state is hidden.
  std::string GetFirstVisibleState() const;
  // Shows the states with that id and hides the others, fading over _duration ms of a new
  // timer under _timer (the root group when null). With _holdFirst the first state that
  // changes stays opaque during the fade.
  void SetCurrent(const std::string& _id, bool _holdFirst, float _duration, vq::core::CGroupTimer* _timer);
  // Counted from 1; any other number hides every state.
  void SetCurrentByNumber(int _number);
  // Behind _after; at the front when _after is null or not a state. The parent-group link is
  // left to the caller.
  void InsertChild(const SceneObjectPtrT& _state, CBaseSceneObject* _after);
  void RemoveChild(CBaseSceneObject& _state);
  // Why _state may not become a state of this group, or null: the group itself, or a group
  // that holds it, would make every walk down the group endless.
  const char* RefuseState(const CBaseSceneObject& _state) const;
  // A script's write through an entry of the states: refused as RefuseState refuses; the
  // state that comes in names this group as its group.
  const char* RefuseEntry(const StatesT& _list, StatesT::const_iterator _at, const SceneObjectPtrT& _incoming) const override;
  void ReplaceEntry(const StatesT& _list, StatesT::const_iterator _at, const SceneObjectPtrT& _incoming) override;
  // _object is one of the states or lies inside one of them (a state may be a group).
  bool Holds(const CBaseSceneObject& _object) const;
  vq::misc::CGenericIterator<StatesT> GetChilds() { return vq::misc::CGenericIterator<StatesT>(&m_States, this); }
  vq::misc::CConstGenericIterator<StatesT> GetChilds() const {
    return vq::misc::CConstGenericIterator<StatesT>(&m_States);
  }
  unsigned int EnumChilds() const { return static_cast<unsigned int>(m_States.size()); }

  // The mean position of the shown states, else of all states; (0, 0) without states.
  vq::misc::Vector<float> GetPos() const override;
  void Update() override;
  // The states from the last to the first (the first lies on top); a hidden state is drawn
  // only while a fade runs on it.
  void DrawContent(vq::graphics::CRenderer* _renderer) const override;
  int GetType() const override { return GroupType; }
  void Save(vq::misc::CXmlElement& _parent, bool _stateOnly) override;
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) override;
  CBaseSceneObject* Clone() override;
  // What the states' group links watch (see vq/misc/WeakLink.h).
  const vq::misc::CLifeToken& GetLifeToken() const { return m_LifeToken; }

 private:
  void Adopt(CBaseSceneObject* _state);

  StatesT m_States;
  // Last: it goes first, so no state reads a group being destroyed.
  vq::misc::CLifeToken m_LifeToken;
};

// Whether a hidden object is still to be drawn: a fade runs on it.
bool IsFading(const CBaseSceneObject& _object);

}  // namespace qe
