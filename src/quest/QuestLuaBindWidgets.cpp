// The quest's widgets for scripts: the scene widget, the inventory's Lua-driven widget and
// the image widget that ignores transparent pixels, with their holders. What they inherit
// comes from vq.gui through their declared bases.
#include <string>

#include "quest/AlphaImageWidget.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/QuestLuaBindParts.h"
#include "quest/Scene.h"
#include "quest/SceneWidget.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Image.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/LuaWidget.h"
#include "vq/lua/GuiLuaBindEnums.h"
#include "vq/lua/ScriptTextChecks.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace qe::bind {

namespace {

using vq::gui::CBaseWidget;

// A widget class named after its vq.gui base, which is declared only on a host where the GUI
// binding has run: a base that is not bound could not be reached, and every walk through the
// widgets' bases would report it.
template <class W, class GuiBase>
vexbind::Class<W> WidgetClass(const char* _name) {
  vexbind::Class<W> widget(_name);
  const vexbind::CHost* host = vexbind::CHost::GetCurrentBindingHost();
  if (host && host->FindGenericClass(typeid(GuiBase))) widget.template Base<GuiBase>();
  return widget;
}

vexbind::i::GenericClass* DeclareSceneWidget() {
  using W = CSceneWidget;
  // A null template group frames the widget from nothing, as an unknown template id does.
  return WidgetClass<W, vq::gui::CWidget>("CSceneWidget")
      .Constructor<>()
      .Constructor<const std::string&, bool, const vq::core::CSettingsGroup*>()
      .Method("SetScene", &W::SetScene)
      .Method("GetScene", &W::GetScene, HoldFound())
      .Method("CloseChildScenes", &W::CloseChildScenes)
      .Method("CloseChildSceneById", &W::CloseChildSceneById)
      .Method("GetSceneId", &W::GetSceneId)
      .Method("RunMouseCickScript", &W::RunMouseCickScript)
      .Method("RunIventoryClickScript", &W::RunIventoryClickScript)
      .Method("OnMouseDown", &CBaseWidget::OnMouseDown)
      .Method("OnMouseUp", &CBaseWidget::OnMouseUp)
      .Method("SetInitPos", &W::SetInitPos)
      .Method("GetInitPos", &W::GetInitPos)
      .Method("SetWorldInitPos", &W::SetWorldInitPos)
      .Method("GetWorldInitPos", &W::GetWorldInitPos)
      .Method("SetCloseButtonText", &W::SetCloseButtonText)
      .Method("UpdateCloseButtonPos", &W::UpdateCloseButtonPos)
      .Method("IsDead", &W::IsDead)
      .Method("DisableCloseButton", &W::DisableCloseButton)
      .Method("GetCloseButton", &NonConst<&W::GetCloseButton>::Call, HoldFound());
}

// The texture id and the widget id become fixed-capacity ids: one too long is refused before
// the widget exists.
CAlphaImageWidget* NewAlphaImageWidget(const std::string& _imageId, const std::string& _id, vq::u32 _layer,
                                       int _broadcastMask) {
  vq::lua::RequireFits(_imageId.size(), CAlphaImageWidget::IdT::Capacity);
  vq::lua::RequireFits(_id.size(), CAlphaImageWidget::IdT::Capacity);
  return new CAlphaImageWidget(_imageId, _id, _layer, vq::u32(_broadcastMask));
}
CAlphaImageWidget* NewAlphaImageWidgetOf(const vq::graphics::CImage& _image, const std::string& _id, vq::u32 _layer,
                                         int _broadcastMask) {
  vq::lua::RequireFits(_id.size(), CAlphaImageWidget::IdT::Capacity);
  return new CAlphaImageWidget(_image, _id, _layer, vq::u32(_broadcastMask));
}

vexbind::i::GenericClass* DeclareAlphaImageWidget() {
  return WidgetClass<CAlphaImageWidget, vq::gui::CImageWidget>("CAlphaImageWidget")
      .FactoryConstructor(&NewAlphaImageWidget)
      .FactoryConstructor(&NewAlphaImageWidgetOf);
}

}  // namespace

void DeclareQuestWidgets(vexbind::Namespace& _qe) {
  vexbind::Namespace sceneWidget("CSceneWidget");
  sceneWidget.AddFunction(vexbind::Function("ClearScriptCache", &CSceneWidget::ClearScriptCache));
  _qe.AddClass(DeclareSceneWidget())
      .AddNamespace(sceneWidget)
      .AddClass(DeclareHolder<CSceneWidget>("CSceneWidgetPtrT"))
      .AddClass(WidgetClass<CObjectsBoxWidget, vq::gui::CLuaWidget>("CObjectsBoxWidget").Constructor<>())
      .AddClass(DeclareHolder<CObjectsBoxWidget>("CObjectsBoxWidgetPtrT"))
      .AddClass(DeclareAlphaImageWidget())
      .AddClass(DeclareHolder<CAlphaImageWidget>("CAlphaImageWidgetPtrT"));
}

}  // namespace qe::bind
