// Weak references to Lua hosts: they read the host while it lives and none once it is
// destroyed, never a later host of the same name, and finalisers that run while a host closes
// already read it as gone.
#include <gtest/gtest.h>

#include <memory>

#include "LuaTestFixture.h"
#include "vq/lua/LuaWeakRef.h"

namespace {

using k47test::CRecordingLua;
using vq::lua::CLuaWeakRef;

TEST(LuaWeakRef, ReadsTheHostWhileItLivesAndNoneAfterwards) {
  EXPECT_EQ(CLuaWeakRef().Get(), nullptr);
  EXPECT_EQ(CLuaWeakRef::ByName("weak_ref_nobody").Get(), nullptr);
  auto host = std::make_unique<CRecordingLua>("weak_ref_host");
  const CLuaWeakRef byName = CLuaWeakRef::ByName("weak_ref_host");
  const CLuaWeakRef byPointer(host.get());
  EXPECT_EQ(byName.Get(), host.get());
  EXPECT_EQ(byPointer.Get(), host.get());
  EXPECT_TRUE(byName);

  host.reset();
  EXPECT_EQ(byName.Get(), nullptr);
  EXPECT_FALSE(byPointer);

  // A new host under the same name (even at the same address) is another host.
  auto again = std::make_unique<CRecordingLua>("weak_ref_host");
  EXPECT_EQ(byName.Get(), nullptr);
  EXPECT_EQ(CLuaWeakRef::ByName("weak_ref_host").Get(), again.get());

  CLuaWeakRef reset(again.get());
  reset.Reset();
  EXPECT_EQ(reset.Get(), nullptr);
}

CLuaWeakRef g_Watched;
int g_Finalised = 0;
bool g_SawHostWhileClosing = true;

int Finalise(lua_State*) {
  ++g_Finalised;
  g_SawHostWhileClosing = g_Watched.Get() != nullptr;
  return 0;
}

TEST(LuaWeakRef, FinalisersRunningWhileTheHostClosesReadItAsGone) {
  g_Finalised = 0;
  auto host = std::make_unique<CRecordingLua>();
  lua_State* state = host->GetState();
  lua_newuserdata(state, 1);
  lua_newtable(state);
  lua_pushcfunction(state, &Finalise);
  lua_setfield(state, -2, "__gc");
  lua_setmetatable(state, -2);
  lua_setglobal(state, "guarded");
  g_Watched = CLuaWeakRef(host.get());
  host.reset();
  EXPECT_EQ(g_Finalised, 1);
  EXPECT_FALSE(g_SawHostWhileClosing);
}

}  // namespace
