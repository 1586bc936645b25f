/*
 * Keeps the states of a group in order and switches which of them are shown, adding alpha effects
 * to the shared effects list when a switch fades. Lookups, GetPos, Update and DrawContent all walk
 * m_States, the last two from the last state to the first. Load, Clone and script writes through
 * ReplaceEntry make this group the parent of each state they put in, by way of Adopt. Holds
 * recurses into nested groups, and RefuseState uses it to keep a group out of itself.
 */
#include "quest/SceneGroup.h"

#include <algorithm>

#include "quest/ListInsert.h"
#include "quest/Scene.h"
#include "quest/SceneEffects.h"
#include "vq/core/Settings.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

using vq::misc::Vector;

// Any factor above the no-fade value counts, so a hidden state stays drawn until its CAlphaEffect
// has put the factor back.
bool IsFading(const CBaseSceneObject& _object) {
  return _object.GetAlphaFactor() > CBaseSceneObject::NoAlphaFactor;
}

namespace {

// Reads only the hidden flag, so a disabled state still counts as shown in this group's lookups,
// GetPos and drawing.
bool IsHidden(const CBaseSceneObject& _object) { return _object.ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden); }

}  // namespace

CBaseSceneObject* CSceneGroup::GetStateById(std::string _id) const {
  for (const SceneObjectPtrT& state : m_States)
    if (state->GetIdRef() == _id) return state.get();
  return nullptr;
}

// When several states share the id, one of them being shown is enough.
bool CSceneGroup::IsCurrent(std::string _id) const {
  return std::any_of(m_States.begin(), m_States.end(),
                     [&](const SceneObjectPtrT& _s) { return _s->GetIdRef() == _id && !IsHidden(*_s); });
}

std::string CSceneGroup::GetFirstVisibleState() const {
  for (const SceneObjectPtrT& state : m_States)
    if (!IsHidden(*state)) return state->GetId();
  return std::string();
}

void CSceneGroup::SetCurrent(const std::string& _id, bool _holdFirst, float _duration, vq::core::CGroupTimer* _timer) {
  // At or below MinFadeDuration no effect is made and only the flags flip.
  const bool fading = _duration > MinFadeDuration;
  bool hold = _holdFirst;
  // Walked from the last: the state met first here takes the hold.
  for (auto it = m_States.rbegin(); it != m_States.rend(); ++it) {
    CBaseSceneObject& state = **it;
    const bool hidden = IsHidden(state);
    const bool wanted = state.GetIdRef() == _id;
    // Only a state whose visibility changes gets an effect: hidden and wanted fades in, shown and
    // unwanted fades out. E.g. states A, B, C with B shown and _id "C": C fades in and takes the
    // hold, B fades out, and A gets nothing.
    if (fading && hidden == wanted) {
      CEffectsList::Instance().AddEffect(new CAlphaEffect(*it, wanted, hold, _duration, _timer));
      hold = false;
    }
    if (wanted) {
      state.ClearObjectFlag(ObjectFlagHidden);
    } else {
      state.RaiseObjectFlag(ObjectFlagHidden);
    }
  }
}

void CSceneGroup::SetCurrentByNumber(int _number) {
  int position = 1;
  for (const SceneObjectPtrT& state : m_States) {
    // The position is compared before it is incremented, so with _number 2 only the second state
    // is shown; no effects run here.
    if (position++ == _number) {
      state->ClearObjectFlag(ObjectFlagHidden);
    } else {
      state->RaiseObjectFlag(ObjectFlagHidden);
    }
  }
}

void CSceneGroup::InsertChild(const SceneObjectPtrT& _state, CBaseSceneObject* _after) {
  InsertAfter(m_States, _state, _after);
}

void CSceneGroup::RemoveChild(CBaseSceneObject& _state) {
  // Drops every entry that points at _state, duplicates included; the state's parent-group link is
  // not touched.
  m_States.remove_if([&_state](const SceneObjectPtrT& _s) { return _s.get() == &_state; });
}

