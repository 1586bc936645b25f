// Calls of script functions by dotted name: arguments, results, reports and stack height.
#include <cstdio>

#include "LuaTestFixture.h"
#include "TestClasses.h"
#include "support/TestSupport.h"
#include "vq/lua/LuaArena.h"

namespace k47test {
namespace {

// Binds k.Vec as a value type with two constructors, k.CThing with Get and no constructor, so
// scripts only receive it, and k.CallBack for the nesting test.
class CallLuaFunctionTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("k")
                     .AddClass(vexbind::Class<Vec>("Vec")
                                   .Constructor<>()
                                   .Constructor<float, float>()
                                   .Member("x", &Vec::x)
                                   .Member("y", &Vec::y))
                     .AddClass(vexbind::Class<CThing>("CThing").Method("Get", &CThing::Get))
                     .AddFunction(vexbind::Function("CallBack", &CallBack)));
    });
  }
  // Set by the nesting test before any script reaches k.CallBack, which is static and has no other
  // way to reach the fixture's host.
  static CRecordingLua* s_Host;
  // A bound function that calls back into the script by name.
  static int CallBack(int _depth) { return vexbind::CallLuaFunction<int>(*s_Host, "Nested", _depth); }
};
CRecordingLua* CallLuaFunctionTest::s_Host = nullptr;

TEST_F(CallLuaFunctionTest, ConvertsResultsOrReportsAndGivesTheDefault) {
  Run("quest = {} "
      "function quest.Nothing() end "
      "function quest.One() return 1 end "
      "function quest.Half() return 0.5 end "
      "function quest.Text() return 'a\\0b' end "
      "function quest.Vec() return k.Vec(3, 4) end "
      "function quest.Fail() error('failed here', 0) end "
      "function quest.FailTable() error({}) end "
      "notFunction = 5");
  // The report every failed conversion of a result leaves; the cases that expect it share this
  // text.
  const char* const CONVERT = "CallLuaFunction: return value can't be converted to desired type.";
  struct Case {
    const char* name;
    std::string result;
    const char* report;  // empty for none
  };
  // Each call runs while the array is built, in case order, so all reports are already in Errors
  // before the loop and appear in the order of the cases that name one.
  const Case cases[] = {
      {"bool quest.Nothing", std::to_string(vexbind::CallLuaFunction<bool>(Host(), "quest.Nothing")), CONVERT},
      {"bool quest.One", std::to_string(vexbind::CallLuaFunction<bool>(Host(), "quest.One")), ""},
      {"bool quest.Half", std::to_string(vexbind::CallLuaFunction<bool>(Host(), "quest.Half")), ""},
      {"int quest.One", std::to_string(vexbind::CallLuaFunction<int>(Host(), "quest.One")), ""},
      {"string quest.Text", vexbind::CallLuaFunction<std::string>(Host(), "quest.Text"), ""},
      {"string quest.Nothing", vexbind::CallLuaFunction<std::string>(Host(), "quest.Nothing"), CONVERT},
      {"vec quest.Vec", std::to_string(vexbind::CallLuaFunction<Vec>(Host(), "quest.Vec").y), ""},
      {"vec quest.One", std::to_string(vexbind::CallLuaFunction<Vec>(Host(), "quest.One").y), CONVERT},
      {"missing part", std::to_string(vexbind::CallLuaFunction<int>(Host(), "quest.Missing.Call")),
       "CallLuaFunction: error - can't find function quest.Missing.Call."},
      {"number part", std::to_string(vexbind::CallLuaFunction<int>(Host(), "notFunction.Call")),
       "CallLuaFunction: error - can't find function notFunction.Call."},
      {"not a function", std::to_string(vexbind::CallLuaFunction<bool>(Host(), "notFunction")),
       "attempt to call a number value"},
      {"error text", std::to_string(vexbind::CallLuaFunction<bool>(Host(), "quest.Fail")), "failed here"},
      {"error table", std::to_string(vexbind::CallLuaFunction<bool>(Host(), "quest.FailTable")), ""},
  };
  // Failures give the default: false, 0, an empty string or a default Vec whose y is 0; the string
  // from quest.Text keeps its zero byte, three characters long.
  const std::string expected[] = {"0", "1", "0", "1", std::string("a\0b", 3), "", "4.000000", "0.000000", "0",
                                  "0", "0", "0", "0"};
  // Seven cases name a report; the error raised with a table is counted in none, so it must add no
  // report.
  ASSERT_EQ(Errors().size(), 7u);
  std::size_t report = 0;
  for (std::size_t at = 0; at < sizeof(cases) / sizeof(cases[0]); ++at) {
    EXPECT_EQ(cases[at].result, expected[at]) << cases[at].name;
    // An empty report text means the case adds nothing, so the report index advances only on cases
    // that name one.
    if (*cases[at].report) {
      EXPECT_EQ(Errors()[report++], cases[at].report) << cases[at].name;
    }
  }
  EXPECT_EQ(Host().GetTemporaryCount(), 0u);
}

