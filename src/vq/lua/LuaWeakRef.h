// A reference to a Lua host that does not keep it alive: engine objects that call into a
// script state (windows, Lua-driven widgets, the thread manager) hold one, and a host that
// a script dropped reads as none instead of being called after it was freed.
#pragma once
#include <string>

#include "vq/misc/WeakLink.h"

namespace vq::lua {

class CLua;

class CLuaWeakRef {
 public:
  CLuaWeakRef() = default;
  explicit CLuaWeakRef(CLua* _lua);
  // The host registered under the name now; none when no live host has that name. A host
  // made later under the same name is not this one.
  static CLuaWeakRef ByName(const std::string& _name);

  // The host while it lives, else null.
  CLua* Get() const { return m_Life.IsGone() ? nullptr : m_Lua; }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset();

 private:
  CLua* m_Lua = nullptr;
  vq::misc::CLifeWatch m_Life;
};

}  // namespace vq::lua
