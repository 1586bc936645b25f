/*
 * Exposes the mini-game widget to Lua in the kminigames namespace. DeclareMiniGameWidget describes
 * the class: its widget base, a default constructor, an id-taking factory, the per-event
 * script-name accessors and the game-result calls. BindMiniGames adds a holder class for the
 * widget's intrusive pointer and the g_MainLua constant, then binds them all between BeginBinding
 * and EndBinding.
 */
#include "minigames/MiniGamesLuaBind.h"

#include "minigames/MiniGameWidget.h"
#include "quest/QuestLuaBindParts.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ScriptTextChecks.h"

namespace kminigames {

namespace {

using W = CMiniGameWidget;

// The id becomes the widget's fixed-capacity id: one too long is refused before the widget
// exists.
W* NewMiniGameWidget(const std::string& _id) {
  vq::lua::RequireFits(_id.size(), W::IdT::Capacity);
  return new W(_id);
}

vexbind::i::GenericClass* DeclareMiniGameWidget() {
  // Of the widget's overrides, only OnMouseMove and GetPreferredSize are exposed. The enum-indexed
  // SetScriptName and GetScriptName are not, so scripts name events only through the per-event
  // methods.
  return vexbind::Class<W>("CMiniGameWidget")
      .Base<vq::gui::CWidget>()
      .Constructor<>()
      .FactoryConstructor(&NewMiniGameWidget)
      .Method("SetOnCharScriptName", &W::SetOnCharScriptName)
      .Method("GetOnCharScriptName", &W::GetOnCharScriptName)
      .Method("SetOnKeyDownScriptName", &W::SetOnKeyDownScriptName)
      .Method("GetOnKeyDownScriptName", &W::GetOnKeyDownScriptName)
      .Method("SetOnKeyUpScriptName", &W::SetOnKeyUpScriptName)
      .Method("GetOnKeyUpScriptName", &W::GetOnKeyUpScriptName)
      .Method("SetOnMouseMoveScriptName", &W::SetOnMouseMoveScriptName)
      .Method("GetOnMouseMoveScriptName", &W::GetOnMouseMoveScriptName)
      .Method("SetOnMouseDownScriptName", &W::SetOnMouseDownScriptName)
      .Method("GetOnMouseDownScriptName", &W::GetOnMouseDownScriptName)
      .Method("SetOnMouseUpScriptName", &W::SetOnMouseUpScriptName)
      .Method("GetOnMouseUpScriptName", &W::GetOnMouseUpScriptName)
      .Method("SetOnDoubleClickScriptName", &W::SetOnDoubleClickScriptName)
      .Method("GetOnDoubleClickScriptName", &W::GetOnDoubleClickScriptName)
      .Method("SetOnMouseWheelScriptName", &W::SetOnMouseWheelScriptName)
      .Method("GetOnMouseWheelScriptName", &W::GetOnMouseWheelScriptName)
      .Method("SetOnUpdateScriptName", &W::SetOnUpdateScriptName)
      .Method("GetOnUpdateScriptName", &W::GetOnUpdateScriptName)
      .Method("SetGroupScriptName", &W::SetGroupScriptName)
      .Method("GetGroupScriptName", &W::GetGroupScriptName)
      .Method("SetOnPreferredSizeScriptName", &W::SetOnPreferredSizeScriptName)
      .Method("GetOnPreferredSizeScriptName", &W::GetOnPreferredSizeScriptName)
      .Method("SetOnChildActionScriptName", &W::SetOnChildActionScriptName)
      .Method("GetOnChildActionScriptName", &W::GetOnChildActionScriptName)
      .Method("SetOnLoadScriptName", &W::SetOnLoadScriptName)
      .Method("GetOnLoadScriptName", &W::GetOnLoadScriptName)
      .Method("OnEndGame", &W::OnEndGame)
      .Method("GetGameResult", &W::GetGameResult)
      .Method("SetGameResult", &W::SetGameResult)
      .Method("OnMouseMove", &W::OnMouseMove)
      .Method("GetPreferredSize", &W::GetPreferredSize);
}

}  // namespace

void BindMiniGames(vexbind::CHost& _host) {
  // Everything declared below must sit between these two calls; Bind on its own outside them is
  // not used here.
  _host.BeginBinding();
  vexbind::Namespace miniGames("kminigames");
  // GetLua is asked once, here; the constant keeps that result for as long as the binding lasts.
  miniGames.AddConstant(vexbind::Constant("g_MainLua", vq::lua::CLua::GetLua("qe_level")))
      .AddClass(DeclareMiniGameWidget())
      .AddClass(qe::bind::DeclareHolder<W>("CMiniGameWidgetPtrT"));
  _host.Bind(miniGames);
  _host.EndBinding();
}

}  // namespace kminigames
