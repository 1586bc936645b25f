/*
 * Implements the inventory box as an ordered list of entries. Each entry pairs a taken object with
 * the state that shows it. That state is chosen once, on insertion, by GetInventConditionObject,
 * and is replaced only by SetItemStateById or SetItemNextState through Show. Entries are matched
 * by the id of their object, so every entry sharing an id is changed or removed together. A
 * group's look is chosen by walking its states once with FindStateLooks.
 */
#include "quest/ObjectsBox.h"

#include <algorithm>
#include <iterator>

#include "quest/ListInsert.h"
#include "quest/SceneGroup.h"

namespace qe {

namespace {

// An entry without an object never matches any id.
bool HasId(const BoxItem& _entry, const std::string& _id) { return _entry.Item && _entry.Item->GetIdRef() == _id; }

// Shows that state alone, at once.
void Show(CSceneGroup& _group, const SceneObjectPtrT& _state, BoxItem& _entry) {
  _group.SetCurrent(_state->GetId(), false, 0.0f, nullptr);
  // The state is recorded so that SetItemNextState can step on from it.
  _entry.InventState = _state;
}

}  // namespace

StateLooks FindStateLooks(const CSceneGroup& _group) {
  StateLooks looks;
  for (auto states = _group.GetChilds(); !states.IsEnd(); states.Next()) {
    CBaseSceneObject* state = states.Get().get();
    // first and firstVisible keep their earliest match; inventory and cursor take each later
    // match.
    if (!looks.first) looks.first = state;
    if (!looks.firstVisible && !state->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden)) looks.firstVisible = state;
    if (state->GetIdRef() == InventoryStateId) looks.inventory = state;
    if (state->GetIdRef() == CursorStateId) looks.cursor = state;
  }
  return looks;
}

CBaseSceneObject* GetInventConditionObject(CBaseSceneObject* _object) {
  const CSceneGroup* group = dynamic_cast<const CSceneGroup*>(_object);
  if (!group) return _object;
  const StateLooks looks = FindStateLooks(*group);
  if (looks.inventory) return looks.inventory;
  if (looks.cursor) return looks.cursor;
  // Example: for states a (hidden), b and "__cur", "__cur" is chosen; without "__cur", b is
  // chosen; when every state is hidden, a is chosen.
  return looks.firstVisible ? looks.firstVisible : looks.first;
}

CBaseSceneObject* GetCursorInventStateObject(CBaseSceneObject* _object) {
  const CSceneGroup* group = dynamic_cast<const CSceneGroup*>(_object);
  return group ? group->GetStateById(CursorStateId) : nullptr;
}

void CObjectsBox::InsertObject(const SceneObjectPtrT& _object, CBaseSceneObject* _after) {
  // The look is fixed here; it is null for a group without states.
  const BoxItem entry{_object, GetInventConditionObject(_object.get())};
  InsertAfterMatch(m_Items, entry, [_after](const BoxItem& _held) { return _after && _held.Item.get() == _after; });
}

void CObjectsBox::RemoveObject(const std::string& _id) {
  m_Items.remove_if([&_id](const BoxItem& _entry) { return HasId(_entry, _id); });
}

bool CObjectsBox::FindObjectInBox(const std::string& _id) const {
  return std::any_of(m_Items.begin(), m_Items.end(), [&_id](const BoxItem& _entry) { return HasId(_entry, _id); });
}

void CObjectsBox::SetItemStateById(const std::string& _id, const std::string& _stateId) {
  for (BoxItem& entry : m_Items) {
    if (!HasId(entry, _id)) continue;
    CSceneGroup* group = dynamic_cast<CSceneGroup*>(entry.Item.get());
    if (!group) continue;
    for (auto states = group->GetChilds(); !states.IsEnd(); states.Next()) {
      // Only the first state with that id is shown.
      if (states.Get()->GetIdRef() == _stateId) {
        Show(*group, states.Get(), entry);
        break;
      }
    }
  }
}

void CObjectsBox::SetItemNextState(const std::string& _id) {
  for (BoxItem& entry : m_Items) {
    if (!HasId(entry, _id)) continue;
    CSceneGroup* group = dynamic_cast<CSceneGroup*>(entry.Item.get());
    // A group that had no states when it was taken has no current look to step from.
    if (!group || !entry.InventState) continue;
    const std::string current = entry.InventState->GetId();
    bool passed = false;
    for (auto states = group->GetChilds(); !states.IsEnd(); states.Next()) {
      if (passed) {
        Show(*group, states.Get(), entry);
        break;
      }
      // passed is recomputed on every state, so only the state directly after the current one is
      // shown: with a, b, c and current b, c is shown; with current c, nothing changes.
      passed = states.Get()->GetIdRef() == current;
    }
  }
}

BoxItem* CObjectsBox::GetObject(unsigned int _index) {
  if (_index >= m_Items.size()) return nullptr;
  // A linear walk: for three entries, index 2 is the last one and index 3 gives null.
  return &*std::next(m_Items.begin(), _index);
}

}  // namespace qe
