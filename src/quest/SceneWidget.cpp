/*
 * Shows a scene inside an optional border with a close button and turns pointer moves and clicks
 * into focus changes and object scripts. An object script is compiled once into a numbered global
 * function in the level's Lua state, and its name is cached per object and slot. Each run is
 * started as a coroutine in the thread manager's state. Level hooks around a click reset and read
 * a modify flag, which decides whether the wrong-click hook runs. Each frame, DoUpdate updates the
 * scene and then fixes the focus. It handles a pointer that has not moved since the widget last
 * saw it, and a focused object that can no longer be found.
 */
#include "quest/SceneWidget.h"

#include <cmath>

#include "quest/Cursor.h"
#include "quest/FocusScripts.h"
#include "quest/Level.h"
#include "quest/LevelLua.h"
#include "quest/LuaThreadManager.h"
#include "quest/SceneGroup.h"
#include "quest/ScriptNameCache.h"
#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/WidgetManager.h"
#include "vq/misc/HeldDuringCall.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"
#include "vq/misc/Format.h"
#include "vq/misc/GeometryFunctions.h"

namespace qe {

using vq::misc::Vector;

namespace {

// The application's widget manager, which routes the pointer; null without an application.
vq::gui::CWidgetManager* WidgetManager() {
  return vq::core::g_Application ? vq::core::g_Application->GetWidgetManager() : nullptr;
}

// The quest's hooks in the level state.
const char* const IsClickThreadFunction = "IsClikThread";
const char* const SetModifyFlagFunction = "quest.SetModifyFlag";
const char* const GetModifyFlagFunction = "quest.GetModifyFlag";
const char* const SetClickPosFunction = "quest.SetClickPos";
const char* const WrongClickFunction = "wrong_click";
const char* const ClearCursorFunction = "clear_cursor";
const char* const CloseSceneFunction = "quest.OnCloseScene";
const char* const LevelChangedFunction = "quest.OnLevelChanged";
// The coroutine scheme in the thread manager's state.
const char* const SetScriptObjectFunction = "quest.SetScriptObject";
const char* const CreateScriptFunction = "CreateScript";
// Called by the generated functions.
const char* const PreClickLine = "pre_click_event()\n";
const char* const WrongItemLine = "\nwrone_item_click()";
const char* const PostClickLine = "\npost_click_event()";

// An object with any of these flags set cannot be found by the pointer.
const vq::u32 HiddenFlags =
    CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectFlagRemoved;
const vq::u32 OpaqueBlack = 0xFF000000u;

// Grows by one for every generated function, for the whole run.
int g_GeneratedFunctionCount = 0;

// A call in the level state; without the state (logged once) R's default, so boolean hooks
// read false.
template <class R = void, class... A>
R CallLevelHook(const char* _name, A&&... _arguments) {
  vq::lua::CLua* lua = GetLevelLua();
  // A void hook just does nothing here. A bool hook reads false, so without a level state
  // IsClickThread never blocks a click.
  if (!lua) return R();
  return vexbind::CallLuaFunction<R>(*lua, _name, std::forward<A>(_arguments)...);
}

// While this is true, clicks and the enter and leave scripts are skipped; inventory clicks are
// not.
bool IsClickThread() { return CallLevelHook<bool>(IsClickThreadFunction); }

// The thread manager's state; its absence is logged once until it is there again.
vq::lua::CLua* GetScriptsLua() {
  static bool s_ReportedMissing = false;
  vq::lua::CLua* lua = g_LuaThreadManager::Instance().GetLua();
  if (lua) {
    // Reset when the state is back, so losing it again is logged again.
    s_ReportedMissing = false;
  } else if (!s_ReportedMissing) {
    s_ReportedMissing = true;
    VQ_LOG("quest", vq::diag::LogError, "the thread manager has no Lua state, object scripts are skipped");
  }
  return lua;
}

bool IsHidden(const CBaseSceneObject& _object) { return (static_cast<vq::u32>(_object.GetObjectFlags()) & HiddenFlags) != 0; }

// What the pointer can find: an object neither hidden itself nor in a hidden group, an area
// that is enabled.
bool IsFindableChild(const CBaseSceneObject& _object) {
  const CSceneGroup* group = _object.GetParentGroup();
  // Only the direct parent group is tested, with the same three flags.
  return !IsHidden(_object) && !(group && IsHidden(*group));
}
// Areas are tested for the disable flag only, so a hidden area can still be hit.
bool IsFindableArea(const CBaseSceneObject& _area) { return !_area.ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable); }

// Defines the script as a new global function in the level state; "" without that state.
std::string GenerateFunction(const std::string& _script, bool _clickFrame, bool _wrongItemCall) {
  vq::lua::CLua* lua = GetLevelLua();
  if (!lua) return std::string();
  // The counter grows only once a level state exists. E.g. with the click frame and wrong-item
  // call, the third function reads "function <prefix>2(self)", then pre_click_event(), the script,
  // wrone_item_click(), post_click_event() and end, each on its own line.
  const std::string name = vq::misc::Format("%s%d", CSceneWidget::GeneratedFunctionPrefix, g_GeneratedFunctionCount++);
  std::string text = "function " + name + "(self)\n";
  if (_clickFrame) text += PreClickLine;
  text += _script;
  if (_wrongItemCall) text += WrongItemLine;
  if (_clickFrame) text += PostClickLine;
  text += "\nend";
  // A text that does not compile is reported by the host; the name is kept all the same.
  lua->Run(text);
  return name;
}

// One object script as a coroutine of the scripts: the object's script of that slot, else
// its group's (which the script then acts on); with the wrong-item call an object without
// either still runs the empty script.
void RunObjectScript(CBaseSceneObject::Scripts _slot, CBaseSceneObject* _object, bool _clickFrame,
                     bool _wrongItemCall) {
  if (!_object) return;
  const vq::misc::CHeldDuringCall<CBaseSceneObject> object(_object);
  CBaseSceneObject* target = _object;
  CSceneGroup* group = _object->GetParentGroup();
  const vq::misc::CHeldDuringCall<CSceneGroup> heldGroup(group);
  // A disabled group silences every script of its states, including a state's own.
  if (group && group->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable)) return;
  std::string script = _object->GetLuaScript(_slot);
  if (script.empty() && group) {
    script = group->GetLuaScript(_slot);
    // With the group's script the group becomes the target, so the cached name and the script
    // object are the group's.
    target = group;
  }
  if (script.empty() && !_wrongItemCall) return;
  // A cached name is reused without compiling again; ClearScriptCache drops the cached names.
  std::string name = FindScriptName(target, _slot);
  if (name.empty()) {
    if (script.empty()) {
      // The empty script's name is not stored, so nothing is generated for it.
      name = CSceneWidget::EmptyScriptFunction;
    } else {
      name = GenerateFunction(script, _clickFrame, _wrongItemCall);
      // Without a level state nothing is cached and nothing runs.
      if (name.empty()) return;
      StoreScriptName(target, _slot, name);
    }
  }
  vq::lua::CLua* scripts = GetScriptsLua();
  if (!scripts) return;
  // Only click scripts name the script object before the coroutine is created.
  if (_clickFrame) vexbind::CallLuaFunction(*scripts, SetScriptObjectFunction, target);
  vexbind::CallLuaFunction(*scripts, CreateScriptFunction, name.c_str(), target);
}

