/*
 * Checks that BindVQ, run on a Lua state while an application exists, calls that application's
 * OnBind hook with that Lua state as its host.
 */
#include <gtest/gtest.h>

#include "support/AppTestSupport.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"

namespace {

class CBindingApp : public k47test::CFrameCountingApp {
 public:
  CBindingApp() : CFrameCountingApp(1) {}
  // Only records which host it was given, for the check below.
  void OnBind(vexbind::CHost& _host) override { m_Bound = &_host; }
  vexbind::CHost* m_Bound = nullptr;
};

}  // namespace

TEST(BindVQ, EndsWithTheApplicationsOwnBindingHook) {
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  CBindingApp app;
  vq::lua::CLua lua("bind_test", false);
  vq::lua::BindVQ(lua);
  EXPECT_EQ(app.m_Bound, &lua);
}