const char* CSceneGroup::RefuseState(const CBaseSceneObject& _state) const {
  // E.g. if group G holds H, then H refuses G, because G.Holds(H) is true.
  const bool holdsGroup =
      &_state == this || (_state.GetType() == GroupType && static_cast<const CSceneGroup&>(_state).Holds(*this));
  return holdsGroup ? "a group cannot hold itself or a group that holds it" : nullptr;
}

const char* CSceneGroup::RefuseEntry(const StatesT&, StatesT::const_iterator, const SceneObjectPtrT& _incoming) const {
  return RefuseState(*_incoming);
}

void CSceneGroup::ReplaceEntry(const StatesT&, StatesT::const_iterator _at, const SceneObjectPtrT& _incoming) {
  m_States.Exchange(_at, _incoming);
  // Only the incoming state is adopted.
  Adopt(_incoming.get());
}

bool CSceneGroup::Holds(const CBaseSceneObject& _object) const {
  for (const SceneObjectPtrT& state : m_States) {
    if (state.get() == &_object) return true;
    if (state->GetType() == GroupType && static_cast<const CSceneGroup&>(*state).Holds(_object)) return true;
  }
  return false;
}

Vector<float> CSceneGroup::GetPos() const {
  Vector<float> all;
  Vector<float> shown;
  unsigned int shownCount = 0;
  for (const SceneObjectPtrT& state : m_States) {
    const Vector<float> pos = state->GetPos();
    all += pos;
    if (!IsHidden(*state)) {
      shown += pos;
      ++shownCount;
    }
  }
  // E.g. with one state at (0,0) shown and one at (10,0) hidden, the result is (0,0); with both
  // hidden it is (5,0).
  if (shownCount > 0) return shown / shownCount;
  if (m_States.empty()) return {};
  return all / m_States.size();
}

void CSceneGroup::Update() {
  for (auto it = m_States.rbegin(); it != m_States.rend(); ++it) (*it)->Update();
}

void CSceneGroup::DrawContent(vq::graphics::CRenderer* _renderer) const {
  // Drawn from the last state to the first, so the first state ends up on top.
  for (auto it = m_States.rbegin(); it != m_States.rend(); ++it)
    if (!IsHidden(**it) || IsFading(**it)) (*it)->DrawGame(_renderer);
}

void CSceneGroup::Save(vq::misc::CXmlElement& _parent, bool _stateOnly) {
  vq::misc::CXmlElement element(_parent, "group");
  CBaseSceneObject::Save(element, _stateOnly);
  // Each state writes itself inside the group element, after the group's own attributes.
  for (const SceneObjectPtrT& state : m_States) state->Save(element, _stateOnly);
}

void CSceneGroup::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  CBaseSceneObject::Load(_element, _stateOnly);
  // From the first "object" on, every sibling goes to the loader by its "type" (a nested
  // "group" has none and is not read back).
  for (const vq::core::CSettingsGroup* child = _element->GetChildRef("object", true); child;
       child = child->GetNextSiblingRef()) {
    if (CBaseSceneObject* state = CScene::LoadObject(child, _stateOnly)) {
      // Loaded states are appended, so states already in the group stay; a child the loader
      // returns null for is skipped.
      m_States.push_back(state);
      Adopt(state);
    }
  }
}

CBaseSceneObject* CSceneGroup::Clone() {
  // The copy constructor shares the states, so the list is emptied and refilled with clones. A
  // state whose Clone gives null, as a bare CSceneObject's does, is left out.
  CSceneGroup* clone = new CSceneGroup(*this);
  clone->m_States.clear();
  for (const SceneObjectPtrT& state : m_States) {
    if (CBaseSceneObject* copy = state->Clone()) {
      clone->m_States.push_back(copy);
      clone->Adopt(copy);
    }
  }
  return clone;
}

void CSceneGroup::Adopt(CBaseSceneObject* _state) { _state->SetParentGroup(this); }

}  // namespace qe