// The level runs the enter and leave scripts of its focused objects through this scheme from
// the start of the program.
class CWidgetFocusScripts : public CFocusScripts {
 public:
  // Both forward to the static runners, which apply the same click-thread check as the widget's
  // own moves.
  void RunMouseEnterScript(CBaseSceneObject* _object) override { CSceneWidget::RunMouseEnterScript(_object); }
  void RunMouseLeaveScript(CBaseSceneObject* _object) override { CSceneWidget::RunMouseLeaveScript(_object); }
};

struct CInstallFocusScripts {
  // Never destroyed: a level may change its focus while the program ends.
  CInstallFocusScripts() { SetFocusScripts(new CWidgetFocusScripts()); }
};

// Built during static initialisation, which installs the scheme.
const CInstallFocusScripts g_InstallFocusScripts;

}  // namespace

CSceneWidget::CSceneWidget() : CWidget(IdT()) {}

CSceneWidget::CSceneWidget(const std::string& _templateId, bool _showBorder,
                           const vq::core::CSettingsGroup* _templates)
    : CWidget(IdT()), m_ShowBorder(_showBorder) {
  // Without templates the border is built from an empty group, so it has no keys and a warning is
  // logged.
  BuildBorder(_templateId, _templates ? *_templates : vq::core::CSettingsGroup::Empty());
}

