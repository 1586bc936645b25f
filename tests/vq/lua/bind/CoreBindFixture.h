// A fresh Lua host with the engine's bindings (vq.core is "S" in every chunk), and access to
// the native objects behind script values.
#pragma once
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace k47test {

class CoreBindTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    vq::lua::BindVQ(Host());
    Run("S = vq.core");
  }

  // Publishes an engine object to scripts as a reference under a global name.
  template <class T>
  void Publish(const char* _name, T* _object) {
    vexbind::i::PushByPtr(L(), &Host(), _object);
    lua_setglobal(L(), _name);
  }

  // The native object of the script object in a global; null for anything else.
  template <class T>
  T* ObjectOf(const char* _name) {
    lua_getglobal(L(), _name);
    const vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(L(), -1);
    T* object = block ? static_cast<T*>(block->GetObject()) : nullptr;
    lua_pop(L(), 1);
    return object;
  }
};

}  // namespace k47test
