/*
 * Keeps a scene's three object lists in step and drives them through loading, saving, cloning,
 * updating and drawing. m_Objects and m_Areas are the lists that loading, insertion, removal and
 * script writes change. m_Childs is derived from m_Objects by UpdateTotalChildList and must be
 * rebuilt after the objects change, as Load (outside state-only loads), Clone and AddNewImage do.
 * Game updates and game drawing walk m_Objects, while Update and the editor drawing walk m_Childs.
 * The scene script is compiled into the level's Lua state each time it runs.
 */
#include "quest/Scene.h"

#include <algorithm>

#include "quest/Area.h"
#include "quest/ClipObject.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/LevelLua.h"
#include "quest/ListInsert.h"
#include "quest/NodeAttributes.h"
#include "quest/SceneGroup.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

using vq::misc::Vector;

namespace {

const char* const NewImageId = "new_image";
const char* const NewImageTexture = "bounding_box";

void RemoveAll(CScene::ObjectsT& _list, const CBaseSceneObject& _object) {
  // Entries are matched by address, not by id, and every entry holding this object is removed, so
  // a duplicated entry does not stay behind.
  _list.remove_if([&_object](const SceneObjectPtrT& _o) { return _o.get() == &_object; });
}

CBaseSceneObject* FindTopmost(const CScene::ObjectsT& _list, const std::string& _id) {
  // Searching from the back finds the last entry when ids repeat, which is the one drawn on top.
  for (auto it = _list.rbegin(); it != _list.rend(); ++it)
    if ((*it)->GetIdRef() == _id) return it->get();
  return nullptr;
}

void LogSkipped(const vq::core::CSettingsGroup& _element, const char* _why) {
  VQ_LOG("quest", vq::diag::LogWarning, "<%s id=\"%s\">: %s, skipped", _element.GetId().c_str(),
         _element.GetValue("id").c_str(), _why);
}

}  // namespace

void CScene::RemoveObject(CBaseSceneObject& _object) { RemoveAll(m_Objects, _object); }

void CScene::InsertObject(const SceneObjectPtrT& _object, CBaseSceneObject* _after) {
  InsertAfter(m_Objects, _object, _after);
}

void CScene::RemoveArea(CBaseSceneObject& _area) { RemoveAll(m_Areas, _area); }

void CScene::InsertArea(const SceneObjectPtrT& _area, CBaseSceneObject* _after) { InsertAfter(m_Areas, _area, _after); }

const char* CScene::RefuseEntry(const ObjectsT& _list, ObjectsT::const_iterator, const SceneObjectPtrT&) const {
  // A null reason accepts the write. Any list other than the objects and the areas gets a reason
  // back.
  return &_list == &m_Objects || &_list == &m_Areas ? nullptr : "the scene's list of every leaf follows its objects";
}

void CScene::ReplaceEntry(const ObjectsT& _list, ObjectsT::const_iterator _at, const SceneObjectPtrT& _incoming) {
  // Lists are matched by address, so only the list the entry came from changes. m_Childs is not
  // rebuilt here.
  if (&_list == &m_Objects) m_Objects.Exchange(_at, _incoming);
  if (&_list == &m_Areas) m_Areas.Exchange(_at, _incoming);
}

void CScene::RaiseFlag(Flags _flag) {
  // With m_Flags at 2, raising FlagMainScene gives 3.
  if (!ReadFlag(_flag)) m_Flags |= _flag;
}

void CScene::ClearFlag(Flags _flag) {
  // Only that bit is cleared: from 3, clearing FlagMainScene leaves 2, and any other bits read
  // from settings are kept.
  if (ReadFlag(_flag)) m_Flags &= ~static_cast<vq::u32>(_flag);
}

CBaseSceneObject* CScene::IsContentObject(const std::string& _id) const { return FindTopmost(m_Objects, _id); }

CBaseSceneObject* CScene::IsContentArea(const std::string& _id) const { return FindTopmost(m_Areas, _id); }