TEST_F(CallLuaFunctionTest, PushesArgumentsAndKeepsTheStackHeight) {
  CThing thing(12);
  Run("function Check(t, v, n, b, s) return t.Get() + v.y + n + (b and 1 or 0) + #s end");
  // Arguments arrive in order as a pointer, a Vec by value, a number, a boolean and a text: 12 + 5
  // + 2 + 1 + 3 = 23 shows each one.
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), "Check", &thing, Vec(0, 5), 2, true, "abc"), 12 + 5 + 2 + 1 + 3);
  Run("function Owned(v) return __get_typeex(v) end");
  EXPECT_EQ(vexbind::CallLuaFunction<std::string>(Host(), "Owned", Vec()), "k.Vec owned");
  EXPECT_EQ(vexbind::CallLuaFunction<std::string>(Host(), "Owned", &thing), "k.CThing");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(CallLuaFunctionTest, LookupThroughARaisingMetamethodIsNotFound) {
  // An __index that raises during the lookup counts as the function being absent: the call returns
  // false with the can't-find report, and IsLuaObjectExists agrees.
  Run("trap = setmetatable({}, {__index = function() error('trapped') end})");
  EXPECT_FALSE(vexbind::CallLuaFunction<bool>(Host(), "trap.Handler"));
  EXPECT_EQ(LastError(), "CallLuaFunction: error - can't find function trap.Handler.");
  EXPECT_FALSE(Host().IsLuaObjectExists("trap.Handler"));
}

// A path called before is walked again at every call: what the scripts changed in between
// is what the next call finds.
TEST_F(CallLuaFunctionTest, RepeatedCallsFollowWhatScriptsChanged) {
  Run("quest = {} function quest.Which() return 1 end");
  const char* const path = "quest.Which";
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 1);
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 1);
  // Replacing the function inside the same table, then the whole table, must change what the same
  // path calls.
  Run("function quest.Which() return 2 end");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 2);
  Run("quest = {Which = function() return 3 end}");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 3);
  EXPECT_TRUE(Errors().empty()) << LastError();
  // A number on the path gives the default 0 and the can't-find report.
  Run("quest = 5");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 0);
  EXPECT_EQ(LastError(), "CallLuaFunction: error - can't find function quest.Which.");
  Errors().clear();
  // The closure returns the length of the looked-up name, so "Which" gives 5.
  Run("quest = setmetatable({}, {__index = function(_, name) return function() return #name end end})");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 5) << "the field now comes from __index";
  // With level 0 the raising __index reports exactly "trapped", followed by the can't-find report.
  Run("quest = setmetatable({}, {__index = function() error('trapped', 0) end})");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 0);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "trapped");
  EXPECT_EQ(Errors()[1], "CallLuaFunction: error - can't find function quest.Which.");
  Errors().clear();
  Run("quest = nil");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 0);
  EXPECT_EQ(LastError(), "CallLuaFunction: error - can't find function quest.Which.");
}

// Names come from buffers that callers reuse: the same address with another text is
// another path.
TEST_F(CallLuaFunctionTest, ReusedNameBufferCallsTheNameItHoldsNow) {
  Run("a = {} b = {} function a.F() return 1 end function b.G() return 2 end function a.Long() return 3 end");
  // The 16-byte buffer is rewritten in place; each call must use the text it holds then, including
  // the longer "a.Long" and the return to "a.F".
  char path[16] = "a.F";
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 1);
  std::snprintf(path, sizeof(path), "b.G");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 2);
  std::snprintf(path, sizeof(path), "a.Long");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 3);
  std::snprintf(path, sizeof(path), "a.F");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 1);
  // "a" names a table: it is found but can't be called, so the Lua call error is reported and the
  // result is 0.
  std::snprintf(path, sizeof(path), "a");
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), path), 0);
  EXPECT_EQ(LastError(), "attempt to call a table value");
}

