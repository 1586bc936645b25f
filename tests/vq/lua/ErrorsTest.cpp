// Errors crossing the binding: native exceptions become reports, and the base host's errors
// are Lua errors that unwind native destructors.
#include <stdexcept>
#include <string>
#include <utility>

#include "LuaTestFixture.h"
#include "TestClasses.h"

namespace k47test {
namespace {

int Throws(int _kind) {
  if (_kind == 1) throw std::runtime_error("out of range here");
  if (_kind == 2) throw std::bad_alloc();
  return 0;
}

struct CNotAnException {
  int code;
};
int ThrowsAnything(int _kind) {
  if (_kind == 1) throw 42;
  if (_kind == 2) throw std::string("a thrown text");
  if (_kind == 3) throw CNotAnException{7};
  if (_kind == 4) throw "a thrown literal";
  return 0;
}

// A call that cannot go on; the box is a temporary the failed call must still destroy.
int RefusesCall(const CNumberBox& _box) {
  if (_box.value < 0) throw vexbind::ScriptError("a negative box");
  return _box.value;
}

int FailsThroughHost(const CNumberBox& _box) {
  vexbind::CHost::GetCurrent()->Error("failed with %i", _box.value);
  return _box.value;
}

// Fails as asked on the calls that the single dispatchers make at once: one overload, no
// policy, no argument that makes a temporary.
int FailAs(int _kind) {
  if (_kind == 1) throw vexbind::ScriptError("refused");
  if (_kind == 2) throw std::runtime_error("went wrong");
  if (_kind == 3) vexbind::CHost::GetCurrent()->Error("failed with %i", _kind);
  return _kind;
}
struct CFailing {
  int Fail(int _kind) const { return FailAs(_kind); }
};

void BindErrors(vexbind::CHost& _host) {
  _host.Bind(vexbind::Namespace("e")
                 .AddClass(vexbind::Class<CNumberBox>("CNumberBox").Constructor<int>())
                 .AddClass(vexbind::Class<CFailing>("CFailing").Constructor<>().Method("Fail", &CFailing::Fail))
                 .AddFunction(vexbind::Function("FailAs", &FailAs))
                 .AddFunction(vexbind::Function("Throws", &Throws))
                 .AddFunction(vexbind::Function("ThrowsAnything", &ThrowsAnything))
                 .AddFunction(vexbind::Function("FailsThroughHost", &FailsThroughHost))
                 .AddFunction(vexbind::Function("RefusesCall", &RefusesCall)));
}

TEST_F(LuaTest, NativeExceptionBecomesAReportAndTheScriptGoesOn) {
  Bind(&BindErrors);
  Run("a = e.Throws(1); b = e.Throws(2); c = e.Throws(0)");
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "e.Throws: out of range here\n");
  EXPECT_EQ(Errors()[1], "e.Throws: std::bad_alloc\n");
  EXPECT_EQ(Eval("a"), "nil");
  EXPECT_EQ(Eval("c"), "0");
  EXPECT_EQ(Host().GetTemporaryCount(), 0u);
}

TEST_F(LuaTest, AnyNativeExceptionBecomesAReport) {
  Bind(&BindErrors);
  const std::pair<int, const char*> cases[] = {
      {1, "e.ThrowsAnything: unknown C++ exception\n"},
      {2, "e.ThrowsAnything: a thrown text\n"},
      {3, "e.ThrowsAnything: unknown C++ exception\n"},
      {4, "e.ThrowsAnything: a thrown literal\n"},
  };
  for (const auto& c : cases) {
    Errors().clear();
    const std::string chunk = "a = e.ThrowsAnything(" + std::to_string(c.first) + "); b = 1";
    EXPECT_TRUE(Host().Run(chunk)) << chunk;
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_EQ(Errors()[0], c.second) << chunk;
    EXPECT_EQ(Eval("a"), "nil");
    Run("b = nil");
  }
}

TEST_F(LuaTest, AScriptErrorStopsTheCallingScriptOrCoroutineWhereItCalled) {
  Bind(&BindErrors);
  CNumberBox::Alive() = 0;
  Run("ok, message = pcall(e.RefusesCall, -1)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_EQ(Eval("message"), "e.RefusesCall: a negative box");
  // Raised on the coroutine that called, which ends with it; the main script goes on.
  Run("co = coroutine.create(function() e.RefusesCall(-2); reached = true end); "
      "resumed, why = coroutine.resume(co)");
  EXPECT_EQ(Eval("resumed"), "false");
  EXPECT_EQ(Eval("why"), "e.RefusesCall: a negative box");
  EXPECT_EQ(Eval("reached"), "nil");
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(Host().Run("e.RefusesCall(-3); reached = true"));
  EXPECT_EQ(Errors(), std::vector<std::string>{"e.RefusesCall: a negative box"});
  EXPECT_EQ(Eval("reached"), "nil");
  EXPECT_EQ(Eval("e.RefusesCall(4)"), "4");
  Run("co = nil; collectgarbage()");
  EXPECT_EQ(CNumberBox::Alive(), 0);
  EXPECT_EQ(Host().GetTemporaryCount(), 0u);
}

// The direct calls of a free function and of a method guard themselves: a ScriptError stops
// the script with the call's name, any other exception is a report, a call that works answers.
TEST_F(LuaTest, DirectCallsReportExceptionsUnderTheCallsName) {
  Bind(&BindErrors);
  Run("f = e.CFailing()");
  struct Row {
    const char* call;
    const char* stopped;
    const char* reported;
  };
  const Row rows[] = {
      {"e.FailAs(1)", "e.FailAs: refused", nullptr},
      {"f.Fail(1)", "e.CFailing.Fail: refused", nullptr},
      {"e.FailAs(2)", nullptr, "e.FailAs: went wrong\n"},
      {"f.Fail(2)", nullptr, "e.CFailing.Fail: went wrong\n"},
      {"e.FailAs(4)", nullptr, nullptr},
      {"f.Fail(4)", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    Errors().clear();
    Run(std::string("ok, a = pcall(function() return ") + row.call + " end)");
    EXPECT_EQ(Eval("ok"), row.stopped ? "false" : "true") << row.call;
    EXPECT_EQ(Eval("a"), row.stopped ? row.stopped : row.reported ? "nil" : "4") << row.call;
    EXPECT_EQ(Errors(), row.reported ? std::vector<std::string>{row.reported} : std::vector<std::string>{})
        << row.call;
  }
}

// The base host's errors raised inside the direct calls pass through the guard as they are.
TEST(BaseHostTest, ErrorInADirectCallIsTheLuaErrorItself) {
  vexbind::CHost host;
  lua_State* state = host.GetState();
  host.BeginBinding();
  BindErrors(host);
  host.EndBinding();
  for (const char* chunk : {"return e.FailAs(3)", "return e.CFailing().Fail(3)"}) {
    luaL_loadstring(state, chunk);
    int status = 0;
    {
      const vexbind::CHost::EnterScope entry(&host);
      ASSERT_TRUE(entry.Entered());
      status = lua_pcall(state, 0, 1, 0);
    }
    EXPECT_EQ(status, LUA_ERRRUN) << chunk;
    EXPECT_STREQ(lua_tostring(state, -1), "failed with 3") << chunk;
    lua_settop(state, 0);
  }
}

TEST(BaseHostTest, ErrorIsALuaErrorThatUnwindsNativeDestructors) {
  vexbind::CHost host;
  lua_State* state = host.GetState();
  host.BeginBinding();
  BindErrors(host);
  host.EndBinding();
  CNumberBox::Alive() = 0;
  luaL_loadstring(state, "return e.FailsThroughHost(7)");
  int status = 0;
  {
    const vexbind::CHost::EnterScope entry(&host);
    ASSERT_TRUE(entry.Entered());
    status = lua_pcall(state, 0, 1, 0);
  }
  EXPECT_EQ(status, LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(state, -1), "failed with 7");
  lua_pop(state, 1);
  EXPECT_EQ(CNumberBox::Alive(), 0) << "the implicit temporary was destroyed while the error unwound";
  EXPECT_EQ(host.GetTemporaryCount(), 0u);
  EXPECT_EQ(lua_gettop(state), 0);
}

}  // namespace
}  // namespace k47test
