#include "game/App.h"

#include <algorithm>

#include "quest/LuaThreadManager.h"
#include "quest/SceneEffects.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/WindowMessages.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/gui/Cursor.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/CallLuaFunction.h"

namespace k47 {

bool CApp::Init() {
  // The adapter lives as long as the process: the message loop reaches it through g_Me.
  SetSystemIntegration(new vq::core::CStandaloneApplicationWindows(false));
  LimitFPS(kDefaultFps);
  return CApplication::Init();
}

void CApp::OnStop() {
  // The scripts save what they must before the loop ends.
  if (vq::lua::CLua* lua = vq::lua::CLua::GetLua("main")) vexbind::CallLuaFunction<void>(*lua, "quest.OnClose");
  CApplication::OnStop();
}

void CApp::OnLoaded() {
  vq::gui::CCursor* cursor = vq::gui::CCursor::Instance();
  cursor->EnableCustomCursors(true);
  cursor->LoadCustomCursors();
  if (vq::lua::CLua* lua = vq::lua::CLua::GetLua("main")) vexbind::CallLuaFunction<void>(*lua, "Run");
}

void CApp::OnUpdate() {
  if (vq::lua::CLua* lua = vq::lua::CLua::GetLua("main")) lua->CheckFileChanges();
  qe::CLuaThreadManager::Instance().Update();
  qe::CEffectsList::Instance().Update();
  CApplication::OnUpdate();
}

void CApp::OnSystemEvent() {
  using namespace vq::core::win;
  const vq::core::EventRecord& event = GetSystemIntegration()->GetCurrentEvent();
  if (GetDebugLevel() >= vq::core::DebugLight && event.message == WM_KEYDOWN) {
    // The limit is applied on every press, also at either end, so a press restarts pacing
    // that something else switched off.
    if (event.wParam == static_cast<vq::u32>(VK_PRIOR)) {
      m_FrameLimit = std::min(m_FrameLimit + kFpsStep, kDefaultFps);
      LimitFPS(m_FrameLimit);
    } else if (event.wParam == static_cast<vq::u32>(VK_NEXT)) {
      m_FrameLimit = std::max(m_FrameLimit - kFpsStep, kMinFps);
      LimitFPS(m_FrameLimit);
    }
  }
  CApplication::OnSystemEvent();
}

}  // namespace k47
