/*
 * Implements the level. Load and Save move its id, scripts, sounds and scenes through the settings
 * reader and the XML writer. RunScript wraps a level script as the body of BoxTakeFunction and
 * calls it in the state GetLevelLua returns. UpdateFocusedObject runs the focus hooks set through
 * SetFocusScripts and the cursor functions. Every path that adds a scene (Load, InsertScene,
 * ReplaceEntry, Clone) makes that scene name this level, and UpdateLinks does so for all of them.
 */
#include "quest/Level.h"

#include <algorithm>

#include "quest/Cursor.h"
#include "quest/FocusScripts.h"
#include "quest/LevelLua.h"
#include "quest/ListInsert.h"
#include "quest/NodeAttributes.h"
#include "quest/SceneEffects.h"
#include "quest/SceneGroup.h"
#include "vq/core/Settings.h"
#include "vq/misc/HeldDuringCall.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

namespace {

// Indexed by the Scripts and Sounds enums, so Load and Save use the same attribute for each slot:
// ScriptLevel is "s1", ScriptStart is "s2".
const char* const ScriptAttributes[CLevel::ScriptCount] = {"s1", "s2"};
const char* const SoundAttributes[CLevel::SoundCount] = {"sound1", "sound2"};

// Stays null until SetFocusScripts is called; while null, UpdateFocusedObject skips the enter and
// leave scripts but still calls the cursor functions.
CFocusScripts* g_FocusScripts = nullptr;

// The upper bound is exclusive: IsIndex(2, 2) is false, so only 0 and 1 pass for either array.
bool IsIndex(int _index, int _count) { return _index >= 0 && _index < _count; }

// Only a group has states, and only its direct children are checked; the first child with that id
// wins.
CBaseSceneObject* FindState(const CBaseSceneObject& _object, const std::string& _id) {
  if (_object.GetType() != CBaseSceneObject::GroupType) return nullptr;
  const CSceneGroup& group = static_cast<const CSceneGroup&>(_object);
  for (auto states = group.GetChilds(); !states.IsEnd(); states.Next())
    if (states.Get()->GetIdRef() == _id) return states.Get().get();
  return nullptr;
}

}  // namespace

void SetFocusScripts(CFocusScripts* _scripts) { g_FocusScripts = _scripts; }

CFocusScripts* GetFocusScripts() { return g_FocusScripts; }

// The effects list is process-wide, so destroying any level, including a clone, stops every
// running scene effect.
CLevel::~CLevel() { CEffectsList::Instance().Clear(); }

void CLevel::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  _element->ReadString("id", m_Id);
  if (!_stateOnly) {
    // Scripts and sounds are definitions, so a state-only load leaves them as they are.
    for (int i = 0; i < ScriptCount; ++i) _element->ReadString(ScriptAttributes[i], m_Scripts[i]);
    for (int i = 0; i < SoundCount; ++i) _element->ReadString(SoundAttributes[i], m_Sounds[i]);
  }
  for (const vq::core::CSettingsGroup* child = _element->GetChildRef("scene", true); child;
       child = child->GetNextSiblingRef()) {
    ScenePtrT scene(new CScene());
    scene->Load(child, _stateOnly);
    // The scene is linked only after its own Load has finished.
    scene->SetParentLevel(this);
    m_Scenes.push_back(scene);
  }
}

void CLevel::Save(vq::misc::CXmlElement& _parent, bool _stateOnly) {
  vq::misc::CXmlElement level(_parent, "level");
  WriteTextAttr(level, "id", m_Id);
  // Mirrors Load: the id is always written, scripts and sounds only for a full save.
  if (!_stateOnly) {
    for (int i = 0; i < ScriptCount; ++i) WriteTextAttr(level, ScriptAttributes[i], m_Scripts[i]);
    for (int i = 0; i < SoundCount; ++i) WriteTextAttr(level, SoundAttributes[i], m_Sounds[i]);
  }
  // One "scene" child per scene, in list order.
  for (const ScenePtrT& scene : m_Scenes) {
    vq::misc::CXmlElement element(level, "scene");
    scene->Save(element, _stateOnly);
  }
}

std::string CLevel::GetLuaScript(int _index) const {
  return IsIndex(_index, ScriptCount) ? m_Scripts[_index] : std::string();
}

void CLevel::SetLuaScript(const std::string& _text, int _index) {
  if (IsIndex(_index, ScriptCount)) m_Scripts[_index] = _text;
}

std::string CLevel::GetSound(int _index) const { return IsIndex(_index, SoundCount) ? m_Sounds[_index] : std::string(); }

void CLevel::SetSound(const std::string& _id, int _index) {
  if (IsIndex(_index, SoundCount)) m_Sounds[_index] = _id;
}

void CLevel::RunLevelScript() { RunScript(ScriptLevel); }

void CLevel::RunStartLevelScript() { RunScript(ScriptStart); }

void CLevel::RunScript(Scripts _index) {
  const std::string& script = m_Scripts[_index];
  // An empty script returns before the state lookup, so it never causes the "not found" log line.
  if (script.empty()) return;
  vq::lua::CLua* lua = GetLevelLua();
  if (!lua) return;
  // For example, the script "x = 1" becomes "function quest.on_box_take()\nx = 1\nend", which
  // redefines that function each time.
  const std::string text = std::string("function ") + BoxTakeFunction + "()\n" + script + "\nend";
  // A script that does not compile must not run the other script still defined under the
  // same name; the host has reported the error.
  if (!lua->Run(text)) return;
  vexbind::CallLuaFunction(*lua, BoxTakeFunction);
}

