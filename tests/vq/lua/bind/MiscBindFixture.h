// A Lua host with the engine bound into it, as the game's states are.
#pragma once
#include "../LuaTestFixture.h"
#include "vq/lua/BindVQ.h"

namespace k47test {

class BoundLuaTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    vq::lua::BindVQ(Host());
  }
};

}  // namespace k47test