// A repeated call of a function without arguments allocates nothing in the arena, so it
// leaves no garbage for the collector.
TEST_F(CallLuaFunctionTest, RepeatedCallWithoutArgumentsAllocatesNothing) {
  Run("quest = {} function quest.Nothing() end");
  // A first call outside the measurement, so only the repeated calls are counted.
  vexbind::CallLuaFunction(Host(), "quest.Nothing");
  const vexbind::u64 before = vexbind::LuaArena::Instance().GetAllocationCount();
  for (int i = 0; i < 100; ++i) vexbind::CallLuaFunction(Host(), "quest.Nothing");
  EXPECT_EQ(vexbind::LuaArena::Instance().GetAllocationCount(), before);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(CallLuaFunctionTest, FinaliserRaisingWhileTheCallAllocatesIsReported) {
  // The proxy becomes garbage when the do block ends; the huge step multiplier with the collector
  // stopped makes its next step a whole cycle.
  Run("called = 0; function Count() called = called + 1 end "
      "do local p = newproxy(true); getmetatable(p).__gc = function() error('finaliser failed', 0) end end "
      "collectgarbage('setstepmul', 1000000); collectgarbage('stop')");
  // The call's first allocation now runs a whole collection, which finalises the proxy.
  lua_gc(L(), LUA_GCRESTART, 0);
  vexbind::CallLuaFunction(Host(), "Count");
  // The finaliser's error is reported once, with its text as raised, while the call itself goes
  // on.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "finaliser failed");
  // Back to the usual step multiplier, so the second Count runs without another forced cycle.
  Run("collectgarbage('setstepmul', 200)");
  vexbind::CallLuaFunction(Host(), "Count");
  // called is 2, so the first Count ran despite the finaliser's error.
  EXPECT_EQ(Eval("called"), "2") << "the state stays usable";
}

TEST_F(CallLuaFunctionTest, UnboundArgumentMakesNoCall) {
  Run("called = false; function Any() called = true end");
  // CNumberBox is not bound in this fixture, so the argument can't be pushed and the function is
  // not run; rfind at position 0 checks that the report starts with the given text.
  vexbind::CallLuaFunction(Host(), "Any", CNumberBox(1));
  EXPECT_EQ(Eval("called"), "false");
  EXPECT_EQ(LastError().rfind("CreateCustomLuaVariable<ByVal> can't find GenericClass for k47test::CNumberBox!", 0), 0u);
}

TEST_F(CallLuaFunctionTest, ResultIsConvertedWhileTheHostIsActive) {
  ASSERT_EQ(vexbind::CHost::GetStackDepth(), 0);
  Run("function Make() return 7 end");
  // Implicit construction of the result needs the active host: with none pushed by the
  // caller, the call keeps its own host on the stack until the result is copied.
  Bind([](vexbind::CHost& _host) {
    // CNumberBox is bound only in this test; the script's number 7 becomes the result through its
    // int constructor.
    _host.Bind(vexbind::Namespace("k").AddClass(vexbind::Class<CNumberBox>("CNumberBox").Constructor<int>()));
  });
  EXPECT_EQ(vexbind::CallLuaFunction<CNumberBox>(Host(), "Make").value, 7);
  // No CNumberBox is left alive and no temporary stays registered after the result is copied out.
  EXPECT_EQ(CNumberBox::Alive(), 0);
  EXPECT_EQ(Host().GetTemporaryCount(), 0u);
}

TEST_F(CallLuaFunctionTest, CallsNestThroughBoundFunctions) {
  s_Host = &Host();
  Run("function Nested(depth) if depth == 0 then return 100 end return k.CallBack(depth - 1) + 1 end");
  // Nested(0) returns 100 and each level adds 1: Nested(5) gives 100 + 5 = 105.
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), "Nested", 5), 105);
  // The 33rd nested call finds the host stack full: it is refused with the nesting limit's
  // report (no development assertion) and the default result 0, and the 32 calls around it
  // each add 1.
  Errors().clear();
  EXPECT_EQ(vexbind::CallLuaFunction<int>(Host(), "Nested", 40), 32);
  EXPECT_EQ(Errors(), std::vector<std::string>({"CallLuaFunction: error - can't call Nested: script calls through the "
                                                "engine are nested too deeply (limit 32)."}));
  // After the refused call the host stack is back at zero depth.
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
}

}  // namespace
}  // namespace k47test