void CScene::UpdateTotalChildList() {
  // The list is rebuilt from scratch each time, so objects removed since the last call drop out.
  m_Childs.clear();
  for (const SceneObjectPtrT& object : m_Objects) {
    // Leaf objects go in as they are, and a group adds its states in its own order. Any other type
    // adds nothing.
    if (object->GetType() == CBaseSceneObject::ObjectType) {
      m_Childs.push_back(object);
    } else if (object->GetType() == CBaseSceneObject::GroupType) {
      const CSceneGroup& group = static_cast<const CSceneGroup&>(*object);
      for (auto states = group.GetChilds(); !states.IsEnd(); states.Next()) m_Childs.push_back(states.Get());
    }
  }
}

void CScene::SetParentLevel(CLevel* _level) { m_ParentLevel.Set(_level); }

void CScene::Update() {
  for (auto it = m_Childs.rbegin(); it != m_Childs.rend(); ++it) (*it)->Update();
}

void CScene::UpdateGame() {
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    if (!(*it)->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) (*it)->Update();
}

void CScene::DrawGame(vq::graphics::CRenderer* _renderer) const {
  vq::graphics::CRenderStateGuard guard(*_renderer);
  for (const SceneObjectPtrT& object : m_Objects) {
    if (object->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) continue;
    if (object->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden) && !IsFading(*object)) continue;
    object->DrawGame(_renderer);
  }
  const CLevel* level = m_ParentLevel.Get();
  // A level that is gone leaves the areas undrawn, as does a level with the option off.
  if (level && level->GetShowChildSceneAreas())
    for (const SceneObjectPtrT& area : m_Areas) area->Draw(_renderer);
}

void CScene::Draw(vq::graphics::CRenderer* _renderer) const {
  vq::graphics::CRenderStateGuard guard(*_renderer);
  for (const SceneObjectPtrT& child : m_Childs) child->DoDrawForEditor(_renderer);
}

void CScene::DrawInEditor(vq::graphics::CRenderer* _renderer) const {
  vq::graphics::CRenderStateGuard guard(*_renderer);
  // The offset is applied once, for the frame, the leaves and the areas alike. The frame runs from
  // the origin to m_Size, so a size of (800, 600) draws an 800 by 600 rectangle at the offset.
  _renderer->ApplyMatrix(vq::misc::MatrixTranslation(m_Offset.x, m_Offset.y));
  const vq::graphics::Color white(0xFFFFFFFFu);
  _renderer->RenderLine({0.0f, 0.0f}, {m_Size.x, 0.0f}, white);
  _renderer->RenderLine({m_Size.x, 0.0f}, {m_Size.x, m_Size.y}, white);
  _renderer->RenderLine({m_Size.x, m_Size.y}, {0.0f, m_Size.y}, white);
  _renderer->RenderLine({0.0f, m_Size.y}, {0.0f, 0.0f}, white);
  Draw(_renderer);
  for (const SceneObjectPtrT& area : m_Areas) {
    // The editor drawing moves to the area's centroid; the corners are absolute already.
    vq::graphics::CRenderStateGuard areaGuard(*_renderer);
    const Vector<float> p = area->GetPos();
    _renderer->ApplyMatrix(vq::misc::MatrixTranslation(-p.x, -p.y));
    area->DoDrawForEditor(_renderer);
  }
}

void CScene::RunSceneScript() {
  // With an empty script nothing is defined or called, so a function left by an earlier scene is
  // not run for this one.
  if (m_Script.empty()) return;
  vq::lua::CLua* lua = GetLevelLua();
  if (!lua) return;
  // For the script "x = 1" the text is "function quest.on_show_scene(_current_scene)\nx = 1\nend".
  // The line break before end keeps a trailing "--" comment from swallowing it.
  const std::string text = std::string("function ") + ShowSceneFunction + "(_current_scene)\n" + m_Script + "\nend";
  // A script that does not compile must not leave an earlier scene's function to be called
  // with this scene; the host has reported the error.
  if (!lua->Run(text)) return;
  vexbind::CallLuaFunction(*lua, ShowSceneFunction, this);
}

