// The GUI's services that are not widgets, for scripts: the cursor, the keyboard query of the
// widget manager, and the timed widget effects that scripts attach with AddEffect.
#include "vq/gui/ChangeEffects.h"
#include "vq/gui/WidgetManager.h"
#include "vq/lua/GraphicsLuaChecks.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/GuiLuaBindWrappers.h"

namespace vq::lua::gui_bind {

using gui::CBaseWidget;
using gui::CCursor;
using gui::CEffect;

// The custom cursor is drawn as an image of a copy of the texture.
static void SetCustomCursor(CCursor& _cursor, const graphics::CTexture* _texture) {
  _cursor.SetCustomCursor(ShowableTexture(_texture));
}

ClassRecord DeclareCursor() {
  return vexbind::Class<CCursor>("CCursor")
      .Constant("CursorPointer", CCursor::CursorPointer)
      .Constant("CursorHand", CCursor::CursorHand)
      .Constant("CursorText", CCursor::CursorText)
      .Constant("CursorHourglass", CCursor::CursorHourglass)
      .Constant("CursorCustom", CCursor::CursorCustom)
      .Constant("CursorNone", CCursor::CursorNone)
      .Method("SetCursor", &SetCursorType)
      .Method("SetCustomCursor", &SetCustomCursor)
      .Method("GetCursor", &GetCursorType)
      .Method("IsCustomCursorsEnabled", &CCursor::IsCustomCursorsEnabled)
      .Method("EnableCustomCursors", &CCursor::EnableCustomCursors)
      .Method("HideCursor", &CCursor::HideCursor)
      .Method("IsHidden", &CCursor::IsHidden)
      .Method("GetPosition", &CCursor::GetPosition);
}

// The modifiers are read from the keyboard, whichever manager is asked.
static int GetKeyboardState(const gui::CWidgetManager&) { return gui::CWidgetManager::GetKeyboardState(); }

ClassRecord DeclareWidgetManager() {
  return vexbind::Class<gui::CWidgetManager>("CWidgetManager").Method("GetKeyboardState", &GetKeyboardState);
}

ClassRecord DeclareEffect() {
  return vexbind::Class<CEffect>("CEffect")
      .Constructor<>()
      .Method("InitWidget", &CEffect::InitWidget)
      .Method("UpdateWidget", &CEffect::UpdateWidget)
      .Method("SetDead", &CEffect::SetDead)
      .Method("IsDead", &CEffect::IsDead);
}

// Both engine effects: the target, the duration and delay in the timer's milliseconds, and the
// timer group (nil: the default one).
template <class E, class Target>
ClassRecord DeclareChangeEffect(const char* _name) {
  return vexbind::Class<E>(_name)
      .template Base<CEffect>()
      .template Constructor<const Target&, float, float, core::CGroupTimer*>()
      .Method("InitWidget", vexbind::Overload<void(CBaseWidget&)>(&E::InitWidget))
      .Method("UpdateWidget", vexbind::Overload<void(CBaseWidget&)>(&E::UpdateWidget));
}

ClassRecord DeclarePositionChangeEffect() {
  return DeclareChangeEffect<gui::CPositionChangeEffect, misc::Vector<float>>("CPositionChangeEffect");
}
ClassRecord DeclareColorChangeEffect() {
  return DeclareChangeEffect<gui::CColorChangeEffect, graphics::Color>("CColorChangeEffect");
}

}  // namespace vq::lua::gui_bind