CBaseSceneObject* CLevel::FindObjectById(const std::string& _id, bool _searchGroups, bool _includeRemoved) const {
  for (const ScenePtrT& scene : m_Scenes) {
    for (auto objects = scene->GetObjects(); !objects.IsEnd(); objects.Next()) {
      CBaseSceneObject& object = *objects.Get();
      // The removed filter applies only to scene objects; areas further down are matched whatever
      // their flags.
      if (!_includeRemoved && object.ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) continue;
      if (object.GetIdRef() == _id) return &object;
      if (_searchGroups)
        if (CBaseSceneObject* state = FindState(object, _id)) return state;
    }
    for (auto areas = scene->GetAreas(); !areas.IsEnd(); areas.Next())
      if (areas.Get()->GetIdRef() == _id) return areas.Get().get();
  }
  return nullptr;
}

void CLevel::RemoveObject(const std::string& _id) {
  SceneObjectPtrT found;
  CScene* owner = nullptr;
  for (const ScenePtrT& scene : m_Scenes) {
    for (auto objects = scene->GetObjects(); !objects.IsEnd(); objects.Next()) {
      // The loop never breaks, so when several objects share the id, the last one found wins, and
      // owner is the scene that holds it.
      if (objects.Get()->GetIdRef() != _id) continue;
      found = objects.Get();
      owner = scene.get();
    }
  }
  if (!found) return;
  // The focus is dropped without running the leave script or the drop-cursor hook, because the
  // object is going away.
  if (m_FocusedObject &&
      (m_FocusedObject == found || static_cast<CBaseSceneObject*>(m_FocusedObject->GetParentGroup()) == found.get())) {
    m_FocusedObject.reset();
    SetCursorHint(nullptr);
  }
  // The child list is rebuilt after the removal so that it no longer holds the object.
  owner->RemoveObject(*found);
  owner->UpdateTotalChildList();
}

void CLevel::UpdateFocusedObject(CBaseSceneObject* _object) {
  // Refocusing the same object, or null twice in a row, runs no scripts.
  if (_object == m_FocusedObject.get()) return;
  // Both stay alive while scripts run, whatever the scripts remove; so does the level, which
  // notes the new focus after them.
  const vq::misc::CHeldDuringCall<CLevel> self(this);
  const SceneObjectPtrT left = m_FocusedObject;
  const SceneObjectPtrT entered(_object);
  // Traced: A to null runs A's leave script, then DropGameCursor; A to B runs A's leave script,
  // then B's enter script and SetGameCursor, and drop is reset so the cursor is not dropped; null
  // to B runs only the enter side.
  bool drop = false;
  if (left) {
    if (g_FocusScripts) g_FocusScripts->RunMouseLeaveScript(left.get());
    drop = true;
  }
  if (entered) {
    if (g_FocusScripts) g_FocusScripts->RunMouseEnterScript(entered.get());
    const CBaseSceneObject* group = entered->GetParentGroup();
    if (vq::lua::CLua* lua = GetLevelLua())
      vexbind::CallLuaFunction(*lua, SetGameCursorFunction, (group ? group : entered.get())->GetIdRef().c_str());
    drop = false;
  }
  if (drop)
    if (vq::lua::CLua* lua = GetLevelLua()) vexbind::CallLuaFunction(*lua, DropGameCursorFunction);
  // The hint and the focus are set only after every script has returned.
  SetCursorHint(entered.get());
  m_FocusedObject = entered;
}

void CLevel::UpdateHint(CBaseSceneObject* _object) {
  // A hint change on an object that lacks the focus leaves the cursor alone.
  if (_object && _object == m_FocusedObject.get()) SetCursorHint(_object);
}

void CLevel::SetCursorHint(const CBaseSceneObject* _object) {
  std::string hint;
  if (_object) {
    hint = _object->GetHint();
    // The group's hint is used only when the object's own hint is empty.
    if (hint.empty() && _object->GetParentGroup()) hint = _object->GetParentGroup()->GetHint();
  }
  // A null object writes an empty hint, which clears the cursor text.
  CCursor::Instance()->SetHintText(hint);
}

CScene* CLevel::GetSceneById(const std::string& _id) const {
  for (const ScenePtrT& scene : m_Scenes)
    if (scene->GetId() == _id) return scene.get();
  return nullptr;
}

void CLevel::InsertScene(const ScenePtrT& _scene, CScene* _after) {
  if (!_scene) return;
  // The scene is linked before it is inserted, so it already names this level once it sits in the
  // list.
  _scene->SetParentLevel(this);
  InsertAfter(m_Scenes, _scene, _after);
}

void CLevel::RemoveScene(CScene* _scene) {
  // The removed scene is not unlinked and still names this level.
  m_Scenes.remove_if([_scene](const ScenePtrT& _s) { return _s.get() == _scene; });
}

void CLevel::ReplaceEntry(const ScenesT&, ScenesT::const_iterator _at, const ScenePtrT& _incoming) {
  // The exchange comes first, then the link, matching what InsertScene leaves behind.
  m_Scenes.Exchange(_at, _incoming);
  _incoming->SetParentLevel(this);
}

void CLevel::UpdateLinks() {
  for (const ScenePtrT& scene : m_Scenes) scene->SetParentLevel(this);
}

CLevel* CLevel::Clone() const {
  CLevel* clone = new CLevel(*this);
  // The copy constructor shares the scene pointers; they are dropped here and replaced by deep
  // copies that name the clone.
  clone->m_Scenes.clear();
  for (const ScenePtrT& scene : m_Scenes) {
    ScenePtrT copy(scene->Clone());
    copy->SetParentLevel(clone);
    clone->m_Scenes.push_back(copy);
  }
  return clone;
}

}  // namespace qe