CSceneWidget::~CSceneWidget() = default;

void CSceneWidget::BuildBorder(const std::string& _templateId, const vq::core::CSettingsGroup& _templates) {
  const vq::core::CSettingsGroup* found = _templates.GetChildByAttributeRef(TemplateElement, "id", _templateId);
  // With the border off, nothing is built or removed.
  if (!m_ShowBorder) return;
  if (!found)
    VQ_LOG("gui", vq::diag::LogWarning, "scene_widget: no %s \"%s\", the border has no keys", TemplateElement,
           _templateId.c_str());
  const vq::core::CSettingsGroup& element = found ? *found : vq::core::CSettingsGroup::Empty();

  // A second border replaces the first.
  if (m_CloseButton) RemoveWidget(m_CloseButton.get());
  // The close button's text comes from m_CloseButtonText, so text set before the border was built
  // still applies. The button's size is its preferred size, and SetSize later moves it to the
  // bottom edge.
  m_CloseButton = new vq::gui::CButtonWidget(vq::graphics::CImage(), nullptr, IdT(), LayerTop, 0);
  m_CloseButton->Load(element, _templates);
  m_CloseButton->SetOffset(CloseButtonStartOffset, CloseButtonStartOffset);
  m_CloseButton->SetText(vq::lua::ToWide(m_CloseButtonText));
  const Vector<float> preferred = m_CloseButton->GetPreferredSize();
  m_CloseButton->SetSize(preferred.x, preferred.y);
  AddWidget(m_CloseButton);

  // Sized to the widget's current size; SetScene resizes it to the size with the scene.
  m_Background = new vq::gui::CImageWidget(IdT(element.GetValue("background").c_str()), IdT(), LayerTop, 0);
  m_Background->SetSize(GetSize().x, GetSize().y);
  vq::graphics::CImage& image = m_Background->GetImage();
  image.SetFlags(image.GetFlags() | vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);

  vq::gui::Insets<float> insets;
  // Without an "insets" child the default insets stay, and each side is read only if it is
  // present.
  if (const vq::core::CSettingsGroup* given = element.GetChildRef("insets")) {
    given->ReadFloat("left", insets.Left);
    given->ReadFloat("top", insets.Top);
    given->ReadFloat("right", insets.Right);
    given->ReadFloat("bottom", insets.Bottom);
  }
  // SetScene reads these insets. A scene set before the border was built keeps its old size until
  // it is set again.
  SetInsets(insets);
}

void CSceneWidget::SetScene(CScene* _scene) {
  const vq::gui::Insets<float>& insets = GetInsets();
  m_Scene = _scene;
  // E.g. insets left 10, top 20, right 10 and bottom 30 with an 800x600 scene give an 820x650
  // widget, with the scene drawn at (10,20). Without a scene the size is just the insets, and the
  // old scene offset stays.
  Vector<float> size(insets.Left + insets.Right, insets.Top + insets.Bottom);
  if (m_Scene) {
    m_SceneOffset = Vector<float>(insets.Left, insets.Top);
    size = size + m_Scene->GetSize();
    if (m_Scene->ReadFlag(CScene::FlagSceneInNewWindow)) {
      // A scene in a new window keeps its own offset on screen: the widget moves back by the left
      // and top insets.
      const Vector<float> offset = m_Scene->GetOffset() - m_SceneOffset;
      SetOffset(offset.x, offset.y);
    }
  }
  SetSize(size.x, size.y);
  if (m_Background) m_Background->SetSize(size.x, size.y);
}

std::string CSceneWidget::GetSceneId() const { return m_Scene ? m_Scene->GetId() : std::string(); }

void CSceneWidget::CloseScene() {
  // The widget is only marked dead; the hooks get this widget and decide what happens to it.
  m_Dead = true;
  CallLevelHook(CloseSceneFunction, this);
  CallLevelHook(LevelChangedFunction);
}

