/*
 * Holds a weak reference to the scripts' Lua state and an unowned timer. Update and GetElapsedTime
 * read them each frame, and both do nothing until SetLua and SetTimer have supplied them.
 */
#include "quest/LuaThreadManager.h"

#include <cstdio>

#include "vq/core/TimeManager.h"
#include "vq/diag/Message.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"

namespace qe {

CLuaThreadManager& CLuaThreadManager::Instance() {
  // Never deleted, so calls made during static destruction still find it.
  static CLuaThreadManager* s_Instance = new CLuaThreadManager();
  return *s_Instance;
}

void CLuaThreadManager::SetLua(vq::lua::CLua& _lua) {
  // The old state is forgotten before the new reference is taken.
  Clear();
  m_Lua = vq::lua::CLuaWeakRef(&_lua);
}

float CLuaThreadManager::GetElapsedTime() const {
  // Scripts may destroy the group they handed over; a freed group is never read.
  if (!m_Timer || !vq::core::CTimeManager::Instance()->HoldsGroup(m_Timer)) return 0.0f;
  return static_cast<float>(m_Timer->GetTime());
}

void CLuaThreadManager::Update() {
  if (vq::lua::CLua* lua = m_Lua.Get()) vexbind::CallLuaFunction<void>(*lua, ManageThreadsFunction);
}

void CLuaThreadManager::Error(const std::string& _text) {
  // Flushed so that the line reaches the log before the modal box blocks.
  std::fputs((_text + "\n").c_str(), stderr);
  std::fflush(stderr);
  vq::diag::message::ShowA(ErrorCaption, _text.c_str());
}

}  // namespace qe