void CScene::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  _element->ReadString("id", m_Id);
  int flags = 0;
  // When the element has no flags, the current flags are kept. A negative value is kept bit for
  // bit.
  if (_element->ReadInt("flags", flags)) m_Flags = static_cast<vq::u32>(flags);
  // A state-only load reads only the id, the flags and the states of the objects and areas.
  // Script, size and offset stay as they are, and m_Childs is not rebuilt at the end.
  if (!_stateOnly) {
    _element->ReadString("script", m_Script);
    ReadFiniteVector(*_element, "size", m_Size);
    ReadFiniteVector(*_element, "offset", m_Offset);
  }
  // The objects element must be a direct child; the areas element may lie deeper.
  if (const vq::core::CSettingsGroup* objects = _element->GetChildRef("objects")) {
    for (const auto& child : objects->GetChildren())
      if (CBaseSceneObject* object = LoadChild(child.get(), _stateOnly)) m_Objects.push_back(object);
  }
  if (const vq::core::CSettingsGroup* areas = _element->GetChildRef("areas", true)) {
    for (const vq::core::CSettingsGroup* child = areas->GetChildRef("area", true); child;
         child = child->GetNextSiblingRef()) {
      if (!IsElement(*child, "area")) {
        LogSkipped(*child, "not an area");
        continue;
      }
      CArea* area = new CArea();
      // The area is listed before its Load runs and stays listed whatever that load reads.
      m_Areas.push_back(area);
      area->Load(child, _stateOnly);
    }
  }
  if (!_stateOnly) UpdateTotalChildList();
}

CBaseSceneObject* CScene::LoadChild(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return nullptr;
  if (IsElement(*_element, "object")) return LoadObject(_element, _stateOnly);
  if (IsElement(*_element, "group")) {
    CSceneGroup* group = new CSceneGroup();
    group->Load(_element, _stateOnly);
    return group;
  }
  LogSkipped(*_element, "not a scene object");
  return nullptr;
}

CBaseSceneObject* CScene::LoadObject(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return nullptr;
  const std::string& type = _element->GetValue("type");
  CBaseSceneObject* object = nullptr;
  if (type == "image") {
    object = new CImageObject();
  } else if (type == "clip") {
    object = new CClipObject();
  } else {
    LogSkipped(*_element, "unknown object type");
    return nullptr;
  }
  object->Load(_element, _stateOnly);
  return object;
}

void CScene::Save(vq::misc::CXmlElement& _element, bool _stateOnly) {
  // Every scene field is written whatever _stateOnly says. Only the objects and areas receive the
  // flag.
  WriteTextAttr(_element, "id", m_Id);
  WriteVectorAttr(_element, "size", m_Size);
  WriteVectorAttr(_element, "offset", m_Offset);
  _element.AttrInt("flags", GetFlags());
  WriteTextAttr(_element, "script", m_Script);
  {
    vq::misc::CXmlElement objects(_element, "objects");
    for (const SceneObjectPtrT& object : m_Objects) object->Save(objects, _stateOnly);
  }
  vq::misc::CXmlElement areas(_element, "areas");
  for (const SceneObjectPtrT& area : m_Areas) area->Save(areas, _stateOnly);
}

CScene* CScene::Clone() {
  // The copy constructor shares the object and area pointers, so both lists are emptied and
  // refilled with clones, and a clone that comes back null is dropped. m_Childs, copied along with
  // them, is rebuilt from the cloned objects at the end.
  CScene* clone = new CScene(*this);
  clone->m_Objects.clear();
  clone->m_Areas.clear();
  for (const SceneObjectPtrT& area : m_Areas)
    if (CBaseSceneObject* copy = area->Clone()) clone->m_Areas.push_back(copy);
  for (const SceneObjectPtrT& object : m_Objects)
    if (CBaseSceneObject* copy = object->Clone()) clone->m_Objects.push_back(copy);
  clone->UpdateTotalChildList();
  return clone;
}

void CScene::AddNewImage() {
  CImageObject* image = new CImageObject();
  SceneObjectPtrT held(image);
  image->SetId(NewImageId);
  image->SetTextureId(NewImageTexture);
  image->SetPos(Vector<float>(0.0f, 0.0f));
  // A null _after puts the image at the front, beneath everything else. The child list is rebuilt
  // afterwards because InsertObject leaves it as it is.
  InsertObject(held, nullptr);
  UpdateTotalChildList();
}

}  // namespace qe