template <class Match>
void CSceneWidget::CloseChildScenesWhere(const Match& _match) {
  // The hooks may change the children: walk a copy.
  const WidgetsT children = GetChildWidgets();
  for (const vq::gui::WidgetPtrT& child : children) {
    // Children that are not scene widgets are skipped.
    auto* scene = dynamic_cast<CSceneWidget*>(child.get());
    if (scene && _match(*scene)) scene->CloseScene();
  }
}

void CSceneWidget::CloseChildScenes() {
  CloseChildScenesWhere([](const CSceneWidget&) { return true; });
}

void CSceneWidget::CloseChildSceneById(const std::string& _id) {
  CloseChildScenesWhere([&_id](const CSceneWidget& _child) { return _child.GetSceneId() == _id; });
}

void CSceneWidget::RunMouseCickScript(CBaseSceneObject* _object, const Vector<float>& _clickPos) {
  // The hooks may drop the object, or the whole scene, before its own script runs.
  const vq::misc::CHeldDuringCall<CBaseSceneObject> held(_object);
  // Nothing runs while a click thread is busy, not even the wrong-click and clear-cursor hooks.
  if (IsClickThread()) return;
  // Cleared first, so the check below sees only what the hooks and scripts set after this point.
  // If nothing set it, the wrong-click hook gets the click.
  CallLevelHook(SetModifyFlagFunction, false);
  CCursor::Instance()->SetIsDrag(false);
  CallLevelHook(SetClickPosFunction, _clickPos);
  // The click script runs with the click frame and the wrong-item call, so an object without a
  // script still runs the empty script.
  RunObjectScript(CBaseSceneObject::ScriptMouseClick, _object, true, true);
  if (!CallLevelHook<bool>(GetModifyFlagFunction)) CallLevelHook(WrongClickFunction, _clickPos);
  // The cursor is cleared on every click that gets past the click-thread check.
  CallLevelHook(ClearCursorFunction);
}

void CSceneWidget::RunIventoryClickScript(CBaseSceneObject* _object) {
  // Runs without the click-thread check, without the position and modify-flag hooks, and without
  // the wrong-item call.
  RunObjectScript(CBaseSceneObject::ScriptInventoryClick, _object, true, false);
}

void CSceneWidget::RunMouseEnterScript(CBaseSceneObject* _object) {
  if (!IsClickThread()) RunObjectScript(CBaseSceneObject::ScriptMouseEnter, _object, false, false);
}

void CSceneWidget::RunMouseLeaveScript(CBaseSceneObject* _object) {
  if (!IsClickThread()) RunObjectScript(CBaseSceneObject::ScriptMouseLeave, _object, false, false);
}

void CSceneWidget::ClearScriptCache() { ClearScriptNames(); }

void CSceneWidget::SetCloseButtonText(const std::string& _text) {
  // Stored even without a button, so a border built later uses it.
  m_CloseButtonText = _text;
  if (!m_CloseButton) return;
  m_CloseButton->SetText(vq::lua::ToWide(_text));
  const Vector<float> preferred = m_CloseButton->GetPreferredSize();
  m_CloseButton->SetSize(preferred.x, preferred.y);
  UpdateCloseButtonPos();
}

void CSceneWidget::UpdateCloseButtonPos() {
  if (!m_CloseButton) return;
  const Vector<float>& button = m_CloseButton->GetSize();
  // Centred horizontally, with the bottom edge CloseButtonOverhang below the widget's height. E.g.
  // a 100x40 button on an 820x650 widget goes to x 360 and y 610 plus the overhang.
  m_CloseButton->SetOffset(GetSize().x / 2 - button.x / 2, GetSize().y - button.y + CloseButtonOverhang);
}

void CSceneWidget::DisableCloseButton(bool _disable) {
  if (!m_CloseButton) return;
  if (_disable)
    m_CloseButton->AddFlags(FlagDisabled);
  else
    m_CloseButton->RemFlags(FlagDisabled);
}

void CSceneWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(_width, _height);
  UpdateCloseButtonPos();
}

