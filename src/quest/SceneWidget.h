// The widget where play happens: it shows one scene of the level, keeps the level's focused
// object on the object under the pointer, and turns a click into a Lua coroutine running the
// clicked object's script (defined in the scripts' level state as a generated function and
// handed to the thread manager's state through "CreateScript"). It may carry a border from a
// template: a background image and a close button that closes its scene.
#pragma once
#include <string>

#include "quest/BaseSceneObject.h"
#include "quest/Scene.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/Widget.h"

namespace vq::core {
class CSettingsGroup;
}

namespace qe {

class CSceneWidget : public vq::gui::CWidget {
 public:
  static constexpr const char* TemplateElement = "scene_widget_template";
  static constexpr const char* CloseButtonPressedEvent = "close_button_pressed";
  // The close button hangs this far below the widget's bottom edge.
  static constexpr float CloseButtonOverhang = 4.0f;
  // Where a new close button sits until the widget has a size.
  static constexpr float CloseButtonStartOffset = 40.0f;
  static constexpr const char* GeneratedFunctionPrefix = "__object_script_";
  static constexpr const char* EmptyScriptFunction = "empty_script_function";

  // The factory's: no border until Load reads "show_border".
  CSceneWidget();
  // The scripts': the border from the template at once (templates may be null).
  CSceneWidget(const std::string& _templateId, bool _showBorder, const vq::core::CSettingsGroup* _templates);
  ~CSceneWidget() override;

  // Shows the scene (null: none) and sizes the widget to it plus the insets; a scene that
  // opens in a window of its own also moves the widget so that its content lands at the
  // scene's offset.
  void SetScene(CScene* _scene);
  CScene* GetScene() const { return m_Scene.get(); }
  std::string GetSceneId() const;
  void CloseChildScenes();
  void CloseChildSceneById(const std::string& _id);

  // The click sequence on an object, with the click position in GUI coordinates.
  void RunMouseCickScript(CBaseSceneObject* _object, const vq::misc::Vector<float>& _clickPos);
  // The object's inventory script, framed by the click events, without the wrong-item call.
  void RunIventoryClickScript(CBaseSceneObject* _object);
  // The enter and leave scripts, run when the level's focus changes.
  static void RunMouseEnterScript(CBaseSceneObject* _object);
  static void RunMouseLeaveScript(CBaseSceneObject* _object);
  // Forgets every generated function name: the next script of each object is defined again.
  static void ClearScriptCache();

  void SetInitPos(const vq::misc::Vector<float>& _pos) { m_InitPos = _pos; }
  const vq::misc::Vector<float>& GetInitPos() const { return m_InitPos; }
  void SetWorldInitPos(const vq::misc::Vector<float>& _pos) { m_WorldInitPos = _pos; }
  vq::misc::Vector<float> GetWorldInitPos() const { return m_WorldInitPos; }
  const vq::misc::Vector<float>& GetSceneOffset() const { return m_SceneOffset; }
  bool GetShowBorder() const { return m_ShowBorder; }

  void SetCloseButtonText(const std::string& _text);
  // Centred, hanging below the bottom edge; nothing without a close button.
  void UpdateCloseButtonPos();
  void DisableCloseButton(bool _disable);
  vq::gui::CButtonWidget* GetCloseButton() const { return m_CloseButton.get(); }
  vq::gui::CImageWidget* GetBackground() const { return m_Background.get(); }
  bool IsDead() const { return m_Dead; }

  void SetSize(float _width, float _height) override;
  // The close button's press closes the scene, after the parent heard "close_button_pressed".
  void OnChildAction(const char* _event, vq::gui::CWidget* _child) override;
  // Drives the level's focused object.
  bool OnMouseMove(const vq::misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Every button clicks.
  bool OnMouseDown(const vq::misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Dropping a dragged item clicks where it is dropped.
  bool OnMouseUp(const vq::misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // "show_border" (kept when absent) and the border from "scene_widget_template", then the
  // common keys.
  void Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) override;
  // The background, the scene clipped to its size over black, then the children.
  void DoDraw(vq::graphics::CRenderer* _renderer) const override;
  // The scene's game update; then the focus follows what lies under a still pointer, as the
  // next mouse move would find it, so a hint never outlives what it names. While the last
  // move that reached the widget is the pointer's latest, the widget looks at that place again
  // each frame: an object shown, hidden, moved or removed there, a group that changed its
  // state, another scene, the widget itself moved; when a child widget came to or went from
  // under the pointer the widget manager routes the pointer again. Otherwise, when the focused
  // object is one of this scene's and can no longer be found (taken and hidden, say), the
  // pointer leaves it for what lies under the pointer, or for nothing.
  void DoUpdate() override;

  // The object under a point in the widget's coordinates: the first object of the scene's
  // total child list that is not disabled, hidden or removed (nor in such a group) and holds
  // the point, else the first enabled area holding it; null without a scene.
  CBaseSceneObject* FindObjectAt(const vq::misc::Vector<int>& _pos) const;

 private:
  void BuildBorder(const std::string& _templateId, const vq::core::CSettingsGroup& _templates);
  void Click(const vq::misc::Vector<int>& _pos);
  // Whether FindObjectAt could give the object: 1 yes, 0 no, -1 not one of this scene's.
  int IsFindable(const CBaseSceneObject& _object) const;
  // Notes where a move found the pointer, and whether a child widget lay under it.
  void NotePointer(const vq::misc::Vector<int>& _pos);
  bool IsChildAt(const vq::misc::Vector<int>& _pos) const;
  // The focus at the noted place, while the pointer still rests there; false when it moved on.
  bool FollowStillPointer(CLevel& _level);
  void CloseScene();
  template <class Match>
  void CloseChildScenesWhere(const Match& _match);

  vq::gui::CImageWidgetPtrT m_Background;
  vq::gui::CButtonWidgetPtrT m_CloseButton;
  ScenePtrT m_Scene;
  vq::misc::Vector<float> m_SceneOffset;
  bool m_ShowBorder = false;
  vq::misc::Vector<float> m_InitPos;
  vq::misc::Vector<float> m_WorldInitPos;
  std::string m_CloseButtonText;
  bool m_Dead = false;
  // The widget manager's move count when a move last reached the widget, the place in the
  // window's coordinates, and whether a child widget was there.
  bool m_PointerNoted = false;
  vq::u32 m_PointerMove = 0;
  vq::misc::Vector<float> m_PointerAt;
  bool m_ChildAtPointer = false;
};

using CSceneWidgetPtrT = boost::intrusive_ptr<CSceneWidget>;

}  // namespace qe