void CSceneWidget::OnChildAction(const char* _event, vq::gui::CWidget* _child) {
  CWidget::OnChildAction(_event, _child);
  // Only a "pressed" event from the close button closes the scene. The parent is told first, with
  // CloseButtonPressedEvent, and then CloseScene runs.
  if (!_child || _child != m_CloseButton.get() || !_event || std::string(_event) != "pressed") return;
  if (vq::gui::CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(CloseButtonPressedEvent, this);
  CloseScene();
}

CBaseSceneObject* CSceneWidget::FindObjectAt(const Vector<int>& _pos) const {
  if (!m_Scene) return nullptr;
  // The offset counts in whole pixels; in floats, since a script's insets may lie far outside int.
  const Vector<float> point(static_cast<float>(_pos.x) - std::trunc(m_SceneOffset.x),
                            static_cast<float>(_pos.y) - std::trunc(m_SceneOffset.y));
  for (auto it = m_Scene->GetChilds(); !it.IsEnd(); it.Next()) {
    CBaseSceneObject* object = it.Get().get();
    // Children are tested before areas, and the first hit in iteration order wins.
    if (IsFindableChild(*object) && object->IsContains(point)) return object;
  }
  for (auto it = m_Scene->GetAreas(); !it.IsEnd(); it.Next()) {
    CBaseSceneObject* area = it.Get().get();
    if (IsFindableArea(*area) && area->IsContains(point)) return area;
  }
  return nullptr;
}

// Returns 1 for findable, 0 for in the scene but not findable, and -1 when the object is not in
// this scene or there is no scene. DoUpdate refocuses only on 0.
int CSceneWidget::IsFindable(const CBaseSceneObject& _object) const {
  if (!m_Scene) return -1;
  for (auto it = m_Scene->GetChilds(); !it.IsEnd(); it.Next())
    if (it.Get().get() == &_object) return IsFindableChild(_object) ? 1 : 0;
  for (auto it = m_Scene->GetAreas(); !it.IsEnd(); it.Next())
    if (it.Get().get() == &_object) return IsFindableArea(_object) ? 1 : 0;
  return -1;
}

bool CSceneWidget::OnMouseMove(const Vector<int>& _pos, int _modifiers, bool _broadcast) {
  const bool taken = CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
  // Only direct moves are noted for FollowStillPointer; broadcasts are not.
  if (!_broadcast) NotePointer(_pos);
  if (taken) return true;
  if (_broadcast) return false;
  CLevel* level = m_Scene ? m_Scene->GetParentLevel() : nullptr;
  if (level) {
    if (CBaseSceneObject* hit = FindObjectAt(_pos)) {
      level->UpdateFocusedObject(hit);
      return true;
    }
  }
  // A miss past the right or bottom edge keeps the focus; only a miss inside the size clears it.
  if (static_cast<float>(_pos.x) > GetSize().x || static_cast<float>(_pos.y) > GetSize().y) return true;
  if (level) level->UpdateFocusedObject(nullptr);
  return true;
}

bool CSceneWidget::OnMouseDown(const Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  // Any press that no child takes counts as a click, and the widget always reports the press as
  // handled.
  if (!CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast)) Click(_pos);
  return true;
}

bool CSceneWidget::OnMouseUp(const Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  // A release counts as a click only while the cursor is dragging, so an item dragged over the
  // scene and dropped clicks there.
  if (CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast) || !CCursor::Instance()->GetIsDrag()) return true;
  Click(_pos);
  return true;
}

void CSceneWidget::Click(const Vector<int>& _pos) {
  // The position handed to the hooks is absolute, not relative to the widget.
  const Vector<float> clickPos = GetAbsPos(false) + Vector<float>(static_cast<float>(_pos.x), static_cast<float>(_pos.y));
  if (CBaseSceneObject* hit = FindObjectAt(_pos)) {
    RunMouseCickScript(hit, clickPos);
    return;
  }
  // A miss during a click thread leaves the cursor as it is.
  if (IsClickThread()) return;
  CallLevelHook(WrongClickFunction, clickPos);
  CallLevelHook(ClearCursorFunction);
}

void CSceneWidget::Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) {
  // Read before the border is built, and kept as it is when the value is absent.
  _settings.ReadBool("show_border", m_ShowBorder);
  BuildBorder(_settings.GetValue(TemplateElement), _templates);
  CWidget::Load(_settings, _templates);
}

void CSceneWidget::DoDraw(vq::graphics::CRenderer* _renderer) const {
  if (!_renderer) return;
  if (m_Background) m_Background->Draw(_renderer);
  if (m_Scene) {
    // The guard restores the matrix and clip when the block ends, so the children drawn afterwards
    // are neither moved nor clipped.
    vq::graphics::CRenderStateGuard guard(*_renderer);
    _renderer->ApplyMatrix(vq::misc::MatrixTranslation(m_SceneOffset.x, m_SceneOffset.y));
    const Vector<float> size = m_Scene->GetSize();
    const vq::misc::Poly<4> area = vq::misc::Poly4FromRect(vq::misc::Rect<float>(0.0f, 0.0f, size.x, size.y));
    _renderer->SetClipPoly(area);
    // The scene area is filled before the scene is drawn, so parts the scene does not cover show
    // the fill, not the background.
    _renderer->RenderFilledPoly4(area, vq::graphics::Color(OpaqueBlack));
    m_Scene->DrawGame(_renderer);
  }
  CWidget::DoDraw(_renderer);
}

void CSceneWidget::NotePointer(const Vector<int>& _pos) {
  const vq::gui::CWidgetManager* manager = WidgetManager();
  // Without a manager nothing is noted, and FollowStillPointer then does nothing.
  m_PointerNoted = manager != nullptr;
  if (!manager) return;
  // Kept as the manager's move count, so FollowStillPointer can tell that no move has come since.
  m_PointerMove = manager->GetPointerMoves();
  m_PointerAt = GetAbsPos(false) + Vector<float>(static_cast<float>(_pos.x), static_cast<float>(_pos.y));
  m_ChildAtPointer = IsChildAt(_pos);
}

bool CSceneWidget::IsChildAt(const Vector<int>& _pos) const {
  // As the routing of a move tests the children.
  const float x = static_cast<float>(_pos.x);
  const float y = static_cast<float>(_pos.y);
  for (const vq::gui::WidgetPtrT& child : GetChildWidgets())
    if (!child->IsRefusingInput() && child->GetPoly().IsContains(x, y)) return true;
  return false;
}

bool CSceneWidget::FollowStillPointer(CLevel& _level) {
  vq::gui::CWidgetManager* manager = WidgetManager();
  // A count that differs means a move came after the last noted one, which OnMouseMove handles;
  // false then lets DoUpdate check the focused object instead.
  if (!m_PointerNoted || !manager || manager->GetPointerMoves() != m_PointerMove) return false;
  // Recomputed from the absolute point, because the widget itself may have moved while the pointer
  // stayed still.
  const Vector<float> at = m_PointerAt - GetAbsPos(false);
  // floor keeps a point at -0.5 outside the widget; truncation would give 0 and count it as
  // inside.
  const Vector<int> pos(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
  if (IsChildAt(pos) != m_ChildAtPointer) {
    // Whether a child or this widget takes the pointer now is the routing's to say.
    manager->RoutePointerAgain();
    return true;
  }
  const bool inside = pos.x >= 0 && pos.y >= 0 && static_cast<float>(pos.x) <= GetSize().x &&
                      static_cast<float>(pos.y) <= GetSize().y;
  // Past the widget's size a move leaves the focus alone, and so does a still pointer.
  if (!m_ChildAtPointer && inside) _level.UpdateFocusedObject(FindObjectAt(pos));
  // True means the still pointer was handled, so DoUpdate does nothing more this frame.
  return true;
}

void CSceneWidget::DoUpdate() {
  if (!m_Scene) return;
  // The scene is updated first, so flags changed this frame count in the checks below.
  m_Scene->UpdateGame();
  CLevel* level = m_Scene->GetParentLevel();
  if (!level || FollowStillPointer(*level)) return;
  const CBaseSceneObject* focused = level->GetFocusedObject();
  // Only a focused object that is still in the scene but can no longer be found is replaced. An
  // object from another scene (-1) is left alone.
  if (!focused || IsFindable(*focused) != 0) return;
  // The pointer now rests on what lies under the object that went (the chest's next state,
  // say), or on nothing.
  const Vector<float> at = Vector<float>(vq::gui::CCursor::Instance()->GetPosition()) - GetAbsPos(false);
  const Vector<int> pos(static_cast<int>(at.x), static_cast<int>(at.y));
  const bool inside = pos.x >= 0 && pos.y >= 0 && static_cast<float>(pos.x) <= GetSize().x &&
                      static_cast<float>(pos.y) <= GetSize().y;
  level->UpdateFocusedObject(inside ? FindObjectAt(pos) : nullptr);
}

}  // namespace qe
